// Where the game's picture lands in a window of another size, and window positions back in
// the game's coordinates.
#include <gtest/gtest.h>

#include "render/scaled_screen.h"

namespace {

// Each case gives the game size, the window size and the expected box as x, y, width and height.
// The scale is the smaller of the two size ratios. For 800 x 600 in 1280 x 720 it is 720 / 600 =
// 1.2, so the picture is 960 wide and starts (1280 - 960) / 2 = 160 from the left. For 3 x 1 in 8
// x 4 the scale is 8 / 3, the height 2.67 rounds to 3, and the one spare row goes below, so y
// stays 0.
TEST(Letterbox, ThePictureIsAsLargeAsFitsCentredWithItsAspectKept)
{
    const struct {
        const char* Name;
        int GameWidth, GameHeight, WindowWidth, WindowHeight;
        NbLetterbox Expected;
    } cases[] = {
        { "same aspect, larger", 800, 600, 1024, 768, { 0, 0, 1024, 768 } },
        { "same size", 800, 600, 800, 600, { 0, 0, 800, 600 } },
        { "wider window: bars left and right", 800, 600, 1280, 720, { 160, 0, 960, 720 } },
        { "taller window: bars above and below", 800, 600, 1280, 1024, { 0, 32, 1280, 960 } },
        { "smaller window", 800, 600, 400, 400, { 0, 50, 400, 300 } },
        { "rounded to the nearest pixel", 1000, 700, 1280, 1024, { 0, 64, 1280, 896 } },
        { "an odd bar's extra pixel goes to the far side", 3, 1, 8, 4, { 0, 0, 8, 3 } },
        { "a game of one pixel keeps one", 1, 600, 1024, 768, { 511, 0, 1, 768 } },
        { "nothing to place", 0, 600, 1024, 768, {} },
        { "no window", 800, 600, 0, 768, {} },
    };
    // All cases share one EXPECT_EQ, so SCOPED_TRACE adds the case name to every failure the loop
    // reports.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(
            NbPlaceLetterbox(c.GameWidth, c.GameHeight, c.WindowWidth, c.WindowHeight), c.Expected);
    }
}

TEST(Letterbox, WindowPositionsMapBackToTheGamePixelUnderThem)
{
    const NbLetterbox scaled = NbPlaceLetterbox(800, 600, 1024, 768); // 1.28 times
    const NbLetterbox barred = NbPlaceLetterbox(800, 600, 1280, 720); // 0.9 times, x from 160
    const struct {
        const char* Name;
        NbLetterbox Box;
        int X, Y;
        NbGamePoint Expected;
    } cases[] = {
        { "the corner", scaled, 0, 0, { 0, 0 } },
        { "the last window pixel", scaled, 1023, 767, { 799, 599 } },
        { "the middle", scaled, 512, 384, { 400, 300 } },
        { "a game pixel ends", scaled, 9, 9, { 7, 7 } },
        { "the next spans more than one window pixel", scaled, 10, 10, { 8, 8 } },
        { "its second", scaled, 11, 11, { 8, 8 } },
        { "left of the picture, in the bar", barred, 0, 0, { -133, 0 } },
        { "the picture's first column", barred, 160, 719, { 0, 599 } },
        { "its last", barred, 1119, 360, { 799, 300 } },
        { "right of the picture", barred, 1279, 0, { 932, 0 } },
        { "above a picture", NbPlaceLetterbox(800, 600, 800, 800), 0, 0, { 0, -100 } },
        { "an empty box changes nothing", NbLetterbox {}, 5, 6, { 5, 6 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(NbWindowToGame(c.Box, 800, 600, c.X, c.Y), c.Expected);
    }
}
} // namespace
