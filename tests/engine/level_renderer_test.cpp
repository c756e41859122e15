// Levels and images with a real GL context (display test): renderer textures made by a load
// and released by the next, fonts of font-source entities, the clear colour, compression.
#include <vector>

#include <GL/gl.h>
#include <wx/glcanvas.h>

#include "core/tga.h"
#include "tests/engine/engine_fixture.h"
#include "tests/render/gl_suite.h"
#include "tools/packer/pack_writer.h"

namespace {

constexpr int WindowSize = 32;

class LevelRenderer : public NbGLSuite<WindowSize, WindowSize, EngineTest> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NbGLSuite::SetUp());
        Engine.RendererOverride = &Renderer;
    }
    void TearDown() override
    {
        Engine.ClearLevel();
        Engine.RendererOverride = nullptr;
    }

    // A font image of 16 x 6 glyphs of 8 x 8 pixels.
    static void WriteFontImage(const std::string& name)
    {
        std::vector<uint8_t> pixels(128 * 48 * 4, 255);
        ASSERT_TRUE(WriteTga(name, 128, 48, pixels.data(), true));
    }
};

} // namespace

TEST_F(LevelRenderer, ALoadMakesTheLevelsTexturesFontsAndClearColour)
{
    Core.EditorMode = 1;
    NbTexture& sheet = AddTexture(9, "gfx/sheet.tga", 16, 16);
    sheet.Optimized = true;
    NbTexture& sub = AddTexture(2, "gfx/sub.tga", 4, 4);
    sub.ParentId = 9;
    sub.ParentX = 8;
    sub.ParentY = 8;
    NbEntity& font = AddEntity(Engine.Entities, 20);
    font.PosType = 2;
    font.TextureFileName = "fonts/Small.tga";
    font.HotSpotX = 16;
    font.HotSpotY = 6;
    NbEntity& tile = AddEntity(Engine.Tiles, 21);
    tile.TextureId = 2;
    tile.BilinearFilter = 1;
    Engine.BackgroundColour = { 255, 0, 51 };
    const std::string level = Saved(Engine);
    WriteFontImage("fonts/small.tga");
    Engine.ClearLevel();

    Core.EditorMode = 0;
    NbTexture stale;
    stale.Width = stale.Height = stale.TextureWidth = stale.TextureHeight = 2;
    stale.AllocatePixels();
    Renderer.CreateTexture(&stale, false, false);
    ASSERT_TRUE(Load(Engine, level));
    EXPECT_EQ(Renderer.TextureCount(), 3) << "the sheet, the sub-texture and the font only: "
                                             "a load releases the renderer's textures first";

    NbTexture* sheetBack = Engine.FindTexture(9);
    NbTexture* subBack = Engine.FindTexture(2);
    const NbRenderTexture* sheetRecord = Renderer.Texture(sheetBack->Handle);
    const NbRenderTexture* subRecord = Renderer.Texture(subBack->Handle);
    ASSERT_TRUE(sheetRecord && subRecord);
    EXPECT_TRUE(sheetRecord->Valid && subRecord->Valid);
    EXPECT_TRUE(subRecord->Shared) << "the sub-texture draws from its parent's texture";
    EXPECT_EQ(subRecord->GLName, sheetRecord->GLName);
    EXPECT_EQ(subRecord->X, 8);
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, sheetRecord->GLName);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR) << "the tile asked for bilinear filtering";

    NbEntity* fontBack = Engine.FindEntity(20);
    const NbRenderFont* fontRecord = Renderer.Font(fontBack->TextureId);
    ASSERT_NE(fontRecord, nullptr) << "the font source's texture id names its font";
    EXPECT_TRUE(fontRecord->Valid);
    EXPECT_EQ(fontRecord->Columns, 16);
    EXPECT_EQ(fontRecord->Rows, 6);
    EXPECT_EQ(fontBack->Image, nullptr);
    EXPECT_EQ(Game.DefaultFont, -1);

    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 1.0f);
    EXPECT_FLOAT_EQ(clear[1], 0.0f);
    EXPECT_NEAR(clear[2], 0.2f, 0.001f);

    // Clearing the level releases its textures with it.
    const int32_t handle = sheetBack->Handle;
    Engine.ClearLevel();
    EXPECT_FALSE(Renderer.Texture(handle)->Valid);
}

// A font source whose image is there but cannot be read is named by the data files, as
// damaged, and not again as missing.
TEST_F(LevelRenderer, AFontSourceWhoseImageCannotBeReadIsNamedOnlyAsDamaged)
{
    Core.EditorMode = 1;
    NbEntity& font = AddEntity(Engine.Entities, 20);
    font.PosType = 2;
    font.TextureFileName = "fonts/spoilt.tga";
    const std::string level = Saved(Engine);
    Engine.ClearLevel();
    // An entry of the data pack that is listed but cannot be read.
    const std::string pack = BuildDataPack({ { "fonts/spoilt.tga", std::string(200, 'f') } });
    Dir.Write("Game.dat", NbSpoilPackEntry(pack, "fonts/spoilt.tga"));
    Core.PackFileName = "Game.dat";
    ASSERT_TRUE(Core.ReadPackIndex());

    Core.EditorMode = 0;
    ASSERT_TRUE(Load(Engine, level));
    EXPECT_EQ(Core.Diagnostics,
        std::vector<std::string> {
            "nbengine: data file fonts/spoilt.tga (Game.dat): damaged or cannot be read" });
}

// A font source whose file is no image is named once, with one box from the reader, however
// many entities name it; the file leaves the data-file cache at once instead of staying for
// the level (a large one would hold its size for nothing).
TEST_F(LevelRenderer, AFontSourceThatIsNoImageIsNamedOnceAndLeavesTheCache)
{
    Core.EditorMode = 1;
    for (int32_t id : { 20, 21 }) {
        NbEntity& font = AddEntity(Engine.Entities, id);
        font.PosType = 2;
        font.TextureFileName = "fonts/font.tga";
    }
    const std::string level = Saved(Engine);
    Engine.ClearLevel();
    Dir.Write("fonts/font.tga", "these bytes are no picture of any kind at all");

    Core.EditorMode = 0;
    ASSERT_TRUE(Load(Engine, level));
    EXPECT_EQ(Core.Diagnostics,
        std::vector<std::string> { "nbengine: font fonts/font.tga: not a TGA image the engine "
                                   "can read; its texts use the game's font" });
    ASSERT_EQ(Core.Messages.size(), 1u) << "read once, not again for the second entity";
    EXPECT_EQ(Core.Messages[0].Text, "Not a TGA image file");
    EXPECT_EQ(Core.FileCache.count("fonts/font.tga"), 0u);
    EXPECT_EQ(Engine.FindEntity(20)->TextureId, -1);
    EXPECT_EQ(Engine.FindEntity(21)->TextureId, -1);
}

TEST_F(LevelRenderer, WideImagesAreNeverCompressed)
{
    if (!Renderer.HasS3tcCompression())
        GTEST_SKIP() << "the driver has no S3TC compression";
    std::vector<uint8_t> pixels(1024 * 4 * 4, 200);
    ASSERT_TRUE(WriteTga("wide.tga", 1024, 4, pixels.data(), true));
    ASSERT_TRUE(WriteTga("narrow.tga", 512, 4, pixels.data(), true));
    NbTexture* wide = Engine.GetOrLoadImage("wide.tga", nullptr, false, true);
    NbTexture* narrow = Engine.GetOrLoadImage("narrow.tga", nullptr, false, true);
    ASSERT_TRUE(wide && narrow);
    EXPECT_TRUE(wide->Compressed && narrow->Compressed) << "both keep the flag";
    EXPECT_EQ(Renderer.Texture(wide->Handle)->ByteSize, 1024 * 4 * 4);
    EXPECT_LT(Renderer.Texture(narrow->Handle)->ByteSize, 512 * 4 * 4);
}
