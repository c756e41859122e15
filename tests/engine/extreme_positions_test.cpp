// The program playing a level whose entities and camera stand at the edges of the 32-bit
// world, on an X server of its own: its script puts the camera there (placed, following,
// with offsets that wrap), moves the entities and calls every native that puts positions
// and sizes together, while each frame draws through the camera and a text stands at the
// far corners of the screen. Under the sanitizers any sum that overflows ends the program;
// here it plays every step and ends by itself.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "core/tga.h"

#include "engine/game.h"
#include "tests/engine/game_folder.h"
#include "tests/engine/solid_square.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"

namespace {
using namespace std::chrono_literals;

const std::string Title = "NbExtremesGame";
constexpr int32_t Low = INT32_MIN;
constexpr int32_t High = INT32_MAX;

class ExtremePositions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Session.Ok()) << "Xvfb did not start";
        Data.Write("GameEngine.cnf", "AppTitle=" + Title + "\nSizeX=320\nSizeY=240\n");
        std::filesystem::copy_file(
            std::filesystem::path(NB_PROGRAM_SCRIPT_DIR) / "extremes.amx", Data / "extremes.amx");
        // A font of 16 x 8 solid glyphs of 8 x 8 pixels.
        wxImage font(128, 64);
        font.SetRGB(wxRect(0, 0, 128, 64), 255, 255, 255);
        font.InitAlpha();
        std::fill_n(font.GetAlpha(), 128 * 64, 255);
        ASSERT_TRUE(WriteTga((Data / "font.tga").string(), font));

        NbScopedWorkingDirectory inData(Data.Path());
        NbGame game;
        NbEngine& engine = game.Engine;
        engine.LevelScriptName = "extremes.amx";
        // The level's selected entity: the camera follows it from the start.
        NbEntity& low = NbAddSolidSquare(engine, "Low", { 255, 255, 255 }, 32, Low, Low);
        engine.SelectedEntities[low.Id] = &low;
        NbAddSolidSquare(engine, "High", { 255, 255, 255 }, 32, High, High);
        ASSERT_TRUE(NbWriteStartLevel(game, "edges.level"));
    }

    NbTestAppCore Core;
    NbProgramOnX Session { 320, 240 };
    NbTempDir Data;
};

TEST_F(ExtremePositions, ACameraAndEntitiesAtTheEdgesOfTheWorldPlayEveryStep)
{
    auto program = Session.Start(NB_BINARY_DIR "/shell/nbengine", Data.Path());
    ASSERT_TRUE(program->Wait(90s)) << "the script did not get through its steps\n"
                                    << program->Stderr();
    EXPECT_EQ(program->KilledBy, 0) << program->Stderr();
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
    EXPECT_EQ(program->Stderr().find("runtime error"), std::string::npos) << program->Stderr();

    NbScopedWorkingDirectory inData(Data.Path());
    NbGame game;
    ASSERT_TRUE(game.ReadGameSettingsFile(NbGame::SettingsFileName));
    EXPECT_EQ(game.GetGamePropertyInt("extremes", 0), 8) << "every step ran, each drawn";
    EXPECT_GT(game.GetGamePropertyInt("visited", 0), 0) << "the areas found the entities";
    EXPECT_GT(game.GetGamePropertyInt("drawn", 0), 0) << "frames showed the entities";
    EXPECT_EQ(game.GetGamePropertyInt("font loaded", 0), 1) << "the text has its font";
}

} // namespace
