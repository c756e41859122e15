// The demo game's pictures, drawn by code: the player's and a villager's walk cycles and
// blinks, a gem, a bat, a rock, the collision masks of the player, the gem and the rock,
// the ground tiles of both levels and the bitmap font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo_builder/demo_palette.h"

// An RGBA picture, rows from the top; drawing outside it is clipped.
class NbCanvas {
public:
    NbCanvas(int width, int height);

    int Width() const { return W; }
    int Height() const { return H; }
    const std::vector<uint8_t>& Pixels() const { return Data; }
    NbRgba At(int x, int y) const;

    void Fill(NbRgba colour);
    void Set(int x, int y, NbRgba colour);
    void Rect(int x, int y, int width, int height, NbRgba colour);
    // Every pixel whose centre lies inside the ellipse.
    void Ellipse(int centreX, int centreY, int radiusX, int radiusY, NbRgba colour);
    void MirrorX();

private:
    int W;
    int H;
    std::vector<uint8_t> Data;
};

struct NbArtImage {
    std::string Name; // data name, e.g. "anim/hero/walk_e_0.tga"
    NbCanvas Picture;
};

// Every picture of the game under its data name.
std::vector<NbArtImage> DrawDemoArt();

// The font picture: 8 x 8 cells of 16 x 16 pixels for the characters 32 to 95, white
// glyphs on a clear ground.
NbCanvas DrawFont();
