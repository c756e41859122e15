// NbScript: loading through the data files, damaged files, calls by name and by index,
// owners, and the fault reports of calls and of framed natives.
#include <chrono>
#include <fstream>
#include <iterator>

#include <wx/mstream.h>

#include "core/fault.h"
#include "core/termination.h"
#include "script/native_frame.h"
#include "script/script_event.h"
#include "tests/script/script_test_support.h"

namespace {

// Reads the compiled script from NB_SCRIPT_TEST_DIR as raw bytes. If the file cannot be opened,
// the stream reads nothing and the vector is empty.
std::vector<uint8_t> CompiledBytes(const std::string& name)
{
    std::ifstream file(std::string(NB_SCRIPT_TEST_DIR) + "/" + name + ".amx", std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// Writes the value little-endian: 0x01020304 at offset 0 becomes 04 03 02 01. at() throws when the
// four bytes do not fit in the vector.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

class ScriptHostTest : public ScriptTest { };

TEST_F(ScriptHostTest, LoadsAScriptAndRunsMain)
{
    NbScript script;
    EXPECT_FALSE(script.IsLoaded());
    EXPECT_EQ(script.LoadScript("host.amx"), AMX_ERR_NONE);
    EXPECT_TRUE(script.IsLoaded());
    EXPECT_EQ(script.GetFileName(), "host.amx");
    EXPECT_GT(script.GetImageSize(), 0);
    // An empty name runs main, which answers 42 in the "host" script.
    EXPECT_EQ(script.RunPublic(""), 42);
    EXPECT_EQ(script.GetLastError(), AMX_ERR_NONE);
    EXPECT_EQ(script.GetLastResult(), 42);
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(ScriptHostTest, LoadsThroughTheDataFilesWhateverTheCaseOfTheName)
{
    NbScript script;
    // The upper-case name still finds the "host.amx" data file.
    EXPECT_EQ(script.LoadScript("HOST.AMX"), AMX_ERR_NONE);
    EXPECT_EQ(script.RunPublic(""), 42);
}

TEST_F(ScriptHostTest, RunPublicPassesItsArgumentOnlyWhenNotZero)
{
    auto script = Load("host");
    struct Case {
        std::string Name;
        int32_t Argument;
        int32_t Expected;
    };
    // A name the script does not export runs nothing and answers the previous result.
    const Case cases[] = {
        { "args", 0, -1 },
        { "args", 5, 1005 },
        { "nosuchpublic", 5, 1005 },
        { "ARGS", 7, 1005 },
        { "", 9, 42 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(script->RunPublic(c.Name, c.Argument), c.Expected) << c.Name << " " << c.Argument;
        EXPECT_EQ(script->GetLastError(), AMX_ERR_NONE) << c.Name;
    }
}

TEST_F(ScriptHostTest, CallPublicPassesFiveCells)
{
    auto script = Load("host");
    const int32_t five = script->FindPublic("five");
    ASSERT_GE(five, 0);
    // All five cells reach the public, which answers 512345; the result is also kept as the last
    // result.
    EXPECT_EQ(script->CallPublic(five, 1, 2, 3, 4, 5), 512345);
    EXPECT_EQ(script->GetLastResult(), 512345);
    EXPECT_EQ(script->FindPublic("Five"), -1);
}

TEST_F(ScriptHostTest, TheSecondRunPublicNeedsTwoNonZeroCells)
{
    auto script = Load("host");
    // With a zero among the two cells the call is refused with AMX_ERR_INIT and answers 0. With
    // both cells non-zero, "args" answers 1003.
    EXPECT_EQ(script->RunPublic("args", cell(1), cell(0)), 0);
    EXPECT_EQ(script->GetLastError(), AMX_ERR_INIT);
    EXPECT_EQ(script->RunPublic("args", cell(3), cell(2)), 1003);
    EXPECT_EQ(script->RunPublic("", cell(1), cell(2)), 42);
}

TEST_F(ScriptHostTest, AMissingFileGives19AndKeepsTheFileName)
{
    NbScript script;
    // A missing file leaves no file name behind.
    EXPECT_EQ(script.LoadScript("nosuchscript.amx"), AMX_ERR_NOTFOUND);
    EXPECT_EQ(script.GetLastError(), AMX_ERR_NOTFOUND);
    EXPECT_EQ(script.GetFileName(), "");
    EXPECT_FALSE(script.IsLoaded());

    ASSERT_EQ(script.LoadScript("host.amx"), AMX_ERR_NONE);
    // After a good load, a failed load of a missing file keeps the name of the script already
    // loaded.
    EXPECT_EQ(script.LoadScript("nosuchscript.amx"), AMX_ERR_NOTFOUND);
    EXPECT_EQ(script.GetFileName(), "host.amx");
}

TEST_F(ScriptHostTest, AScriptWithAnUnboundNativeLoadsButRunsNothing)
{
    NbScript script;
    // The load succeeds, but any run or call then answers 0 and keeps AMX_ERR_NOTFOUND.
    EXPECT_EQ(script.LoadScript("unbound.amx"), AMX_ERR_NONE);
    EXPECT_TRUE(script.IsLoaded());
    EXPECT_EQ(script.RunPublic(""), 0);
    EXPECT_EQ(script.GetLastError(), AMX_ERR_NOTFOUND);
    EXPECT_EQ(script.RunPublic("other"), 0);
    EXPECT_EQ(script.GetLastError(), AMX_ERR_NOTFOUND);
    EXPECT_EQ(script.CallPublic(script.FindPublic("other"), 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(script.GetLastError(), AMX_ERR_NOTFOUND);
}

TEST_F(ScriptHostTest, AScriptThatCannotRunIsNamedOnStandardErrorOnce)
{
    const struct {
        const char* File;
        const char* Why;
    } cases[] = {
        { "nosuchscript.amx", "not found" },
        { "unbound.amx", "native that no table binds" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        Core.Diagnostics.clear();
        NbScript first, second;
        // Two scripts load the same failing file, yet only one diagnostic line is written. It
        // starts with "nbengine: script " and the file name, and contains the reason.
        first.LoadScript(c.File);
        second.LoadScript(c.File);
        ASSERT_EQ(Core.Diagnostics.size(), 1u);
        EXPECT_EQ(Core.Diagnostics[0].rfind(std::string("nbengine: script ") + c.File, 0), 0u)
            << Core.Diagnostics[0];
        EXPECT_NE(Core.Diagnostics[0].find(c.Why), std::string::npos) << Core.Diagnostics[0];
    }
    Core.Diagnostics.clear();
    NbScript good;
    // A file that loads leaves no diagnostic line and no message box.
    EXPECT_EQ(good.LoadScript("host.amx"), AMX_ERR_NONE);
    EXPECT_TRUE(Core.Diagnostics.empty());
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(ScriptHostTest, DamagedFilesAreRefusedAndTheScriptRunsNothing)
{
    const std::vector<uint8_t> good = CompiledBytes("host");
    ASSERT_GT(good.size(), 56u);
    // Reads the four bytes at offset 24 as a little-endian number. One damage case writes that
    // number plus 4 into the size field at offset 0.
    const uint32_t stp = uint32_t(good[24]) | uint32_t(good[25]) << 8 | uint32_t(good[26]) << 16
        | uint32_t(good[27]) << 24;
    struct Case {
        const char* What;
        std::function<void(std::vector<uint8_t>&)> Damage;
        int Expected;
    };
    // Each case damages a copy of the good bytes, as its label says. Every case but two fails with
    // AMX_ERR_FORMAT; the absurd stack fails with AMX_ERR_MEMORY and the newer version with
    // AMX_ERR_VERSION.
    const Case cases[] = {
        { "wrong magic", [](auto& b) { b[4] = 0xE1; }, AMX_ERR_FORMAT },
        { "shorter than a header", [](auto& b) { b.resize(20); }, AMX_ERR_FORMAT },
        { "empty", [](auto& b) { b.clear(); }, AMX_ERR_FORMAT },
        { "truncated", [](auto& b) { b.erase(b.end() - 8, b.end()); }, AMX_ERR_FORMAT },
        { "size beyond the file", [](auto& b) { Put32(b, 0, uint32_t(b.size()) + 4); },
            AMX_ERR_FORMAT },
        { "size of a tiny header", [](auto& b) { Put32(b, 0, 8); }, AMX_ERR_FORMAT },
        { "size beyond the memory asked for", [stp](auto& b) { Put32(b, 0, stp + 4); },
            AMX_ERR_FORMAT },
        { "memory smaller than the file", [](auto& b) { Put32(b, 24, 64); }, AMX_ERR_FORMAT },
        { "absurd stack", [](auto& b) { Put32(b, 24, 0x7FFFFFF0); }, AMX_ERR_MEMORY },
        { "newer version", [](auto& b) { b[6] = 9; }, AMX_ERR_VERSION },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.Damage(bytes);
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        NbScript script;
        // Loading from a stream reports the same error that GetLastError keeps.
        EXPECT_EQ(script.LoadScriptFromStream(stream), c.Expected) << c.What;
        EXPECT_EQ(script.GetLastError(), c.Expected) << c.What;
        EXPECT_FALSE(script.IsLoaded()) << c.What;
        // A script that failed to load answers 0 to a run or a call, and records AMX_ERR_INIT
        // instead of the load error.
        EXPECT_EQ(script.RunPublic(""), 0) << c.What;
        EXPECT_EQ(script.GetLastError(), AMX_ERR_INIT) << c.What;
        EXPECT_EQ(script.CallPublic(0, 0, 0, 0, 0, 0), 0) << c.What;
        EXPECT_EQ(script.GetLastError(), AMX_ERR_INIT) << c.What;
    }
    std::vector<uint8_t> bad = good;
    bad[4] = 0;
    wxMemoryInputStream stream(bad.data(), bad.size());
    NbScript script;
    script.LoadScriptFromStream(stream);
    // A refused image reports a size of 0.
    EXPECT_EQ(script.GetImageSize(), 0);
}

TEST_F(ScriptHostTest, AFailedReloadLeavesTheScriptUnloaded)
{
    NbTempDir dir;
    std::vector<uint8_t> bytes = CompiledBytes("host");
    bytes[5] = 0;
    dir.Write("broken.amx", std::string(bytes.begin(), bytes.end()));
    auto script = Load("host");
    // The working directory is changed only for this scope, so "broken.amx" is found there.
    NbScopedWorkingDirectory inDir(dir.Path());
    EXPECT_EQ(script->LoadScript("broken.amx"), AMX_ERR_FORMAT);
    EXPECT_FALSE(script->IsLoaded());
    // Unlike a missing file, a damaged file that was found replaces the kept name, even though the
    // script is now unloaded.
    EXPECT_EQ(script->GetFileName(), "broken.amx");
}

TEST_F(ScriptHostTest, ReloadingReplacesThePublicsAndKeepsOwnerAndRegistrations)
{
    TestOwner owner(77);
    auto script = Load("host", &owner);
    const auto publicsBefore = script->GetPublics();
    ASSERT_GE(script->StartTimer(100, false, "args"), 0);

    // Reloading the same file keeps the publics, the owner and the one timer registration.
    ASSERT_EQ(script->LoadScript("host.amx"), AMX_ERR_NONE);
    EXPECT_EQ(script->GetPublics(), publicsBefore);
    EXPECT_EQ(script->GetOwner(), &owner);
    EXPECT_EQ(script->GetRegistrations().size(), 1u);

    // After loading a file with no publics, the names resolve to -1 and main answers 1. The owner
    // is written into the new machine's user data again.
    ASSERT_EQ(script->LoadScript("nopublics.amx"), AMX_ERR_NONE);
    EXPECT_EQ(script->FindPublic("args"), -1);
    EXPECT_EQ(script->FindPublic("five"), -1);
    EXPECT_EQ(script->RunPublic(""), 1);
    void* data = nullptr;
    ASSERT_EQ(amx_GetUserData(script->GetAmx(), NbScriptUserDataOwner, &data), AMX_ERR_NONE);
    EXPECT_EQ(data, &owner);
}

TEST_F(ScriptHostTest, TheOwnerIsWrittenIntoTheMachine)
{
    TestOwner owner(1234);
    NbScript script;
    // The owner can be set before any load. The load then writes both the script and its owner
    // into the machine's user data, and FromAmx finds the script through it.
    script.SetOwner(&owner);
    EXPECT_EQ(script.GetOwner(), &owner);
    EXPECT_EQ(script.GetOwnerHandle(), 1234u);
    ASSERT_EQ(script.LoadScript("host.amx"), AMX_ERR_NONE);
    void* data = nullptr;
    ASSERT_EQ(amx_GetUserData(script.GetAmx(), NbScriptUserDataScript, &data), AMX_ERR_NONE);
    EXPECT_EQ(data, &script);
    ASSERT_EQ(amx_GetUserData(script.GetAmx(), NbScriptUserDataOwner, &data), AMX_ERR_NONE);
    EXPECT_EQ(data, &owner);
    EXPECT_EQ(NbScript::FromAmx(script.GetAmx()), &script);

    // Clearing the owner sets the handle to 0 and writes null into the loaded machine.
    script.SetOwner(nullptr);
    EXPECT_EQ(script.GetOwnerHandle(), 0u);
    ASSERT_EQ(amx_GetUserData(script.GetAmx(), NbScriptUserDataOwner, &data), AMX_ERR_NONE);
    EXPECT_EQ(data, nullptr);
}

TEST_F(ScriptHostTest, ADivisionByZeroShowsItsFaultTextAndOtherMachineErrorsAreOnlyKept)
{
    auto script = Load("host");
    const int32_t divide = script->FindPublic("divide");
    // A call by index names the index in the message box, and a run by name names the public.
    EXPECT_EQ(script->CallPublic(divide, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(script->GetLastError(), AMX_ERR_DIVIDE);
    // Without an argument cell the public still divides 10 by 0, and the run shows its own
    // message.
    EXPECT_EQ(script->RunPublic("divide", 0), 0) << "no argument cell: 10 / 0 as well";
    EXPECT_EQ(script->GetLastError(), AMX_ERR_DIVIDE);
    const std::vector<std::string> expected = {
        "Fatal Script Error: Divide by zero at host.amx :: " + std::to_string(divide),
        "Fatal Script Error: Divide by zero at host.amx :: divide",
    };
    ASSERT_EQ(Core.Messages.size(), expected.size()) << "one message per call";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Core.Messages[i].Text, expected[i]);
        EXPECT_EQ(Core.Messages[i].Caption, "Message");
        EXPECT_EQ(Core.Messages[i].Style, wxOK | wxCENTRE);
    }

    Core.Messages.clear();
    // A fault in main is reported with the name "main".
    auto dividingMain = Load("dividingmain");
    dividingMain->RunPublic("");
    EXPECT_EQ(dividingMain->GetLastError(), AMX_ERR_DIVIDE);
    ASSERT_EQ(Core.Messages.size(), 1u);
    EXPECT_EQ(
        Core.Messages[0].Text, "Fatal Script Error: Divide by zero at dividingmain.amx :: main");

    // The machine is usable afterwards.
    Core.Messages.clear();
    // The public divides 10 by its argument, so 5 gives 2, with no error.
    EXPECT_EQ(script->CallPublic(divide, 5, 0, 0, 0, 0), 2);
    EXPECT_EQ(script->GetLastError(), AMX_ERR_NONE);

    // A read outside the script's memory is the machine's own error: kept, not shown.
    EXPECT_EQ(script->RunPublic("outside", 1), 4);
    // Arguments of 1 << 24 and -(1 << 24) reach outside the memory. The machine's
    // AMX_ERR_MEMACCESS is kept as the last error, and no message box is shown.
    script->RunPublic("outside", 1 << 24);
    EXPECT_EQ(script->GetLastError(), AMX_ERR_MEMACCESS);
    script->CallPublic(script->FindPublic("outside"), -(1 << 24), 0, 0, 0, 0);
    EXPECT_EQ(script->GetLastError(), AMX_ERR_MEMACCESS);
    EXPECT_TRUE(Core.Messages.empty());
}

// A close runs handlers of its own (level stop, deletions): they do their work as on any
// close. Only a run that goes on a second after the request is stopped, with the
// termination fault.
TEST_F(ScriptHostTest, AfterATerminationRequestRunsFinishTheirWorkAndOnlyARunThatGoesOnStops)
{
    auto script = Load("host");
    const auto requested = std::chrono::steady_clock::now();
    // The request is made before the runs, and the time is taken so the stop can be checked to
    // come at least a second later.
    NbRequestTermination();
    // 200000 turns finish, with no error, while the request stands.
    EXPECT_EQ(script->RunPublic("count", 200000), 200000) << "a loop of many turns finishes";
    EXPECT_EQ(script->GetLastError(), AMX_ERR_NONE);
    EXPECT_EQ(script->CallPublic(script->FindPublic("count"), 200000, 0, 0, 0, 0), 200000);
    EXPECT_EQ(script->GetLastError(), AMX_ERR_NONE);

    // The endless public is stopped with AMX_ERR_INTERRUPT, and only once at least one second has
    // passed since the request.
    script->RunPublic("spin");
    EXPECT_EQ(script->GetLastError(), AMX_ERR_INTERRUPT);
    EXPECT_GE(std::chrono::steady_clock::now() - requested, std::chrono::seconds(1));
    script->CallPublic(script->FindPublic("spin"), 0, 0, 0, 0, 0);
    EXPECT_EQ(script->GetLastError(), AMX_ERR_INTERRUPT);
    // The request is cleared so that later tests run normally.
    NbClearTerminationRequest();
}

TEST_F(ScriptHostTest, FaultsInCallsAreShownWithTheTextsPlayersKnow)
{
    auto host = Load("host");
    auto faultyMain = Load("faultymain");
    const int32_t faulty = host->FindPublic("faulty");
    struct Case {
        int Code;
        std::string Main, Named, Called;
    };
    // Each row gives the texts for main, for a run by name and for a call by index. Codes 2 and 4
    // lay the text out differently, and a call by index gets "at Call". Code 9 shows no fault
    // name.
    const Case cases[] = {
        { 0, "Fatal Script Error: Access violation at faultymain.amx :: main",
            "Fatal Script Error: Access violation at host.amx :: faulty",
            "Fatal Script Error: Access violation at host.amx :: " + std::to_string(faulty) },
        { 1, "Fatal Script Error: Divide by zero at faultymain.amx :: main",
            "Fatal Script Error: Divide by zero at host.amx :: faulty",
            "Fatal Script Error: Divide by zero at host.amx :: " + std::to_string(faulty) },
        { 2, "Fatal Script Error: Illegal instruction at  faultymain.amx :: ",
            "Fatal Script Error: Illegal instruction at  host.amx :: faulty",
            "Fatal Script Error: Illegal instruction at Call" },
        { 3, "Fatal Script Error: Termination request at faultymain.amx :: main",
            "Fatal Script Error: Termination request at host.amx :: faulty",
            "Fatal Script Error: Termination request at host.amx :: " + std::to_string(faulty) },
        { 4, "Fatal Script Error: Abnormal termination at  faultymain.amx :: ",
            "Fatal Script Error: Abnormal termination at  host.amx :: faulty",
            "Fatal Script Error: Abnormal termination at Call" },
        { 9, "Fatal Script Error: faultymain.amx :: main", "Fatal Script Error: host.amx :: faulty",
            "Fatal Script Error: host.amx :: faulty" },
    };
    for (const Case& c : cases) {
        // FaultCode chooses the fault that the test native in both scripts raises.
        TestNatives().FaultCode = c.Code;
        Core.Messages.clear();
        // Gives host a previous result of 1001. The faulting run by name answers that result,
        // while the faulting call by index answers 0.
        host->RunPublic("args", 1); // a previous result for RunPublic to keep
        const AMX& machine = *host->GetAmx();
        // The stack, heap and frame registers are saved so the test can check below that the
        // faults left them as they were.
        const std::vector<cell> registers { machine.stk, machine.hea, machine.frm };
        EXPECT_EQ(faultyMain->RunPublic(""), 0) << c.Code;
        EXPECT_EQ(host->RunPublic("faulty"), 1001) << c.Code;
        EXPECT_EQ(host->CallPublic(faulty, 0, 0, 0, 0, 0), 0) << c.Code;
        ASSERT_EQ(Core.Messages.size(), 3u) << c.Code;
        EXPECT_EQ(Core.Messages[0].Text, c.Main);
        EXPECT_EQ(Core.Messages[1].Text, c.Named);
        EXPECT_EQ(Core.Messages[2].Text, c.Called);
        for (const auto& message : Core.Messages) {
            EXPECT_EQ(message.Caption, "Message");
            EXPECT_EQ(message.Style, wxOK | wxCENTRE);
        }
        // The machine is as before the faults, and the script stays loaded and usable.
        EXPECT_EQ((std::vector<cell> { machine.stk, machine.hea, machine.frm }), registers);
        EXPECT_EQ(host->RunPublic("args", 2), 1002);
    }
}

TEST_F(ScriptHostTest, AFaultInAFramedNativeIsShownAndThePublicGoesOn)
{
    auto script = Load("host");
    for (int code = 0; code <= 5; ++code) {
        TestNatives().FaultCode = code;
        Core.Messages.clear();
        // The public goes on after the native's fault and answers -7. Each code shows exactly one
        // message. Codes 0 to 4 are named with NbFaultName, and code 5 shows an empty text.
        EXPECT_EQ(script->RunPublic("framed"), -7) << code;
        ASSERT_EQ(Core.Messages.size(), 1u);
        const std::string expected = code <= 4 ? std::string("Fatal Script Error: ")
                + NbFaultName(code) + " at NbScript_TestFramedFault"
                                               : std::string();
        EXPECT_EQ(Core.Messages[0].Text, expected);
        EXPECT_EQ(Core.Messages[0].Caption, "Message");
    }
}

TEST_F(ScriptHostTest, TheRunningPublicIsMarkedForCrashReports)
{
    auto script = Load("host");
    EXPECT_EQ(script->RunPublic("marked"), 1);
    // MarkSeen holds what the test native read as the running code during the public.
    EXPECT_EQ(TestNatives().MarkSeen, "marked");
    // The mark is cleared once the run returns.
    EXPECT_EQ(NbRunningScriptCode::Current(), nullptr);
    script->CallPublic(script->FindPublic("marked"), 0, 0, 0, 0, 0);
    // A call by index marks the public by its name as well.
    EXPECT_EQ(TestNatives().MarkSeen, "marked");
}

} // namespace

namespace {

class ScriptLifetimeTest : public ScriptTest { };

TEST_F(ScriptLifetimeTest, AScriptDestroyedByItsOwnPublicIsFreedWhenThePublicReturns)
{
    TestOwner owner(5);
    NbScript* script = Load("host", &owner).release();
    ASSERT_GE(script->StartTimer(100, false, "recorded"), 0);
    const auto timer = script->GetRegistrations().front();
    bool seenDetached = false;
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        // The script is deleted inside its own public. It is then detached and has no owner, but
        // it stays in memory until the public returns.
        delete call.Script;
        seenDetached = call.Script->IsDetached() && call.Script->GetOwner() == nullptr;
    };
    // Runs on to its end, with its result, then the script is gone (ASan checks).
    EXPECT_EQ(script->RunPublic("recorded", 4), 5);
    EXPECT_TRUE(seenDetached);
    // Its timer is flagged, loses its script and leaves the timer set.
    EXPECT_TRUE(timer->Deleted);
    EXPECT_EQ(timer->Script, nullptr);
    EXPECT_FALSE(IsInScriptTimerSet(*timer));
}

TEST_F(ScriptLifetimeTest, NestedUsesFreeTheScriptOnlyAtTheOutermost)
{
    NbScript* script = Load("host").release();
    int depth = 0;
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        // The first record makes a nested call, and the nested call deletes the script. The outer
        // call can still read the detached script and the nested result 10 + 1 = 11.
        if (++depth == 1) {
            // A nested call on the same script; it destroys the script inside.
            call.Script->CallPublic(call.Script->FindPublic("recorded"), 10, 0, 0, 0, 0);
            EXPECT_TRUE(call.Script->IsDetached());
            EXPECT_EQ(call.Script->GetLastResult(), 11);
        } else {
            delete call.Script;
        }
    };
    // The outer run still answers 1 + 1 = 2, and the script is freed only after this outermost use
    // returns.
    EXPECT_EQ(script->RunPublic("recorded", 1), 2);
    EXPECT_EQ(depth, 2);
}

} // namespace
