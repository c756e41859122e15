// Drawing operations, checked by reading the canvas back before present.
#include <GL/gl.h>

#include <functional>

#include "app/image.h"
#include "tests/renderer/renderer_fixture.h"

namespace {
using DrawingTest = RendererTest;

TEST_F(DrawingTest, SpriteCoversExactlyItsPixels)
{
    struct Case {
        int W, H, X, Y;
    } cases[] = {
        {5, 3, 10, 20}, // odd sides: halves are -3..2 and -2..1
        {4, 4, 0, 0},    {1, 1, 63, 47}, {6, 5, 30, 7}, {2, 7, 50, 40},
        {7, 2, -3, -1}, // partly off the canvas
    };
    // The expected box is the sprite's own rectangle, from X to X+W-1 and from Y to Y+H-1, clipped
    // to the canvas. For {5, 3, 10, 20} that is columns 10..14 and rows 20..22, which is 15
    // pixels. For {7, 2, -3, -1} it is columns 0..3 and row 0 only, which is 4 pixels.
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
        // Each case deletes its texture, so only one texture is held at a time.
        Renderer.DeleteTexture(index);
    }
}
} // namespace
