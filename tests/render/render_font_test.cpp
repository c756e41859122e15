// Bitmap fonts: glyph measurement, text widths, alignment and glyph placement.
#include "tests/render/renderer_fixture.h"

namespace {
using FontTest = RendererTest;

constexpr int Cell = 8;

// A 4 x 2 grid of 8 x 8 cells starting at 'A'; pixels given per glyph as the columns and
// alpha they are drawn with (every row of the cell alike).
struct GlyphColumns {
    int From, To; // inclusive; From > To for an empty glyph
    int Alpha;
};

wxImage FontImage(const std::vector<GlyphColumns>& glyphs, int columns, int rows)
{
    std::vector<uint32_t> pixels(size_t(columns * Cell) * rows * Cell, 0xFFFFFF00);
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const int cellX = int(g % columns) * Cell, cellY = int(g / columns) * Cell;
        for (int y = 0; y < Cell; ++y)
            for (int x = glyphs[g].From; x <= glyphs[g].To; ++x)
                pixels[size_t(cellY + y) * columns * Cell + cellX + x]
                    = 0xFFFFFF00 | glyphs[g].Alpha;
    }
    return MakeImage(columns * Cell, rows * Cell, pixels);
}

// Glyphs A (5 wide at 1), B (6 wide), C (7 wide), D empty, E (a pixel in column 0),
// F (alpha 128 only: empty), G (a pixel in the last column), H (alpha 129 in column 3).
const std::vector<GlyphColumns> Glyphs = {
    { 1, 5, 255 },
    { 0, 5, 255 },
    { 0, 6, 255 },
    { 1, 0, 0 },
    { 0, 0, 255 },
    { 0, 7, 128 },
    { 7, 7, 200 },
    { 3, 3, 129 },
};

TEST_F(FontTest, ProportionalGlyphsAreMeasuredFromTheAlphaPlane)
{
    const int32_t font = Renderer.AddFont(FontImage(Glyphs, 4, 2), 4, 2, 'A', true);
    ASSERT_EQ(font, 0);
    const NbRenderFont* record = Renderer.Font(font);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->Valid);
    EXPECT_TRUE(record->Proportional);
    EXPECT_EQ(record->GlyphWidth, 8);
    EXPECT_EQ(record->GlyphHeight, 8);
    EXPECT_EQ(record->ImageWidth, 32);
    EXPECT_EQ(record->ImageHeight, 16);
    EXPECT_EQ(record->FirstCharacter, 'A');
    // Empty glyphs take the average of the measured ones: (5 + 6 + 7 + 1 + 1 + 1) / 6 = 3.
    EXPECT_EQ(record->GlyphWidths, (std::vector<int32_t> { 5, 6, 7, 3, 1, 3, 1, 1 }));
    EXPECT_EQ(record->GlyphOffsets, (std::vector<int32_t> { 1, 0, 0, 0, 0, 0, 7, 3 }));
    const NbRenderTexture* texture = Renderer.Texture(record->TextureIndex);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->Valid);
    EXPECT_EQ(texture->TextureWidth, 32);
}

TEST_F(FontTest, FontsWithoutMeasurementUseTheCellWidth)
{
    struct Case {
        const char* What;
        wxImage Image;
        bool Proportional;
        int32_t ExpectedWidth;
    } cases[] = {
        { "not asked", FontImage(Glyphs, 4, 2), false, 8 },
        { "no alpha plane", SolidImage(32, 16, White), true, 8 },
        { "no drawn pixel at all", FontImage({}, 4, 2), true, 8 },
    };
    for (const Case& c : cases) {
        const int32_t font = Renderer.AddFont(c.Image, 4, 2, 'A', c.Proportional);
        const NbRenderFont* record = Renderer.Font(font);
        ASSERT_NE(record, nullptr) << c.What;
        EXPECT_EQ(record->Proportional, c.Proportional && c.Image.HasAlpha()) << c.What;
        EXPECT_EQ(record->GlyphWidths, std::vector<int32_t>(8, c.ExpectedWidth)) << c.What;
        EXPECT_EQ(record->GlyphOffsets, std::vector<int32_t>(8, 0)) << c.What;
    }
}

TEST_F(FontTest, GridsWithoutCellsMakeNoFont)
{
    struct Case {
        int32_t Columns, Rows;
    } cases[] = { { 0, 2 }, { 4, 0 }, { -1, 2 }, { 4, -3 }, { 33, 2 }, { 4, 17 },
        { INT32_MIN, INT32_MIN } };
    const wxImage image = FontImage(Glyphs, 4, 2);
    for (const Case& c : cases) {
        EXPECT_EQ(Renderer.AddFont(image, c.Columns, c.Rows, 'A', true), -1)
            << c.Columns << " x " << c.Rows;
        EXPECT_EQ(Renderer.TextureCount(), 0) << "no texture is left behind";
        EXPECT_EQ(Renderer.FontCount(), 0);
    }
    EXPECT_EQ(Renderer.AddFont(wxImage(), 4, 2, 'A', true), -1);
    // The largest grid that still has one-pixel cells is fine.
    EXPECT_EQ(Renderer.AddFont(image, 32, 16, 'A', true), 0);
}

TEST_F(FontTest, TextWidthCountsSpacingAfterEveryCharacter)
{
    const int32_t font = Renderer.AddFont(FontImage(Glyphs, 4, 2), 4, 2, 'A', true);
    struct Case {
        const char* Text;
        int32_t Spacing;
        int32_t Width;
    } cases[] = {
        { "ABC", 2, 24 }, { "ABC", 0, 18 }, { "ABC", -1, 15 }, { "", 5, 0 },
        { "A~", 1, 7 }, // '~' is past the last glyph: spacing only
        { "\x10"
          "A",
            2, 9 }, // below the first character: spacing only
        { "\xC1", 3, 3 }, // bytes above 127 are characters 128-255, not negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(Renderer.GetTextWidth(font, c.Text, c.Spacing), c.Width) << c.Text;
    EXPECT_EQ(Renderer.GetTextWidth(font, std::string(4, 'C'), INT32_MAX), INT32_MAX)
        << "a huge width is held at the largest value";
}

TEST_F(FontTest, TextIsDrawnFromTheFirstDrawnColumnOnWithAlignment)
{
    const int32_t font = Renderer.AddFont(FontImage(Glyphs, 4, 2), 4, 2, 'A', true);
    struct Case {
        const char* Text;
        int32_t Spacing, X, Alignment;
        int Left, Right; // of the lit pixels
        int32_t Advance;
    } cases[] = {
        { "ABC", 2, 10, NbAlignLeft, 10, 31, 24 },
        { "ABC", 2, 50, NbAlignRight, 26, 47, 24 }, // width 24 ends at 50
        { "ABC", 3, 40, NbAlignCentre, 27, 50, 27 }, // width 27: 13 to the left
        { "ABC", 2, 10, 9, 10, 31, 24 }, // unknown alignment: left
        { "\x10"
          "A",
            2, 10, NbAlignLeft, 12, 16, 9 },
        { "G", 0, 20, NbAlignLeft, 20, 20, 1 }, // offset 7 in its cell
    };
    for (const Case& c : cases) {
        Renderer.Clear(true);
        const int32_t advance
            = Renderer.DrawText(font, c.X, 5, 0, c.Text, c.Spacing, *wxRED, 1, c.Alignment);
        const NbCoverage red = Read().Cover(Red, 60); // G's alpha of 200 lets black through
        EXPECT_EQ(advance, c.Advance) << c.Text << " at " << c.X;
        EXPECT_EQ(red.Left, c.Left) << c.Text << " at " << c.X;
        EXPECT_EQ(red.Right, c.Right) << c.Text << " at " << c.X;
        EXPECT_EQ(red.Top, 5);
        EXPECT_EQ(red.Bottom, 12);
    }
}

TEST_F(FontTest, MissingFontsDrawNothingAndAdvanceBySpacing)
{
    const int32_t font = Renderer.AddFont(FontImage(Glyphs, 4, 2), 4, 2, 'A', true);
    const int32_t deleted = Renderer.AddFont(FontImage(Glyphs, 4, 2), 4, 2, 'A', true);
    Renderer.DeleteFont(deleted);
    for (int32_t index : { -1, -7, INT32_MIN, deleted, font + 2, 1000 }) {
        Renderer.Clear(true);
        EXPECT_EQ(Renderer.DrawText(index, 10, 10, 0, "ABC", 3, *wxRED, 1, NbAlignRight), 9)
            << index;
        EXPECT_EQ(Renderer.DrawGlyph(index, 10, 10, 0, 'A', *wxRED, 1), 0) << index;
        EXPECT_EQ(Renderer.GetTextWidth(index, "ABC", 3), 0) << index;
        EXPECT_EQ(Read().CountOther(Black), 0) << index;
    }
}

TEST_F(FontTest, GlyphsOfAFontImageNarrowerThanItsTextureKeepTheirPixels)
{
    // Three 8 x 8 cells: a 24-pixel image in a 32-pixel texture. Glyph 1 is red in its
    // first three columns and green in the other five.
    std::vector<uint32_t> pixels(24 * 8, 0x0000FFFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            pixels[size_t(y) * 24 + x] = x < 11 ? 0xFF0000FF : 0x00FF00FF;
    const int32_t font = Renderer.AddFont(MakeImage(24, 8, pixels), 3, 1, 'a', false);
    EXPECT_EQ(Renderer.DrawGlyph(font, 20, 10, 0, 'b', *wxWHITE, 1), 8);
    const NbSnapshot shot = Read();
    const NbCoverage red = shot.Cover(Red), green = shot.Cover(Green);
    EXPECT_EQ(red.Left, 20);
    EXPECT_EQ(red.Right, 22);
    EXPECT_EQ(red.Count, 24);
    EXPECT_EQ(green.Left, 23);
    EXPECT_EQ(green.Right, 27);
    EXPECT_EQ(green.Count, 40);
    EXPECT_EQ(shot.CountOther(Black), 64);
}

TEST_F(FontTest, GlyphsAreBlendedWhateverTheForcedMode)
{
    const int32_t font = Renderer.AddFont(FontImage(Glyphs, 4, 2), 4, 2, 'A', true);
    Renderer.ForcedBlendMode = NbBlendAlphaTest;
    Renderer.SetBlendMode(NbBlendAlphaTest);
    Renderer.DrawGlyph(font, 10, 10, 0, 'A', *wxWHITE, 0.4f);
    EXPECT_EQ(Renderer.BlendMode, NbBlendAlpha);
    EXPECT_TRUE(Near(Read().At(11, 11), { 102, 102, 102 }, 1));
}
} // namespace
