// Small games played by the program on an X server of its own, each made by the test: a
// level script that gives a new entity its script, a one-shot timer that comes due during a
// pause, a level whose time-out leads on to the next, a level whose background shows round
// a moving square, a key handler that fades out and ends the game, and a level that asks
// for a next level that is not there or cannot be read. What the scripts did is read from
// "Game.cnf" (the game properties they added, written when the game ends), from standard
// error and from the screen.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game.h"
#include "tests/demo/screenshot.h"
#include "tests/engine/game_folder.h"
#include "tests/engine/solid_square.h"
#include "tests/support/frame_record.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"

namespace {
using namespace std::chrono_literals;

const std::string Title = "NbPlayGame";
// How long a game that ends by itself may take on a loaded machine.
constexpr auto GameEnds = 40s;

class PlayProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Session.Ok()) << "Xvfb did not start";
        Data.Write("GameEngine.cnf", "AppTitle=" + Title + "\nSizeX=320\nSizeY=240\n");
        std::filesystem::create_directories(Data / "levels");
    }

    // Copies compiled scripts of the test into the game.
    void AddScripts(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            std::filesystem::copy_file(
                std::filesystem::path(NB_PROGRAM_SCRIPT_DIR) / name, Data / name);
    }

    // Writes levels/NAME with the engine's own writer, after `fill` has made the level.
    void WriteLevel(const std::string& name, const std::function<void(NbEngine&)>& fill)
    {
        NbScopedWorkingDirectory inData(Data.Path());
        NbGame game;
        fill(game.Engine);
        ASSERT_TRUE(game.Engine.WriteLevelFile("levels/" + name, false));
    }

    // "Game.cnf" naming the start level.
    void WriteSettings(const std::string& startLevel)
    {
        NbScopedWorkingDirectory inData(Data.Path());
        NbGame game;
        ASSERT_TRUE(NbWriteStartSettings(game, startLevel));
    }

    // Starts the program in the game's folder, with those variables in its environment, and
    // waits for its window.
    unsigned long Play(const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        Program = Session.Start(NB_BINARY_DIR "/shell/nbengine", Data.Path(), environment);
        const unsigned long window = Session.WaitForWindow("^" + Title + "$");
        EXPECT_NE(window, 0u) << Program->Stderr();
        return window;
    }

    // True when the game ended by itself, in order, within the time; otherwise its window is
    // closed so that "Game.cnf" is still written.
    bool EndsByItself(unsigned long window)
    {
        if (Program->Wait(GameEnds)) {
            EXPECT_EQ(Program->KilledBy, 0) << Program->Stderr();
            EXPECT_EQ(Program->ExitCode, 0) << Program->Stderr();
            return true;
        }
        Close(window);
        return false;
    }

    void Close(unsigned long window)
    {
        EXPECT_TRUE(NbRequestWindowClose(Session.Display(), window));
        EXPECT_TRUE(Program->Wait(20s)) << "closing the window did not end the program";
    }

    // The values of a game property as "Game.cnf" holds them after the game.
    std::vector<int32_t> GameProperty(const std::string& name)
    {
        NbGame game;
        game.ResetGameSettings();
        EXPECT_TRUE(game.ReadGameSettingsFile((Data / "Game.cnf").string()));
        std::vector<int32_t> values;
        for (uint32_t i = 0; i < game.GameProperties.GetCount(name); ++i)
            values.push_back(game.GameProperties.GetInt(name, static_cast<int32_t>(i)));
        return values;
    }

    NbTestAppCore Core;
    NbProgramOnX Session { 320, 240 };
    NbTempDir Data;
    std::unique_ptr<NbChildProcess> Program;
};

TEST_F(PlayProgram, AnEntityGivenItsScriptByTheLevelScriptRunsItsMainOnce)
{
    AddScripts({ "makeone.amx", "counter.amx" });
    WriteLevel("one.level", [](NbEngine& engine) {
        engine.LevelScriptName = "makeone.amx";
        // An entity of the level file with the same script: it starts as ever.
        std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(NbEntityKindEntity);
        entity->Id = 7;
        entity->IsTile = 0;
        entity->ScriptFileName = "counter.amx";
        engine.Entities[7] = std::move(entity);
    });
    WriteSettings("one.level");

    const unsigned long window = Play();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(EndsByItself(window)) << "the counting timers end the game";

    const std::vector<int32_t> mains = GameProperty("mains");
    ASSERT_EQ(mains.size(), 2u) << "one main for the made entity, one for entity 7\n"
                                << ::testing::PrintToString(mains);
    EXPECT_NE(mains[0], mains[1]);
    EXPECT_EQ(std::count(mains.begin(), mains.end(), 7), 1);
    // Each entity's timer, registered by its one main, ran.
    std::vector<int32_t> ticked = GameProperty("ticked");
    std::sort(ticked.begin(), ticked.end());
    std::vector<int32_t> ran = mains;
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ticked, ran);
}

TEST_F(PlayProgram, AOneShotTimerThatCameDueDuringThePauseFiresOnceAfterTheResume)
{
    AddScripts({ "stage.amx", "resumer.amx" });
    WriteLevel("stage.level", [](NbEngine& engine) { engine.LevelScriptName = "stage.amx"; });
    WriteSettings("stage.level");

    const unsigned long window = Play();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(EndsByItself(window)) << "the stage's call ends the game";

    const std::vector<int32_t> stage = GameProperty("stage");
    ASSERT_EQ(stage.size(), 1u) << "called once";
    // Called after the 900 ms pause with all the time it waited, not at its 300 ms.
    EXPECT_GE(stage[0], 900);
}

TEST_F(PlayProgram, TheEndOfATimeOutStartsTheNextLevel)
{
    AddScripts({ "arrived.amx" });
    WriteLevel("intro.level", [](NbEngine& engine) {
        engine.TimeOut = 1;
        engine.FadeIn = 1;
        engine.FadeOut = 1;
        engine.NextLevelName = "second.level";
    });
    WriteLevel("second.level", [](NbEngine& engine) { engine.LevelScriptName = "arrived.amx"; });
    WriteSettings("intro.level");

    const unsigned long window = Play();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(EndsByItself(window)) << "the next level's script ends the game";
    EXPECT_EQ(GameProperty("arrived"), std::vector<int32_t> { 1 });
}

TEST_F(PlayProgram, WhatTheLevelDoesNotCoverShowsItsBackgroundColourEveryFrame)
{
    constexpr NbRgba Background { 200, 60, 140 };
    constexpr NbRgba Yellow { 255, 255, 0 };
    constexpr int Side = 32;
    AddScripts({ "mover.amx" });
    WriteLevel("moving.level", [&](NbEngine& engine) {
        engine.LevelScriptName = "mover.amx";
        engine.BackgroundColour = { Background.R, Background.G, Background.B };
        NbAddSolidSquare(engine, "Square", Yellow, Side, -150, -Side / 2).DrawOrder = 1000;
    });
    WriteSettings("moving.level");

    const unsigned long window = Play();
    ASSERT_NE(window, 0u);
    // Two pictures of the square at places far apart: each shows one square on the
    // background, and nothing of where it was before.
    NbScreenshot first;
    ASSERT_TRUE(NbWaitUntil(
        [&] {
            first = NbScreenshot::Take(Session.Display(), window);
            return first.Count(Yellow) > 0;
        },
        30s))
        << "the square never showed\n"
        << Program->Stderr();
    const auto start = first.Centroid(Yellow);
    ASSERT_TRUE(start.has_value()) << Program->Stderr();
    NbScreenshot later;
    ASSERT_TRUE(NbWaitUntil(
        [&] {
            later = NbScreenshot::Take(Session.Display(), window);
            const auto now = later.Centroid(Yellow);
            return now && std::abs(now->X - start->X) > 2 * Side;
        },
        30s))
        << "the square did not move\n"
        << Program->Stderr();
    for (const NbScreenshot* shot : { &first, &later }) {
        const size_t all = static_cast<size_t>(shot->Width()) * shot->Height();
        EXPECT_LE(shot->Count(Yellow), size_t(Side * Side)) << "one square, no trail";
        EXPECT_GE(shot->Count(Yellow), size_t(Side * Side / 2));
        EXPECT_EQ(shot->Count(Background) + shot->Count(Yellow), all)
            << "the background colour everywhere else";
    }

    Close(window);
}

TEST_F(PlayProgram, AFadeOutThatAKeysOwnHandlerStartsPlaysBeforeTheGameEnds)
{
    constexpr NbRgba Background { 200, 200, 200 };
    constexpr NbRgba Black { 0, 0, 0 };
    AddScripts({ "fadekey.amx" });
    WriteLevel("fading.level", [&](NbEngine& engine) {
        engine.LevelScriptName = "fadekey.amx";
        engine.BackgroundColour = { Background.R, Background.G, Background.B };
        // A frame is drawn, and faded, only while something is in view: a square of the
        // background's colour, so that the whole picture is of that colour.
        NbAddSolidSquare(engine, "Square", Background, 32, -16, -16);
    });
    WriteSettings("fading.level");

    const unsigned long window = Play();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(NbWaitUntil(
        [&] { return NbScreenshot::Take(Session.Display(), window).Count(Background) > 0; }, 30s))
        << Program->Stderr();
    // Escape, once: a second press would cut the fade short. It is sent again only while
    // the handler has not said that it came (the window may not have the focus yet).
    const auto handled
        = [&] { return Program->Stderr().find("reached-fadekey.amx") != std::string::npos; };
    for (int attempt = 0; attempt < 6 && !handled() && Program->Running(); ++attempt) {
        NbXdotool(Session.Display(), { "windowfocus", std::to_string(window) });
        NbXdotool(Session.Display(), { "key", "Escape" });
        NbWaitUntil(handled, 10s);
    }
    ASSERT_TRUE(handled()) << "Escape did not reach the level's handler\n" << Program->Stderr();

    // The picture darkens while the program still runs: neither the level's colour nor black
    // anywhere. Before the mend the press cut the fade its own handler had started, and the
    // game ended at once.
    bool darkening = false;
    NbWaitUntil(
        [&] {
            const NbScreenshot shot = NbScreenshot::Take(Session.Display(), window);
            darkening = !shot.Empty() && shot.Count(Background) == 0 && shot.Count(Black) == 0
                && Program->Running();
            return darkening || !Program->Running();
        },
        GameEnds);
    EXPECT_TRUE(darkening) << "no picture of the fade-out";
    ASSERT_TRUE(EndsByItself(window)) << "the fade-out did not end the game";
    // The game's own clock: the whole fade of 2 s passed between the press and the end.
    const std::vector<int32_t> after = GameProperty("after");
    ASSERT_EQ(after.size(), 1u) << Program->Stderr();
    EXPECT_GE(after[0], 1900);
}

// A level whose picture is all of one colour: its background and, since a frame is drawn and
// faded only while something is in view, a square of the same colour in the middle.
void FillWith(NbEngine& engine, NbRgba colour)
{
    engine.BackgroundColour = { colour.R, colour.G, colour.B };
    NbAddSolidSquare(engine, "Square", colour, 32, -16, -16);
}

TEST_F(PlayProgram, AFadedSwitchAndTheEndShowNothingBetweenTheFadeOutsBlackAndWhatFollows)
{
    constexpr NbRgba First { 200, 100, 50 };
    constexpr NbRgba Second { 50, 100, 200 };
    WriteLevel("first.level", [&](NbEngine& engine) {
        engine.TimeOut = engine.FadeIn = engine.FadeOut = 1;
        engine.NextLevelName = "second.level";
        FillWith(engine, First);
    });
    WriteLevel("second.level", [&](NbEngine& engine) {
        engine.TimeOut = engine.FadeIn = engine.FadeOut = 1;
        FillWith(engine, Second);
    });
    WriteSettings("first.level");
    NbFrameRecord record;

    const unsigned long window = Play(record.Environment());
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(EndsByItself(window)) << "the second level's time-out ends the game";

    // Every frame the program presented: each level fades in from black and out to black
    // once, and the picture stays black from the first level's fade-out to the second's
    // fade-in and from the second's fade-out to the end. Before the mend each end flashed
    // the level up at full brightness for a frame.
    const std::vector<NbFrameColour> frames = record.Frames();
    const std::string seen = NbDescribeFrames(frames);
    ASSERT_FALSE(frames.empty()) << Program->Stderr();
    EXPECT_EQ(NbBrightnessMoves(frames), "UDUD") << seen;
    EXPECT_TRUE(frames.back().Black()) << seen;
    const auto ofSecond = [](const NbFrameColour& frame) { return frame.B > frame.R + 5; };
    const auto start = std::find_if(frames.begin(), frames.end(), ofSecond);
    ASSERT_NE(start, frames.end()) << seen;
    EXPECT_TRUE(std::none_of(
        start, frames.end(), [](const NbFrameColour& frame) { return frame.R > frame.B + 5; }))
        << "the first level after the second showed\n"
        << seen;
}

TEST_F(PlayProgram, ALevelWithoutATimeOutStartsWithoutABlackFrame)
{
    constexpr NbRgba Meadow { 60, 160, 90 };
    // Fade times without a time-out ask for no fade at the start.
    WriteLevel("still.level", [&](NbEngine& engine) {
        engine.FadeIn = engine.FadeOut = 1;
        FillWith(engine, Meadow);
    });
    WriteSettings("still.level");
    NbFrameRecord record;
    const NbFrameColour whole { Meadow.R, Meadow.G, Meadow.B };

    const unsigned long window = Play(record.Environment());
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(NbWaitUntil(
        [&] {
            const std::vector<NbFrameColour> frames = record.Frames();
            return std::count(frames.begin(), frames.end(), whole) >= 60;
        },
        60s))
        << Program->Stderr();
    Close(window);

    // From the first frame that shows the level on, every frame shows it whole. Before the
    // mend the third pass drew a black frame.
    const std::vector<NbFrameColour> frames = record.Frames();
    const auto first = std::find(frames.begin(), frames.end(), whole);
    ASSERT_NE(first, frames.end()) << NbDescribeFrames(frames);
    EXPECT_TRUE(std::all_of(first, frames.end(), [&](const NbFrameColour& frame) {
        return frame == whole;
    })) << NbDescribeFrames(frames);
}

// Near enough one colour that a frame of it cannot be a picture of something else.
bool IsColour(const NbFrameColour& frame, NbRgba colour)
{
    return std::abs(frame.R - colour.R) <= 2 && std::abs(frame.G - colour.G) <= 2
        && std::abs(frame.B - colour.B) <= 2;
}

TEST_F(PlayProgram, ASwitchWithoutAFadeShowsTheOldPictureUntilTheNewOneIsDrawn)
{
    // Each level covers the whole view with a square of one colour on a background of
    // another: a frame of the background's colour alone shows a level half cleared or half
    // read.
    struct Look {
        const char* Level;
        NbRgba Background;
        NbRgba Picture;
    };
    const Look looks[] = {
        { "first.level", { 46, 110, 46 }, { 220, 200, 40 } },
        { "second.level", { 20, 20, 32 }, { 60, 180, 230 } },
    };
    AddScripts({ "switcher.amx" });
    for (int n = 0; n < 2; ++n) {
        const Look& look = looks[n];
        WriteLevel(look.Level, [&](NbEngine& engine) {
            engine.LevelScriptName = "switcher.amx";
            engine.NextLevelName = looks[1 - n].Level;
            engine.BackgroundColour = { look.Background.R, look.Background.G, look.Background.B };
            NbAddSolidSquare(
                engine, n == 0 ? "FirstCover" : "SecondCover", look.Picture, 512, -256, -256);
        });
    }
    WriteSettings("first.level");
    NbFrameRecord record;

    const unsigned long window = Play(record.Environment());
    ASSERT_NE(window, 0u);
    const auto showing = [&](const Look& look) {
        const std::vector<NbFrameColour> frames = record.Frames();
        return !frames.empty() && IsColour(frames.back(), look.Picture);
    };
    ASSERT_TRUE(NbWaitUntil([&] { return showing(looks[0]); }, 30s))
        << "the first level never showed\n"
        << Program->Stderr();
    const size_t started = record.Frames().size();

    // Space, until the other level shows; again the other way, several times. A press is
    // sent again only after a while without the switch (the window may not have the focus).
    constexpr int Switches = 8;
    for (int n = 1; n <= Switches; ++n) {
        const Look& next = looks[n % 2];
        for (int attempt = 0; attempt < 6 && !showing(next) && Program->Running(); ++attempt) {
            NbXdotool(Session.Display(), { "windowfocus", std::to_string(window) });
            NbXdotool(Session.Display(), { "key", "space" });
            NbWaitUntil([&] { return showing(next); }, 10s);
        }
        ASSERT_TRUE(showing(next)) << "switch " << n << " to " << next.Level << " did not show\n"
                                   << Program->Stderr();
    }
    Close(window);

    // From the first level's first picture on, every frame shows one level's picture: the
    // old one stays until the new one is drawn. Before the mend, frames of the old level's
    // background alone came between them.
    const std::vector<NbFrameColour> frames = record.Frames();
    const auto from = frames.begin() + static_cast<std::ptrdiff_t>(started) - 1;
    const auto bare = std::find_if(from, frames.end(), [&](const NbFrameColour& frame) {
        return !IsColour(frame, looks[0].Picture) && !IsColour(frame, looks[1].Picture);
    });
    EXPECT_TRUE(bare == frames.end())
        << "frame " << (bare - frames.begin()) << " is neither picture\n"
        << NbDescribeFrames({ from, frames.end() });
}

// A next level that cannot be played: the name the running level's file gives as next, what
// the game folder holds under it (beside a good levels/second.level), and the one line that
// names it.
struct UnplayableCase {
    const char* Name;
    const char* Next;
    std::function<void(const std::filesystem::path& game)> Spoil;
    std::string Line;
};

const UnplayableCase UnplayableCases[] = {
    { "NotThere", "nosuch.level", [](const std::filesystem::path&) {},
        "nbengine: level levels/nosuch.level: not found in the data pack or the data folder; "
        "nothing is loaded" },
    // The pack's entry wins over the good loose copy, damaged as it is.
    { "DamagedInThePack", "second.level",
        [](const std::filesystem::path& game) {
            const std::string pack = BuildDataPack(
                { { "levels/second.level", NbTempDir::Read(game / "levels/second.level") } });
            std::ofstream(game / (Title + ".dat"), std::ios::binary)
                << NbSpoilPackEntry(pack, "levels/second.level");
        },
        "nbengine: data file levels/second.level (" + Title + ".dat): damaged or cannot be read" },
    { "DamagedLoose", "second.level",
        [](const std::filesystem::path& game) {
            const std::string level = NbTempDir::Read(game / "levels/second.level");
            std::ofstream(game / "levels/second.level", std::ios::binary) << NbSpoilMiddle(level);
        },
        "nbengine: data file levels/second.level: damaged or cannot be read" },
};

void PrintTo(const UnplayableCase& unplayable, std::ostream* out)
{
    *out << unplayable.Name;
}

class UnplayableNextLevel : public PlayProgram,
                            public ::testing::WithParamInterface<UnplayableCase> { };

TEST_P(UnplayableNextLevel, IsNamedOnceAndTheRunningLevelPlaysOn)
{
    const UnplayableCase& unplayable = GetParam();
    AddScripts({ "nextlevel.amx", "arrived.amx" });
    WriteLevel("here.level", [&](NbEngine& engine) {
        engine.LevelScriptName = "nextlevel.amx";
        engine.NextLevelName = unplayable.Next;
    });
    WriteLevel("second.level", [](NbEngine& engine) { engine.LevelScriptName = "arrived.amx"; });
    unplayable.Spoil(Data.Path());
    WriteSettings("here.level");

    const unsigned long window = Play();
    ASSERT_NE(window, 0u);
    const std::string line = unplayable.Line + "\n";
    EXPECT_TRUE(NbWaitUntil([&] { return Program->Stderr().find(line) != std::string::npos; }, 30s))
        << Program->Stderr();

    // The level's own Escape handler still ends the game, once its timer has ticked on past
    // the switch; keys are tried again until the window has the focus.
    bool ended = false;
    for (int attempt = 0; attempt < 30 && !ended; ++attempt) {
        NbXdotool(Session.Display(), { "windowfocus", std::to_string(window) });
        NbXdotool(Session.Display(), { "key", "Escape" });
        ended = Program->Wait(500ms);
    }
    EXPECT_TRUE(ended) << "Escape did not reach the level's handler\n" << Program->Stderr();
    if (!ended)
        Close(window);
    EXPECT_EQ(GameProperty("escaped").size(), 1u);
    EXPECT_TRUE(GameProperty("arrived").empty()) << "the next level never started";
    // Named once, in one line: a file that is there is never named as missing as well.
    const std::string file = std::string("levels/") + unplayable.Next;
    std::istringstream errors(Program->Stderr());
    int naming = 0;
    for (std::string said; std::getline(errors, said);)
        naming += said.find(file) != std::string::npos ? 1 : 0;
    EXPECT_EQ(naming, 1) << Program->Stderr();
}

INSTANTIATE_TEST_SUITE_P(NextLevels, UnplayableNextLevel, ::testing::ValuesIn(UnplayableCases),
    [](const ::testing::TestParamInfo<UnplayableCase>& info) { return info.param.Name; });

} // namespace
