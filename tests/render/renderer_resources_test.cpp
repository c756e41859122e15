// Texture records: creation, sizes and coordinates, sub-textures, slot reuse, deletion,
// release, memory figures and filters.
#include <GL/gl.h>

#include <cstring>

#include "core/image.h"
#include "tests/render/renderer_fixture.h"

namespace {
using TextureTest = RendererTest;

// An NbImage of w x h in a buffer of the next powers of two, every pixel of the given
// colour and alpha.
std::unique_ptr<NbImage> MakeNbImage(int width, int height, const NbRgb& colour, int alpha = 255)
{
    // Every pixel of the power-of-two buffer gets the colour and alpha, margin included, unlike
    // CreateImage, which leaves the margin transparent.
    auto image = std::make_unique<NbImage>();
    image->Width = width;
    image->Height = height;
    image->TextureWidth = NbRenderer::NextPowerOfTwo(width);
    image->TextureHeight = NbRenderer::NextPowerOfTwo(height);
    // AlphaTest is set only when the single alpha used for every pixel is 0 or 255.
    image->AlphaTest = alpha == 0 || alpha == 255;
    const size_t pixels = size_t(image->TextureWidth) * image->TextureHeight;
    image->Pixels.reset(new uint8_t[pixels * 4]);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = image->Pixels.get() + i * 4;
        p[0] = uint8_t(colour.R);
        p[1] = uint8_t(colour.G);
        p[2] = uint8_t(colour.B);
        p[3] = uint8_t(alpha);
    }
    return image;
}

TEST(NextPowerOfTwo, IsTheSmallestPowerNotBelow)
{
    // Inputs of zero or below give 1, and inputs above 1 << 30 give 0 because no larger power fits
    // in an int32_t.
    const std::pair<int32_t, int32_t> cases[] = {
        { -5, 1 },
        { 0, 1 },
        { 1, 1 },
        { 2, 2 },
        { 3, 4 },
        { 200, 256 },
        { 256, 256 },
        { 257, 512 },
        { 1 << 30, 1 << 30 },
        { (1 << 30) + 1, 0 },
        { INT32_MAX, 0 },
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(NbRenderer::NextPowerOfTwo(n), expected) << n;
}

TEST_F(TextureTest, ImagesBecomePowerOfTwoTexturesWithMatchingCoordinates)
{
    const int32_t fromWx = Renderer.CreateTextureFromImage(SolidImage(100, 60, Red), false);
    auto image = MakeNbImage(100, 60, Red);
    const int32_t fromImage = Renderer.CreateTexture(image.get(), false, false);
    EXPECT_EQ(image->TextureIndex, fromImage);
    for (int32_t index : { fromWx, fromImage }) {
        const NbRenderTexture* texture = Renderer.Texture(index);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->Valid);
        EXPECT_FALSE(texture->Shared);
        EXPECT_EQ(texture->TextureWidth, 128);
        EXPECT_EQ(texture->TextureHeight, 64);
        EXPECT_EQ(texture->Width, 100);
        EXPECT_EQ(texture->Height, 60);
        EXPECT_EQ(texture->S0, 0.0f);
        EXPECT_EQ(texture->T0, 0.0f);
        // S1 and T1 are the image's share of the texture: 100 / 128 = 0.78125 and 60 / 64 =
        // 0.9375.
        EXPECT_EQ(texture->S1, 0.78125f);
        EXPECT_EQ(texture->T1, 0.9375f);
        // ByteSize counts the whole 128 x 64 buffer at four bytes a pixel, 32768, not the 100 x 60
        // image.
        EXPECT_EQ(texture->ByteSize, 128 * 64 * 4);
        EXPECT_TRUE(glIsTexture(texture->GLName));
    }
    // A null image yields -1 and adds no record, so the count stays at the two textures made
    // above.
    EXPECT_EQ(Renderer.CreateTexture(nullptr, false, true), -1);
    EXPECT_EQ(Renderer.TextureCount(), 2);
}

TEST_F(TextureTest, CompressedTexturesReportTheirCompressedSize)
{
    if (!Renderer.HasS3tcCompression())
        GTEST_SKIP() << "the driver offers no S3TC";
    auto image = MakeNbImage(100, 60, Red);
    const int32_t index = Renderer.CreateTexture(image.get(), false, true);
    // The same 128 x 64 buffer compressed reports 8192 bytes; the drawn colour is checked with a
    // tolerance of 2 because DXT5 compression is lossy.
    EXPECT_EQ(Renderer.Texture(index)->ByteSize, 128 * 64) << "DXT5 keeps a byte a pixel";
    Sprite(index, 0, 0);
    EXPECT_TRUE(Near(Read().At(50, 30), Red, 2));
}

TEST_F(TextureTest, AlphaTestFlagSaysWhetherEveryAlphaIsZeroOrFull)
{
    struct Case {
        const char* What;
        wxImage Image;
        bool AlphaTest;
    } cases[] = {
        { "no alpha plane", SolidImage(3, 3, Red), true },
        { "alpha 0 and 255", MakeImage(2, 1, { 0xFF000000, 0xFF0000FF }), true },
        { "one alpha of 128", MakeImage(2, 1, { 0xFF0000FF, 0xFF000080 }), false },
        { "one alpha of 254", MakeImage(2, 1, { 0xFF0000FE, 0xFF0000FF }), false },
    };
    // Each case goes through both CreateTextureFromImage and CreateImage, which must agree; a
    // single alpha strictly between 0 and 255 clears the flag.
    for (const Case& c : cases) {
        const int32_t index = Texture(c.Image);
        ASSERT_GE(index, 0) << c.What;
        EXPECT_EQ(Renderer.Texture(index)->AlphaTest, c.AlphaTest) << c.What;
        std::unique_ptr<NbImage> image = Renderer.CreateImage(c.Image);
        ASSERT_NE(image, nullptr) << c.What;
        EXPECT_EQ(image->AlphaTest, c.AlphaTest) << c.What;
    }
}

TEST_F(TextureTest, CreatedImageHoldsTheRowsTopDownInATransparentMargin)
{
    const wxImage source = MakeImage(3, 2,
        { 0x01020364, 0x040506FF, 0x07080900, //
            0x0A0B0CFF, 0x0D0E0FFF, 0x101112FF });
    std::unique_ptr<NbImage> image = Renderer.CreateImage(source);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width, 3);
    EXPECT_EQ(image->Height, 2);
    EXPECT_EQ(image->TextureWidth, 4);
    EXPECT_EQ(image->TextureHeight, 2);
    EXPECT_EQ(image->TextureIndex, -1);
    // Rows stay top-down as in the wxImage, and each is padded from 3 to 4 pixels with zeroed
    // RGBA; alphas of 0x64 and 0 pass through unchanged.
    const uint8_t expected[] = {
        1,
        2,
        3,
        0x64,
        4,
        5,
        6,
        255,
        7,
        8,
        9,
        0,
        0,
        0,
        0,
        0,
        10,
        11,
        12,
        255,
        13,
        14,
        15,
        255,
        16,
        17,
        18,
        255,
        0,
        0,
        0,
        0,
    };
    EXPECT_EQ(std::memcmp(image->Pixels.get(), expected, sizeof expected), 0);
    EXPECT_EQ(Renderer.TextureCount(), 0) << "no texture is made";

    std::unique_ptr<NbImage> opaque = Renderer.CreateImage(SolidImage(1, 1, Blue));
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->Pixels[3], 255) << "no alpha plane means opaque";

    // An invalid wxImage gives nullptr from CreateImage and -1 from CreateTextureFromImage.
    EXPECT_EQ(Renderer.CreateImage(wxImage()), nullptr);
    EXPECT_EQ(Renderer.CreateTextureFromImage(wxImage(), false), -1);
    // Sides no texture can have are refused before anything is allocated.
    wxImage tooWide(20000, 1);
    EXPECT_EQ(Renderer.CreateImage(tooWide), nullptr);
    EXPECT_EQ(Renderer.CreateTextureFromImage(tooWide, false), -1);
}

TEST_F(TextureTest, MarginOfAWxImageTextureIsTransparent)
{
    Renderer.FillScreen(*wxBLUE, 1);
    const int32_t parent = Texture(SolidImage(5, 3, Red)); // 8 x 4 texture
    // This sub-texture spans the full 8 x 4 buffer, so the margin is drawn as well. Only the 5 x 3
    // = 15 image pixels are red, and sprite column 5 and row 3 show the blue fill through the
    // margin.
    const int32_t whole = Renderer.CreateSubTexture(parent, 0, 0, 8, 4, false);
    Sprite(whole, 10, 10);
    const NbSnapshot shot = Read();
    EXPECT_EQ(shot.Cover(Red).Count, 15);
    EXPECT_EQ(shot.At(15, 10), Blue);
    EXPECT_EQ(shot.At(10, 13), Blue);
}

TEST_F(TextureTest, SubTextureDrawsItsRectangleOfTheParent)
{
    // 8 x 4: column x has red = 30 x + 10, row y green = 60 y.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back((uint32_t(30 * x + 10) << 24) | (uint32_t(60 * y) << 16) | 0xFF);
    const int32_t parent = Texture(MakeImage(8, 4, pixels));
    // A shared record reports no bytes and reuses the parent's GL name. Its coordinates cover the
    // rectangle within the 8 x 4 parent: S runs from 2 / 8 = 0.25 to 5 / 8 = 0.625, and T from 1 /
    // 4 = 0.25 to 3 / 4 = 0.75.
    const int32_t sub = Renderer.CreateSubTexture(parent, 2, 1, 3, 2, true);
    const NbRenderTexture* record = Renderer.Texture(sub);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->Shared);
    EXPECT_EQ(record->ByteSize, 0);
    EXPECT_EQ(record->GLName, Renderer.Texture(parent)->GLName);
    EXPECT_EQ(record->S0, 0.25f);
    EXPECT_EQ(record->S1, 0.625f);
    EXPECT_EQ(record->T0, 0.25f);
    EXPECT_EQ(record->T1, 0.75f);
    Sprite(sub, 20, 30);
    const NbSnapshot shot = Read();
    // Sprite pixel (x, y) shows parent pixel (x + 2, y + 1); at (0, 0) that is red 70 and green
    // 60. The six sprite pixels are the only non-black ones on the canvas.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(shot.At(20 + x, 30 + y), (NbRgb { 30 * (x + 2) + 10, 60 * (y + 1), 0 }))
                << x << "," << y;
    EXPECT_EQ(shot.CountOther(Black), 6);
}

TEST_F(TextureTest, FreedSlotsAreReusedFirstAndFontsAlwaysAppend)
{
    const wxImage image = SolidImage(2, 2, Red);
    EXPECT_EQ(Texture(image), 0);
    EXPECT_EQ(Texture(image), 1);
    EXPECT_EQ(Texture(image), 2);
    Renderer.DeleteTexture(1);
    EXPECT_FALSE(Renderer.Texture(1)->Valid);
    // The freed slot 1 is handed out again before any new slot is appended.
    EXPECT_EQ(Texture(image), 1);
    Renderer.DeleteTexture(2);
    Renderer.DeleteTexture(0);
    // With slots 0 and 2 free, the lowest, 0, is taken first, here by a sub-texture; slot 2
    // follows, and only then is 3 appended.
    EXPECT_EQ(Renderer.CreateSubTexture(1, 0, 0, 1, 1, true), 0);
    EXPECT_EQ(Texture(image), 2);
    EXPECT_EQ(Texture(image), 3);

    const wxImage font = SolidImage(8, 8, White, 255);
    const int32_t first = Renderer.AddFont(font, 2, 2, 32, true);
    EXPECT_EQ(first, 0);
    // A deleted font's slot is not reused: the next font gets index 1, and FontCount reaches 2.
    Renderer.DeleteFont(first);
    EXPECT_FALSE(Renderer.Font(first)->Valid);
    EXPECT_EQ(Renderer.AddFont(font, 2, 2, 32, true), 1);
    EXPECT_EQ(Renderer.FontCount(), 2);
}

TEST_F(TextureTest, EveryIndexThatNamesNoValidRecordIsNone)
{
    const int32_t font = Renderer.AddFont(SolidImage(8, 8, White, 255), 2, 2, 32, true);
    const int32_t fontTexture = Renderer.Font(font)->TextureIndex;
    const int32_t live = Texture(SolidImage(4, 4, Red));
    const int32_t freed = Texture(SolidImage(4, 4, Green));
    Renderer.DeleteTexture(freed);
    // Negative values, a freed slot, the first index past the end and large values must be ignored
    // by every call below; the canvas staying black after each round confirms that nothing was
    // drawn.
    for (int32_t index : { -1, -2, INT32_MIN, freed, Renderer.TextureCount(), 99, INT32_MAX }) {
        Renderer.Clear(true);
        Renderer.DrawSprite(index, {});
        Renderer.DrawSpritePlain(index, 0, 0, 0);
        EXPECT_EQ(Renderer.CreateSubTexture(index, 0, 0, 1, 1, true), -1) << index;
        Renderer.SetTextureFilter(index, true);
        Renderer.DeleteTexture(index);
        Renderer.DeleteFont(index);
        EXPECT_EQ(Read().CountOther(Black), 0) << index;
    }
    // The valid texture, the font and the font's texture must all be untouched, and the live
    // texture must still draw.
    EXPECT_TRUE(Renderer.Texture(live)->Valid);
    EXPECT_TRUE(Renderer.Texture(fontTexture)->Valid);
    EXPECT_TRUE(Renderer.Font(font)->Valid);
    Sprite(live, 0, 0);
    EXPECT_EQ(Read().At(1, 1), Red);
}

TEST_F(TextureTest, DeletingTwiceLeavesTheTextureThatTookTheSlotAlone)
{
    const wxImage image = SolidImage(4, 4, Red);
    Texture(image);
    Texture(image);
    Renderer.DeleteTexture(1);
    Renderer.DeleteTexture(0);
    // GL may hand out a freed name again; the new record takes slot 0, whatever its name.
    const int32_t fresh = Texture(SolidImage(4, 4, Green));
    ASSERT_EQ(fresh, 0);
    // Slot 1 was already freed, so this second delete must not free the GL texture that slot 0 now
    // holds.
    Renderer.DeleteTexture(1);
    EXPECT_TRUE(glIsTexture(Renderer.Texture(fresh)->GLName));

    const int32_t font = Renderer.AddFont(SolidImage(8, 8, White, 255), 2, 2, 32, true);
    const int32_t fontTexture = Renderer.Font(font)->TextureIndex;
    // Deleting the font frees its texture slot, which the next texture takes. Deleting the font a
    // second time must leave that new owner valid and drawable.
    Renderer.DeleteFont(font);
    const int32_t taker = Texture(image);
    ASSERT_EQ(taker, fontTexture);
    Renderer.DeleteFont(font);
    EXPECT_TRUE(Renderer.Texture(taker)->Valid);
    Sprite(taker, 0, 0);
    Sprite(fresh, 10, 0);
    const NbSnapshot shot = Read();
    EXPECT_EQ(shot.At(1, 1), Red);
    EXPECT_EQ(shot.At(11, 1), Green);
}

TEST_F(TextureTest, SharedGLTextureLivesUntilItsLastRecordGoes)
{
    const int32_t parent = Texture(SolidImage(4, 4, Red));
    const GLuint name = Renderer.Texture(parent)->GLName;
    const int32_t first = Renderer.CreateSubTexture(parent, 0, 0, 2, 2, true);
    // The second sub-texture is made from the first, and all three records share the parent's GL
    // texture.
    const int32_t second = Renderer.CreateSubTexture(first, 2, 2, 2, 2, true);

    Renderer.DeleteTexture(first);
    Sprite(parent, 0, 0);
    EXPECT_EQ(Read().At(1, 1), Red) << "deleting a sub-texture leaves the parent drawable";

    // Once the parent is deleted, its index is refused, but the GL name stays live because the
    // second sub-texture still uses it.
    Renderer.DeleteTexture(parent);
    EXPECT_EQ(Renderer.CreateSubTexture(parent, 0, 0, 1, 1, true), -1);
    EXPECT_TRUE(glIsTexture(name));
    Renderer.Clear(true);
    Sprite(second, 20, 20);
    EXPECT_EQ(Read().Cover(Red).Count, 4) << "the sub-texture outlives its parent";

    // A texture made now cannot be given the name still in use.
    const int32_t other = Texture(SolidImage(4, 4, Green));
    EXPECT_NE(Renderer.Texture(other)->GLName, name);
    Renderer.Clear(true);
    Sprite(second, 20, 20);
    EXPECT_EQ(Read().Cover(Red).Count, 4);

    Renderer.DeleteTexture(second);
    EXPECT_FALSE(glIsTexture(name)) << "the last record frees the GL texture";
}

TEST_F(TextureTest, ReleaseAllFreesEveryRecordAndGLTexture)
{
    std::vector<GLuint> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(Renderer.Texture(Texture(SolidImage(4, 4, Red)))->GLName);
    Renderer.DeleteTexture(1);
    Renderer.CreateSubTexture(0, 0, 0, 2, 2, true);
    const int32_t font = Renderer.AddFont(SolidImage(8, 8, White, 255), 2, 2, 32, true);
    names.push_back(Renderer.Texture(Renderer.Font(font)->TextureIndex)->GLName);

    // The list includes the deleted texture's name and the font texture's name, and every one must
    // be gone after a single ReleaseAll.
    Renderer.ReleaseAll();
    EXPECT_EQ(Renderer.TextureCount(), 0);
    EXPECT_EQ(Renderer.FontCount(), 0);
    EXPECT_EQ(Renderer.GetTextureMemory(), 0u);
    for (GLuint name : names)
        EXPECT_FALSE(glIsTexture(name)) << name;
    // A second ReleaseAll on an empty renderer is harmless, and afterwards texture and font
    // numbering both restart at 0.
    Renderer.ReleaseAll();
    EXPECT_EQ(Texture(SolidImage(4, 4, Red)), 0);
    EXPECT_EQ(Renderer.AddFont(SolidImage(8, 8, White, 255), 2, 2, 32, true), 0);
}

TEST_F(TextureTest, MemoryFiguresCountValidRecords)
{
    const int32_t parent = Texture(SolidImage(100, 60, Red)); // 128 x 64
    const int32_t sub = Renderer.CreateSubTexture(parent, 0, 0, 10, 10, true);
    const int32_t small = Texture(SolidImage(3, 3, Red)); // 4 x 4
    // Texture memory sums ByteSize over valid records, so the shared sub-texture adds nothing:
    // 32768 + 64 = 32832. Image memory sums Width * Height * 4 over every valid record,
    // sub-texture included: 24000 + 400 + 36 = 24436.
    EXPECT_EQ(Renderer.GetTextureMemory(), uint32_t(128 * 64 * 4 + 4 * 4 * 4));
    EXPECT_EQ(Renderer.GetImageMemory(), uint32_t(100 * 60 * 4 + 10 * 10 * 4 + 3 * 3 * 4));
    Renderer.DeleteTexture(small);
    Renderer.DeleteTexture(parent);
    // With the parent and the small texture gone, only the sub-texture remains: it owns no texture
    // bytes but still counts 400 image bytes.
    EXPECT_EQ(Renderer.GetTextureMemory(), 0u);
    EXPECT_EQ(Renderer.GetImageMemory(), uint32_t(10 * 10 * 4));
    Renderer.DeleteTexture(sub);
    EXPECT_EQ(Renderer.GetImageMemory(), 0u);
}

TEST_F(TextureTest, FilterIsSetOnTheSharedGLTexture)
{
    const int32_t parent = Texture(SolidImage(4, 4, Red));
    const int32_t sub = Renderer.CreateSubTexture(parent, 0, 0, 2, 2, true);
    // Filters are read through the parent's GL name, so a change made through the sub-texture
    // shows up here.
    auto filters = [&] {
        GLint min = 0, mag = 0;
        glBindTexture(GL_TEXTURE_2D, Renderer.Texture(parent)->GLName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        return std::pair { min, mag };
    };
    EXPECT_EQ(filters(), (std::pair<GLint, GLint> { GL_NEAREST, GL_NEAREST }));
    Renderer.SetTextureFilter(sub, true);
    EXPECT_EQ(filters(), (std::pair<GLint, GLint> { GL_LINEAR, GL_LINEAR }));
    Renderer.SetTextureFilter(parent, false);
    EXPECT_EQ(filters(), (std::pair<GLint, GLint> { GL_NEAREST, GL_NEAREST }));
    // The bool argument of CreateTextureFromImage chooses the filter at creation: true gives
    // linear filtering, while the Texture helper passes false for nearest.
    const int32_t bilinear = Renderer.CreateTextureFromImage(SolidImage(2, 2, Red), true);
    glBindTexture(GL_TEXTURE_2D, Renderer.Texture(bilinear)->GLName);
    GLint min = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, GL_LINEAR);
}
} // namespace
