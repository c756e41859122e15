/*
 * Implements the helpers the renderer's pixel tests share: colour comparison and printing, a
 * snapshot that reads the bottom-up, row-padded bytes from ReadPixels as screen-space pixels, and
 * builders of wxImage inputs from packed 0xRRGGBBAA values. RendererTest turns each reported GL
 * error into a test failure, runs the suite's set-up, and clears the renderer before every test.
 * ExpectDrawingStateRestored reads live GL state and checks it against the renderer's cached blend
 * mode.
 */
#include "tests/render/renderer_fixture.h"

#include <GL/gl.h>

#include <cstdlib>

std::ostream& operator<<(std::ostream& out, const NbRgb& rgb)
{
    return out << "(" << rgb.R << ", " << rgb.G << ", " << rgb.B << ")";
}

bool Near(const NbRgb& a, const NbRgb& b, int tolerance)
{
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance
        && std::abs(a.B - b.B) <= tolerance;
}

NbSnapshot::NbSnapshot(int width, int height, std::vector<uint8_t> bottomUpRows)
    : Width(width)
    , Height(height)
    , Bytes(std::move(bottomUpRows))
    , Stride((width * 3 + 3) & ~3)
{
}

NbRgb NbSnapshot::At(int x, int y) const
{
    // A coordinate outside the canvas records a non-fatal failure and yields black, so the test
    // keeps running and reports every bad lookup.
    if (x < 0 || y < 0 || x >= Width || y >= Height) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is outside the canvas";
        return {};
    }
    // Rows arrive bottom row first, so screen row y is stored row Height - 1 - y.
    const uint8_t* p = Bytes.data() + size_t(Height - 1 - y) * Stride + size_t(x) * 3;
    return { p[0], p[1], p[2] };
}

NbCoverage NbSnapshot::Cover(const NbRgb& colour, int tolerance) const
{
    NbCoverage coverage;
    // Left and Top start past the last column and row so the first match lowers them; Right and
    // Bottom start at -1.
    coverage.Left = Width;
    coverage.Top = Height;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (Near(At(x, y), colour, tolerance)) {
                ++coverage.Count;
                coverage.Left = std::min(coverage.Left, x);
                coverage.Right = std::max(coverage.Right, x);
                coverage.Top = std::min(coverage.Top, y);
                coverage.Bottom = std::max(coverage.Bottom, y);
            }
    // With no match, Left and Top would still hold Width and Height, so the box is reset to the
    // empty default.
    if (coverage.Count == 0)
        coverage = NbCoverage();
    return coverage;
}

int NbSnapshot::CountOther(const NbRgb& colour, int tolerance) const
{
    int count = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            count += Near(At(x, y), colour, tolerance) ? 0 : 1;
    return count;
}

wxImage MakeImage(int width, int height, const std::vector<uint32_t>& rgba, bool withAlpha)
{
    // The pixels start uninitialised because the loop writes every one; rgba.at throws if the
    // vector holds fewer than width * height values.
    wxImage image(width, height, false);
    if (withAlpha)
        image.SetAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = rgba.at(size_t(y) * width + x);
            image.SetRGB(x, y, v >> 24, (v >> 16) & 255, (v >> 8) & 255);
            if (withAlpha)
                image.SetAlpha(x, y, v & 255);
        }
    return image;
}

wxImage SolidImage(int width, int height, const NbRgb& colour, int alpha)
{
    // A negative alpha means no alpha plane; 255 only fills the low byte, which MakeImage then
    // ignores.
    const uint32_t v = (uint32_t(colour.R) << 24) | (uint32_t(colour.G) << 16)
        | (uint32_t(colour.B) << 8) | uint32_t(alpha < 0 ? 255 : alpha);
    return MakeImage(width, height, std::vector<uint32_t>(size_t(width) * height, v), alpha >= 0);
}

void RendererTest::SetUp()
{
    // Set first, so a GL error while the renderer starts fails the test too.
    PreviousReporter
        = NbSetGLErrorReporter([](GLenum error, const char* call, const char* file, int line) {
              ADD_FAILURE_AT(file, line) << "GL error 0x" << std::hex << error << " after " << call;
          });
    // If the suite set-up fails fatally, this returns at once and the renderer is not cleared.
    ASSERT_NO_FATAL_FAILURE(NbGLSuite::SetUp());
    Renderer.Clear(true);
}

void RendererTest::TearDown()
{
    // The canvas is detached while this test's reporter is still installed, so GL errors raised
    // during detaching still fail the test.
    Renderer.DetachCanvas();
    NbSetGLErrorReporter(PreviousReporter);
}

NbSnapshot RendererTest::Read()
{
    // The buffer uses the same padded stride as NbSnapshot: 48 rows of 192 bytes give 9216 bytes.
    std::vector<uint8_t> bytes(size_t(Height) * ((Width * 3 + 3) & ~3));
    Renderer.ReadPixels(bytes.data(), 0, 0, Width, Height);
    return NbSnapshot(Width, Height, std::move(bytes));
}

int32_t RendererTest::Texture(const wxImage& image)
{
    return Renderer.CreateTextureFromImage(image, false);
}

void RendererTest::Sprite(int32_t index, int x, int y, int z, float opacity, const NbRgb& colour)
{
    Renderer.DrawSprite(index,
        { .X = x,
            .Y = y,
            .Z = z,
            .Red = uint8_t(colour.R),
            .Green = uint8_t(colour.G),
            .Blue = uint8_t(colour.B),
            .Opacity = opacity });
}

void ExpectDrawingStateRestored(const NbRenderer& renderer, const std::string& after)
{
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "texturing off after " << after;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "depth test off after " << after;
    EXPECT_EQ(depthFunc, GL_LEQUAL) << after;
    const bool alphaTest = glIsEnabled(GL_ALPHA_TEST);
    const bool blend = glIsEnabled(GL_BLEND);
    // Exactly one of alpha testing or blending must be on, and the cached BlendMode must name the
    // one that is.
    EXPECT_NE(alphaTest, blend) << "not exactly one of alpha test and blending after " << after;
    EXPECT_EQ(alphaTest, renderer.BlendMode == NbBlendAlphaTest)
        << "cached mode " << renderer.BlendMode << " disagrees with GL after " << after;
}
