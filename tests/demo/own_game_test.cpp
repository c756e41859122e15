// A game of a maker's own, described and built as the demo is, played by the real program:
// its level shows the game's own pictures (a tile and an animated crate), which the
// builder took from the game's folder as they are.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/demo/own_game_source.h"
#include "tests/demo/screenshot.h"
#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"
#include "tests/support/x_server.h"

namespace {
using namespace std::chrono_literals;

TEST(OwnGame, ALevelWithPicturesOfItsOwnIsBuiltAndPlayed)
{
    NbTempDir source, scripts, out;
    NbOwnGame::WriteSource(source);
    const std::filesystem::path game = out / "game";
    const NbProgramResult built
        = NbRunProgram({ .Args = { NB_BINARY_DIR "/tools/demo_builder/nb_demo_builder",
                             source.Path().string(), scripts.Path().string(), game.string() } },
            60s);
    ASSERT_TRUE(built.Finished);
    ASSERT_EQ(built.ExitCode, 0) << built.Stderr;

    NbProgramOnX session(NbOwnGame::ViewWidth, NbOwnGame::ViewHeight);
    ASSERT_TRUE(session.Ok()) << "Xvfb did not start";
    auto program = session.Start(NB_BINARY_DIR "/shell/nbengine", game);
    const unsigned long window = session.WaitForWindow("^" + NbOwnGame::Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();

    // The bricks cover the view around the crate, which the camera follows to its middle.
    NbScreenshot shot;
    const bool shown = NbWaitUntil(
        [&] {
            shot = NbScreenshot::Take(session.Display(), window);
            return shot.Share(NbOwnGame::Brick) > 0.5
                && shot.Count(NbOwnGame::Crate)
                == size_t { NbOwnGame::CrateSize } * NbOwnGame::CrateSize;
        },
        30s);
    EXPECT_TRUE(shown) << "bricks " << shot.Share(NbOwnGame::Brick) << ", crate pixels "
                       << shot.Count(NbOwnGame::Crate) << "\n"
                       << program->Stderr();
    if (const auto crate = shot.Centroid(NbOwnGame::Crate)) {
        EXPECT_NEAR(crate->X, NbOwnGame::ViewWidth / 2 + NbOwnGame::CrateSize / 2 - 0.5, 1.0);
        EXPECT_NEAR(crate->Y, NbOwnGame::ViewHeight / 2 + NbOwnGame::CrateSize / 2 - 0.5, 1.0);
    }
    EXPECT_EQ(program->Stderr().find("nbengine: "), std::string::npos)
        << "the game loads without a problem:\n"
        << program->Stderr();

    ASSERT_TRUE(NbRequestWindowClose(session.Display(), window));
    ASSERT_TRUE(program->Wait(20s)) << "closing the window did not end the program";
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
}

} // namespace
