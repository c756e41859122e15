// The entity natives installed in the real program: a level whose script finds entities by
// name, hides one and tints another, played on an X server of its own; the screenshots
// show the result.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/game.h"
#include "tests/demo/screenshot.h"
#include "tests/engine/game_folder.h"
#include "tests/engine/solid_square.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"

namespace {
using namespace std::chrono_literals;

const std::string Title = "NbEntityNativesGame";
constexpr NbRgba Blue { 0, 0, 255 };
constexpr NbRgba White { 255, 255, 255 };
constexpr NbRgba Yellow { 255, 255, 0 };
constexpr NbRgba Red { 255, 0, 0 };

class EntityNativesProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Session.Ok()) << "Xvfb did not start";
        Data.Write("GameEngine.cnf", "AppTitle=" + Title + "\nSizeX=320\nSizeY=240\n");
        std::filesystem::copy_file(
            std::filesystem::path(NB_PROGRAM_SCRIPT_DIR) / "tintlevel.amx", Data / "tintlevel.amx");

        // Three 64 x 64 squares in a row across the middle of the view (the camera's
        // position is its centre): yellow stays as it is, blue is hidden, white is tinted.
        NbScopedWorkingDirectory inData(Data.Path());
        NbGame game;
        NbEngine& engine = game.Engine;
        engine.LevelScriptName = "tintlevel.amx";
        NbAddSolidSquare(engine, "Plain", Yellow, 64, -130, -32).DrawOrder = 1001;
        NbAddSolidSquare(engine, "Lamp", Blue, 64, -32, -32).DrawOrder = 1002;
        NbAddSolidSquare(engine, "Banner", White, 64, 66, -32).DrawOrder = 1003;
        ASSERT_TRUE(NbWriteStartLevel(game, "tint.level"));
    }

    NbTestAppCore Core;
    NbProgramOnX Session { 320, 240 };
    NbTempDir Data;
};

TEST_F(EntityNativesProgram, TheLevelScriptHidesOneEntityAndTintsAnother)
{
    auto program = Session.Start(NB_BINARY_DIR "/shell/nbengine", Data.Path());
    const unsigned long window = Session.WaitForWindow("^" + Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();

    // The level is on screen once the untouched square shows; the script ran before the
    // first frame.
    NbScreenshot shot;
    NbWaitUntil(
        [&] {
            shot = NbScreenshot::Take(Session.Display(), window);
            return shot.Count(Yellow) >= 64 * 64 / 2 && shot.Count(Red) >= 64 * 64 / 2;
        },
        60s);
    ASSERT_FALSE(shot.Empty());
    EXPECT_GE(shot.Count(Yellow), 64u * 64u / 2) << program->Stderr();
    EXPECT_EQ(shot.Count(Blue), 0u) << "the lamp is hidden";
    EXPECT_EQ(shot.Count(White), 0u) << "the banner is tinted";
    EXPECT_GE(shot.Count(Red), 64u * 64u / 2);
    // Each where its entity stands: the banner right of the plain square.
    const auto yellow = shot.Centroid(Yellow);
    const auto red = shot.Centroid(Red);
    ASSERT_TRUE(yellow && red);
    EXPECT_GT(red->X, yellow->X + 100);
    EXPECT_NEAR(red->Y, yellow->Y, 2.0);

    ASSERT_TRUE(NbRequestWindowClose(Session.Display(), window));
    EXPECT_TRUE(program->Wait(20s)) << "closing the window did not end the program";
}

} // namespace
