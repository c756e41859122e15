// Shared pieces of the script host's tests: an application core whose working directory
// holds the compiled test scripts, owners and a game environment the tests steer, and
// test natives that record what scripts do and let a test act from inside a call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "script/script.h"
#include "script/script_environment.h"
#include "tests/support/test_support.h"

// An owner with a handle and an active flag, standing in for an entity or the engine.
class TestOwner : public NbScriptOwner {
public:
    explicit TestOwner(uint32_t handle)
        : Handle(handle)
    {
    }
    uint32_t ScriptOwnerHandle() const override { return Handle; }
    bool IsActiveScriptOwner() const override { return Active; }
    uint32_t Handle;
    bool Active = true;
};

// The game's state as the tests set it; entities are handles with positions.
class TestEnvironment : public NbScriptEnvironment {
public:
    bool IsPaused() const override { return Paused; }
    bool IsRunning() const override { return Running; }
    const NbScript* PauseScript() const override { return Pause; }
    bool EntityPosition(uint32_t handle, int32_t& x, int32_t& y) const override
    {
        const auto found = Positions.find(handle);
        if (found == Positions.end())
            return false;
        x = found->second.first;
        y = found->second.second;
        return true;
    }
    bool Paused = false;
    bool Running = true;
    const NbScript* Pause = nullptr;
    std::map<uint32_t, std::pair<int32_t, int32_t>> Positions;
};

// One call of the native test_record(id, a, b, c, d, e) by a script.
struct RecordedCall {
    NbScript* Script;
    cell Id;
    std::vector<cell> Args;
};

// What the test natives see and do; one per test (ScriptTest sets it up).
struct TestNativeState {
    std::vector<RecordedCall> Calls;
    // test_answer(id) returns Answers[id] (0 when absent).
    std::map<cell, cell> Answers;
    // Run inside test_record after the call is recorded; may do anything a native may.
    std::function<void(const RecordedCall&)> OnRecord;
    int FaultCode = 0; // what test_fault and test_framed_fault raise
    std::string MarkSeen; // the running-code mark test_mark saw
};
TestNativeState& TestNatives();
// The test natives, for SetScriptNativeTables.
extern const AMX_NATIVE_INFO TestNativeTable[];

// Base fixture: a test application core working in the folder of the compiled test
// scripts, the test environment installed, the test natives (and any extra tables) bound.
class ScriptTest : public ::testing::Test {
protected:
    explicit ScriptTest(std::vector<const AMX_NATIVE_INFO*> extraTables = {});
    ~ScriptTest() override;

    // A heap script loaded from a compiled test script (NAME.amx).
    std::unique_ptr<NbScript> Load(const std::string& name, NbScriptOwner* owner = nullptr);
    std::vector<std::string> MessageTexts() const;

    NbTestAppCore Core;
    NbScopedWorkingDirectory InScripts;
    TestEnvironment Environment;
    NbScopedScriptEnvironment InEnvironment;
};
