// What the life-cycle, loop and input tests share: a loop host with a scripted clock and a
// fake joystick, a test native that records what scripts see (and lets a test act from
// inside a script call), an animated entity that records its ticks, and the compiled test
// scripts in the game's data folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_loop.h"
#include "platform/amx/amx.h"
#include "platform/joystick/joystick.h"
#include "tests/engine/engine_fixture.h"
#include "world/animate_entity.h"

// One call of test_record(id, ...) by a script.
struct LoopRecord {
    std::string Script; // the script's file name
    uint32_t Owner = 0; // its owner's handle
    std::vector<cell> Values; // id first
};

struct LoopRecorder {
    std::vector<LoopRecord> Records;
    // Runs inside the script's call, after the record is made.
    std::function<void(const LoopRecord&)> OnRecord;
};
LoopRecorder& Recorder();
extern const AMX_NATIVE_INFO LoopTestNatives[];

// The program around the loop, scripted: the clock moves only when a test (or a pass's
// window events, by PassMs) moves it.
class ScriptedHost : public NbLoopHost {
public:
    int64_t Time = 1000000;
    int32_t PassMs = 0;
    NbFakeJoystick Stick;
    NbViewSize View { 640, 480 };
    std::function<void()> OnRender;
    std::function<void()> OnPump;
    int Renders = 0;
    int Pumps = 0;
    int Destroyed = 0;

    int64_t NowMs() override { return Time; }
    NbJoystick* Joystick() override { return &Stick; }
    NbViewSize ViewSize() override { return View; }
    void RenderTick() override
    {
        ++Renders;
        if (OnRender)
            OnRender();
    }
    void PumpEvents() override
    {
        ++Pumps;
        Time += PassMs;
        if (OnPump)
            OnPump();
    }
    void DestroyMainWindow() override { ++Destroyed; }
};

// An animated entity that records the seconds of every tick instead of animating.
class ProbeEntity : public NbAnimateEntity {
public:
    ProbeEntity() { Kind = NbEntityKindAnimate; }
    void Tick(float elapsedSeconds) override
    {
        Ticks.push_back(elapsedSeconds);
        if (OnTick)
            OnTick(*this);
    }
    std::vector<float> Ticks;
    std::function<void(ProbeEntity&)> OnTick;
};

class LoopTest : public EngineTest {
protected:
    LoopTest();
    ~LoopTest() override;

    // An entity of the level that records its ticks, with a script file to load at start.
    ProbeEntity& AddProbe(int32_t id, const std::string& scriptFile = "");
    // A plain entity of the level with a script file.
    NbEntity& AddScripted(int32_t id, const std::string& scriptFile);
    // The level script, as the level reader leaves it.
    void SetLevelScript(const std::string& scriptFile);
    // Writes a level file of its own under the data folder: its times in seconds and one
    // plain entity (id 40) with that script file, or none.
    void WriteLevel(const std::string& path, int16_t timeOut, int16_t fadeIn, int16_t fadeOut,
        const std::string& scriptFile = "");

    // The values (after the id) of the records with that id, in order.
    std::vector<std::vector<cell>> RecordsOf(cell id) const;
    // The ids of every record, in order.
    std::vector<cell> RecordIds() const;
    void ClearRecords() { Recorder().Records.clear(); }

    void Passes(int count)
    {
        for (int i = 0; i < count; ++i)
            Engine.RunPass();
    }
    NbKeyResult KeyDown(int code, bool shift = false, bool control = false, bool alt = false)
    {
        return Game.OnGamePadDown(NbKeyPress { code, shift, control, alt });
    }
    NbKeyResult KeyUp(int code, bool shift = false, bool control = false, bool alt = false)
    {
        return Game.OnGamePadUp(NbKeyPress { code, shift, control, alt });
    }

    ScriptedHost Host;
};
