// Loading by name, first start and restart, stop, pause and resume, and the switch to the
// next level.
#include <filesystem>
#include <set>

#include <wx/wfstream.h>
#include <wx/zstream.h>

#include "script/script.h"
#include "script/script_event.h"
#include "tests/engine/loop_fixture.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"
#include "world/camera.h"
#include "world/spatial_index.h"

namespace {

// Fixture for the level life-cycle tests, built on LoopTest. Camera() dereferences
// Game.ActiveCamera without a check, so it may only be called while a camera is active.
class LevelLifeCycle : public LoopTest {
protected:
    NbCamera& Camera() { return *Game.ActiveCamera; }
};

TEST_F(LevelLifeCycle, TheFirstStartRunsTheLevelsMainThenTheEntitiesAndFiresTheStartEventOnce)
{
    SetLevelScript("recorder.amx");
    ProbeEntity& probe = AddProbe(3, "timer.amx");
    AddScripted(5, "recorder.amx");
    bool runningAtStartEvent = false;
    // The hook runs as each record is made. It therefore samples Running and Started at the moment
    // a handler gets the start event, not after StartLevel has returned.
    Recorder().OnRecord = [&](const LoopRecord& record) {
        if (record.Values[0] == NBEVENT_ONSTARTLEVEL)
            runningAtStartEvent = Engine.Running == 1 && Engine.Started == 1;
    };

    Engine.StartLevel();

    // Each record becomes "script value". The two trailing records come from the two recorder.amx
    // handlers: the level's and entity 5's. timer.amx records only its main.
    std::vector<std::string> order;
    for (const LoopRecord& record : Recorder().Records)
        order.push_back(record.Script + " " + std::to_string(record.Values[0]));
    // Level main, the entities' mains in id order, then the start event to every handler.
    EXPECT_EQ(order,
        (std::vector<std::string> { "recorder.amx 0", "timer.amx 0", "recorder.amx 0",
            "recorder.amx 7", "recorder.amx 7" }));
    EXPECT_TRUE(runningAtStartEvent);
    EXPECT_EQ(Engine.Running, 1);
    EXPECT_EQ(Engine.Started, 1);
    EXPECT_EQ(probe.GetInterval(), 10) << "animated entities tick from the start";
    EXPECT_TRUE(GetSpatialIndex().IsFiled(&probe));
    EXPECT_EQ(CountScriptTimers(), 1u);
    // A first start measures time from the host clock as it stands, so TimeBase equals Host.Time.
    EXPECT_EQ(Engine.TimeBase, Host.Time);
}

TEST_F(LevelLifeCycle, AScriptGivenBeforeItsEntitysTurnKeepsItsMainsWorkAndRunsOnce)
{
    // In each case one main hands a script to an entity whose own main has not yet run. Counted is
    // the number of distinct ids expected in the 300 records.
    const struct {
        const char* Name;
        const char* LevelScript; // "" for none
        const char* FirstEntityScript; // entity 3's
        const char* SecondEntityScript; // entity 5's
        size_t Counted; // entities that run the counting script
    } cases[] = {
        // The made entity and entity 5, read with its script file name, run it once each.
        { "the level script gives a new entity its script", "maker.amx", "", "counted.amx", 2 },
        // Entity 3's main gives entity 5 the counting script before 5's own turn.
        { "an entity's main gives a later entity its script", "", "giver.amx", "recorder.amx", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // ResetLevel together with Started = 0 makes each case a first start. Without it,
        // StartLevel would act as a restart and run no mains at all.
        Engine.ResetLevel();
        Engine.Started = 0;
        if (*c.LevelScript != '\0')
            SetLevelScript(c.LevelScript);
        AddScripted(3, c.FirstEntityScript);
        AddScripted(5, c.SecondEntityScript);
        // Drops the previous case's records, so only this start is counted below.
        ClearRecords();

        Engine.StartLevel();

        // A set removes repeats, so a record count equal to the set size proves that no counting
        // main ran twice.
        std::set<cell> mains;
        for (const auto& values : RecordsOf(300))
            mains.insert(values.at(0));
        EXPECT_EQ(RecordsOf(300).size(), c.Counted) << "each counting main ran once";
        EXPECT_EQ(mains.size(), c.Counted);
        EXPECT_EQ(mains.count(5), 1u);
        // recorder.amx's main records 0, as the first test shows. In the second case that script
        // is replaced before entity 5's turn, so it must leave no 0 record.
        EXPECT_TRUE(RecordsOf(0).empty()) << "the replaced script's main never ran";

        // What each main registered is still there: one timer each, and it fires.
        Host.PassMs = 20;
        Host.Time += 20;
        Passes(1);
        std::set<cell> ticked;
        for (const auto& values : RecordsOf(301))
            ticked.insert(values.at(0));
        // The ticking ids must equal the main ids. This shows that each timer survived the script
        // swap and belongs to the entity that registered it.
        EXPECT_EQ(ticked, mains);
        EXPECT_EQ(RecordsOf(301).size(), c.Counted);
    }
}

TEST_F(LevelLifeCycle, TheFirstStartSetsTheCountdownsFromTheTimeOut)
{
    const struct {
        const char* Name;
        int16_t TimeOut, FadeIn, FadeOut;
        int64_t TimeOutLeft, FadeInLeft, FadeOutLeft;
    } cases[] = {
        { "no time-out: one millisecond each", 0, 4, 4, 1, 1, 1 },
        { "a time-out: seconds as milliseconds", 5, 1, 2, 5000, 1000, 2000 },
        { "negative seconds stay negative", 3, -2, 0, 3000, -2000, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Resetting Started makes each case a first start, because the countdowns are set only
        // then, as the restart test shows with its 777.
        Engine.Started = 0;
        Engine.TimeOut = c.TimeOut;
        Engine.FadeIn = c.FadeIn;
        Engine.FadeOut = c.FadeOut;
        Engine.StartLevel();
        EXPECT_EQ(Engine.TimeOutLeft, c.TimeOutLeft);
        EXPECT_EQ(Engine.FadeInLeft, c.FadeInLeft);
        EXPECT_EQ(Engine.FadeOutLeft, c.FadeOutLeft);
    }
}

TEST_F(LevelLifeCycle, ARestartOnlyRestartsTheTimersAndTheAnimation)
{
    SetLevelScript("timer.amx");
    ProbeEntity& probe = AddProbe(3, "timer.amx");
    AddScripted(5, "recorder.amx");
    Engine.StartLevel();
    EXPECT_EQ(CountScriptTimers(), 2u);
    // Stopping drops both the level's timers and the probe's timers and sets its interval to 0.
    // The second StartLevel below sees Started still 1, so it is a restart.
    Engine.StopLevel();
    EXPECT_EQ(CountScriptTimers(), 0u);
    EXPECT_EQ(probe.GetInterval(), 0);
    ClearRecords();
    // The sentinel shows that a restart leaves the countdowns as they are instead of recomputing
    // them from the time-out.
    Engine.TimeOutLeft = 777;

    Engine.StartLevel();

    EXPECT_TRUE(Recorder().Records.empty()) << "no main and no start event the second time";
    EXPECT_EQ(CountScriptTimers(), 2u) << "the entity's and the level script's timers";
    EXPECT_EQ(probe.GetInterval(), 10);
    EXPECT_EQ(Engine.TimeOutLeft, 777) << "the countdowns go on";
    EXPECT_EQ(Engine.Running, 1);
}

TEST_F(LevelLifeCycle, StoppingFiresTheStopEventWhileHandlersRunThenStopsEverything)
{
    SetLevelScript("recorder.amx");
    ProbeEntity& probe = AddProbe(3, "timer.amx");
    // A selected entity is followed by the camera once the level starts, which the ASSERT confirms
    // before the stop clears it.
    Engine.SelectedEntities[3] = &probe;
    Engine.StartLevel();
    ASSERT_EQ(Camera().GetFollowedEntity(), &probe);
    // Run value, input and direction are set to non-default values so the stop can be seen
    // resetting them: RunValue to 0, CurrentDirection to -1, keys and buttons to 0.
    Engine.RunValue = 20;
    Engine.KeyLeft = Engine.AnyInput = 1;
    Engine.ButtonDown[4] = 1;
    Engine.CurrentDirection = 9000;
    bool runningAtStopEvent = false;
    // Running must still be 1 when the stop event arrives, so handlers receive it before the level
    // is marked as stopped.
    Recorder().OnRecord = [&](const LoopRecord& record) {
        if (record.Values[0] == NBEVENT_ONSTOPLEVEL)
            runningAtStopEvent = Engine.Running == 1;
    };

    Engine.StopLevel();

    EXPECT_EQ(RecordsOf(NBEVENT_ONSTOPLEVEL).size(), 1u);
    EXPECT_TRUE(runningAtStopEvent);
    EXPECT_EQ(Engine.Running, 0);
    EXPECT_EQ(Engine.Started, 1) << "the level stays loaded and started";
    EXPECT_EQ(Engine.RunValue, 0);
    EXPECT_EQ(Camera().GetFollowedEntity(), nullptr);
    EXPECT_EQ(Engine.CurrentDirection, -1);
    EXPECT_EQ(Engine.KeyLeft + Engine.AnyInput + Engine.ButtonDown[4], 0);
    EXPECT_EQ(CountScriptTimers(), 0u);
    EXPECT_EQ(probe.GetInterval(), 0);

    // No handler of the level runs until the next start.
    ClearRecords();
    // A key-down after the stop must reach no handler, because Running is 0 while Started stays 1.
    FireEvent({ .Kind = NBEVENT_ONKEYDOWN, .Parameter = 65 });
    EXPECT_TRUE(Recorder().Records.empty());
}

TEST_F(LevelLifeCycle, ResumingMeasuresAfreshOnlyWhenPaused)
{
    Engine.StartLevel();
    Engine.PassElapsedMs = 55;
    // Moving the host clock by 300 ms makes TimeBase differ from Host.Time, so a resume that
    // re-measured while not paused would be caught.
    Host.Time += 300;
    Engine.ResumeLevel();
    EXPECT_NE(Engine.TimeBase, Host.Time) << "not paused: nothing changes";
    EXPECT_EQ(Engine.PassElapsedMs, 55);

    Engine.PauseLevel();
    EXPECT_EQ(Engine.Paused, 1);
    // Only a resume after PauseLevel resets the measurement: TimeBase becomes the host time, and
    // both elapsed fields return to zero.
    Engine.ResumeLevel();
    EXPECT_EQ(Engine.Paused, 0);
    EXPECT_EQ(Engine.TimeBase, Host.Time);
    EXPECT_EQ(Engine.PassElapsedMs, 0);
    EXPECT_EQ(Engine.PassElapsedSeconds, 0.0f);
}

TEST_F(LevelLifeCycle, LoadingByNameKeepsOnlyTheFileNameUnderLevels)
{
    WriteLevel("levels/intro.level", 7, 0, 0, "recorder.amx");
    const struct {
        const char* Name;
        std::string Request;
        std::string FileName;
        int16_t TimeOut;
    } cases[] = {
        { "a folder and capitals", "maps\\Intro.Level", "levels/Intro.Level", 7 },
        { "a plain name", "intro.level", "levels/intro.level", 7 },
        { "no such file: nothing loaded", "other/none.level", "levels/none.level", -1 },
        { "an empty name", "", "levels/", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine.ClearLevel();
        // -1 is a sentinel: it survives a case that loads nothing and is replaced by the file's 7
        // when the load succeeds.
        Engine.TimeOut = -1;
        // LoadLevelByName reports true even for a missing file or an empty name; only TimeOut
        // reveals whether anything was read.
        EXPECT_TRUE(Engine.LoadLevelByName(c.Request));
        EXPECT_EQ(Engine.LevelFileName, c.FileName);
        EXPECT_EQ(Engine.TimeOut, c.TimeOut);
    }
}

TEST_F(LevelLifeCycle, ASwitchLoadsAndStartsTheNextLevelUnpausedWithItsOwnCountdowns)
{
    // The arguments after the name are time-out, fade-in and fade-out in seconds. 10, 3 and 2
    // become 10000, 3000 and 2000 ms after the switch.
    WriteLevel("levels/bonus.level", 10, 3, 2, "recorder.amx");
    WriteLevel("extra/calm.level", 0, 0, 0, "recorder.amx");
    const struct {
        const char* Name;
        std::string Next;
        std::string FileName;
        int64_t TimeOutLeft, FadeInLeft, FadeOutLeft;
    } cases[] = {
        { "a bare name is under levels", "bonus.level", "levels/bonus.level", 10000, 3000, 2000 },
        { "a name with a folder stays", "extra/calm.level", "extra/calm.level", 0, 0, 0 },
        { "either separator, any case", "Extra\\Calm.Level", "Extra\\Calm.Level", 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts and then pauses the current level, so the switch must clear Paused
        // itself.
        Engine.StartLevel();
        Engine.PauseLevel();
        Engine.SetNextLevel(c.Next);
        ClearRecords();

        Engine.StartNextLevel();

        EXPECT_EQ(Engine.LevelFileName, c.FileName);
        EXPECT_EQ(Engine.Paused, 0);
        EXPECT_EQ(Engine.Running, 1);
        // The new level holds a single recorder.amx entity, so its main record and then the start
        // event are the only records.
        EXPECT_EQ(RecordIds(), (std::vector<cell> { 0, NBEVENT_ONSTARTLEVEL }))
            << "the new level's entity ran its main and got the start event";
        EXPECT_EQ(Engine.TimeOutLeft, c.TimeOutLeft);
        EXPECT_EQ(Engine.FadeInLeft, c.FadeInLeft);
        EXPECT_EQ(Engine.FadeOutLeft, c.FadeOutLeft);
        // The switch writes Game.cnf. Removing it lets the next case check its own write.
        EXPECT_TRUE(std::filesystem::exists(Dir / "Game.cnf"));
        std::filesystem::remove(Dir / "Game.cnf");
    }
}

TEST_F(LevelLifeCycle, ANextLevelThatIsMissingOrCannotBeReadIsNamedAndTheRunningLevelPlaysOn)
{
    // Levels that are there but cannot be read. Each damaged file is named once, as
    // damaged: it is there, so never as missing too.
    WriteLevel("levels/packed.level", 0, 0, 0, "recorder.amx"); // a good loose copy
    // The pack holds a spoilt entry while a good loose copy exists. The expected line names the
    // entry with "(Game.dat)", so the pack entry is read in place of the loose file.
    Dir.Write("Game.dat",
        NbSpoilPackEntry(BuildDataPack({ { "levels/packed.level",
                             NbTempDir::Read(Dir / "levels/packed.level") } }),
            "levels/packed.level"));
    Core.PackFileName = "Game.dat";
    ASSERT_TRUE(Core.ReadPackIndex());
    Dir.Write("levels/broken.level", "not a zlib stream at all");
    WriteLevel("levels/spoilt.level", 0, 0, 0, "recorder.amx");
    Dir.Write("levels/spoilt.level", NbSpoilMiddle(NbTempDir::Read(Dir / "levels/spoilt.level")));
    NbWriteUnreadableFile(Dir / "levels/huge.level");
    {
        // Inflates whole, but to less than the version the file starts with.
        wxFileOutputStream file((Dir / "levels/short.level").string());
        // Locals are destroyed in reverse order, so the zlib stream is flushed and finished before
        // the file stream closes at the end of the block.
        wxZlibOutputStream zlib(file, wxZ_DEFAULT_COMPRESSION, wxZLIB_ZLIB);
        zlib.Write("\x0a\x00", 2);
    }
    // Builds the one standard-error line expected for a file that is present but unreadable.
    const auto damaged = [](const std::string& name) {
        return "nbengine: data file " + name + ": damaged or cannot be read";
    };
    const struct {
        const char* Name;
        std::string Next;
        std::string Line; // on standard error; "" for none
        bool PlaysOn;
    } cases[] = {
        { "a bare name", "missing.level",
            "nbengine: level levels/missing.level: not found in the data pack or the data "
            "folder; nothing is loaded",
            true },
        { "a name with a folder", "Maps\\Gone.Level",
            "nbengine: level maps/gone.level: not found in the data pack or the data folder; "
            "nothing is loaded",
            true },
        { "a damaged entry of the pack", "packed.level", damaged("levels/packed.level (Game.dat)"),
            true },
        { "no zlib stream", "broken.level", damaged("levels/broken.level"), true },
        { "a spoilt zlib stream", "spoilt.level", damaged("levels/spoilt.level"), true },
        { "a loose file that cannot be read", "Huge.level", damaged("levels/huge.level"), true },
        { "too short to hold a version", "short.level", damaged("levels/short.level"), true },
        // Nothing named: the switch to no level stops the level, as a time-out with no next
        // level does.
        { "no level named", "", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case rebuilds the same started level, with a timer entity 3, a recorder entity 5
        // and a known file name, so its state afterwards can be compared.
        Engine.ResetLevel();
        Engine.Started = 0;
        AddScripted(3, "timer.amx");
        AddScripted(5, "recorder.amx");
        Engine.LevelFileName = "levels/old.level";
        Engine.StartLevel();
        Engine.SetNextLevel(c.Next);
        ClearRecords();
        Core.Diagnostics.clear();
        // Removing Game.cnf beforehand makes its existence afterwards show whether this case's
        // switch stopped the level.
        std::filesystem::remove(Dir / "Game.cnf");

        // StartNextLevel returns true only when the switch stopped the level. The second call
        // checks that a failed name is not reported again.
        EXPECT_EQ(Engine.StartNextLevel(), !c.PlaysOn);
        Engine.StartNextLevel();

        EXPECT_EQ(Core.Diagnostics,
            c.Line.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.Line })
            << "named once";
        EXPECT_TRUE(Core.Messages.empty());
        // In every case, including the stop, the old level stays loaded: its file name and entity
        // 5 remain.
        EXPECT_EQ(Engine.LevelFileName, "levels/old.level");
        EXPECT_NE(Engine.FindEntity(5), nullptr);
        EXPECT_EQ(std::filesystem::exists(Dir / "Game.cnf"), !c.PlaysOn)
            << "written only when the level stops for the switch";
        if (!c.PlaysOn) {
            EXPECT_EQ(Engine.Running, 0);
            EXPECT_EQ(RecordIds(), (std::vector<cell> { NBEVENT_ONSTOPLEVEL }));
            continue;
        }
        // Nothing stopped: timers tick and keys reach the handlers.
        EXPECT_EQ(Engine.Running, 1);
        EXPECT_TRUE(RecordIds().empty()) << "no stop event";
        // Moves the host clock by 20 ms, presses 'A' and runs one pass. The key-down record
        // followed by the timer's record shows that handlers and timers are both still live.
        Host.Time += 20;
        KeyDown('A');
        Passes(1);
        EXPECT_EQ(RecordIds(), (std::vector<cell> { NBEVENT_ONKEYDOWN, 100 }));
    }
}

TEST_F(LevelLifeCycle, TheStartLevelOfTheGameSettingsIsLoadedByName)
{
    WriteLevel("levels/castle.level", 4, 0, 0, "recorder.amx");
    // The start level name from the game settings follows the load-by-name rule: the folder is
    // dropped and the capitals are kept, while the lowercase file still loads with TimeOut 4.
    Game.SetStartLevelName("Maps/Castle.level");
    EXPECT_TRUE(Game.LoadStartLevel());
    EXPECT_EQ(Engine.LevelFileName, "levels/Castle.level");
    EXPECT_EQ(Engine.TimeOut, 4);
}

} // namespace
