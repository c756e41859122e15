// The interface entity's own font, made through a real renderer (display test).
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "core/tga.h"
#include "render/renderer.h"
#include "tests/render/gl_suite.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"
#include "world/interface_entity.h"
#include "world/world_context.h"

namespace {

constexpr int WindowSize = 32;

class InterfaceFont : public NbGLSuite<WindowSize, WindowSize> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NbGLSuite::SetUp());
        Context.RendererInUse = &Renderer;
        Context.Font = 7;
    }

    // A font image of 8 by 8 cells of 8 pixels, each glyph a bar of its own width.
    void WriteFont(const std::string& name)
    {
        constexpr int Size = 64;
        std::vector<uint8_t> pixels(Size * Size * 4, 0);
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const int glyph = (y / 8) * 8 + x / 8;
                const bool ink = x % 8 <= glyph % 8;
                uint8_t* pixel = &pixels[(y * Size + x) * 4];
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = ink ? 255 : 0;
            }
        ASSERT_TRUE(WriteTga((Data / name).string(), Size, Size, pixels.data(), true));
    }

    NbTestAppCore App;
    NbTempDir Data;
    NbScopedWorkingDirectory InData { Data.Path() };
    NbBasicWorldContext Context;
};

} // namespace

TEST_F(InterfaceFont, TheFirstRequestMakesTheFontAndLaterOnesReuseIt)
{
    WriteFont("fonts/big.tga");
    NbInterfaceEntity entity;
    entity.FontFile = "fonts/big.tga";
    const int32_t font = entity.GetFontTexture();
    ASSERT_GE(font, 0);
    EXPECT_NE(font, Context.Font);
    EXPECT_EQ(entity.FontTexture, font);
    EXPECT_GT(Renderer.GetTextWidth(font, "AB", 1), 0);

    // No second read: the file can go.
    std::filesystem::remove(Data / "fonts/big.tga");
    App.ClearFileCache();
    EXPECT_EQ(entity.GetFontTexture(), font);

    // A copy shares the renderer font.
    NbInterfaceEntity copy(entity);
    EXPECT_EQ(copy.GetFontTexture(), font);
}

TEST_F(InterfaceFont, AFontFileThatCannotBeReadIsReportedOnceAndNotTriedEveryFrame)
{
    // An entry of the data pack that is listed but cannot be read.
    const std::string pack = BuildDataPack({ { "fonts/spoilt.tga", std::string(200, 'f') } });
    Data.Write("Game.dat", NbSpoilPackEntry(pack, "fonts/spoilt.tga"));
    App.PackFileName = "Game.dat";
    ASSERT_TRUE(App.ReadPackIndex());
    struct Case {
        const char* File;
        bool Written;
        size_t Boxes; // "Not a TGA image file"
        const char* Said; // in the one line on standard error
    } cases[] = {
        { "fonts/bad.tga", true, 1, "not a TGA image" },
        { "fonts/missing.tga", false, 0, "not found" },
        // Named by the data files as damaged, and not again here as missing.
        { "fonts/spoilt.tga", false, 0, "data file fonts/spoilt.tga (Game.dat): damaged" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        App.Messages.clear();
        App.Diagnostics.clear();
        if (c.Written)
            Data.Write(c.File, std::string(40, '\0')); // image type 0: no TGA
        NbInterfaceEntity entity;
        entity.FontFile = c.File;
        NbInterfaceEntity other;
        other.FontFile = c.File;
        // The entities ask for their font at every frame they are drawn.
        for (int frame = 0; frame < 50; ++frame) {
            EXPECT_EQ(entity.GetFontTexture(), 7);
            EXPECT_EQ(other.GetFontTexture(), 7);
        }
        EXPECT_EQ(entity.FontTexture, -1);
        ASSERT_EQ(App.Messages.size(), c.Boxes);
        if (c.Boxes != 0) {
            EXPECT_EQ(App.Messages[0].Text, "Not a TGA image file");
        }
        ASSERT_EQ(App.Diagnostics.size(), 1u);
        EXPECT_NE(App.Diagnostics[0].find(c.File), std::string::npos) << App.Diagnostics[0];
        EXPECT_NE(App.Diagnostics[0].find(c.Said), std::string::npos) << App.Diagnostics[0];
    }
}
