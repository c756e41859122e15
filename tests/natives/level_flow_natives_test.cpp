// The level natives on the game loop, pass by pass on a scripted clock: a time-out or a load
// that switches to the level named next, a time-out with no next level that stops the level
// and then ends the program, and ExitProgram ending it once the fade-out has played.
#include <string>

#include "script/script.h"
#include "tests/engine/loop_fixture.h"

namespace {

class LevelFlowNatives : public LoopTest {
protected:
    // The running level, with the flow script as its level script and these times.
    void StartLevel(int16_t timeOut, int16_t fadeIn, int16_t fadeOut)
    {
        Engine.TimeOut = timeOut;
        Engine.FadeIn = fadeIn;
        Engine.FadeOut = fadeOut;
        SetLevelScript("levelflow.amx");
        Engine.StartLevel();
        Host.PassMs = 100;
    }

    cell CallLevelScript(const std::string& name, cell argument = 0)
    {
        NbScript& script = *Engine.LevelScript;
        const int32_t index = script.FindPublic(name);
        EXPECT_GE(index, 0) << name;
        const cell result = script.CallPublic(index, argument, 0, 0, 0, 0);
        EXPECT_EQ(script.GetLastError(), AMX_ERR_NONE) << name;
        return result;
    }

    // Runs the loop as the timer's notification does; the window is closed after `limit`
    // passes so that a loop that would not end by itself ends too. Answers the passes run.
    int RunLoop(int limit)
    {
        const int before = Host.Pumps;
        Host.OnPump = [this, before, limit] {
            if (Host.Pumps - before >= limit)
                Engine.CloseRequested = 1;
        };
        Engine.RunValue = 20;
        Engine.RunGameLoop();
        return Host.Pumps - before;
    }
};

TEST_F(LevelFlowNatives, ATimeOutOrALoadSwitchesToTheNamedLevelAtTheEndOfThePass)
{
    WriteLevel("levels/next.level", 7, 1, 2);
    const struct {
        const char* Public;
        cell Argument;
    } cases[] = {
        { "name_and_time_out", 2500 },
        { "name_then_load", 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Public);
        Engine.LevelFileName = "levels/start.level";
        StartLevel(30, 0, 0);
        Passes(1);
        EXPECT_EQ(CallLevelScript(test.Public, test.Argument), 0);
        EXPECT_EQ(Engine.LevelFileName, "levels/start.level") << "nothing before the pass ends";

        Passes(1);
        EXPECT_EQ(Engine.LevelFileName, "levels/next.level");
        EXPECT_EQ(Engine.Running, 1);
        EXPECT_EQ(Engine.NextLevelRequest, 0);
        // The new level's own times, not the ones the script set.
        EXPECT_EQ(Engine.TimeOut, 7);
        EXPECT_EQ(Engine.TimeOutLeft, 7000);
        EXPECT_EQ(Engine.FadeInLeft, 1000);
        EXPECT_EQ(Engine.FadeOutLeft, 2000);
        Engine.ResetLevel();
        Engine.Started = 0;
    }
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(LevelFlowNatives, ATimeOutWithNoNextLevelStopsTheLevelAndThenEndsTheProgram)
{
    StartLevel(0, 0, 0);
    Engine.NextLevelName.clear();
    Passes(2);
    EXPECT_EQ(CallLevelScript("time_out", 3000), 0);
    Passes(1);
    EXPECT_EQ(Engine.Running, 0) << "the switch to no level stops the level";
    EXPECT_EQ(Engine.TimeOutLeft, 3000 - 100);

    const int passes = RunLoop(200);
    EXPECT_EQ(Engine.CloseRequested, 0) << "the loop ended by itself";
    EXPECT_EQ(Host.Destroyed, 1) << "the main window goes: the program ends";
    // The rest of the 3 s time-out at 100 ms a pass, and the pass that ends.
    EXPECT_GE(passes, 29);
    EXPECT_LE(passes, 31);
}

TEST_F(LevelFlowNatives, ATimeOutShorterThanASecondDoesNotEndTheLoop)
{
    StartLevel(0, 0, 0);
    Engine.NextLevelName.clear();
    EXPECT_EQ(CallLevelScript("time_out", 500), 0);
    EXPECT_EQ(Engine.TimeOut, 0);
    EXPECT_EQ(RunLoop(40), 40) << "only the closed window ends it";
    EXPECT_EQ(Engine.CloseRequested, 1);
}

TEST_F(LevelFlowNatives, ExitProgramEndsTheProgramOnceTheFadeOutHasPlayed)
{
    StartLevel(30, 0, 2);
    Engine.NextLevelName = "cave.level";
    Passes(5);
    EXPECT_EQ(CallLevelScript("exit_now"), -1);

    int fadeOutPasses = 0;
    float lastFade = 0.0f;
    Host.OnRender = [&] {
        if (Game.FadeOn != 0) {
            ++fadeOutPasses;
            EXPECT_GE(Game.FadeLevel, lastFade) << "fading to black";
            lastFade = Game.FadeLevel;
        }
    };
    const int passes = RunLoop(400);
    EXPECT_EQ(Engine.CloseRequested, 0) << "the loop ended by itself";
    EXPECT_EQ(Host.Destroyed, 1);
    EXPECT_EQ(Engine.Running, 0);
    // The 1 ms time-out, the 2 s fade-out at 100 ms a pass, and the pass that ends, whose
    // frame stays black.
    EXPECT_EQ(fadeOutPasses, 21);
    EXPECT_FLOAT_EQ(lastFade, 1.0f);
    EXPECT_EQ(passes, 22);
}

} // namespace
