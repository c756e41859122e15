// The entity natives installed in the real program: a level whose script finds entities by
// name, hides one and tints another, played on an X server of its own; the screenshots
// show the result.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/entity_factory.h"
#include "engine/game.h"
#include "tests/demo/screenshot.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"
#include "world/entity.h"
#include "world/texture.h"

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
        AddSquare(engine, 1, "Plain", Yellow, -130);
        AddSquare(engine, 2, "Lamp", Blue, -32);
        AddSquare(engine, 3, "Banner", White, 66);
        std::filesystem::create_directories(Data / "levels");
        ASSERT_TRUE(engine.WriteLevelFile("levels/tint.level", false));
        game.ResetGameSettings();
        game.SetStartLevelName("tint.level");
        ASSERT_TRUE(game.SaveSettings("Game.cnf"));
    }

    static void AddSquare(
        NbEngine& engine, int32_t index, const std::string& name, NbRgba colour, int32_t x)
    {
        auto texture = std::make_unique<NbTexture>();
        texture->Id = engine.TakeNextId();
        texture->ParentId = texture->Id;
        texture->FileName = AsciiName(name) + ".tga";
        texture->Width = texture->Height = 64;
        texture->TextureWidth = texture->TextureHeight = 64;
        texture->AllocatePixels();
        for (size_t i = 0; i + 3 < texture->PixelBytes(); i += 4) {
            texture->Pixels[i] = colour.R;
            texture->Pixels[i + 1] = colour.G;
            texture->Pixels[i + 2] = colour.B;
            texture->Pixels[i + 3] = 255;
        }
        texture->UpdateRects();

        std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(NbEntityKindEntity);
        entity->Id = engine.TakeNextId();
        entity->IsTile = 0;
        entity->Name = name;
        entity->X = x;
        entity->Y = -32;
        entity->DrawOrder = 1000 + index;
        entity->Image = texture.get();
        entity->TextureId = texture->Id;
        entity->TextureFileName = texture->FileName;
        engine.TextureIds[texture->FileName] = texture->Id;
        engine.Textures[texture->Id] = std::move(texture);
        const int32_t id = entity->Id;
        engine.Entities[id] = std::move(entity);
    }

    static std::string AsciiName(const std::string& name)
    {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return lower;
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
