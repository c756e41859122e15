// NbRenderer drawing: the blend-mode cache, sprites, display lists, fills, lines and
// temporary images. Sprites and glyphs wait in the batch until a flush sends them in few
// runs of one state each; the rest is drawn at once in immediate mode, after a flush.
#include "render/renderer.h"

#include <GL/gl.h>

#include <wx/colour.h>
#include <wx/image.h>

#include "core/image.h"
#include "core/termination.h"
#include "render/gl_check.h"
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

bool NbRenderer::Ending()
{
    return NbCheckTermination();
}

// ---------------------------------------------------------------- the batch

void NbRenderer::SetBatching(bool on)
{
    Flush();
    BatchingOn = on;
}

void NbRenderer::Flush()
{
    if (Batch.Empty())
        return;
    Batch.Arrange();
    const std::vector<NbBatchVertex>& vertices = Batch.Vertices();
    // Corners are placed already; the matrix an earlier operation left must not move them.
    NB_GL(glLoadIdentity());
    const bool alphaTest = GLAlphaTest, blend = GLBlend;
    // Each run goes as one immediate-mode primitive of placed corners. Measured on Mesa's
    // software rasteriser, a vertex-array draw (client-side or from a buffer object, quads
    // or triangles) costs several times more after a texture or blend change than this.
    for (const NbBatchRun& run : Batch.Runs()) {
        ApplyGLBlendFlags(run.State.AlphaTest, run.State.Blend);
        NB_GL(glBindTexture(GL_TEXTURE_2D, run.State.Texture));
        const NbBatchVertex* vertex = vertices.data() + run.First;
        const NbBatchVertex* end = vertex + run.Count;
        glBegin(GL_QUADS);
        for (; vertex != end; ++vertex) {
            glTexCoord2f(vertex->S, vertex->T);
            glColor4f(vertex->Red, vertex->Green, vertex->Blue, vertex->Alpha);
            glVertex3f(vertex->X, vertex->Y, vertex->Z);
        }
        NB_GL(glEnd());
    }
    // Back to the flags of the current mode; the bound texture and the current colour are
    // left as the last run set them, and every operation sets its own.
    ApplyGLBlendFlags(alphaTest, blend);
    RunsDrawn += static_cast<int64_t>(Batch.Runs().size());
    Batch.Clear();
}

void NbRenderer::ApplyGLBlendFlags(bool alphaTest, bool blend)
{
    if (alphaTest != GLAlphaTest) {
        if (alphaTest)
            NB_GL(glEnable(GL_ALPHA_TEST));
        else
            NB_GL(glDisable(GL_ALPHA_TEST));
        GLAlphaTest = alphaTest;
    }
    if (blend != GLBlend) {
        if (blend)
            NB_GL(glEnable(GL_BLEND));
        else
            NB_GL(glDisable(GL_BLEND));
        GLBlend = blend;
    }
}

void NbRenderer::QueueQuad(uint32_t glName, const NbQuad& quad, const NbQuadPlacement& placement,
    const float (&st)[4], const float (&rgba)[4])
{
    const float left = static_cast<float>(quad.Left), right = static_cast<float>(quad.Right);
    const float top = static_cast<float>(quad.Top), bottom = static_cast<float>(quad.Bottom);
    NbBatchVertex corners[4];
    placement.Place(corners[0], left, top);
    placement.Place(corners[1], right, top);
    placement.Place(corners[2], right, bottom);
    placement.Place(corners[3], left, bottom);
    const float s[4] = { st[0], st[1], st[1], st[0] };
    const float t[4] = { st[2], st[2], st[3], st[3] };
    for (int i = 0; i < 4; ++i) {
        corners[i].S = s[i];
        corners[i].T = t[i];
        corners[i].Red = rgba[0];
        corners[i].Green = rgba[1];
        corners[i].Blue = rgba[2];
        corners[i].Alpha = rgba[3];
    }
    if (Batch.Empty())
        Batch.SetArea(ViewLeft, ViewTop, ViewWidth, ViewHeight);
    NbBatchState state;
    state.Texture = glName;
    state.AlphaTest = GLAlphaTest;
    state.Blend = GLBlend;
    Batch.Add(state, corners);
}

void NbRenderer::QueueSprite(const NbRenderTexture& texture, const NbSprite& sprite)
{
    const NbQuad quad = NbQuadAround(texture.Width, texture.Height);
    const NbQuadPlacement placement(static_cast<float>(int64_t(sprite.X) - quad.Left),
        static_cast<float>(int64_t(sprite.Y) - quad.Top), static_cast<float>(sprite.Z),
        sprite.Rotation, sprite.ScaleX, sprite.ScaleY);
    const NbCornerCoordinates flipped
        = Flipped(texture.S0, texture.S1, texture.T0, texture.T1, sprite.FlipX, sprite.FlipY);
    QueueQuad(texture.GLName, quad, placement,
        { flipped.Left, flipped.Right, flipped.Top, flipped.Bottom },
        { Component(sprite.Red), Component(sprite.Green), Component(sprite.Blue), sprite.Opacity });
}

// ---------------------------------------------------------------- blend modes

void NbRenderer::SetBlendMode(int32_t mode)
{
    if (mode == BlendMode)
        return;
    ApplyGLBlendMode(mode);
    BlendMode = mode;
}

// The queued quads carry the flags they were drawn with, so GL can follow the mode at
// once: what code outside sees of GL matches BlendMode after every operation.
void NbRenderer::ApplyGLBlendMode(int32_t mode)
{
    if (BlendMode == NbBlendAlphaTest) {
        NB_GL(glDisable(GL_ALPHA_TEST));
        GLAlphaTest = false;
    } else if (BlendMode == NbBlendAlpha) {
        NB_GL(glDisable(GL_BLEND));
        GLBlend = false;
    }
    if (mode == NbBlendAlphaTest) {
        NB_GL(glEnable(GL_ALPHA_TEST));
        NB_GL(glAlphaFunc(GL_GEQUAL, 0.5f));
        GLAlphaTest = true;
    } else {
        NB_GL(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        NB_GL(glEnable(GL_BLEND));
        GLBlend = true;
        CustomBlendFunc = false;
    }
}

void NbRenderer::SetBlendFunc(uint32_t source, uint32_t destination)
{
    // Quads waiting were drawn with the factors before; the ones after go to GL at once
    // until a mode change puts the usual factors back, since the batch keeps no factors.
    Flush();
    NB_GL(glBlendFunc(source, destination));
    CustomBlendFunc = true;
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

void NbRenderer::DrawSpriteQuad(
    const NbRenderTexture& texture, const NbSprite& sprite, bool loadIdentity)
{
    const NbQuad quad = NbQuadAround(texture.Width, texture.Height);
    if (loadIdentity)
        NB_GL(glLoadIdentity());
    TranslateToCorner(quad, sprite.X, sprite.Y, sprite.Z);
    if (sprite.Rotation != 0.0f)
        NB_GL(glRotatef(sprite.Rotation, 0, 0, 1));
    if (sprite.ScaleX != 1.0f || sprite.ScaleY != 1.0f)
        NB_GL(glScalef(sprite.ScaleX, sprite.ScaleY, 1));
    NB_GL(glBindTexture(GL_TEXTURE_2D, texture.GLName));
    glBegin(GL_QUADS);
    glColor4f(
        Component(sprite.Red), Component(sprite.Green), Component(sprite.Blue), sprite.Opacity);
    SendTexturedQuad(
        quad, Flipped(texture.S0, texture.S1, texture.T0, texture.T1, sprite.FlipX, sprite.FlipY));
    NB_GL(glEnd());
}

void NbRenderer::DrawSprite(int32_t index, const NbSprite& sprite)
{
    const NbRenderTexture* texture = ValidTexture(index);
    if (!texture)
        return;
    ChooseSpriteBlendMode(texture->AlphaTest);
    if (Batches()) {
        QueueSprite(*texture, sprite);
        return;
    }
    Flush();
    DrawSpriteQuad(*texture, sprite, true);
}

void NbRenderer::DrawSpritePlain(int32_t index, int32_t x, int32_t y, int32_t z)
{
    const NbRenderTexture* texture = ValidTexture(index);
    if (!texture)
        return;
    ChooseSpriteBlendMode(texture->AlphaTest);
    const NbQuad quad = NbQuadAround(texture->Width, texture->Height);
    if (Batches()) {
        QueueQuad(texture->GLName, quad,
            NbQuadPlacement(static_cast<float>(int64_t(x) - quad.Left),
                static_cast<float>(int64_t(y) - quad.Top), static_cast<float>(z)),
            { texture->S0, texture->S1, texture->T0, texture->T1 }, { 1, 1, 1, 1 });
        return;
    }
    Flush();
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
    // Quads waiting are drawn now, not recorded; until EndList every quad is recorded.
    Flush();
    ListOpen = true;
    GLuint list = 0;
    NB_GL(list = glGenLists(1));
    NB_GL(glNewList(list, GL_COMPILE));
    NB_GL(glLoadIdentity());
    return list;
}

void NbRenderer::DrawSpriteToList(int32_t index, const NbSprite& sprite)
{
    const NbRenderTexture* texture = ValidTexture(index);
    if (!texture)
        return;
    ChooseSpriteBlendMode(texture->AlphaTest);
    Flush();
    // No identity here: the list's own identity starts it, and sprites recorded into one
    // list are placed relative to each other.
    DrawSpriteQuad(*texture, sprite, false);
}

void NbRenderer::EndList()
{
    NB_GL(glEndList());
    ListOpen = false;
}

void NbRenderer::CallList(uint32_t list)
{
    Flush();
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
    if (Ending())
        return;
    Flush();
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
    if (Ending())
        return;
    Flush();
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

void NbRenderer::DrawVideoFrame(const wxImage& image, const NbSprite& sprite)
{
    NbRgbaBuffer buffer = NbBuildRgbaBuffer(image);
    if (!buffer.Pixels)
        return;
    Flush();
    // A texture outside the records, alive only for this frame.
    GLuint name = UploadTexture(
        buffer.TextureWidth, buffer.TextureHeight, buffer.Pixels.get(), false, true);
    buffer.Pixels.reset();
    ChooseLineBlendMode();
    const NbQuad quad = NbQuadAround(buffer.Width, buffer.Height);
    NB_GL(glLoadIdentity());
    TranslateToCorner(quad, sprite.X, sprite.Y, sprite.Z);
    NB_GL(glRotatef(sprite.Rotation, 0, 0, 1));
    NB_GL(glScalef(sprite.ScaleX, sprite.ScaleY, 1));
    NB_GL(glBindTexture(GL_TEXTURE_2D, name));
    glBegin(GL_QUADS);
    glColor4f(
        Component(sprite.Red), Component(sprite.Green), Component(sprite.Blue), sprite.Opacity);
    SendTexturedQuad(quad,
        Flipped(0, NbTextureRatio(buffer.Width, buffer.TextureWidth), 0,
            NbTextureRatio(buffer.Height, buffer.TextureHeight), sprite.FlipX, sprite.FlipY));
    NB_GL(glEnd());
    NB_GL(glDeleteTextures(1, &name));
}

void NbRenderer::DrawTemporaryImage(const NbImage* image, int32_t x, int32_t y, int32_t z)
{
    if (!image || image->TextureWidth <= 0 || image->TextureHeight <= 0)
        return;
    Flush();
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
