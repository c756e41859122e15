// The level and game-state natives, called by compiled scripts: the next level and the
// switch request, the level's times, the end of the program, the pause cycle with its
// pause script, language, transparency, difficulty and the game-pad map.
#include <bit>
#include <climits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game.h"
#include "platform/audio/audio_system.h"
#include "script/script.h"
#include "sound/sound_engine.h"
#include "tests/natives/natives_data_fixture.h"
#include "tests/support/sound_fixtures.h"

namespace {

class LevelNativesTest : public NativesTest {
protected:
    // The ids of the test_record calls, in order.
    static std::vector<cell> RecordIds()
    {
        std::vector<cell> ids;
        for (const RecordedCall& call : TestNatives().Calls)
            ids.push_back(call.Id);
        return ids;
    }
    // The values recorded under an id (the first such call).
    static std::vector<cell> Recorded(cell id)
    {
        for (const RecordedCall& call : TestNatives().Calls)
            if (call.Id == id)
                return call.Args;
        return {};
    }
};

// The game with its default settings and game-pad map, as start-up leaves it.
struct DefaultGame : NbGame {
    DefaultGame() { ResetGameSettings(); }
};

TEST_F(LevelNativesTest, TheNextLevelAndTheRequestLandInTheCurrentEngine)
{
    struct Case {
        const char* Public;
        const char* NextLevel; // after the call; the engine starts with "start.level"
        uint8_t Request;
    };
    const Case cases[] = {
        { "name_next", "bonus.level", 0 },
        { "clear_next", "", 0 },
        { "load_named", "cave.level", 1 },
        { "load_kept", "start.level", 1 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Public);
        NbEngine engine;
        engine.NextLevelName = "start.level";
        engine.TimeOut = 4;
        auto script = Load("levelnatives");
        EXPECT_EQ(Call(*script, test.Public), 10);
        EXPECT_EQ(engine.NextLevelName, test.NextLevel);
        EXPECT_EQ(engine.NextLevelRequest, test.Request);
        // Only the loop acts on the request: the level and its times are as they were.
        EXPECT_EQ(engine.TimeOut, 4);
        EXPECT_EQ(engine.Running, 0);
    }
}

TEST_F(LevelNativesTest, TheEngineMadeLastIsTheOneActedOnUntilItGoes)
{
    NbEngine first;
    auto script = Load("levelnatives");
    {
        NbEngine second;
        Call(*script, "load_named");
        EXPECT_EQ(second.NextLevelRequest, 1);
        EXPECT_EQ(first.NextLevelRequest, 0);
    }
    Call(*script, "name_next");
    EXPECT_EQ(first.NextLevelName, "bonus.level");
}

TEST_F(LevelNativesTest, WithoutAnEngineTheNativesDoNothing)
{
    ASSERT_EQ(GetCurrentEngine(), nullptr);
    auto script = Load("levelnatives");
    EXPECT_EQ(Call(*script, "load_named"), 10);
    EXPECT_EQ(Call(*script, "name_next"), 10);
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(LevelNativesTest, EachTimeIsKeptAsWholeSecondsBesideTheExactCountdown)
{
    struct Case {
        cell Milliseconds;
        int16_t Seconds; // ms / 1000 truncated toward zero, its low 16 bits
    };
    const Case cases[] = {
        { 1500, 1 },
        { 999, 0 },
        { 0, 0 },
        { -500, 0 },
        { -1500, -1 },
        { 70000 * 1000, 4464 },
        { 40000 * 1000, -25536 },
        { INT_MIN, static_cast<int16_t>(INT_MIN / 1000) },
    };
    auto script = Load("levelstate");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Milliseconds);
        NbEngine engine;
        EXPECT_EQ(Call(*script, "fadein", test.Milliseconds), 10);
        EXPECT_EQ(engine.FadeIn, test.Seconds);
        EXPECT_EQ(engine.FadeInLeft, test.Milliseconds);
        EXPECT_EQ(Call(*script, "fadeout", test.Milliseconds), 10);
        EXPECT_EQ(engine.FadeOut, test.Seconds);
        EXPECT_EQ(engine.FadeOutLeft, test.Milliseconds);
        EXPECT_EQ(engine.TimeOut, 0) << "the fades leave the time-out alone";
        EXPECT_EQ(engine.NextLevelRequest, 0) << "only the time-out asks for the switch";

        EXPECT_EQ(Call(*script, "timeout", test.Milliseconds), 10);
        EXPECT_EQ(engine.TimeOut, test.Seconds);
        EXPECT_EQ(engine.TimeOutLeft, test.Milliseconds);
        EXPECT_EQ(engine.NextLevelRequest, 1);
    }
}

TEST_F(LevelNativesTest, ExitProgramEmptiesTheNextLevelAndLeavesAOneMillisecondTimeOut)
{
    DefaultGame game;
    NbEngine& engine = game.Engine;
    engine.NextLevelName = "cave.level";
    engine.TimeOut = 30;
    engine.TimeOutLeft = 25000;
    engine.FadeOut = 2;
    engine.FadeOutLeft = 2000;
    engine.FadeInLeft = 300;
    auto script = Load("levelstate");
    EXPECT_EQ(Call(*script, "exit_program"), -1);
    EXPECT_EQ(engine.NextLevelName, "");
    EXPECT_EQ(engine.TimeOut, 1);
    EXPECT_EQ(engine.TimeOutLeft, 1);
    EXPECT_EQ(engine.FadeOutLeft, 2000) << "the fade-out still plays";
    EXPECT_EQ(engine.FadeInLeft, 300);
    EXPECT_EQ(engine.NextLevelRequest, 0);

    // The fade flag lasts until the loop's next pass rewrites it.
    EXPECT_EQ(Call(*script, "fade", 0), 10);
    EXPECT_EQ(game.FadeOn, 0);
    EXPECT_EQ(Call(*script, "fade", -7), 10);
    EXPECT_EQ(game.FadeOn, 1);
    EXPECT_EQ(Call(*script, "system"), 10);
}

TEST_F(LevelNativesTest, PauseRunsThePauseScriptsMainWhilePausedAndResumeUndoesIt)
{
    NbEngine engine;
    auto caller = Load("pauser");
    EXPECT_EQ(Call(*caller, "pause_with", 0), 10);
    EXPECT_EQ(RecordIds(), (std::vector<cell> { 100, 1 }));
    EXPECT_EQ(Recorded(100), std::vector<cell> { 1 }) << "paused inside the pause script";
    EXPECT_EQ(engine.Paused, 1);
    ASSERT_NE(engine.PauseScript, nullptr);
    EXPECT_EQ(engine.PauseScript->GetFileName(), "pausemain.amx");
    EXPECT_EQ(engine.PauseScript->GetOwnerHandle(), 0u) << "the pause script has no self";

    // A second pause while paused does not load its file.
    NbScript* first = engine.PauseScript;
    EXPECT_EQ(Call(*caller, "pause_with", 2), 10);
    EXPECT_EQ(engine.PauseScript, first);
    EXPECT_EQ(RecordIds(), (std::vector<cell> { 100, 1, 1 }));

    EXPECT_EQ(Call(*caller, "resume"), 10);
    EXPECT_EQ(engine.Paused, 0);
    EXPECT_EQ(engine.PauseScript, first) << "kept until the loop's next pass";
    engine.TimeBase = 77;
    EXPECT_EQ(Call(*caller, "resume"), 10);
    EXPECT_EQ(engine.TimeBase, 77) << "a resume while not paused changes nothing";
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(LevelNativesTest, APauseScriptThatResumesAndPausesAgainRunsOnUntilItsMainReturns)
{
    NbEngine engine;
    auto caller = Load("pauser");
    EXPECT_EQ(Call(*caller, "pause_with", 2), 10);
    // pausetwice resumes (201: not paused), pauses with pausemain (100: paused), which
    // replaces pausetwice while its main still runs; that main goes on (202) and is freed
    // only when it returns.
    EXPECT_EQ(RecordIds(), (std::vector<cell> { 200, 201, 100, 202, 1 }));
    EXPECT_EQ(Recorded(200), std::vector<cell> { 1 });
    EXPECT_EQ(Recorded(201), std::vector<cell> { 0 });
    EXPECT_EQ(Recorded(202), std::vector<cell> { 1 });
    EXPECT_EQ(engine.Paused, 1);
    ASSERT_NE(engine.PauseScript, nullptr);
    EXPECT_EQ(engine.PauseScript->GetFileName(), "pausemain.amx");
    EXPECT_EQ(caller->GetLastError(), AMX_ERR_NONE);
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(LevelNativesTest, APauseWhosePauseScriptDoesNotLoadIsUndoneSoundsAndAll)
{
    NbSoundEngine sound;
    ASSERT_TRUE(sound.Init(NbAudioBackend::Null));
    const std::string wav = ConstantWav(0.5f, 44100);
    const int sample = sound.LoadSampleFromMemory(wav.data(), wav.size(), "beep.wav");
    const int channel = sound.PlaySample(sample, 1.0f, 0.0f, true);
    ASSERT_GE(channel, 0);

    NbEngine engine;
    engine.PauseScript = new NbScript(); // left from an earlier pause
    auto caller = Load("pauser");
    EXPECT_EQ(Call(*caller, "pause_with", 1), 10);
    EXPECT_EQ(Recorded(1), std::vector<cell> { 0 }) << "not paused once Pause returned";
    EXPECT_EQ(engine.Paused, 0);
    EXPECT_EQ(engine.PauseScript, nullptr);
    EXPECT_FALSE(sound.Audio()->IsPaused(channel));
    EXPECT_TRUE(sound.Audio()->IsPlaying(channel));

    // A pause that loads pauses the sound until the resume.
    EXPECT_EQ(Call(*caller, "pause_with", 0), 10);
    EXPECT_TRUE(sound.Audio()->IsPaused(channel));
    EXPECT_EQ(Call(*caller, "resume"), 10);
    EXPECT_FALSE(sound.Audio()->IsPaused(channel));
}

TEST_F(LevelNativesTest, IsPausedFollowsTheEngine)
{
    NbEngine engine;
    auto script = Load("levelstate");
    EXPECT_EQ(Call(*script, "paused"), 0);
    engine.PauseLevel();
    EXPECT_EQ(Call(*script, "paused"), 1);
}

TEST_F(LevelNativesTest, TheDifficultyIsTheSignedLowByteKeptInTheSettingsBlock)
{
    struct Case {
        cell Set;
        cell Stored;
    };
    const Case cases[] = {
        { 0, 0 },
        { 2, 2 },
        { 127, 127 },
        { 128, -128 },
        { 200, -56 },
        { 255, -1 },
        { 256, 0 },
        { -1, -1 },
        { 0x12345601, 1 },
    };
    DefaultGame game;
    auto script = Load("levelstate");
    cell previous = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Set);
        EXPECT_EQ(Call(*script, "set_difficulty", test.Set), previous);
        EXPECT_EQ(Call(*script, "get_difficulty"), test.Stored);
        // The last byte of the settings block, which "Game.cnf" starts with.
        EXPECT_EQ(static_cast<signed char>(game.SettingsBytes()[sizeof(NbGameSettings) - 1]),
            test.Stored);
        previous = test.Stored;
    }
}

TEST_F(LevelNativesTest, UseDValueAnswersTheCellOfTheDifficultyAsTheScriptPassedIt)
{
    // The script's calls: UseDValue(10, 20, 30), UseDValue(1, ..., 10) and UseDFValue(1.5,
    // a signalling NaN, -0.0); the declaration passes ten cells, 0 for the values not written.
    const cell onePointFive = 0x3FC00000;
    const cell signallingNaN = 0x7FA00001;
    const cell minusZero = cell(0x80000000u);
    struct Case {
        cell Set; // given to SetDifficulty, which keeps the low byte as a signed value
        cell OfThree;
        cell OfTen;
        cell FloatBits;
    };
    const Case cases[] = {
        { 0, 10, 1, onePointFive }, { 1, 20, 2, signallingNaN }, { 2, 30, 3, minusZero },
        { 257, 20, 2, signallingNaN }, // stored as 1
        { 3, 0, 4, 0 }, // a value the script did not write
        { 9, 0, 10, 0 }, { 10, 0, 10, 0 }, // beyond the ten cells: the tenth
        { 127, 0, 10, 0 }, { 255, 10, 1, onePointFive }, // stored as -1: the first
        { 128, 10, 1, onePointFive }, // -128
    };
    DefaultGame game;
    auto script = Load("levelstate");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Set);
        Call(*script, "set_difficulty", test.Set);
        EXPECT_EQ(Call(*script, "choose_of_three"), test.OfThree);
        EXPECT_EQ(Call(*script, "choose_of_ten"), test.OfTen);
        EXPECT_EQ(Call(*script, "choose_float"), test.FloatBits);
    }
}

TEST_F(LevelNativesTest, UseDValueReadsOnlyTheCellsPassed)
{
    // Scripts built against another declaration may pass fewer cells, or none. Each call's
    // cells lie in an allocation of exactly their size, so a read beyond them is caught.
    struct Case {
        std::vector<cell> Values;
        int8_t Difficulty;
        cell Answer;
    };
    const Case cases[] = {
        { {}, 0, 0 },
        { {}, 5, 0 },
        { { 7 }, 0, 7 },
        { { 7 }, 3, 7 },
        { { 7, 8, 9 }, 2, 9 },
        { { 7, 8, 9 }, 3, 9 },
        { { 7, 8, 9 }, 127, 9 },
        { { 7, 8, 9 }, -1, 7 },
        { { 7, 8, 9 }, -128, 7 },
    };
    DefaultGame game;
    AMX machine {};
    machine.stp = 64; // the cells lie within what the machine's stack could hold
    for (const char* name : { "UseDValue", "UseDFValue" }) {
        const AMX_NATIVE native = Native(name);
        ASSERT_NE(native, nullptr) << name;
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message()
                << name << " with " << test.Values.size() << " values at " << int(test.Difficulty));
            game.SetDifficulty(test.Difficulty);
            std::vector<cell> params { cell(test.Values.size() * sizeof(cell)) };
            params.insert(params.end(), test.Values.begin(), test.Values.end());
            params.shrink_to_fit();
            EXPECT_EQ(native(&machine, params.data()), test.Answer);
        }
    }
}

TEST_F(LevelNativesTest, GamePadSlotsOutsideTheMapAnswerMinusOneAndChangeNothing)
{
    struct Case {
        cell Slot;
        cell Key; // what the getter answers, -1 for outside
    };
    const Case cases[] = {
        { 0, 342 },
        { 9, 351 },
        { 10, -1 },
        { -1, -1 },
        { INT_MIN, -1 },
        { INT_MAX, -1 },
    };
    DefaultGame game;
    auto script = Load("levelstate");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Slot);
        EXPECT_EQ(Call(*script, "get_pad", test.Slot), test.Key);
        EXPECT_EQ(Call(*script, "set_pad", test.Slot, 65), test.Key == -1 ? -1 : 65);
    }
    EXPECT_EQ(game.PadKeys.size(), 10u);

    // A map read from a "Game.cnf" with fewer slots has no slot beyond them.
    game.PadKeys.resize(4);
    EXPECT_EQ(Call(*script, "set_pad", 3, 66), 66);
    EXPECT_EQ(Call(*script, "set_pad", 4, 66), -1);
    EXPECT_EQ(Call(*script, "get_pad", 4), -1);
    EXPECT_EQ(game.PadKeys.size(), 4u);
}

TEST_F(LevelNativesTest, ARedefinedSlotPressesItsButtonWithTheNewKey)
{
    DefaultGame game;
    auto script = Load("levelstate");
    EXPECT_EQ(Call(*script, "set_pad", 3, 65), 65);
    game.Engine.Running = 1;
    game.OnGamePadDown(NbKeyPress { 65, false, false, false });
    EXPECT_EQ(game.Engine.ButtonDown[3], 1) << "button 4";
    game.OnGamePadUp(NbKeyPress { 65, false, false, false });
    game.OnGamePadDown(NbKeyPress { 345, false, false, false });
    EXPECT_EQ(game.Engine.ButtonDown[3], 0) << "F4 no longer presses it";
}

TEST_F(LevelNativesTest, LanguageAndTransparencyGoToTheGame)
{
    DefaultGame game;
    auto script = Load("levelstate");
    EXPECT_EQ(Call(*script, "language"), 6);
    EXPECT_EQ(game.Localisation.Language, "German");
    EXPECT_EQ(Recorded(1), (std::vector<cell> { 'G', 'n', 0 }));
    EXPECT_EQ(game.LanguageName(), "") << "the settings block keeps its own";

    EXPECT_EQ(
        std::bit_cast<float>(Call(*script, "transparency", std::bit_cast<cell>(0.25f))), 0.25f);
    EXPECT_EQ(game.GameTransparency, 0.25f);
    EXPECT_EQ(Call(*script, "transparency_time", 1200), 1200);
    EXPECT_EQ(game.GameTransparencyFadeTime, 1200);
}

TEST_F(LevelNativesTest, GetLanguageCutsTheNameAtTheEndOfScriptMemory)
{
    DefaultGame game;
    game.Localisation.Language = "English";
    auto script = Load("levelstate");
    NativeDirectCall call(*script);
    // The last two cells below the heap top: room for one character and the zero cell.
    const cell address = script->GetAmx()->hea - 8;
    EXPECT_EQ(call("GetLanguage", { address }), 1);
    EXPECT_EQ(call.Text(address), "E");
    // An address outside the script writes nothing.
    EXPECT_EQ(call("GetLanguage", { script->GetAmx()->stp + 64 }), 0);
    const cell whole = call.Array(8);
    EXPECT_EQ(call("GetLanguage", { whole }), 7);
    EXPECT_EQ(call.Text(whole), "English");
}

} // namespace
