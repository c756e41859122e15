// Drawing operations, checked by reading the canvas back before present.
#include <GL/gl.h>

#include <functional>

#include "core/image.h"
#include "core/termination.h"
#include "tests/render/renderer_fixture.h"

namespace {
using DrawingTest = RendererTest;

TEST_F(DrawingTest, SpriteCoversExactlyItsPixels)
{
    struct Case {
        int W, H, X, Y;
    } cases[] = {
        { 5, 3, 10, 20 }, // odd sides: halves are -3..2 and -2..1
        { 4, 4, 0, 0 }, { 1, 1, 63, 47 }, { 6, 5, 30, 7 }, { 2, 7, 50, 40 },
        { 7, 2, -3, -1 }, // partly off the canvas
    };
    for (const Case& c : cases) {
        Renderer.Clear(true);
        const int32_t index = Texture(SolidImage(c.W, c.H, Red));
        Sprite(index, c.X, c.Y);
        const NbCoverage red = Read().Cover(Red);
        const int left = std::max(c.X, 0), top = std::max(c.Y, 0);
        const int right = std::min(c.X + c.W, Width) - 1, bottom = std::min(c.Y + c.H, Height) - 1;
        EXPECT_EQ(red.Left, left) << c.W << "x" << c.H;
        EXPECT_EQ(red.Top, top) << c.W << "x" << c.H;
        EXPECT_EQ(red.Right, right) << c.W << "x" << c.H;
        EXPECT_EQ(red.Bottom, bottom) << c.W << "x" << c.H;
        EXPECT_EQ(red.Count, (right - left + 1) * (bottom - top + 1)) << c.W << "x" << c.H;
        // Deleting the texture keeps textures from earlier cases from piling up.
        Renderer.DeleteTexture(index);
    }
}
} // namespace

namespace {
// A 2 x 2 texture: red, green on top; blue, yellow below.
wxImage FourColours()
{
    // Pixels are given as 0xRRGGBBAA, row by row from the top, all fully opaque.
    return MakeImage(2, 2, { 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF });
}

// A w x h texture whose left half is red and right half green.
wxImage RedLeftGreenRight(int width, int height)
{
    // The split is at width / 2, so an odd width gives its middle column to green: for width 5,
    // only columns 0 and 1 are red.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x < width / 2 ? 0xFF0000FF : 0x00FF00FF);
    return MakeImage(width, height, pixels);
}

// Whatever the flips, the 2 x 2 sprite at (10, 20) must stay on the same four pixels; only the
// placement of the colours changes. CountOther(Black) == 4 catches any shift.
TEST_F(DrawingTest, FlipsMirrorInsideTheSameRectangle)
{
    struct Case {
        bool FlipX, FlipY;
        NbRgb TopLeft, TopRight, BottomLeft, BottomRight;
    } cases[] = {
        { false, false, Red, Green, Blue, Yellow },
        { true, false, Green, Red, Yellow, Blue },
        { false, true, Blue, Yellow, Red, Green },
        { true, true, Yellow, Blue, Green, Red },
    };
    const int32_t index = Texture(FourColours());
    for (const Case& c : cases) {
        Renderer.Clear(true);
        Renderer.DrawSprite(index, { .X = 10, .Y = 20, .FlipX = c.FlipX, .FlipY = c.FlipY });
        const NbSnapshot shot = Read();
        // This encodes the flips as 0 to 3 for the failure message: 1 is horizontal, 2 vertical
        // and 3 both.
        const std::string flips = std::to_string(c.FlipX + 2 * c.FlipY);
        EXPECT_EQ(shot.At(10, 20), c.TopLeft) << "flip " << flips;
        EXPECT_EQ(shot.At(11, 20), c.TopRight) << "flip " << flips;
        EXPECT_EQ(shot.At(10, 21), c.BottomLeft) << "flip " << flips;
        EXPECT_EQ(shot.At(11, 21), c.BottomRight) << "flip " << flips;
        EXPECT_EQ(shot.CountOther(Black), 4) << "flip " << flips;
    }
}

TEST_F(DrawingTest, RotationTurnsClockwiseAboutTheCentreAndScaleFollowsTheRotatedAxes)
{
    // A 4 x 2 sprite at (20, 20) is centred on (22, 21). Turned by 90 degrees clockwise its
    // left (red) half points up; scaled by 2 along its own x it doubles in height.
    struct Case {
        float Rotation, ScaleX, ScaleY;
        NbCoverage RedArea, GreenArea;
    } cases[] = {
        { 0, 1, 1, { 20, 20, 21, 21, 4 }, { 22, 20, 23, 21, 4 } },
        { 90, 1, 1, { 21, 19, 22, 20, 4 }, { 21, 21, 22, 22, 4 } },
        { 90, 2, 1, { 21, 17, 22, 20, 8 }, { 21, 21, 22, 24, 8 } },
        { 90, 1, 2, { 20, 19, 23, 20, 8 }, { 20, 21, 23, 22, 8 } },
        { -90, 1, 1, { 21, 21, 22, 22, 4 }, { 21, 19, 22, 20, 4 } },
        { 180, 1, 1, { 22, 20, 23, 21, 4 }, { 20, 20, 21, 21, 4 } },
    };
    // Each case gives a colour's box as left, top, right and bottom, plus a pixel count. At 90
    // degrees the 2 x 2 red half moves from 20..21 by 20..21 to 21..22 by 19..20. With ScaleX 2
    // each half becomes 2 x 4, and red reaches up to row 17.
    const int32_t index = Texture(RedLeftGreenRight(4, 2));
    for (const Case& c : cases) {
        Renderer.Clear(true);
        Renderer.DrawSprite(index,
            { .X = 20, .Y = 20, .Rotation = c.Rotation, .ScaleX = c.ScaleX, .ScaleY = c.ScaleY });
        const NbSnapshot shot = Read();
        for (const auto& [colour, expected] :
            { std::pair { Red, c.RedArea }, { Green, c.GreenArea } }) {
            const NbCoverage got = shot.Cover(colour);
            const std::string what = "rotation " + std::to_string(c.Rotation) + " scale "
                + std::to_string(c.ScaleX) + "," + std::to_string(c.ScaleY);
            EXPECT_EQ(got.Left, expected.Left) << what;
            EXPECT_EQ(got.Top, expected.Top) << what;
            EXPECT_EQ(got.Right, expected.Right) << what;
            EXPECT_EQ(got.Bottom, expected.Bottom) << what;
            EXPECT_EQ(got.Count, expected.Count) << what;
        }
    }
}

TEST_F(DrawingTest, ColourAndOpacityModulateTheTexels)
{
    // This sub-texture covers the whole 4 x 4 white image and has its alpha-test flag off, so
    // opacity blends rather than deciding all or nothing.
    const int32_t index
        = Renderer.CreateSubTexture(Texture(SolidImage(4, 4, White)), 0, 0, 4, 4, false);
    // White texels times this colour give {255, 128, 0}. The second sprite, at opacity 0.6 over
    // black, gives 0.6 * 255 = 153 in each channel.
    Renderer.DrawSprite(index, { .Red = 255, .Green = 128, .Blue = 0 });
    Renderer.DrawSprite(index, { .X = 8, .Opacity = 0.6f });
    const NbSnapshot shot = Read();
    EXPECT_TRUE(Near(shot.At(1, 1), { 255, 128, 0 }, 1)) << shot.At(1, 1);
    EXPECT_TRUE(Near(shot.At(9, 1), { 153, 153, 153 }, 1)) << shot.At(9, 1);
}

TEST_F(DrawingTest, SpriteOfAnIndexThatNamesNoRecordDrawsNothing)
{
    const int32_t index = Texture(SolidImage(2, 2, Red));
    // -1 and 57 name no record and leave the canvas black; only the real index draws its 2 x 2 = 4
    // red pixels.
    for (int32_t target : { index, -1, 57 }) {
        Renderer.Clear(true);
        Renderer.DrawSprite(target, { .X = 4, .Y = 4 });
        EXPECT_EQ(Read().CountOther(Black), target == index ? 4 : 0) << target;
    }
}

TEST_F(DrawingTest, BlendModeFollowsTheForcedModeAndTheRecordFlag)
{
    // An opaque white sprite over black: alpha test draws all or nothing from 0.5 up;
    // blending mixes by the opacity.
    struct Case {
        int32_t Forced;
        bool RecordAlphaTest;
        float Opacity;
        int Grey; // -1: nothing drawn
    } cases[] = {
        { 0, true, 0.4f, -1 },
        { 0, true, 0.6f, 255 },
        { 0, false, 0.4f, 102 },
        { 0, false, 0.6f, 153 },
        { 1, false, 0.4f, -1 },
        { 1, false, 0.6f, 255 },
        { 1, true, 0.5f, 255 },
        { 2, true, 0.4f, 102 },
        { 2, true, 0.6f, 153 },
        { 2, false, 1.0f, 255 },
    };
    // The two sub-textures share one white parent and differ only in their alpha-test flag.
    // Besides the forced mode and the opacity, that flag is the one thing the cases vary.
    const int32_t parent = Texture(SolidImage(8, 8, White));
    const int32_t tested = Renderer.CreateSubTexture(parent, 0, 0, 8, 8, true);
    const int32_t blended = Renderer.CreateSubTexture(parent, 0, 0, 8, 8, false);
    for (const Case& c : cases) {
        Renderer.Clear(true);
        Renderer.ForcedBlendMode = c.Forced;
        Sprite(c.RecordAlphaTest ? tested : blended, 10, 10, 0, c.Opacity);
        const NbSnapshot shot = Read();
        const std::string what = "forced " + std::to_string(c.Forced) + " alpha-test record "
            + std::to_string(c.RecordAlphaTest) + " opacity " + std::to_string(c.Opacity);
        if (c.Grey < 0)
            EXPECT_EQ(shot.CountOther(Black), 0) << what;
        else
            EXPECT_TRUE(Near(shot.At(13, 13), { c.Grey, c.Grey, c.Grey }, 1))
                << what << " got " << shot.At(13, 13);
        // After drawing, a non-zero forced mode is the mode in effect. With forced mode 0, the
        // record's flag chooses 1 (alpha test) or 2 (blending). For example, forced 2 with an
        // alpha-test record at opacity 0.4 blends to 0.4 * 255 = 102.
        EXPECT_EQ(Renderer.BlendMode, c.Forced != 0 ? c.Forced : c.RecordAlphaTest ? 1 : 2) << what;
        ExpectDrawingStateRestored(Renderer, what);
    }
}

// Forced mode 7 is neither 0, 1 nor 2, so the sprite keeps whatever mode was set. Under mode 1,
// opacity 0.4 fails the test and nothing shows; under mode 2, the 8 x 8 sprite blends into 64
// non-black pixels.
TEST_F(DrawingTest, UnknownForcedModeKeepsTheCurrentMode)
{
    const int32_t parent = Texture(SolidImage(8, 8, White));
    const int32_t blended = Renderer.CreateSubTexture(parent, 0, 0, 8, 8, false);
    for (int32_t current : { 1, 2 }) {
        Renderer.Clear(true);
        Renderer.SetBlendMode(current);
        Renderer.ForcedBlendMode = 7;
        Sprite(blended, 10, 10, 0, 0.4f);
        EXPECT_EQ(Renderer.BlendMode, current);
        EXPECT_EQ(Read().CountOther(Black), current == 1 ? 0 : 64) << "mode " << current;
    }
}

// Forced modes 0 and 2 both leave lines and video frames blending (mode 2); only 1 gives alpha
// test. The mode is first set to the other value so that the change can be seen.
TEST_F(DrawingTest, LinesAndVideoBlendUnderForcedModeZero)
{
    wxImage frame = SolidImage(8, 8, White);
    struct Case {
        int32_t Forced;
        int32_t Expected;
    } cases[] = { { 0, 2 }, { 2, 2 }, { 1, 1 } };
    for (const Case& c : cases) {
        Renderer.ForcedBlendMode = c.Forced;
        Renderer.SetBlendMode(c.Expected == 1 ? 2 : 1);
        Renderer.DrawLine(1, 1, 5, 1, *wxWHITE);
        EXPECT_EQ(Renderer.BlendMode, c.Expected) << "line, forced " << c.Forced;
        ExpectDrawingStateRestored(Renderer, "line");

        Renderer.Clear(true);
        Renderer.SetBlendMode(c.Expected == 1 ? 2 : 1);
        // A blended white frame at opacity 0.4 gives 102. Under alpha test it falls below the 0.5
        // threshold, and (13, 13) stays black.
        Renderer.DrawVideoFrame(frame, { .X = 10, .Y = 10, .Opacity = 0.4f });
        EXPECT_EQ(Renderer.BlendMode, c.Expected) << "video, forced " << c.Forced;
        const NbRgb got = Read().At(13, 13);
        if (c.Expected == 2)
            EXPECT_TRUE(Near(got, { 102, 102, 102 }, 1)) << "video, forced " << c.Forced << got;
        else
            EXPECT_EQ(got, Black) << "video, forced " << c.Forced;
        ExpectDrawingStateRestored(Renderer, "video frame");
    }
}

// Red spans 10..17 and green 14..21. So (15, 15) is their overlap, while (11, 11) and (20, 20)
// belong to one sprite each. At the overlap the larger z wins; with equal z (0 or 99) the sprite
// drawn later wins.
TEST_F(DrawingTest, LargerDepthIsInFrontAndEqualDepthLetsTheLaterDrawWin)
{
    struct Case {
        int RedZ, GreenZ;
        bool RedFirst;
        NbRgb Expected;
    } cases[] = {
        { 10, -10, true, Red },
        { 10, -10, false, Red },
        { -5, 5, true, Green },
        { -100, 100, false, Green },
        { 0, 0, true, Green },
        { 0, 0, false, Red },
        { 99, 99, true, Green },
    };
    const int32_t red = Texture(SolidImage(8, 8, Red));
    const int32_t green = Texture(SolidImage(8, 8, Green));
    for (const Case& c : cases) {
        Renderer.Clear(true);
        if (c.RedFirst) {
            Sprite(red, 10, 10, c.RedZ);
            Sprite(green, 14, 14, c.GreenZ);
        } else {
            Sprite(green, 14, 14, c.GreenZ);
            Sprite(red, 10, 10, c.RedZ);
        }
        const NbSnapshot shot = Read();
        EXPECT_EQ(shot.At(15, 15), c.Expected)
            << "red z " << c.RedZ << " green z " << c.GreenZ << " red first " << c.RedFirst;
        EXPECT_EQ(shot.At(11, 11), Red);
        EXPECT_EQ(shot.At(20, 20), Green);
    }
}

// Nearly-zero, zero and negative opacities draw nothing, 0.5 gives 128, and values above 1 act as
// 1. The whole canvas must come out one colour, which CountOther(At(0, 0)) checks.
TEST_F(DrawingTest, FillScreenSkipsNearlyTransparentAndBlendsTheRest)
{
    struct Case {
        float Opacity;
        int Red; // expected red component over black
    } cases[] = { { 0.00005f, 0 }, { 0.0f, 0 }, { -1.0f, 0 }, { 0.5f, 128 }, { 1.0f, 255 },
        { 3.0f, 255 } };
    for (const Case& c : cases) {
        Renderer.Clear(true);
        Renderer.FillScreen(*wxRED, c.Opacity);
        const NbSnapshot shot = Read();
        EXPECT_TRUE(Near(shot.At(0, 0), { c.Red, 0, 0 }, 1)) << c.Opacity << shot.At(0, 0);
        EXPECT_EQ(shot.CountOther(shot.At(0, 0)), 0) << c.Opacity;
        ExpectDrawingStateRestored(Renderer, "fill screen");
    }
}

// The rectangle is given as x, y, width and height: 10 x 4 from (5, 6) covers 5..14 by 6..9, 40
// pixels. Opacity 2 draws plain green, and 0.00005 draws nothing.
TEST_F(DrawingTest, FillRectCoversItsRectangleAndCapsOpacity)
{
    Renderer.FillRect(5, 6, 10, 4, *wxGREEN, 2.0f);
    NbSnapshot shot = Read();
    const NbCoverage green = shot.Cover(Green);
    EXPECT_EQ(green.Left, 5);
    EXPECT_EQ(green.Top, 6);
    EXPECT_EQ(green.Right, 14);
    EXPECT_EQ(green.Bottom, 9);
    EXPECT_EQ(green.Count, 40);
    EXPECT_EQ(shot.CountOther(Black), 40);
    ExpectDrawingStateRestored(Renderer, "fill rect");

    Renderer.Clear(true);
    Renderer.FillRect(5, 6, 10, 4, *wxGREEN, 0.00005f);
    EXPECT_EQ(Read().CountOther(Black), 0);
}

TEST_F(DrawingTest, FillsIgnoreDepthAndLeaveItAlone)
{
    // The fill must cover the red sprite although it sits at z 100. A sprite drawn afterwards at z
    // -100 must still show inside the filled area.
    const int32_t red = Texture(SolidImage(8, 8, Red));
    Sprite(red, 10, 10, 100);
    Renderer.FillRect(0, 0, 32, 32, *wxGREEN, 1);
    EXPECT_EQ(Read().At(12, 12), Green) << "a fill covers the nearest sprite";
    Sprite(red, 20, 20, -100);
    EXPECT_EQ(Read().At(22, 22), Red) << "a fill writes no depth";
}

TEST_F(DrawingTest, OnceTheProgramIsAskedToEndLinesAndFillsDrawNothing)
{
    const int32_t red = Texture(SolidImage(8, 8, Red));
    Renderer.FillRect(0, 0, 8, 8, *wxGREEN, 1);
    // From here on, lines, fills and letterbox bars are skipped while sprites still draw.
    NbRequestTermination();
    Renderer.DrawLine(1, 20, 30, 20, *wxWHITE);
    Renderer.FillRect(20, 0, 10, 10, *wxBLUE, 1);
    Renderer.FillScreen(*wxWHITE, 1);
    Renderer.DrawLetterbox(1, 4);
    Sprite(red, 40, 30);
    const NbSnapshot shot = Read();
    // The request is cleared right after the read-back, before any expectation, so it cannot stay
    // set for later tests.
    NbClearTerminationRequest();
    EXPECT_EQ(shot.Cover(Green).Count, 64) << "what was drawn before the request stays";
    EXPECT_EQ(shot.Cover(Red).Count, 64) << "sprites still draw";
    // The 128 pixels are the green 8 x 8 fill from before the request plus the red 8 x 8 sprite
    // from after it.
    EXPECT_EQ(shot.CountOther(Black), 128);
    ExpectDrawingStateRestored(Renderer, "drawing after the request");
}

TEST_F(DrawingTest, LetterboxDrawsTwoBarsOfTheGivenHeight)
{
    struct Case {
        float Opacity;
        int Bar;
        int Grey; // of the bars over white
    } cases[] = { { 1, 0, 255 }, { 1, 5, 0 }, { 4, 5, 0 }, { 0.5f, 3, 127 }, { 0.00005f, 5, 255 } };
    for (const Case& c : cases) {
        // Each case starts from a white canvas. Opacity 1 gives black bars, 4 acts as 1, 0.5 gives
        // 127, and 0.00005 draws nothing. Bar height 0 marks no rows at all, since no y is below 0
        // or at or past Height.
        Renderer.FillScreen(*wxWHITE, 1);
        Renderer.DrawLetterbox(c.Opacity, c.Bar);
        const NbSnapshot shot = Read();
        const std::string what
            = "opacity " + std::to_string(c.Opacity) + " bar " + std::to_string(c.Bar);
        for (int y = 0; y < Height; ++y) {
            const bool inBar = y < c.Bar || y >= Height - c.Bar;
            const NbRgb expected = inBar ? NbRgb { c.Grey, c.Grey, c.Grey } : White;
            EXPECT_TRUE(Near(shot.At(0, y), expected, 1)) << what << " row " << y << shot.At(0, y);
            // The two edge columns must match row by row, so each bar spans the full width.
            EXPECT_EQ(shot.At(Width - 1, y), shot.At(0, y)) << what << " row " << y;
        }
        ExpectDrawingStateRestored(Renderer, "letterbox");
    }
}

// Lines are checked loosely. The lit box may be one pixel off on each side, and the count must lie
// between the longer side plus one and two more. For example, (60, 2)-(44, 10) needs 17 to 19 red
// pixels, and (30, 30)-(30, 30) must still light at least one.
TEST_F(DrawingTest, LinesLightTheirPixelsAndBothEnds)
{
    struct Case {
        int X1, Y1, X2, Y2;
    } cases[] = {
        { 5, 10, 20, 10 },
        { 40, 5, 40, 30 },
        { 5, 5, 15, 15 },
        { 30, 30, 30, 30 },
        { 60, 2, 44, 10 },
    };
    for (const Case& c : cases) {
        Renderer.Clear(true);
        Renderer.DrawLine(c.X1, c.Y1, c.X2, c.Y2, *wxRED);
        const NbSnapshot shot = Read();
        const std::string what = "(" + std::to_string(c.X1) + "," + std::to_string(c.Y1) + ")-("
            + std::to_string(c.X2) + "," + std::to_string(c.Y2) + ")";
        const NbCoverage red = shot.Cover(Red);
        // Every lit pixel lies within one pixel of the segment's box, and the box is lit to
        // within one pixel at both ends.
        EXPECT_GE(red.Left, std::min(c.X1, c.X2) - 1) << what;
        EXPECT_LE(red.Left, std::min(c.X1, c.X2) + 1) << what;
        EXPECT_GE(red.Right, std::max(c.X1, c.X2) - 1) << what;
        EXPECT_LE(red.Right, std::max(c.X1, c.X2) + 1) << what;
        EXPECT_GE(red.Top, std::min(c.Y1, c.Y2) - 1) << what;
        EXPECT_LE(red.Top, std::min(c.Y1, c.Y2) + 1) << what;
        EXPECT_GE(red.Bottom, std::max(c.Y1, c.Y2) - 1) << what;
        EXPECT_LE(red.Bottom, std::max(c.Y1, c.Y2) + 1) << what;
        const int length = std::max(std::abs(c.X2 - c.X1), std::abs(c.Y2 - c.Y1)) + 1;
        EXPECT_GE(red.Count, length) << what;
        EXPECT_LE(red.Count, length + 2) << what;
        EXPECT_EQ(shot.CountOther(Black), red.Count) << what;
        ExpectDrawingStateRestored(Renderer, "line");
    }
}

TEST_F(DrawingTest, VideoFrameDrawsTheImageWithFlipsAndFreesItsTexture)
{
    // A texture alive in GL is seen by glIsTexture; count the low names.
    auto liveTextures = [] {
        int count = 0;
        // This counts live names among 1..511. It is compared before and after the draws, so only
        // the change matters.
        for (GLuint name = 1; name < 512; ++name)
            count += glIsTexture(name) ? 1 : 0;
        return count;
    };
    // Solid 4 x 4 blocks survive S3TC compression exactly.
    const wxImage frame = RedLeftGreenRight(8, 4);
    const int before = liveTextures();
    struct Case {
        bool FlipX;
        NbRgb Left, Right;
    } cases[] = { { false, Red, Green }, { true, Green, Red } };
    for (const Case& c : cases) {
        Renderer.Clear(true);
        Renderer.DrawVideoFrame(frame, { .X = 10, .Y = 20, .FlipX = c.FlipX });
        const NbSnapshot shot = Read();
        // Tolerance 2 allows for the compressed upload. The 8 x 4 frame at (10, 20) puts one
        // 4-wide colour on 10..13 and the other on 14..17, and FlipX swaps them.
        const NbCoverage left = shot.Cover(c.Left, 2), right = shot.Cover(c.Right, 2);
        EXPECT_EQ(left.Left, 10);
        EXPECT_EQ(left.Right, 13);
        EXPECT_EQ(right.Left, 14);
        EXPECT_EQ(right.Right, 17);
        EXPECT_EQ(left.Top, 20);
        EXPECT_EQ(left.Bottom, 23);
        EXPECT_EQ(left.Count + right.Count, 32);
    }
    // Twenty more frames must each free their texture, leaving as many live names as before the
    // first.
    for (int i = 0; i < 20; ++i)
        Renderer.DrawVideoFrame(frame, {});
    EXPECT_EQ(liveTextures(), before);

    Renderer.Clear(true);
    // An empty image draws nothing.
    Renderer.DrawVideoFrame(wxImage(), {});
    EXPECT_EQ(Read().CountOther(Black), 0);
}

TEST_F(DrawingTest, TemporaryImageDrawsAtItsPlaceWithItsOwnBlendFlag)
{
    NbImage image;
    // Width 4 sits inside an 8-wide texture. The first four pixels of each row are red; the other
    // four are a blue margin that must not be drawn.
    image.Width = 4;
    image.Height = 4;
    image.TextureWidth = 8;
    image.TextureHeight = 4;
    image.AlphaTest = true;
    // Each pixel takes four bytes: R, G, B, A.
    image.Pixels.reset(new uint8_t[8 * 4 * 4]);
    for (int i = 0; i < 8 * 4; ++i) {
        uint8_t* p = image.Pixels.get() + i * 4;
        const bool inImage = i % 8 < 4;
        p[0] = inImage ? 255 : 0;
        p[1] = 0;
        p[2] = inImage ? 0 : 255;
        p[3] = 255;
    }
    Renderer.DrawTemporaryImage(&image, 30, 12, 0);
    NbSnapshot shot = Read();
    const NbCoverage red = shot.Cover(Red, 2);
    EXPECT_EQ(red.Left, 30);
    EXPECT_EQ(red.Top, 12);
    EXPECT_EQ(red.Right, 33);
    EXPECT_EQ(red.Bottom, 15);
    EXPECT_EQ(shot.CountOther(Black), 16) << "the margin is not drawn";
    // The image's own AlphaTest flag chooses the mode; no texture record is involved.
    EXPECT_EQ(Renderer.BlendMode, NbBlendAlphaTest);
    ExpectDrawingStateRestored(Renderer, "temporary image");

    Renderer.Clear(true);
    // A null pointer and a default NbImage must both be passed over without drawing.
    Renderer.DrawTemporaryImage(nullptr, 0, 0, 0);
    NbImage empty;
    Renderer.DrawTemporaryImage(&empty, 0, 0, 0);
    EXPECT_EQ(Read().CountOther(Black), 0);
}

TEST_F(DrawingTest, PlainSpriteIgnoresColourState)
{
    const int32_t index = Texture(FourColours());
    // Colour 0, 0, 0 turns this sprite's texels black, invisible on the black canvas. The plain
    // sprite drawn next must still show all four texture colours, so that colour must not stay
    // set.
    Renderer.DrawSprite(index, { .Red = 0, .Green = 0, .Blue = 0 });
    Renderer.DrawSpritePlain(index, 40, 30, 0);
    const NbSnapshot shot = Read();
    EXPECT_EQ(shot.At(40, 30), Red);
    EXPECT_EQ(shot.At(41, 30), Green);
    EXPECT_EQ(shot.At(40, 31), Blue);
    EXPECT_EQ(shot.At(41, 31), Yellow);
    EXPECT_EQ(shot.CountOther(Black), 4);
}

TEST_F(DrawingTest, DisplayListDrawsWhenCalledNotWhenRecorded)
{
    const int32_t index = Texture(SolidImage(4, 4, Red));
    Sprite(index, 60, 44); // sets the mode the list's sprite uses, so the list changes none
    Renderer.Clear(true);
    // Recording leaves the canvas black; only CallList draws the 4 x 4 red square at (10, 10).
    const uint32_t list = Renderer.BeginList();
    Renderer.DrawSpriteToList(index, { .X = 10, .Y = 10 });
    Renderer.EndList();
    EXPECT_EQ(Read().CountOther(Black), 0);
    Renderer.CallList(list);
    const NbCoverage red = Read().Cover(Red);
    EXPECT_EQ(red.Left, 10);
    EXPECT_EQ(red.Top, 10);
    EXPECT_EQ(red.Count, 16);
    Renderer.DeleteList(list);
    // After DeleteList, the GL name no longer refers to a list.
    EXPECT_FALSE(glIsList(list));
}

TEST_F(DrawingTest, EveryOperationLeavesTheSharedStateAsItFoundIt)
{
    const int32_t tested = Texture(SolidImage(4, 4, Red));
    const int32_t blended = Renderer.CreateSubTexture(tested, 0, 0, 4, 4, false);
    // The 16 x 16 font image is a 2 x 2 grid whose first character is 32, so '!' and '"' are its
    // second and third cells.
    const int32_t font = Renderer.AddFont(SolidImage(16, 16, White, 255), 2, 2, 32, true);
    const std::pair<const char*, std::function<void()>> operations[] = {
        { "alpha-tested sprite", [&] { Sprite(tested, 1, 1); } },
        { "blended sprite", [&] { Sprite(blended, 1, 1); } },
        { "text", [&] { Renderer.DrawText(font, 1, 1, 0, "!\"", 1, *wxWHITE, 1, 0); } },
        { "fill screen", [&] { Renderer.FillScreen(*wxBLUE, 0.5f); } },
        { "fill rect", [&] { Renderer.FillRect(1, 1, 5, 5, *wxBLUE, 0.5f); } },
        { "letterbox", [&] { Renderer.DrawLetterbox(0.5f, 4); } },
        { "line", [&] { Renderer.DrawLine(1, 1, 9, 9, *wxBLUE); } },
        { "video frame",
            [&] {
                Renderer.DrawVideoFrame(SolidImage(4, 4, Red),
                    { .X = 1, .Y = 1, .Rotation = 30, .ScaleX = 2, .FlipX = true, .FlipY = true });
            } },
        { "plain sprite", [&] { Renderer.DrawSpritePlain(tested, 1, 1, 0); } },
    };
    // Each operation runs under forced modes 0, 1 and 2 and is checked on its own, so any state
    // left changed is tied to the operation and mode that changed it.
    for (int32_t forced : { 0, 1, 2 })
        for (const auto& [name, draw] : operations) {
            Renderer.ForcedBlendMode = forced;
            draw();
            ExpectDrawingStateRestored(
                Renderer, std::string(name) + " forced " + std::to_string(forced));
        }
}
} // namespace
