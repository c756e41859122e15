// NbRenderer drawing: the blend-mode cache, sprites, display lists, fills, lines and
// temporary images. Everything is drawn at once in immediate mode.
#include "render/renderer.h"

#include <GL/gl.h>

#include <wx/colour.h>
#include <wx/image.h>

#include "render/gl_check.h"
#include "core/image.h"
#include "render/render_buffer.h"
#include "render/render_quad.h"

namespace {
constexpr float MinimumFillOpacity = 0.0001f;

// Texture coordinates of the four corners after flipping: a flip swaps the edges.
struct NbCornerCoordinates {
    float Left, Right, Top, Bottom;
};

NbCornerCoordinates Flipped(float s0, float s1, float t0, float t1, bool flipX, bool flipY)
{
    return { flipX ? s1 : s0, flipX ? s0 : s1, flipY ? t1 : t0, flipY ? t0 : t1 };
}

// Top-left, top-right, bottom-right, bottom-left: the order every quad is sent in.
void SendTexturedQuad(const NbQuad& quad, const NbCornerCoordinates& st)
{
    const float left = static_cast<float>(quad.Left), right = static_cast<float>(quad.Right);
    const float top = static_cast<float>(quad.Top), bottom = static_cast<float>(quad.Bottom);
    glTexCoord2f(st.Left, st.Top);
    glVertex2f(left, top);
    glTexCoord2f(st.Right, st.Top);
    glVertex2f(right, top);
    glTexCoord2f(st.Right, st.Bottom);
    glVertex2f(right, bottom);
    glTexCoord2f(st.Left, st.Bottom);
    glVertex2f(left, bottom);
}

void TranslateToCorner(const NbQuad& quad, int32_t x, int32_t y, int32_t z)
{
    NB_GL(glTranslatef(static_cast<float>(int64_t(x) - quad.Left),
        static_cast<float>(int64_t(y) - quad.Top), static_cast<float>(z)));
}

float Component(unsigned char value)
{
    return value / 255.0f;
}
} // namespace

void NbRenderer::SetBlendMode(int32_t mode)
{
    if (mode == BlendMode)
        return;
    if (BlendMode == NbBlendAlphaTest)
        NB_GL(glDisable(GL_ALPHA_TEST));
    else if (BlendMode == NbBlendAlpha)
        NB_GL(glDisable(GL_BLEND));
    if (mode == NbBlendAlphaTest) {
        NB_GL(glEnable(GL_ALPHA_TEST));
        NB_GL(glAlphaFunc(GL_GEQUAL, 0.5f));
    } else {
        NB_GL(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        NB_GL(glEnable(GL_BLEND));
    }
    BlendMode = mode;
}

void NbRenderer::SetBlendFunc(uint32_t source, uint32_t destination)
{
    NB_GL(glBlendFunc(source, destination));
}

void NbRenderer::ChooseSpriteBlendMode(bool alphaTest)
{
    switch (ForcedBlendMode) {
    case NbBlendPerTexture:
        SetBlendMode(alphaTest ? NbBlendAlphaTest : NbBlendAlpha);
        break;
    case NbBlendAlphaTest:
    case NbBlendAlpha:
        SetBlendMode(ForcedBlendMode);
        break;
    default: // an unknown forced mode leaves the current one
        break;
    }
}

// Lines and video frames have no alpha-test flag: forced mode 0 blends.
void NbRenderer::ChooseLineBlendMode()
{
    if (ForcedBlendMode == NbBlendAlphaTest)
        SetBlendMode(NbBlendAlphaTest);
    else if (ForcedBlendMode == NbBlendPerTexture || ForcedBlendMode == NbBlendAlpha)
        SetBlendMode(NbBlendAlpha);
}

void NbRenderer::DrawSpriteQuad(const NbRenderTexture& texture, int32_t x, int32_t y, int32_t z,
    float rotation, const wxColour& colour, float opacity, float scaleX, float scaleY, bool flipX,
    bool flipY, bool loadIdentity)
{
    const NbQuad quad = NbQuadAround(texture.Width, texture.Height);
    if (loadIdentity)
        NB_GL(glLoadIdentity());
    TranslateToCorner(quad, x, y, z);
    if (rotation != 0.0f)
        NB_GL(glRotatef(rotation, 0, 0, 1));
    if (scaleX != 1.0f || scaleY != 1.0f)
        NB_GL(glScalef(scaleX, scaleY, 1));
    NB_GL(glBindTexture(GL_TEXTURE_2D, texture.GLName));
    glBegin(GL_QUADS);
    glColor4f(
        Component(colour.Red()), Component(colour.Green()), Component(colour.Blue()), opacity);
    SendTexturedQuad(quad, Flipped(texture.S0, texture.S1, texture.T0, texture.T1, flipX, flipY));
    NB_GL(glEnd());
}

int32_t NbRenderer::DrawSprite(int32_t index, int32_t x, int32_t y, int32_t z, float rotation,
    const wxColour& colour, float opacity, float scaleX, float scaleY, bool flipX, bool flipY,
    bool rebuild, int32_t handle)
{
    const NbRenderTexture* texture = ValidTexture(index);
    if (!texture)
        return handle;
    ChooseSpriteBlendMode(texture->AlphaTest);
    DrawSpriteQuad(
        *texture, x, y, z, rotation, colour, opacity, scaleX, scaleY, flipX, flipY, true);
    return handle;
}

void NbRenderer::DrawSpritePlain(int32_t index, int32_t x, int32_t y, int32_t z)
{
    const NbRenderTexture* texture = ValidTexture(index);
    if (!texture)
        return;
    ChooseSpriteBlendMode(texture->AlphaTest);
    const NbQuad quad = NbQuadAround(texture->Width, texture->Height);
    NB_GL(glLoadIdentity());
    TranslateToCorner(quad, x, y, z);
    NB_GL(glBindTexture(GL_TEXTURE_2D, texture->GLName));
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 1);
    glTexCoord2f(texture->S0, texture->T0);
    glVertex2i(quad.Left, quad.Top);
    glTexCoord2f(texture->S1, texture->T0);
    glVertex2i(quad.Right, quad.Top);
    glTexCoord2f(texture->S1, texture->T1);
    glVertex2i(quad.Right, quad.Bottom);
    glTexCoord2f(texture->S0, texture->T1);
    glVertex2i(quad.Left, quad.Bottom);
    NB_GL(glEnd());
}

uint32_t NbRenderer::BeginList()
{
    GLuint list = 0;
    NB_GL(list = glGenLists(1));
    NB_GL(glNewList(list, GL_COMPILE));
    NB_GL(glLoadIdentity());
    return list;
}

void NbRenderer::DrawSpriteToList(int32_t index, int32_t x, int32_t y, int32_t z, float rotation,
    const wxColour& colour, float opacity, float scaleX, float scaleY, bool flipX, bool flipY)
{
    const NbRenderTexture* texture = ValidTexture(index);
    if (!texture)
        return;
    ChooseSpriteBlendMode(texture->AlphaTest);
    // No identity here: the list's own identity starts it, and sprites recorded into one
    // list are placed relative to each other.
    DrawSpriteQuad(
        *texture, x, y, z, rotation, colour, opacity, scaleX, scaleY, flipX, flipY, false);
}

void NbRenderer::EndList()
{
    NB_GL(glEndList());
}

void NbRenderer::CallList(uint32_t list)
{
    NB_GL(glCallList(list));
}

void NbRenderer::DeleteList(uint32_t list)
{
    NB_GL(glDeleteLists(list, 1));
}

// Solid quads: GL's default texture 0 has no image, so the quads come out untextured;
// they ignore and leave the depth buffer.
void NbRenderer::DrawUntexturedQuads(
    const int32_t* vertices, int quads, float red, float green, float blue, float opacity)
{
    SetBlendMode(NbBlendAlpha);
    NB_GL(glBindTexture(GL_TEXTURE_2D, 0));
    NB_GL(glDisable(GL_DEPTH_TEST));
    NB_GL(glLoadIdentity());
    glBegin(GL_QUADS);
    glColor4f(red, green, blue, opacity);
    for (int i = 0; i < quads * 4; ++i)
        glVertex2i(vertices[2 * i], vertices[2 * i + 1]);
    NB_GL(glEnd());
    NB_GL(glEnable(GL_DEPTH_TEST));
}

void NbRenderer::FillScreen(const wxColour& colour, float opacity)
{
    if (!(opacity >= MinimumFillOpacity))
        return;
    const int32_t vertices[] = { 0, 0, ViewWidth, 0, ViewWidth, ViewHeight, 0, ViewHeight };
    DrawUntexturedQuads(vertices, 1, Component(colour.Red()), Component(colour.Green()),
        Component(colour.Blue()), opacity);
}

void NbRenderer::FillRect(
    int32_t x, int32_t y, int32_t width, int32_t height, const wxColour& colour, float opacity)
{
    if (!(opacity >= MinimumFillOpacity))
        return;
    if (opacity > 1.0f)
        opacity = 1.0f;
    const int32_t right = static_cast<int32_t>(int64_t(x) + width);
    const int32_t bottom = static_cast<int32_t>(int64_t(y) + height);
    const int32_t vertices[] = { x, y, right, y, right, bottom, x, bottom };
    DrawUntexturedQuads(vertices, 1, Component(colour.Red()), Component(colour.Green()),
        Component(colour.Blue()), opacity);
}

void NbRenderer::DrawLetterbox(float opacity, int32_t barHeight)
{
    if (!(opacity >= MinimumFillOpacity))
        return;
    if (opacity > 1.0f)
        opacity = 1.0f;
    const int32_t w = ViewWidth, h = ViewHeight, bar = barHeight;
    const int32_t lower = static_cast<int32_t>(int64_t(h) - bar);
    const int32_t vertices[] = { 0, 0, w, 0, w, bar, 0, bar, 0, lower, w, lower, w, h, 0, h };
    DrawUntexturedQuads(vertices, 2, 0, 0, 0, opacity);
}

void NbRenderer::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const wxColour& colour)
{
    NB_GL(glLoadIdentity());
    ChooseLineBlendMode();
    NB_GL(glDisable(GL_TEXTURE_2D));
    NB_GL(glDisable(GL_DEPTH_TEST));
    NB_GL(glLineWidth(1.0f));
    const float red = Component(colour.Red()), green = Component(colour.Green()),
                blue = Component(colour.Blue());
    glBegin(GL_LINES);
    glColor3f(red, green, blue);
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
    NB_GL(glEnd());
    // The line rule may leave an end point out; the points light both, and a line of
    // length 0 still shows as one pixel.
    glBegin(GL_POINTS);
    glColor3f(red, green, blue);
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
    NB_GL(glEnd());
    NB_GL(glEnable(GL_TEXTURE_2D));
    NB_GL(glEnable(GL_DEPTH_TEST));
}

void NbRenderer::DrawVideoFrame(const wxImage& image, int32_t x, int32_t y, int32_t z,
    float rotation, const wxColour& colour, float opacity, float scaleX, float scaleY, bool flipX,
    bool flipY)
{
    NbRgbaBuffer buffer = NbBuildRgbaBuffer(image);
    if (!buffer.Pixels)
        return;
    // A texture outside the records, alive only for this frame.
    GLuint name = UploadTexture(
        buffer.TextureWidth, buffer.TextureHeight, buffer.Pixels.get(), false, true);
    buffer.Pixels.reset();
    ChooseLineBlendMode();
    const NbQuad quad = NbQuadAround(buffer.Width, buffer.Height);
    NB_GL(glLoadIdentity());
    TranslateToCorner(quad, x, y, z);
    NB_GL(glRotatef(rotation, 0, 0, 1));
    NB_GL(glScalef(scaleX, scaleY, 1));
    NB_GL(glBindTexture(GL_TEXTURE_2D, name));
    glBegin(GL_QUADS);
    glColor4f(
        Component(colour.Red()), Component(colour.Green()), Component(colour.Blue()), opacity);
    SendTexturedQuad(quad,
        Flipped(0, NbTextureRatio(buffer.Width, buffer.TextureWidth), 0,
            NbTextureRatio(buffer.Height, buffer.TextureHeight), flipX, flipY));
    NB_GL(glEnd());
    NB_GL(glDeleteTextures(1, &name));
}

void NbRenderer::DrawTemporaryImage(const NbImage* image, int32_t x, int32_t y, int32_t z)
{
    if (!image || image->TextureWidth <= 0 || image->TextureHeight <= 0)
        return;
    GLuint name = UploadTexture(
        image->TextureWidth, image->TextureHeight, image->Pixels.get(), false, true);
    ChooseSpriteBlendMode(image->AlphaTest);
    const NbQuad quad = NbQuadAround(image->Width, image->Height);
    NB_GL(glLoadIdentity());
    TranslateToCorner(quad, x, y, z);
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 1);
    SendTexturedQuad(quad,
        { 0, NbTextureRatio(image->Width, image->TextureWidth), 0,
            NbTextureRatio(image->Height, image->TextureHeight) });
    NB_GL(glEnd());
    NB_GL(glDeleteTextures(1, &name));
}
