// The game loop driven pass by pass on a scripted clock: time and ticks, the fades and the
// time-out, pausing, level switches, closing, faults, and handlers that change the level
// while it is walked.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/fault.h"
#include "script/script.h"
#include "script/script_event.h"
#include "tests/engine/loop_fixture.h"
#include "world/camera.h"
#include "world/spatial_index.h"

namespace {

using GameLoop = LoopTest;

int64_t TickedMs(const ProbeEntity& probe)
{
    double seconds = std::accumulate(probe.Ticks.begin(), probe.Ticks.end(), 0.0);
    return std::llround(seconds * 1000);
}

TEST_F(GameLoop, ShortPassesAddUpToTicksAndNoTimeIsLost)
{
    const struct {
        const char* Name;
        int32_t PassMs;
        size_t Ticks;
        float EachTick;
    } cases[] = {
        // 30 measured passes (the first one after the start measures nothing).
        { "5 ms passes tick every second pass", 5, 15, 0.010f },
        { "4 ms passes tick every third pass", 4, 10, 0.012f },
        { "10 ms passes tick every pass", 10, 30, 0.010f },
        { "1 ms passes tick every tenth pass", 1, 3, 0.010f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine.ClearLevel();
        ProbeEntity& probe = AddProbe(3);
        Engine.StartLevel();
        Host.PassMs = c.PassMs;

        Passes(31);

        ASSERT_EQ(probe.Ticks.size(), c.Ticks);
        for (float tick : probe.Ticks)
            EXPECT_FLOAT_EQ(tick, c.EachTick);
        EXPECT_EQ(TickedMs(probe), int64_t(c.PassMs) * 30) << "all the time reached the ticks";
    }
}

TEST_F(GameLoop, ScriptTimersGetTheCarriedTimeToo)
{
    AddScripted(5, "timer.amx");
    Engine.StartLevel();
    Host.PassMs = 5;
    Passes(9); // 40 ms measured
    EXPECT_EQ(RecordsOf(100), (std::vector<std::vector<cell>> { { 20 }, { 20 } }));
}

TEST_F(GameLoop, APassThatRanLongCountsAHundredMillisecondsNext)
{
    const struct {
        const char* Name;
        std::function<void(ScriptedHost&, ProbeEntity&)> Stall;
        int64_t NextTick;
    } cases[] = {
        { "a stall while drawing",
            [](ScriptedHost& host, ProbeEntity&) { host.OnRender = [&host] { host.Time += 400; }; },
            100 },
        { "a stall in a tick (a message box shown by a handler)",
            [](ScriptedHost& host, ProbeEntity& probe) {
                probe.OnTick = [&host](ProbeEntity&) { host.Time += 400; };
            },
            100 },
        { "a stall in the window events counts in full",
            [](ScriptedHost& host, ProbeEntity&) { host.OnPump = [&host] { host.Time += 400; }; },
            420 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine.ClearLevel();
        ProbeEntity& probe = AddProbe(3);
        Engine.StartLevel();
        Host.PassMs = 20;
        Passes(2);
        c.Stall(Host, probe);
        Passes(1);
        Host.OnRender = Host.OnPump = nullptr;
        probe.OnTick = nullptr;
        probe.Ticks.clear();
        Passes(1);
        ASSERT_EQ(probe.Ticks.size(), 1u);
        EXPECT_EQ(TickedMs(probe), c.NextTick);
        probe.Ticks.clear();
        Passes(1);
        EXPECT_EQ(TickedMs(probe), 20) << "and the pass after measures again";
    }
}

TEST_F(GameLoop, TheFadeInTimeOutAndFadeOutTimelineEndsTheProgram)
{
    const struct {
        const char* Name;
        bool EditorMode;
        std::string NextLevel;
        int Destroyed;
        int Running;
        float LastFrame; // the overlay of the last frame, -1 for none
    } cases[] = {
        // The picture stays black from the end of the fade-out to the end of the program.
        { "no next level: the program ends", false, "", 1, 0, 1.0f },
        // The editor shows the level it stops at.
        { "in the editing mode the program stays", true, "", 0, 1, -1.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Host.Destroyed = 0;
        Engine.ClearLevel();
        Engine.TimeOut = 5;
        Engine.FadeIn = 1;
        Engine.FadeOut = 2;
        Engine.StartLevel();
        Engine.SetNextLevel(c.NextLevel);
        Core.EditorMode = c.EditorMode ? 1 : 0;
        const int64_t start = Host.Time;
        Host.PassMs = 100;
        std::vector<std::pair<int64_t, float>> fades; // (time, level) of drawn frames
        Host.OnRender
            = [&] { fades.emplace_back(Host.Time - start, Game.FadeOn ? Game.FadeLevel : -1.0f); };
        Engine.RunValue = 20;

        Engine.RunGameLoop();

        EXPECT_EQ(Host.Destroyed, c.Destroyed);
        EXPECT_EQ(Engine.Running, c.Running);
        // 1 s of fade-in, 5 s of play, 2 s of fade-out, then one more pass ends it.
        ASSERT_EQ(fades.size(), 82u);
        EXPECT_FLOAT_EQ(fades[1].second, 0.9f) << "the overlay fades from black";
        EXPECT_FLOAT_EQ(fades[10].second, 0.0f);
        EXPECT_EQ(fades[11].second, -1.0f) << "no overlay during play";
        EXPECT_EQ(fades[60].second, -1.0f);
        EXPECT_FLOAT_EQ(fades[61].second, 0.05f) << "the overlay fades to black";
        EXPECT_FLOAT_EQ(fades[80].second, 1.0f);
        EXPECT_FLOAT_EQ(fades[81].second, c.LastFrame);
        EXPECT_EQ(fades[81].first, 8100);
        // What a redraw after the loop (an idle one, a paint while the program closes) shows.
        EXPECT_FLOAT_EQ(Game.FadeOn ? Game.FadeLevel : -1.0f, c.LastFrame);
    }
}

// Level a, fresh, with those times in seconds: the level that the switch tests leave.
void ResetLevelA(NbEngine& engine, int16_t timeOut, int16_t fadeIn, int16_t fadeOut)
{
    engine.ResetLevel();
    engine.Started = 0;
    engine.CloseRequested = 0;
    engine.LevelFileName = "levels/a.level";
    engine.TimeOut = timeOut;
    engine.FadeIn = fadeIn;
    engine.FadeOut = fadeOut;
}

TEST_F(GameLoop, TheEndOfATimeOutGoesOnToTheNextLevelOnce)
{
    WriteLevel("levels/b.level", 0, 0, 0, "recorder.amx");
    Dir.Write("levels/broken.level", "not a zlib stream at all");
    const struct {
        const char* Name;
        int16_t TimeOut, FadeIn, FadeOut;
        std::string Next;
        int KeyAtPump; // 0: no key
        int SwitchedInPass; // 0: the level stays
        size_t Diagnostics, Messages;
        int Running;
    } cases[] = {
        // 1 s of fade-in (the first pass counts nothing), 2 s of play, 1 s of fade-out, and
        // the pass that finds them all run out switches at its end.
        { "a time-out", 2, 1, 1, "b.level", 0, 42, 0, 0, 1 },
        { "a key cuts it short", 5, 1, 1, "b.level", 3, 4, 0, 0, 1 },
        { "no time-out: the level stays", 0, 1, 1, "b.level", 0, 0, 0, 0, 1 },
        { "a next level that is not there is named once", 1, 0, 0, "gone.level", 0, 0, 1, 0, 1 },
        // A level that cannot be read is named once, as damaged, and the old level plays
        // on, as for a missing one; it is tried once, not at every pass.
        { "a next level that cannot be read is tried once", 1, 0, 0, "broken.level", 0, 0, 1, 0,
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetLevelA(Engine, c.TimeOut, c.FadeIn, c.FadeOut);
        Engine.StartLevel();
        Engine.SetNextLevel(c.Next);
        Core.Diagnostics.clear();
        Core.Messages.clear();
        ClearRecords();
        Host.PassMs = 100;
        const int before = Host.Pumps;
        int switchedInPass = 0;
        int runningAtClose = -1;
        Host.OnPump = [&] {
            const int pump = Host.Pumps - before;
            if (switchedInPass == 0 && Engine.LevelFileName == "levels/b.level")
                switchedInPass = pump - 1;
            if (pump == c.KeyAtPump)
                KeyDown('A');
            if (pump >= 80) {
                runningAtClose = Engine.Running;
                Engine.CloseRequested = 1;
            }
        };
        Engine.RunValue = 20;

        Engine.RunGameLoop();

        EXPECT_EQ(Host.Pumps - before, 80) << "the loop goes on until the window closes";
        EXPECT_EQ(switchedInPass, c.SwitchedInPass);
        EXPECT_EQ(
            Engine.LevelFileName, c.SwitchedInPass != 0 ? "levels/b.level" : "levels/a.level");
        if (c.SwitchedInPass != 0) {
            EXPECT_EQ(
                RecordIds(), (std::vector<cell> { 0, NBEVENT_ONSTARTLEVEL, NBEVENT_ONSTOPLEVEL }))
                << "the next level started once, and stopped with the window";
        }
        EXPECT_EQ(Core.Diagnostics.size(), c.Diagnostics)
            << ::testing::PrintToString(Core.Diagnostics);
        EXPECT_EQ(Core.Messages.size(), c.Messages);
        EXPECT_EQ(runningAtClose, c.Running);
        Host.OnPump = nullptr;
    }
}

// The overlay of each frame as a letter: L the level with no overlay, F fading, B black;
// runs of one letter count once.
std::string OverlayRuns(const std::vector<float>& overlay)
{
    std::string runs;
    for (float level : overlay) {
        const char letter = level < 0.0f ? 'L' : level >= 1.0f ? 'B' : 'F';
        if (runs.empty() || runs.back() != letter)
            runs += letter;
    }
    return runs;
}

TEST_F(GameLoop, AFadeOutThatEndsTheLevelStaysBlackUntilTheNextLevelDraws)
{
    // b.level fades in for a second after a switch.
    WriteLevel("levels/b.level", 0, 1, 0);
    const struct {
        const char* Name;
        int16_t TimeOut, FadeIn, FadeOut;
        std::string Next;
        int FadeOutAtPump; // a script's SetFadeOutTime(1000); 0: none
        bool SwitchOnceBlack; // a tick's LoadLevel in the pass after the fade-out's black
        std::string Runs;
    } cases[] = {
        { "a time-out leads on to a level that fades in", 1, 0, 1, "b.level", 0, false, "LFBFL" },
        // As a timer as long as the fade may: the switch comes in the pass after the
        // fade-out's black.
        { "a script switches level as its fade-out ends", 0, 0, 0, "b.level", 5, true, "LFBFL" },
        { "a script's fade-out in a level that goes on gives the level back", 0, 0, 0, "", 5, false,
            "LFBL" },
        { "a next level that is not there: the level plays on as it was", 1, 0, 1, "gone.level", 0,
            false, "LFBL" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetLevelA(Engine, c.TimeOut, c.FadeIn, c.FadeOut);
        ProbeEntity& probe = AddProbe(3);
        Engine.StartLevel();
        Engine.SetNextLevel(c.Next);
        Host.PassMs = 100;
        const int before = Host.Pumps;
        std::vector<float> overlay;
        bool black = false;
        Host.OnRender = [&] {
            overlay.push_back(Game.FadeOn ? Game.FadeLevel : -1.0f);
            black = black || (Game.FadeOn != 0 && Game.FadeLevel >= 1.0f);
        };
        probe.OnTick = [&](ProbeEntity&) {
            if (c.SwitchOnceBlack && black && Engine.LevelFileName == "levels/a.level")
                Engine.RequestLevelSwitch("");
        };
        // What frames drawn while the next level is read (the idle redraw) would show.
        std::vector<float> whileLoading;
        Engine.EventPump = [&] { whileLoading.push_back(Game.FadeOn ? Game.FadeLevel : -1.0f); };
        Host.OnPump = [&] {
            const int pump = Host.Pumps - before;
            if (pump == c.FadeOutAtPump)
                Engine.SetFadeOutTime(1000);
            if (pump >= 60)
                Engine.CloseRequested = 1;
        };
        Engine.RunValue = 20;

        Engine.RunGameLoop();

        EXPECT_EQ(OverlayRuns(overlay), c.Runs) << ::testing::PrintToString(overlay);
        for (float level : whileLoading)
            EXPECT_GE(level, 1.0f) << "the next level was read under a black picture";
        Host.OnRender = Host.OnPump = nullptr;
        Engine.EventPump = nullptr;
    }
}

TEST_F(GameLoop, AKeyDuringTheFadeInEndsTheLevelOnTheNextPass)
{
    Engine.TimeOut = 5;
    Engine.FadeIn = 1;
    Engine.StartLevel();
    Host.PassMs = 100;
    Host.OnPump = [&] {
        if (Host.Pumps == 3)
            KeyDown('A');
    };
    std::vector<float> overlay;
    Host.OnRender = [&] { overlay.push_back(Game.FadeOn ? Game.FadeLevel : -1.0f); };
    Engine.RunValue = 20;

    Engine.RunGameLoop();

    EXPECT_EQ(Host.Pumps, 4);
    EXPECT_EQ(Host.Destroyed, 1);
    EXPECT_EQ(Engine.TimeOutLeft + Engine.FadeInLeft + Engine.FadeOutLeft, 0);
    // The last frame keeps the overlay the cut fade-in had, and so does any redraw after the
    // loop: the game ends without the level flashing up at full brightness.
    ASSERT_EQ(overlay.size(), 4u);
    EXPECT_FLOAT_EQ(overlay[2], 0.8f);
    EXPECT_FLOAT_EQ(overlay[3], 0.8f);
    EXPECT_EQ(Game.FadeOn, 1);
    EXPECT_FLOAT_EQ(Game.FadeLevel, 0.8f);
}

TEST_F(GameLoop, APressCutsWhatWasRunningAndWhatItsOwnHandlersStartPlaysWhole)
{
    // The press comes at the third pump, 100 ms a pass, during a 1 s fade-in of a level with a
    // 5 s time-out. The handler of key 'A' or of joystick button 1 fades out for 1 s and
    // ends the game, as a script's SetFadeoutTime(1000) and ExitProgram() do.
    const struct {
        const char* Name;
        int KeyAtPump; // 0: none
        int ButtonAtPump; // the joystick's button 1 held from this pump on; 0: never
        int ToolkitEventAtPump; // the toolkit's own joystick event; 0: none
        int SecondKeyAtPump; // key 'B', whose handler does nothing; 0: none
        int EndsAtPump;
        size_t FadeOutFrames;
    } cases[] = {
        // The cut fade-in and time-out leave the handler's 1 ms time-out (one pass), then 10
        // passes of fade-out and the pass that finds it all over, whose frame stays as the
        // last one of the fade.
        { "a key", 3, 0, 0, 0, 15, 11 },
        { "a button, the toolkit's event before the poll", 0, 3, 3, 0, 15, 11 },
        { "a button, the toolkit's event after the poll", 0, 3, 4, 0, 15, 11 },
        { "a second press cuts the fade-out the first one started", 3, 0, 0, 6, 7, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine.ResetLevel();
        Engine.Started = 0;
        SetLevelScript("recorder.amx");
        Engine.TimeOut = 5;
        Engine.FadeIn = 1;
        Engine.FadeOut = 0;
        Host.Stick = NbFakeJoystick();
        Host.Stick.Ok = true;
        Host.Stick.CentreStick();
        Engine.StartLevel();
        Recorder().OnRecord = [&](const LoopRecord& record) {
            const bool fades = (record.Values[0] == NBEVENT_ONKEYDOWN && record.Values[1] == 'A')
                || (record.Values[0] == NBEVENT_ONBUTTONDOWN && record.Values[1] == 1);
            if (fades) {
                Engine.SetFadeOutTime(1000);
                Engine.RequestExit();
            }
        };
        Host.PassMs = 100;
        const int before = Host.Pumps;
        const int pressAt = c.KeyAtPump != 0 ? c.KeyAtPump : c.ButtonAtPump;
        std::vector<float> fadeOut;
        bool pressed = false;
        Host.OnRender = [&] {
            if (pressed && Game.FadeOn != 0)
                fadeOut.push_back(Game.FadeLevel);
        };
        Host.OnPump = [&] {
            const int pump = Host.Pumps - before;
            if (pump == c.KeyAtPump)
                KeyDown('A');
            if (pump == c.ButtonAtPump)
                Host.Stick.Buttons = 1;
            if (pump == c.ToolkitEventAtPump)
                Game.OnJoyButtonDown();
            if (pump == c.SecondKeyAtPump)
                KeyDown('B');
            pressed = pump >= pressAt;
            if (pump >= 40)
                Engine.CloseRequested = 1;
        };
        Engine.RunValue = 20;

        Engine.RunGameLoop();

        EXPECT_EQ(Host.Pumps - before, c.EndsAtPump);
        EXPECT_EQ(fadeOut.size(), c.FadeOutFrames) << ::testing::PrintToString(fadeOut);
        for (size_t i = 0; i + 1 < fadeOut.size(); ++i)
            EXPECT_FLOAT_EQ(fadeOut[i], 0.1f * float(i + 1)) << "frame " << i;
        if (fadeOut.size() >= 2) {
            EXPECT_FLOAT_EQ(fadeOut.back(), fadeOut[fadeOut.size() - 2]);
        }
        Recorder().OnRecord = nullptr;
        Host.OnPump = nullptr;
        Host.OnRender = nullptr;
        Engine.CloseRequested = 0;
    }
}

TEST_F(GameLoop, ALevelWithoutTimeOutUsesUpItsMillisecondsAndRunsUntilClosed)
{
    Engine.StartLevel();
    // The loop's timer fires 20 ms after the start.
    Host.Time += 20;
    Host.PassMs = 20;
    std::vector<int> overlay;
    std::vector<std::vector<bool>> running; // fade-in, time-out, fade-out left at each frame
    Host.OnRender = [&] {
        overlay.push_back(Game.FadeOn);
        running.push_back(
            { Engine.FadeInLeft > 0, Engine.TimeOutLeft > 0, Engine.FadeOutLeft > 0 });
    };
    Host.OnPump = [&] {
        if (Host.Pumps == 500)
            Game.StopLevel(); // the window's close handler
    };
    Engine.RunValue = 20;

    Engine.RunGameLoop();

    EXPECT_EQ(Host.Pumps, 500);
    EXPECT_EQ(std::vector<std::vector<bool>>(running.begin(), running.begin() + 3),
        (std::vector<std::vector<bool>> {
            { false, true, true }, { false, false, true }, { false, false, false } }))
        << "fade-in, time-out and fade-out take one pass each";
    EXPECT_EQ(std::count(overlay.begin(), overlay.end(), 1), 0)
        << "a level whose times ask for no fade shows no overlay, not even a black frame";
    EXPECT_EQ(Host.Destroyed, 1);
}

TEST_F(GameLoop, WhilePausedNothingAnimatesAndOnlyThePauseScriptsTimersRun)
{
    ProbeEntity& probe = AddProbe(3, "timer.amx");
    Engine.StartLevel();
    Host.PassMs = 20;
    Engine.PauseLevel();
    Engine.PauseScript = new NbScript();
    ASSERT_EQ(Engine.PauseScript->LoadScript("pause.amx"), 0);
    Engine.PauseScript->RunPublic("");
    ClearRecords();

    Passes(4);

    EXPECT_TRUE(probe.Ticks.empty());
    EXPECT_TRUE(RecordsOf(100).empty()) << "the entity's timer waits";
    EXPECT_EQ(RecordsOf(200).size(), 3u) << "the pause script's timer runs";
    ASSERT_NE(Engine.PauseScript, nullptr) << "the pause script stays while paused";

    Engine.ResumeLevel();
    Passes(1);
    EXPECT_EQ(Engine.PauseScript, nullptr) << "gone at the first pass after the resume";
    Passes(1);
    EXPECT_FALSE(probe.Ticks.empty());
    EXPECT_EQ(RecordsOf(100).size(), 1u) << "the waiting timer runs at once";
}

TEST_F(GameLoop, ARequestedSwitchHappensAtTheEndOfThePassAndTheLoopGoesOn)
{
    {
        NbEngine other;
        other.TimeOut = 9;
        std::filesystem::create_directories(Dir / "levels");
        ASSERT_TRUE(other.WriteLevelFile((Dir / "levels/next.level").string(), false));
    }
    Engine.StartLevel();
    Host.PassMs = 20;
    Host.OnPump = [&] {
        if (Host.Pumps == 2) {
            Engine.SetNextLevel("next.level");
            Engine.NextLevelRequest = 1;
        }
        if (Host.Pumps == 5)
            Game.StopLevel();
    };
    Engine.RunValue = 20;

    Engine.RunGameLoop();

    EXPECT_EQ(Host.Pumps, 5) << "the loop went on with the new level";
    EXPECT_EQ(Engine.LevelFileName, "levels/next.level");
    EXPECT_EQ(Engine.TimeOut, 9);
    EXPECT_EQ(Engine.NextLevelRequest, 0);
}

TEST_F(GameLoop, ClosingTheWindowEndsTheLoopEvenWithASwitchRequestedInTheSamePass)
{
    Engine.LevelFileName = "levels/old.level";
    Engine.StartLevel();
    Host.OnPump = [&] {
        if (Host.Pumps == 3) {
            Engine.SetNextLevel("next.level");
            Engine.NextLevelRequest = 1;
            Game.StopLevel();
        }
        if (Host.Pumps > 50)
            Engine.RunValue = 0; // the loop went on: fail below instead of hanging
    };
    Engine.RunValue = 20;

    Engine.RunGameLoop();

    EXPECT_EQ(Host.Pumps, 3);
    EXPECT_EQ(Engine.LevelFileName, "levels/old.level") << "no switch on the way out";
    EXPECT_EQ(Engine.Running, 0);
}

TEST_F(GameLoop, AFaultThatReachesTheLoopIsShownAndEndsThePlay)
{
    ProbeEntity& probe = AddProbe(3);
    probe.OnTick = [](ProbeEntity&) { throw NbFault(NbFaultDivideByZero); };
    Engine.StartLevel();
    Host.PassMs = 20;
    Engine.RunValue = 20;

    Engine.RunGameLoop();

    EXPECT_EQ(MessageTexts(),
        (std::vector<std::string> { "Fatal Script Error: Divide by zero at Notify" }));
    EXPECT_EQ(Engine.Running, 0);
    EXPECT_GE(Host.Destroyed, 1);
}

TEST_F(GameLoop, TheLoopRunsOnceAtATime)
{
    Engine.StartLevel();
    int nested = 0;
    Host.OnPump = [&] {
        // A notification while the loop dispatches events.
        Engine.Notify();
        ++nested;
        if (Host.Pumps == 3)
            Game.StopLevel();
    };
    Engine.RunValue = 20;
    Engine.RunGameLoop();
    EXPECT_EQ(Host.Pumps, 3);
    EXPECT_EQ(nested, 3);
}

// Re-entrancy: handlers that change the level while the loop walks it.

TEST_F(GameLoop, EntitiesCreatedDuringTheTicksWaitForTheNextPass)
{
    ProbeEntity& probe = AddProbe(3);
    Engine.NextId = 100;
    std::vector<int32_t> created;
    probe.OnTick = [&](ProbeEntity&) {
        for (int i = 0; i < 200; ++i) {
            NbEntity* entity = Engine.CreateEntityOfType(NbEntityKindAnimate, nullptr, 0);
            entity->Start(10);
            created.push_back(entity->Id);
        }
    };
    Engine.StartLevel();
    Host.PassMs = 20;
    Passes(2);
    EXPECT_EQ(probe.Ticks.size(), 1u);
    EXPECT_EQ(created.size(), 200u);
    probe.OnTick = nullptr;
    Passes(1);
    EXPECT_EQ(Engine.Entities.size(), 201u);
}

TEST_F(GameLoop, ATimerThatDestroysAnotherScriptsTimersStopsThemInTheSamePass)
{
    ProbeEntity& first = AddProbe(3, "timer.amx");
    ProbeEntity& second = AddProbe(4, "timer.amx");
    Engine.StartLevel();
    Recorder().OnRecord = [&](const LoopRecord& record) {
        if (record.Values[0] == 100 && record.Owner == first.GetHandle())
            second.SetScript(""); // its script, with its timer, goes
    };
    Host.PassMs = 20;
    ClearRecords();

    Passes(3);

    std::vector<uint32_t> owners;
    for (const LoopRecord& record : Recorder().Records)
        owners.push_back(record.Owner);
    EXPECT_EQ(owners, (std::vector<uint32_t> { first.GetHandle(), first.GetHandle() }));
    EXPECT_EQ(CountScriptTimers(), 1u);
}

TEST_F(GameLoop, TimersOfInactiveEntitiesLeaveTheSetAndEffectsTickOnlyInView)
{
    ProbeEntity& deactivated = AddProbe(3, "timer.amx");
    ProbeEntity& offscreen = AddProbe(4, "timer.amx");
    ProbeEntity& onscreen = AddProbe(5, "timer.amx");
    offscreen.Effect = onscreen.Effect = 1;
    offscreen.X = 5000;
    onscreen.X = 10;
    Engine.StartLevel();
    Game.ActiveCamera->SetPosX(320);
    Game.ActiveCamera->SetPosY(240);
    Host.PassMs = 20;
    ClearRecords();
    // Deactivated in its tick: its timer is not called in that pass, and it goes.
    deactivated.OnTick = [](ProbeEntity& self) { self.Active = 0; };

    Passes(2);

    std::vector<uint32_t> owners;
    for (const LoopRecord& record : Recorder().Records)
        owners.push_back(record.Owner);
    EXPECT_EQ(owners, (std::vector<uint32_t> { onscreen.GetHandle() }));
    EXPECT_TRUE(offscreen.Ticks.empty());
    EXPECT_EQ(onscreen.Ticks.size(), 1u);
    EXPECT_EQ(CountScriptTimers(), 2u) << "the offscreen effect's timer waits in the set";
    EXPECT_EQ(Engine.FindEntity(3), nullptr);
}

// The view's corner is the camera less half the canvas (640 x 480 here), placed as the
// render pass places it: a camera at an edge of the 32-bit world shows what stands there,
// and an effect there ticks, while one at the far edge does not.
TEST_F(GameLoop, EffectsAtTheEdgesOfTheWorldTickWhileTheViewShowsThem)
{
    ProbeEntity& near = AddProbe(3);
    ProbeEntity& far = AddProbe(4);
    near.Effect = far.Effect = 1;
    Engine.StartLevel();
    ASSERT_EQ(Game.ActiveCamera->GetFollowedEntity(), nullptr);
    Host.PassMs = 20;
    constexpr int32_t Min = INT32_MIN, Max = INT32_MAX;
    const struct {
        int32_t X, Y;
    } cameras[] = { { Min, Min }, { Max, Max }, { Min, Max }, { Max, Min }, { Min, 0 } };
    for (const auto& camera : cameras) {
        SCOPED_TRACE(testing::Message() << "camera at " << camera.X << ", " << camera.Y);
        Game.ActiveCamera->SetPosX(camera.X);
        Game.ActiveCamera->SetPosY(camera.Y);
        // Inside the view, a little above and left of its centre; and at the far corner.
        near.X = camera.X == Min ? Min : camera.X - 40;
        near.Y = camera.Y == Min ? Min : camera.Y - 40;
        far.X = camera.X == Min ? Max - 40 : Min;
        far.Y = camera.Y == Min ? Max - 40 : Min;
        near.Ticks.clear();
        far.Ticks.clear();

        Passes(3);

        EXPECT_FALSE(near.Ticks.empty()) << "in view";
        EXPECT_TRUE(far.Ticks.empty()) << "at the other edge of the world";
    }
}

TEST_F(GameLoop, DeletingAFollowedSelectedEntityLeavesNothingPointingAtIt)
{
    ProbeEntity& doomed = AddProbe(3, "timer.amx");
    AddProbe(4);
    Engine.SelectedEntities[3] = &doomed;
    Engine.Add2Selector("heroes", 3);
    Engine.StartLevel();
    ASSERT_EQ(Game.ActiveCamera->GetFollowedEntity(), &doomed);
    doomed.OnTick = [](ProbeEntity& self) { self.Active = 0; };
    Host.PassMs = 20;

    Passes(1);
    Passes(1); // ticks it; it deactivates itself and goes in the same pass

    EXPECT_EQ(Engine.FindEntity(3), nullptr);
    EXPECT_EQ(Game.ActiveCamera->GetFollowedEntity(), nullptr);
    EXPECT_TRUE(Engine.SelectedEntities.empty());
    EXPECT_EQ(Engine.GetSelectorCount("heroes"), 0u);
    EXPECT_EQ(CountScriptTimers(), 0u);
    Passes(2);
    EXPECT_EQ(Engine.Entities.size(), 1u);
}

TEST_F(GameLoop, AShortPassStillDeletesDrawsAndCountsDown)
{
    ProbeEntity& probe = AddProbe(3);
    Engine.TimeOut = 5;
    Engine.StartLevel();
    probe.Active = 0;
    Host.Time += 5;

    Passes(1);

    EXPECT_EQ(Engine.FindEntity(3), nullptr);
    EXPECT_EQ(Host.Renders, 1);
    EXPECT_EQ(Engine.TimeOutLeft, 4995);
    EXPECT_EQ(Engine.FadeInLeft, 0);
    EXPECT_EQ(Engine.PassElapsedMs, 5);
}

TEST_F(GameLoop, TheGameResetCalibratesTheDeadZonesOnAUsableJoystick)
{
    const struct {
        const char* Name;
        bool Ok;
        int32_t Min, Max, RestX;
        int32_t Zone;
    } cases[] = {
        { "no joystick", false, 0, 65535, 0, 1200 },
        { "resting at the centre", true, 0, 65535, 32767, 1300 },
        { "a signed stick at rest", true, -32767, 32767, 0, 1300 },
        { "resting 1450 right of the centre", true, 0, 65535, 32767 + 1450, 1500 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Host.Stick.Ok = c.Ok;
        Host.Stick.XMin = Host.Stick.YMin = c.Min;
        Host.Stick.XMax = Host.Stick.YMax = c.Max;
        Host.Stick.CentreStick();
        Host.Stick.Position.X = c.RestX;
        Game.ResetGameSettings();
        EXPECT_EQ(Game.JoyDeadZone[0], c.Zone);
    }
}

} // namespace
