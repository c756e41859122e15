// NbRenderer bitmap fonts: glyph measurement, text width, glyphs and texts.
#include "render/renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <limits>

#include <wx/colour.h>
#include <wx/image.h>

#include "render/gl_check.h"
#include "render/render_buffer.h"
#include "render/render_quad.h"

namespace {
int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Glyph widths from the alpha plane: a pixel above 128 is drawn. Glyphs with no drawn
// pixel (a space) get the average width of the others, or the cell width when no glyph
// has a drawn pixel at all.
void MeasureGlyphs(NbRenderFont& font, const uint8_t* alpha)
{
    const int32_t count = font.Columns * font.Rows;
    std::vector<bool> empty(count, false);
    int64_t total = 0;
    int32_t measured = 0;
    for (int32_t g = 0; g < count; ++g) {
        const int32_t cellX = (g % font.Columns) * font.GlyphWidth;
        const int32_t cellY = (g / font.Columns) * font.GlyphHeight;
        int32_t left = font.GlyphWidth, right = 0;
        for (int32_t y = 0; y < font.GlyphHeight; ++y) {
            const uint8_t* row = alpha + size_t(cellY + y) * font.ImageWidth + cellX;
            for (int32_t x = 0; x < font.GlyphWidth; ++x)
                if (row[x] > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        }
        if (right >= left) {
            font.GlyphOffsets[g] = left;
            font.GlyphWidths[g] = right - left + 1;
            total += font.GlyphWidths[g];
            ++measured;
        } else {
            empty[g] = true;
        }
    }
    const int32_t average = measured > 0 ? static_cast<int32_t>(total / measured) : font.GlyphWidth;
    for (int32_t g = 0; g < count; ++g)
        if (empty[g]) {
            font.GlyphOffsets[g] = 0;
            font.GlyphWidths[g] = average;
        }
}
} // namespace

int32_t NbRenderer::AddFont(
    const wxImage& image, int32_t columns, int32_t rows, int8_t firstCharacter, bool proportional)
{
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0 || !image.GetData())
        return -1;
    // The grid comes from level files and scripts: a grid without cells, or with cells
    // narrower or lower than a pixel, has no glyph to draw.
    if (columns < 1 || rows < 1)
        return -1;
    NbRenderFont font;
    font.ImageWidth = image.GetWidth();
    font.ImageHeight = image.GetHeight();
    font.GlyphWidth = font.ImageWidth / columns;
    font.GlyphHeight = font.ImageHeight / rows;
    if (font.GlyphWidth < 1 || font.GlyphHeight < 1)
        return -1;
    const uint8_t* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    font.TextureIndex = CreateTextureFromImage(image, false);
    if (font.TextureIndex < 0)
        return -1;
    font.Valid = true;
    font.FirstCharacter = firstCharacter;
    font.Columns = columns;
    font.Rows = rows;
    font.Proportional = proportional && alpha;
    // columns * rows fits: each cell is at least one pixel of the image.
    const size_t count = size_t(columns) * size_t(rows);
    font.GlyphWidths.assign(count, font.GlyphWidth);
    font.GlyphOffsets.assign(count, 0);
    if (font.Proportional)
        MeasureGlyphs(font, alpha);
    Fonts.push_back(std::move(font));
    return FontCount() - 1;
}

int32_t NbRenderer::GetTextWidth(int32_t font, const std::string& text, int32_t spacing) const
{
    const NbRenderFont* record = ValidFont(font);
    if (!record || Textures.empty() || text.empty())
        return 0;
    const int32_t count = record->Columns * record->Rows;
    int64_t width = 0;
    for (unsigned char character : text) {
        const int32_t g = int32_t(character) - record->FirstCharacter;
        if (g >= 0 && g < count)
            width += record->GlyphWidths[g];
        width += spacing;
    }
    return ClampToInt32(width);
}

int32_t NbRenderer::DrawGlyph(int32_t font, int32_t x, int32_t y, int32_t z, uint8_t character,
    const wxColour& colour, float opacity)
{
    const NbRenderFont* record = ValidFont(font);
    if (!record)
        return 0;
    const NbRenderTexture* texture = ValidTexture(record->TextureIndex);
    if (!texture)
        return 0;
    const int32_t g = int32_t(character) - record->FirstCharacter;
    if (g < 0 || g >= record->Columns * record->Rows)
        return 0;
    const int32_t px = (g % record->Columns) * record->GlyphWidth;
    const int32_t py = (g / record->Columns) * record->GlyphHeight;
    const int32_t offset = record->GlyphOffsets[g];
    const int32_t width = record->GlyphWidths[g];
    SetBlendMode(NbBlendAlpha);

    // The font image sits in the top-left corner of a power-of-two texture: coordinates
    // are fractions of the texture, not of the image.
    const float s0 = NbTextureRatio(px, texture->TextureWidth);
    const float s1 = NbTextureRatio(int64_t(px) + record->GlyphWidth, texture->TextureWidth);
    const float t0 = NbTextureRatio(py, texture->TextureHeight);
    const float t1 = NbTextureRatio(int64_t(py) + record->GlyphHeight, texture->TextureHeight);
    const NbQuad quad = NbQuadAround(record->GlyphWidth, record->GlyphHeight);
    // The cell starts left of x by the glyph's offset, so its first drawn column is on x.
    const float cornerX = static_cast<float>(int64_t(x) - quad.Left - offset);
    const float cornerY = static_cast<float>(int64_t(y) - quad.Top);
    if (Batches()) {
        QueueQuad(texture->GLName, quad, NbQuadPlacement(cornerX, cornerY, static_cast<float>(z)),
            { s0, s1, t0, t1 },
            { colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, opacity });
        return width;
    }
    Flush();
    NB_GL(glLoadIdentity());
    NB_GL(glTranslatef(cornerX, cornerY, static_cast<float>(z)));
    NB_GL(glBindTexture(GL_TEXTURE_2D, texture->GLName));
    glBegin(GL_QUADS);
    glColor4f(colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, opacity);
    glTexCoord2f(s0, t0);
    glVertex2i(quad.Left, quad.Top);
    glTexCoord2f(s1, t0);
    glVertex2i(quad.Right, quad.Top);
    glTexCoord2f(s1, t1);
    glVertex2i(quad.Right, quad.Bottom);
    glTexCoord2f(s0, t1);
    glVertex2i(quad.Left, quad.Bottom);
    NB_GL(glEnd());
    return width;
}

int32_t NbRenderer::DrawText(int32_t font, int32_t x, int32_t y, int32_t z, const std::string& text,
    int32_t spacing, const wxColour& colour, float opacity, int32_t alignment)
{
    int64_t start = x;
    if (alignment == NbAlignRight)
        start -= GetTextWidth(font, text, spacing);
    else if (alignment == NbAlignCentre)
        start -= GetTextWidth(font, text, spacing) / 2; // truncated toward zero
    int64_t advance = 0;
    for (unsigned char character : text) {
        const int32_t width
            = DrawGlyph(font, ClampToInt32(start + advance), y, z, character, colour, opacity);
        advance += int64_t(width) + spacing;
    }
    return ClampToInt32(advance);
}
