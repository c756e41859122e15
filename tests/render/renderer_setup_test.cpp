// Renderer set-up: defaults, GL state after InitGL, viewport and projection, clearing,
// reading pixels, the gamma ramp through the platform layer, and the canvas's lifetime.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wx/glcanvas.h>

#include "tests/render/renderer_fixture.h"

namespace {
using SetupTest = RendererTest;

TEST(RendererDefaults, BeforeInitGLTheViewportIs800By600AndNoExtensionIsKnown)
{
    NbRenderer renderer;
    EXPECT_EQ(renderer.ViewportWidth(), 800);
    EXPECT_EQ(renderer.ViewportHeight(), 600);
    // The four values run from 0 to 800 across and from 600 down to 0, so screen y grows downwards
    // until a projection centre is set.
    EXPECT_EQ(renderer.Projection(), (std::array<double, 4> { 0, 800, 600, 0 }));
    EXPECT_FALSE(renderer.HasSwapControl());
    EXPECT_FALSE(renderer.HasArbCompression());
    EXPECT_FALSE(renderer.HasS3tcCompression());
    EXPECT_EQ(renderer.ForcedBlendMode, 0);
    EXPECT_EQ(renderer.BlendMode, 0);
    EXPECT_EQ(renderer.TextureCount(), 0);
    EXPECT_EQ(renderer.FontCount(), 0);
    EXPECT_EQ(renderer.Canvas(), nullptr);
    // Set-up fails without a canvas to draw on.
    EXPECT_FALSE(renderer.InitGL(nullptr, 10, 10));
    // GetRenderer hands out one shared renderer on every call.
    EXPECT_EQ(&GetRenderer(), &GetRenderer());
}

TEST_F(SetupTest, InitGLLeavesTheDrawingStateAndFindsMesaCompression)
{
    EXPECT_EQ(Renderer.Canvas(), Window->Canvas());
    EXPECT_EQ(Renderer.ViewportWidth(), Width);
    EXPECT_EQ(Renderer.ViewportHeight(), Height);
    EXPECT_EQ(Renderer.BlendMode, NbBlendAlpha);
    ExpectDrawingStateRestored(Renderer, "InitGL");
    GLint blendSource = 0, blendTarget = 0, shade = 0;
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    glGetIntegerv(GL_BLEND_DST, &blendTarget);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(blendSource, GL_SRC_ALPHA);
    EXPECT_EQ(blendTarget, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(shade, GL_FLAT);
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ(Renderer.HasS3tcCompression(),
        extensions.find("GL_EXT_texture_compression_s3tc") != std::string::npos);
    // The trailing space keeps longer extension names that begin with this one from counting as a
    // match.
    EXPECT_EQ(Renderer.HasArbCompression(),
        extensions.find("GL_ARB_texture_compression ") != std::string::npos);

    // Set-up again on the same canvas keeps the context and the records.
    const int32_t index = Texture(SolidImage(2, 2, Red));
    // A texture made before the second InitGL still draws red after it, so the texture records
    // outlive a repeated set-up.
    ASSERT_TRUE(Renderer.InitGL(Window->Canvas(), Width, Height));
    Sprite(index, 0, 0);
    EXPECT_EQ(Read().At(0, 0), Red);
    Renderer.Present();
}

TEST_F(SetupTest, ViewportMapsScreenSpaceOntoTheLowerLeftOfTheWindow)
{
    // The viewport is smaller than the window, so the fill shows where GL puts it: GL counts rows
    // from the bottom and the snapshot from the top. The red area is therefore rows Height-24 to
    // Height-1, columns 0 to 31, which is 32 * 24 = 768 pixels.
    Renderer.SetViewport(32, 24);
    EXPECT_EQ(Renderer.ViewportWidth(), 32);
    Renderer.FillScreen(*wxRED, 1);
    const NbCoverage red = Read().Cover(Red);
    EXPECT_EQ(red.Left, 0);
    EXPECT_EQ(red.Right, 31);
    EXPECT_EQ(red.Top, Height - 24);
    EXPECT_EQ(red.Bottom, Height - 1);
    EXPECT_EQ(red.Count, 32 * 24);
}

TEST_F(SetupTest, ProjectionCentreMovesTheViewOverScreenSpace)
{
    // The projection reaches 32 units either side of x and 24 either side of y: 100 ± 32 gives
    // 68..132, and 50.5 ± 24 gives a bottom of 74.5 and a top of 26.5.
    Renderer.SetProjectionCentre(100, 50.5);
    EXPECT_EQ(Renderer.Projection(), (std::array<double, 4> { 68, 132, 74.5, 26.5 }));
    Renderer.SetProjectionCentre(100, 50);
    const int32_t index = Texture(SolidImage(2, 2, Red));
    // With the centre at (100, 50), the view spans 68..132 by 26..74. A 2 x 2 sprite at its
    // top-left corner fills window pixel (0, 0), and one at (130, 72) fills the bottom-right
    // pixel. That makes 4 + 4 = 8 pixels that are not black.
    Sprite(index, 68, 26);
    Sprite(index, 130, 72);
    const NbSnapshot shot = Read();
    EXPECT_EQ(shot.At(0, 0), Red);
    EXPECT_EQ(shot.At(Width - 1, Height - 1), Red);
    EXPECT_EQ(shot.CountOther(Black), 8);
}

TEST_F(SetupTest, ClearWithoutColourClearsOnlyTheDepth)
{
    const int32_t red = Texture(SolidImage(8, 8, Red));
    const int32_t green = Texture(SolidImage(8, 8, Green));
    Renderer.SetClearColour(wxColour(0, 0, 255));
    Sprite(red, 0, 0, 50);
    // Clear(false) must keep the red pixels but drop the depth written at 50. Otherwise the green
    // sprite at -50 would fail the depth test.
    Renderer.Clear(false);
    EXPECT_EQ(Read().At(1, 1), Red);
    Sprite(green, 0, 0, -50);
    EXPECT_EQ(Read().At(1, 1), Green) << "the depth of the red sprite is gone";
    // A full clear uses the blue set above, so no other colour may remain.
    Renderer.Clear(true);
    const NbSnapshot shot = Read();
    EXPECT_EQ(shot.CountOther(Blue), 0);
}

TEST_F(SetupTest, ReadPixelsFillsPaddedRowsFromTheBottomUp)
{
    const int32_t index = Texture(MakeImage(5, 2,
        { 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0x00FF00FF, 0x00FF00FF,
            0x00FF00FF, 0x00FF00FF, 0x00FF00FF }));
    // The 5 x 2 image fills the window's bottom two rows: red above, green below.
    Sprite(index, 0, Height - 2); // the bottom two rows of the window
    // Rows of 5 RGB pixels take 15 bytes, padded to 16.
    std::vector<uint8_t> buffer(2 * 16 + 8, 0xAB);
    // The origin (0, 0) here is GL's lower-left corner, so the first row written is the window's
    // bottom row.
    Renderer.ReadPixels(buffer.data(), 0, 0, 5, 2);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(buffer[x * 3 + 1], 255) << "first row read is the bottom one: green";
        EXPECT_EQ(buffer[16 + x * 3 + 0], 255) << "second row: red";
    }
    // The 8 bytes after the two padded rows are a guard and must still hold 0xAB.
    for (size_t i = 2 * 16; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xAB) << "nothing written past the rows, byte " << i;
}

// A gamma ramp that cannot be read or written, like a display without one.
class NbBrokenGammaRamp : public NbGammaRamp {
public:
    bool Read(NbGammaTable&) override { return false; }
    bool Write(const NbGammaTable&) override
    {
        ++Writes;
        return false;
    }
    void Restore() override { }
    int Writes = 0;
};

TEST_F(SetupTest, GammaGoesThroughThePlatformLayerAndShutdownPutsTheRampBack)
{
    NbRecordingGammaRamp ramp;
    NbGammaTable display = NbLinearGammaTable();
    // One entry is changed so that the saved ramp can be told apart from a linear one the renderer
    // might make itself.
    display[5] = 1234; // the display's own ramp, not a linear one
    ramp.Current = display;
    NbRenderer renderer;
    renderer.UseGammaRamp(&ramp);
    ASSERT_TRUE(renderer.InitGL(Window->Canvas(), Width, Height));
    EXPECT_EQ(renderer.SavedGammaRamp(), display);
    EXPECT_EQ(renderer.WorkingGammaRamp(), display);

    // The expected values match ((entry + 1) / 256) ^ (1 / gamma) scaled by 65536 and held to
    // 0..65535. For example, gamma 2 at entry 63 gives (64/256)^0.5 = 0.5, which is 32768. Gamma
    // -1 at entry 0 gives 256, which is held to 65535. A NaN gamma is expected to give 0.
    struct Case {
        float Gamma;
        int Entry;
        uint16_t Value;
    } cases[] = {
        { 1.0f, 0, 256 },
        { 1.0f, 127, 32768 },
        { 1.0f, 255, 65535 },
        { 2.0f, 63, 32768 },
        { 0.5f, 127, 16384 },
        { 2.0f, 255, 65535 },
        { -1.0f, 0, 65535 },
        { NAN, 10, 0 },
    };
    for (const Case& c : cases) {
        renderer.SetGamma(c.Gamma);
        const NbGammaTable& written = ramp.Written.back();
        // The table holds three channels of 256 entries each, and every channel must get the same
        // value.
        for (int colour = 0; colour < 3; ++colour)
            EXPECT_EQ(written[colour * 256 + c.Entry], c.Value)
                << "gamma " << c.Gamma << " entry " << c.Entry << " colour " << colour;
    }
    // Each SetGamma call writes the ramp exactly once.
    EXPECT_EQ(ramp.Written.size(), std::size(cases));

    // Set-up again reads the working ramp anew but keeps the display's own as saved.
    ASSERT_TRUE(renderer.InitGL(Window->Canvas(), Width, Height));
    // The second InitGL must not replace the saved ramp with the working one, which now holds the
    // last gamma written.
    EXPECT_EQ(renderer.SavedGammaRamp(), display);
    renderer.CreateTextureFromImage(SolidImage(2, 2, Red), false);
    // Shutdown writes the display's own ramp back and releases the texture made just before it.
    renderer.Shutdown();
    EXPECT_EQ(ramp.Current, display);
    EXPECT_EQ(renderer.TextureCount(), 0);
}

TEST_F(SetupTest, ARampThatCannotBeReadIsNeverWrittenBack)
{
    NbBrokenGammaRamp broken;
    NbRenderer renderer;
    renderer.UseGammaRamp(&broken);
    ASSERT_TRUE(renderer.InitGL(Window->Canvas(), Width, Height));
    // With nothing to read, the working ramp starts out linear.
    EXPECT_EQ(renderer.WorkingGammaRamp(), NbLinearGammaTable());
    renderer.Shutdown();
    // Nothing was read, so Shutdown has no saved ramp and must not write one.
    EXPECT_EQ(broken.Writes, 0);
}

TEST_F(SetupTest, DestroyingTheCanvasReleasesEverythingWhileTheContextWorks)
{
    NbGLTestWindow other(16, 16);
    ASSERT_TRUE(other.Ready());
    NbRenderer renderer;
    renderer.UseGammaRamp(&Gamma);
    ASSERT_TRUE(renderer.InitGL(other.Canvas(), 16, 16));
    renderer.CreateTextureFromImage(SolidImage(2, 2, Red), false);
    renderer.AddFont(SolidImage(8, 8, White, 255), 2, 2, 32, true);
    // Closing the window destroys its canvas. The renderer then forgets the canvas and drops its
    // textures and fonts while the context still works.
    other.Close();
    EXPECT_EQ(renderer.Canvas(), nullptr);
    EXPECT_EQ(renderer.TextureCount(), 0);
    EXPECT_EQ(renderer.FontCount(), 0);
    // Releasing and presenting with no canvas and no records must not fail.
    renderer.ReleaseAll();
    renderer.Present();
}

TEST_F(SetupTest, MovingToAnotherCanvasKeepsTheTextures)
{
    const int32_t index = Texture(SolidImage(2, 2, Red));
    NbGLTestWindow other(16, 16);
    ASSERT_TRUE(other.Ready());
    // Moving to the other canvas and back must keep the texture made on the first, so it still
    // draws red.
    ASSERT_TRUE(Renderer.InitGL(other.Canvas(), 16, 16));
    ASSERT_TRUE(Renderer.InitGL(Window->Canvas(), Width, Height));
    Renderer.Clear(true);
    Sprite(index, 3, 3);
    EXPECT_EQ(Read().At(3, 3), Red);
}

TEST(GammaRampLayer, RecordingRampRemembersWritesAndRestoresTheFirstRamp)
{
    NbRecordingGammaRamp ramp;
    NbGammaTable table {};
    ASSERT_TRUE(ramp.Read(table));
    EXPECT_EQ(table, NbLinearGammaTable());
    EXPECT_EQ(table[255], 65535);
    // A linear ramp holds entry * 257 in each channel: 255 * 257 = 65535, and index 257 is the
    // green channel's entry 1, which is 257.
    EXPECT_EQ(table[256 + 1], 257);
    NbGammaTable dark {};
    ASSERT_TRUE(ramp.Write(dark));
    ASSERT_TRUE(ramp.Write(NbLinearGammaTable()));
    ASSERT_TRUE(ramp.Write(dark));
    EXPECT_EQ(ramp.Written.size(), 3u);
    // Restore goes back to the first ramp read, not to the last one written.
    ramp.Restore();
    EXPECT_EQ(ramp.Current, NbLinearGammaTable());

    // The global ramp is swapped and the previous one is put back at the end, so later tests find
    // it unchanged.
    auto previous = InstallGammaRamp(std::make_unique<NbRecordingGammaRamp>());
    NbGammaRamp& installed = GetGammaRamp();
    EXPECT_EQ(&installed, &GetGammaRamp());
    InstallGammaRamp(std::move(previous));
}

TEST(GammaRampLayer, XRandrRampReadsBackWhatWasWrittenAndRestores)
{
    std::unique_ptr<NbGammaRamp> ramp = NbOpenXRandrGammaRamp();
    if (!ramp)
        GTEST_SKIP() << "no XRandR CRTC with a gamma table on this display";
    NbGammaTable original {};
    ASSERT_TRUE(ramp->Read(original));
    // A server that keeps no real ramp (Xvfb: all zeros) gets a distinctive one; a real
    // display gets its own ramp back, so a test that dies half-way leaves it as it was.
    const bool realRamp
        = std::any_of(original.begin(), original.end(), [](uint16_t v) { return v != 0; });
    NbGammaTable table = original;
    if (!realRamp)
        for (int i = 0; i < 768; ++i)
            table[i] = uint16_t(i * 80);
    ASSERT_TRUE(ramp->Write(table));
    NbGammaTable read {};
    ASSERT_TRUE(ramp->Read(read));
    EXPECT_EQ(read, table);
    ramp->Restore();
    ASSERT_TRUE(ramp->Read(read));
    // Restore must bring back what was read first, not the table written.
    EXPECT_EQ(read, original);
}
} // namespace
