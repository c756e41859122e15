// The demo game's pictures. Characters are 32 x 48 pixels, drawn from simple shapes for
// eight directions and four walk phases; tiles are 64 x 64 with a little deterministic
// noise so that the ground is seen to move when the camera does.
#include "tools/demo_builder/art.h"

#include <algorithm>
#include <array>

namespace {

// Fully transparent; At also returns it for any coordinate outside the canvas.
constexpr NbRgba Clear { 0, 0, 0, 0 };
constexpr NbRgba Eye { 25, 25, 35 };
constexpr NbRgba White { 250, 250, 250 };
// Full white, so that a text's tint is the colour it shows.
constexpr NbRgba FontWhite { 255, 255, 255 };

// The five colours the leg, body and head drawers take from one character; the far leg, far shoe
// and profile arm use Darker versions of them.
struct Palette {
    NbRgba Skin, Hair, Shirt, Trousers, Shoes;
};

constexpr Palette HeroColours { { 240, 200, 160 }, { 110, 70, 30 }, NbDemoPalette::HeroShirt,
    { 60, 60, 110 }, { 50, 35, 20 } };
constexpr Palette VillagerColours { { 225, 180, 140 }, { 200, 200, 200 }, { 200, 40, 40 },
    { 90, 70, 40 }, { 40, 30, 20 } };

// Scales each colour channel to three quarters with integer truncation and keeps alpha, e.g. a red
// of 110 gives 330 / 4 = 82. The product is taken in int, so even 255 * 3 = 765 does not wrap
// before the division.
NbRgba Darker(NbRgba colour)
{
    return { static_cast<uint8_t>(colour.R * 3 / 4), static_cast<uint8_t>(colour.G * 3 / 4),
        static_cast<uint8_t>(colour.B * 3 / 4), colour.A };
}

// The eight directions clockwise from north, as the animation files name them.
const std::array<const char*, 8> DirectionNames = { "n", "ne", "e", "se", "s", "sw", "w", "nw" };

// The facing a picture is drawn with; the western ones are mirrored eastern ones.
enum class Facing { Front, FrontRight, Right, BackRight, Back };

// The phase must be 0 to 3, since it indexes the four-entry tables. In profile the far leg is
// drawn first and darker, and the near leg is drawn over it. At phase 1 the far leg sits at x 10
// and the near one at x 17; at phase 3 they swap sides of x 14.
void DrawLegs(NbCanvas& c, const Palette& p, Facing facing, int phase)
{
    if (facing == Facing::Right) {
        // Profile: the near leg swings forward and back, the far one the other way.
        static const int nearShift[4] = { 0, 3, 0, -3 };
        const int near = nearShift[phase];
        c.Rect(13 - near, 34, 5, 10, Darker(p.Trousers));
        c.Rect(12 - near, 44, 6, 3, Darker(p.Shoes));
        c.Rect(14 + near, 34, 5, 10, p.Trousers);
        c.Rect(14 + near, 44, 7, 3, p.Shoes);
        return;
    }
    // Front and back: one leg lifts in each of the two stepping phases.
    const int liftLeft = phase == 1 ? 2 : 0;
    // At phase 1 the left leg is 8 pixels long and its shoe moves up to row 42; at phase 3 the
    // right one is; phases 0 and 2 keep both feet down.
    const int liftRight = phase == 3 ? 2 : 0;
    c.Rect(10, 34, 5, 10 - liftLeft, p.Trousers);
    c.Rect(10, 44 - liftLeft, 5, 3, p.Shoes);
    c.Rect(17, 34, 5, 10 - liftRight, p.Trousers);
    c.Rect(17, 44 - liftRight, 5, 3, p.Shoes);
}

// The swing runs opposite to the profile leg table, so the arm moves against the near leg. Seen
// from the front or back, the arms move vertically in opposite directions: at phase 1 the left arm
// starts at row 23 and the right at row 19.
void DrawBodyAndArms(NbCanvas& c, const Palette& p, Facing facing, int phase)
{
    static const int swing[4] = { 0, 2, 0, -2 };
    c.Rect(9, 20, 14, 14, p.Shirt);
    if (facing == Facing::Right) {
        const int x = 15 + swing[phase];
        c.Rect(x, 22, 4, 9, Darker(p.Shirt));
        c.Rect(x, 31, 4, 2, p.Skin);
        return;
    }
    c.Rect(6, 21 + swing[phase], 3, 10, p.Shirt);
    c.Rect(6, 31 + swing[phase], 3, 2, p.Skin);
    c.Rect(23, 21 - swing[phase], 3, 10, p.Shirt);
    c.Rect(23, 31 - swing[phase], 3, 2, p.Skin);
}

// The hair is drawn after the face ellipse, so it covers its top. The eyes come last, so they stay
// visible over the hair. A blink replaces the 2 x 2 eye at rows 10 and 11 with a 2 x 1 line at row
// 11, and the back view has no eyes to blink.
void DrawHead(NbCanvas& c, const Palette& p, Facing facing, bool blink)
{
    c.Ellipse(16, 11, 7, 8, p.Skin);
    c.Rect(14, 18, 4, 2, p.Skin); // neck
    auto eye = [&](int x) {
        if (blink)
            c.Rect(x, 11, 2, 1, Eye);
        else
            c.Rect(x, 10, 2, 2, Eye);
    };
    switch (facing) {
    case Facing::Front:
        c.Ellipse(16, 6, 7, 4, p.Hair);
        eye(12);
        eye(18);
        break;
    case Facing::FrontRight:
        c.Ellipse(15, 6, 7, 4, p.Hair);
        eye(14);
        eye(20);
        break;
    case Facing::Right:
        c.Ellipse(14, 7, 7, 5, p.Hair);
        c.Rect(9, 7, 4, 7, p.Hair);
        eye(20);
        c.Set(23, 13, Darker(p.Skin)); // nose
        break;
    case Facing::BackRight:
        c.Ellipse(15, 9, 8, 8, p.Hair);
        c.Rect(20, 10, 2, 3, p.Skin); // an ear and cheek
        break;
    case Facing::Back:
        c.Ellipse(16, 9, 8, 8, p.Hair);
        break;
    }
}

// The direction must be 0 to 7 and the phase 0 to 3. The legs, body and head are drawn in that
// order, so each covers the one before. Directions 5 to 7 reuse the facings of 3 to 1 and are
// mirrored afterwards, so sw is se's picture flipped left to right.
NbCanvas DrawCharacter(const Palette& p, int direction, int phase, bool blink)
{
    // Directions clockwise from north: n ne e se s sw w nw.
    static const Facing facings[8] = { Facing::Back, Facing::BackRight, Facing::Right,
        Facing::FrontRight, Facing::Front, Facing::FrontRight, Facing::Right, Facing::BackRight };
    const Facing facing = facings[direction];
    NbCanvas c(32, 48);
    c.Fill(Clear);
    DrawLegs(c, p, facing, phase);
    DrawBodyAndArms(c, p, facing, phase);
    DrawHead(c, p, facing, blink);
    if (direction >= 5)
        c.MirrorX();
    return c;
}

// Collision masks. The moving player's mask is solid (alpha 255) where he bumps into things:
// his body and feet, not his head, so that he can stand a little in front of a rock. An
// obstacle's mask is solid where its red is not 128; red 255 and green 128 also mean "no
// push" to the engine's push vector, so a blocked player is stopped, not shoved aside.
constexpr NbRgba Solid { 255, 128, 128, 255 };
// Alpha 0 means not solid for the player, and red 128 means not solid for an obstacle under the
// rule above.
constexpr NbRgba Free { 128, 128, 128, 0 };

// Solid over columns 8 to 23 and rows 24 to 47, the lower half of the 32 x 48 frame; rows 0 to 23,
// where the head is, stay Free.
NbCanvas DrawHeroMask()
{
    NbCanvas c(32, 48);
    c.Fill(Free);
    c.Rect(8, 24, 16, 24, Solid);
    return c;
}

// Solid over the whole picture; it gives the gem its 20 x 20 mask.
NbCanvas DrawSolidMask(int width, int height)
{
    NbCanvas c(width, height);
    c.Fill(Solid);
    return c;
}

// A grey boulder with a lighter top and a dark foot; the path goes round it.
NbCanvas DrawRock()
{
    // Three ellipses are drawn from dark to light, each over the one before: the dark outer one
    // sits lowest, the body is offset up and left, and the small highlight goes at the upper left.
    NbCanvas c(48, 36);
    c.Fill(Clear);
    c.Ellipse(24, 20, 22, 15, { 60, 58, 66 });
    c.Ellipse(23, 18, 20, 13, NbDemoPalette::Rock);
    c.Ellipse(18, 12, 8, 4, { 170, 168, 180 });
    return c;
}

// Uses the same ellipse as the rock's outermost, dark one, so the solid area matches the drawn
// outline.
NbCanvas DrawRockMask()
{
    NbCanvas c(48, 36);
    c.Fill(Free);
    c.Ellipse(24, 20, 22, 15, Solid);
    return c;
}

// A small deterministic generator, so that every build draws the same tiles.
class Noise {
public:
    // The same seed always yields the same sequence, so a tile's pattern depends only on its seed
    // and on the order of the calls to Next.
    explicit Noise(uint32_t seed)
        : State(seed)
    {
    }
    // Advances the 32-bit state by a multiply-add that wraps modulo 2^32, drops the low 8 bits and
    // reduces the result into 0 to range - 1. A range of zero would divide by zero.
    uint32_t Next(uint32_t range)
    {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) % range;
    }

private:
    uint32_t State;
};

// Blade tops are drawn below 62 so that a 3-pixel blade ends at row 63 at the latest. The lighter
// single pixels come after the blades and may sit on them.
NbCanvas DrawGrass(uint32_t seed)
{
    NbCanvas c(64, 64);
    c.Fill(NbDemoPalette::Grass);
    Noise noise(seed);
    for (int i = 0; i < 150; ++i) {
        const int x = static_cast<int>(noise.Next(64));
        const int y = static_cast<int>(noise.Next(62));
        c.Rect(x, y, 1, 3, { 55, 128, 48 });
    }
    for (int i = 0; i < 60; ++i)
        c.Set(static_cast<int>(noise.Next(64)), static_cast<int>(noise.Next(64)), { 92, 172, 76 });
    return c;
}

// Starts from grass with a seed of its own, 77 rather than the plain tile's 3. Flower centres lie
// in 4 to 59, so the petal cross, which spans 2 pixels each way, stays inside the tile. Only the
// stalk's last pixel can fall off the bottom, where Set clips it.
NbCanvas DrawFlowers()
{
    NbCanvas c = DrawGrass(77);
    Noise noise(5);
    const NbRgba petals[3] = { White, { 255, 170, 200 }, { 250, 220, 60 } };
    for (int i = 0; i < 7; ++i) {
        const int x = 4 + static_cast<int>(noise.Next(56));
        const int y = 4 + static_cast<int>(noise.Next(56));
        const NbRgba petal = petals[noise.Next(3)];
        c.Rect(x - 2, y - 1, 5, 3, petal);
        c.Rect(x - 1, y - 2, 3, 5, petal);
        c.Rect(x, y, 1, 1, { 230, 140, 30 });
        c.Rect(x, y + 3, 1, 3, { 40, 100, 36 }); // the stalk
    }
    return c;
}

// Positions are drawn below 63, so every 2 x 2 pebble ends at column or row 63 at the latest. The
// colour is chosen before the position on each pass, which fixes the pattern.
NbCanvas DrawPath()
{
    NbCanvas c(64, 64);
    c.Fill({ 168, 136, 92 });
    Noise noise(11);
    for (int i = 0; i < 90; ++i) {
        const NbRgba pebble = noise.Next(2) ? NbRgba { 140, 112, 76 } : NbRgba { 190, 160, 115 };
        c.Rect(static_cast<int>(noise.Next(63)), static_cast<int>(noise.Next(63)), 2, 2, pebble);
    }
    return c;
}

// The loop runs for i of 0 and 32. It draws dark joints at rows 0 and 32 with a light row under
// each, and full-height dark joints at columns 16 and 32.
NbCanvas DrawStone(bool moss)
{
    NbCanvas c(64, 64);
    c.Fill(NbDemoPalette::Stone);
    // Four slabs with dark joints and a light upper edge.
    for (int i = 0; i < 64; i += 32) {
        c.Rect(0, i, 64, 1, { 58, 60, 76 });
        c.Rect(0, i + 1, 64, 1, { 100, 102, 122 });
        c.Rect(i + (i == 0 ? 16 : 0), 0, 1, 64, { 58, 60, 76 });
    }
    // Moss uses another seed, so its cracks differ from the plain stone's. Each of the 12 cracks
    // walks 6 pixels down, drifting one column left, right or not at all per step; Set clips any
    // that leave the tile. Moss patches come after the cracks and cover them.
    Noise noise(moss ? 23 : 19);
    for (int i = 0; i < 12; ++i) {
        int x = static_cast<int>(noise.Next(64));
        int y = static_cast<int>(noise.Next(64));
        for (int step = 0; step < 6; ++step) {
            c.Set(x, y, { 58, 60, 76 });
            x += static_cast<int>(noise.Next(3)) - 1;
            ++y;
        }
    }
    if (moss)
        for (int i = 0; i < 5; ++i)
            c.Ellipse(static_cast<int>(noise.Next(64)), static_cast<int>(noise.Next(64)),
                3 + static_cast<int>(noise.Next(4)), 2 + static_cast<int>(noise.Next(3)),
                { 60, 110, 70 });
    return c;
}

NbCanvas DrawGem(int frame)
{
    NbCanvas c(20, 20);
    c.Fill(Clear);
    // A cut stone: rows of a diamond, a light facet at its upper left.
    for (int y = 2; y < 18; ++y) {
        // The half-width grows by one a row from 1 at row 2 to 6 at row 7, then shrinks by two
        // thirds a row: row 11 gives 6 - 6 / 3 = 4, and row 17 gives 0, so that row stays empty.
        // Each row covers columns 10 - half to 9 + half.
        const int half = y < 8 ? y - 1 : 6 - ((y - 8) * 2) / 3;
        c.Rect(10 - half, y, 2 * half, 1, NbDemoPalette::GemCore);
    }
    c.Rect(7, 5, 3, 3, { 255, 140, 240 });
    c.Rect(10, 12, 2, 2, { 150, 0, 130 });
    // The glint travels round the stone; the fourth frame has none.
    static const int glintX[3] = { 4, 15, 10 };
    static const int glintY[3] = { 4, 6, 16 };
    // Frames 0 to 2 index the glint tables; frame 3 draws no glint.
    if (frame < 3) {
        const int x = glintX[frame], y = glintY[frame];
        c.Rect(x - 2, y, 5, 1, White);
        c.Rect(x, y - 2, 1, 5, White);
    }
    return c;
}

NbCanvas DrawBat(bool wingsUp)
{
    NbCanvas c(32, 20);
    c.Fill(Clear);
    const NbRgba wing { 60, 45, 75 };
    const NbRgba edge { 35, 25, 45 };
    // Wings spread from the shoulders, up or down by the frame.
    for (int i = 0; i < 11; ++i) {
        // The lift falls to zero at the shoulder, i = 10. With the wings up the tip at i = 0 rises
        // 5 pixels (11 / 2); with them down it drops 3 (11 / 3). Each column is mirrored about the
        // body, and its bottom pixel is darkened. The body ellipse is drawn after the wings, over
        // their inner ends.
        const int lift = wingsUp ? (11 - i) / 2 : -(11 - i) / 3;
        c.Rect(5 + i, 8 - lift, 1, 5, wing);
        c.Rect(26 - i, 8 - lift, 1, 5, wing);
        c.Set(5 + i, 12 - lift, edge);
        c.Set(26 - i, 12 - lift, edge);
    }
    c.Ellipse(16, 10, 4, 5, edge);
    c.Rect(13, 4, 2, 3, edge); // ears
    c.Rect(17, 4, 2, 3, edge);
    c.Set(14, 9, { 255, 60, 60 });
    c.Set(17, 9, { 255, 60, 60 });
    return c;
}

// 5 x 7 glyphs for the characters 32 to 95, one byte a column, the top row in bit 0.
const uint8_t Glyphs[64][5] = {
    { 0x00, 0x00, 0x00, 0x00, 0x00 },
    { 0x00, 0x00, 0x5F, 0x00, 0x00 },
    { 0x00, 0x07, 0x00, 0x07, 0x00 },
    { 0x14, 0x7F, 0x14, 0x7F, 0x14 },
    { 0x24, 0x2A, 0x7F, 0x2A, 0x12 },
    { 0x23, 0x13, 0x08, 0x64, 0x62 },
    { 0x36, 0x49, 0x55, 0x22, 0x50 },
    { 0x00, 0x05, 0x03, 0x00, 0x00 },
    { 0x00, 0x1C, 0x22, 0x41, 0x00 },
    { 0x00, 0x41, 0x22, 0x1C, 0x00 },
    { 0x14, 0x08, 0x3E, 0x08, 0x14 },
    { 0x08, 0x08, 0x3E, 0x08, 0x08 },
    { 0x00, 0x50, 0x30, 0x00, 0x00 },
    { 0x08, 0x08, 0x08, 0x08, 0x08 },
    { 0x00, 0x60, 0x60, 0x00, 0x00 },
    { 0x20, 0x10, 0x08, 0x04, 0x02 },
    { 0x3E, 0x51, 0x49, 0x45, 0x3E },
    { 0x00, 0x42, 0x7F, 0x40, 0x00 },
    { 0x42, 0x61, 0x51, 0x49, 0x46 },
    { 0x21, 0x41, 0x45, 0x4B, 0x31 },
    { 0x18, 0x14, 0x12, 0x7F, 0x10 },
    { 0x27, 0x45, 0x45, 0x45, 0x39 },
    { 0x3C, 0x4A, 0x49, 0x49, 0x30 },
    { 0x01, 0x71, 0x09, 0x05, 0x03 },
    { 0x36, 0x49, 0x49, 0x49, 0x36 },
    { 0x06, 0x49, 0x49, 0x29, 0x1E },
    { 0x00, 0x36, 0x36, 0x00, 0x00 },
    { 0x00, 0x56, 0x36, 0x00, 0x00 },
    { 0x08, 0x14, 0x22, 0x41, 0x00 },
    { 0x14, 0x14, 0x14, 0x14, 0x14 },
    { 0x00, 0x41, 0x22, 0x14, 0x08 },
    { 0x02, 0x01, 0x51, 0x09, 0x06 },
    { 0x32, 0x49, 0x79, 0x41, 0x3E },
    { 0x7E, 0x11, 0x11, 0x11, 0x7E },
    { 0x7F, 0x49, 0x49, 0x49, 0x36 },
    { 0x3E, 0x41, 0x41, 0x41, 0x22 },
    { 0x7F, 0x41, 0x41, 0x22, 0x1C },
    { 0x7F, 0x49, 0x49, 0x49, 0x41 },
    { 0x7F, 0x09, 0x09, 0x01, 0x01 },
    { 0x3E, 0x41, 0x41, 0x51, 0x32 },
    { 0x7F, 0x08, 0x08, 0x08, 0x7F },
    { 0x00, 0x41, 0x7F, 0x41, 0x00 },
    { 0x20, 0x40, 0x41, 0x3F, 0x01 },
    { 0x7F, 0x08, 0x14, 0x22, 0x41 },
    { 0x7F, 0x40, 0x40, 0x40, 0x40 },
    { 0x7F, 0x02, 0x04, 0x02, 0x7F },
    { 0x7F, 0x04, 0x08, 0x10, 0x7F },
    { 0x3E, 0x41, 0x41, 0x41, 0x3E },
    { 0x7F, 0x09, 0x09, 0x09, 0x06 },
    { 0x3E, 0x41, 0x51, 0x21, 0x5E },
    { 0x7F, 0x09, 0x19, 0x29, 0x46 },
    { 0x46, 0x49, 0x49, 0x49, 0x31 },
    { 0x01, 0x01, 0x7F, 0x01, 0x01 },
    { 0x3F, 0x40, 0x40, 0x40, 0x3F },
    { 0x1F, 0x20, 0x40, 0x20, 0x1F },
    { 0x7F, 0x20, 0x18, 0x20, 0x7F },
    { 0x63, 0x14, 0x08, 0x14, 0x63 },
    { 0x03, 0x04, 0x78, 0x04, 0x03 },
    { 0x61, 0x51, 0x49, 0x45, 0x43 },
    { 0x00, 0x7F, 0x41, 0x41, 0x00 },
    { 0x02, 0x04, 0x08, 0x10, 0x20 },
    { 0x00, 0x41, 0x41, 0x7F, 0x00 },
    { 0x04, 0x02, 0x01, 0x02, 0x04 },
    { 0x40, 0x40, 0x40, 0x40, 0x40 },
};

} // namespace

// Four bytes a pixel, all zero, so a new canvas is transparent black. The size is multiplied in
// size_t rather than int.
NbCanvas::NbCanvas(int width, int height)
    : W(width)
    , H(height)
    , Data(static_cast<size_t>(width) * height * 4, 0)
{
}

NbRgba NbCanvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= W || y >= H)
        return Clear;
    // Row-major with R, G, B and A in that order, e.g. on a 32-wide canvas the pixel (3, 2) starts
    // at byte (2 * 32 + 3) * 4 = 268.
    const uint8_t* p = &Data[(static_cast<size_t>(y) * W + x) * 4];
    return { p[0], p[1], p[2], p[3] };
}

// Replaces every pixel, alpha included, since Set never blends.
void NbCanvas::Fill(NbRgba colour)
{
    Rect(0, 0, W, H, colour);
}

// Overwrites all four bytes, so drawing Clear erases and a colour with alpha below 255 is stored
// as it is.
void NbCanvas::Set(int x, int y, NbRgba colour)
{
    if (x < 0 || y < 0 || x >= W || y >= H)
        return;
    uint8_t* p = &Data[(static_cast<size_t>(y) * W + x) * 4];
    p[0] = colour.R;
    p[1] = colour.G;
    p[2] = colour.B;
    p[3] = colour.A;
}

// The loop bounds are clamped to the canvas, e.g. x = -2 with width 5 covers columns 0 to 2; a
// zero or negative width or height draws nothing.
void NbCanvas::Rect(int x, int y, int width, int height, NbRgba colour)
{
    for (int row = std::max(y, 0); row < std::min(y + height, H); ++row)
        for (int column = std::max(x, 0); column < std::min(x + width, W); ++column)
            Set(column, row, colour);
}

// Scans the bounding box and normalises by radius + 0.5, so the pixel at a full radius along an
// axis is kept: with radius 7, (7 / 7.5)^2 is about 0.87. A radius of 0 gives a single line or
// pixel.
void NbCanvas::Ellipse(int centreX, int centreY, int radiusX, int radiusY, NbRgba colour)
{
    for (int y = centreY - radiusY; y <= centreY + radiusY; ++y)
        for (int x = centreX - radiusX; x <= centreX + radiusX; ++x) {
            const double dx = (x - centreX) / (radiusX + 0.5);
            const double dy = (y - centreY) / (radiusY + 0.5);
            if (dx * dx + dy * dy <= 1.0)
                Set(x, y, colour);
        }
}

// Swaps column x with W - 1 - x for x below W / 2, e.g. 0 with 31 and 15 with 16 on a 32-wide
// canvas; an odd width leaves the middle column in place.
void NbCanvas::MirrorX()
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W / 2; ++x) {
            const NbRgba left = At(x, y);
            Set(x, y, At(W - 1 - x, y));
            Set(W - 1 - x, y, left);
        }
}

NbCanvas DrawFont()
{
    NbCanvas c(128, 128);
    c.Fill(Clear);
    // Glyph g is character 32 + g, and its cell starts at ((g % 8) * 16, (g / 8) * 16), e.g. glyph
    // 9 at (16, 16). Each set bit becomes a 2 x 2 block, so a glyph covers 10 x 14 pixels from
    // offset (2, 1) inside its cell.
    for (int glyph = 0; glyph < 64; ++glyph) {
        const int cellX = (glyph % 8) * 16;
        const int cellY = (glyph / 8) * 16;
        for (int column = 0; column < 5; ++column)
            for (int row = 0; row < 7; ++row)
                if (Glyphs[glyph][column] & (1 << row))
                    c.Rect(cellX + 2 + 2 * column, cellY + 1 + 2 * row, 2, 2, FontWhite);
    }
    return c;
}

// The images come back in the order they are added. A later entry with the same name would be
// written over an earlier one.
std::vector<NbArtImage> DrawDemoArt()
{
    std::vector<NbArtImage> art;
    auto add = [&](std::string name, NbCanvas picture) {
        art.push_back({ std::move(name), std::move(picture) });
    };
    for (int direction = 0; direction < 8; ++direction)
        for (int phase = 0; phase < 4; ++phase)
            add(std::string("anim/hero/walk_") + DirectionNames[direction] + "_"
                    + std::to_string(phase) + ".tga",
                DrawCharacter(HeroColours, direction, phase, false));
    // The idle frames are the southward walk's phase 0; they differ only in the blink.
    add("anim/hero/idle_s_open.tga", DrawCharacter(HeroColours, 4, 0, false));
    add("anim/hero/mask.tga", DrawHeroMask());
    add("anim/hero/idle_s_blink.tga", DrawCharacter(HeroColours, 4, 0, true));
    // The villager only walks east and west, directions 2 and 6.
    for (int direction : { 2, 6 })
        for (int phase = 0; phase < 4; ++phase)
            add(std::string("anim/villager/walk_") + DirectionNames[direction] + "_"
                    + std::to_string(phase) + ".tga",
                DrawCharacter(VillagerColours, direction, phase, false));
    add("anim/villager/idle_s_open.tga", DrawCharacter(VillagerColours, 4, 0, false));
    add("anim/villager/idle_s_blink.tga", DrawCharacter(VillagerColours, 4, 0, true));
    // Frame 3 is the gem without a glint.
    for (int frame = 0; frame < 4; ++frame)
        add("anim/gem/shine_" + std::to_string(frame) + ".tga", DrawGem(frame));
    add("anim/gem/mask.tga", DrawSolidMask(20, 20));
    add("anim/rock/rock.tga", DrawRock());
    add("anim/rock/mask.tga", DrawRockMask());
    add("anim/bat/fly_0.tga", DrawBat(true));
    add("anim/bat/fly_1.tga", DrawBat(false));
    // Seed 3 keeps this tile different from the grass under the flowers, which uses seed 77.
    add("tiles/grass.tga", DrawGrass(3));
    add("tiles/flowers.tga", DrawFlowers());
    add("tiles/path.tga", DrawPath());
    add("tiles/stone.tga", DrawStone(false));
    add("tiles/moss.tga", DrawStone(true));
    add("fonts/font.tga", DrawFont());
    return art;
}
