// Small images built in memory for tests of the spatial queries and the draw ordering:
// a uniform colour, then single pixels or blocks painted over it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "render/renderer.h"
#include "world/texture.h"

using NbRgba = std::array<uint8_t, 4>;

// A width x height image (buffer raised to powers of two, margin zero) filled with `fill`.
inline std::unique_ptr<NbTexture> MakeImage(int32_t width, int32_t height, NbRgba fill)
{
    auto image = std::make_unique<NbTexture>();
    image->Width = width;
    image->Height = height;
    image->TextureWidth = NbRenderer::NextPowerOfTwo(width);
    image->TextureHeight = NbRenderer::NextPowerOfTwo(height);
    image->Pixels = std::make_unique<uint8_t[]>(image->PixelBytes());
    for (int32_t v = 0; v < height; ++v)
        for (int32_t u = 0; u < width; ++u)
            for (int c = 0; c < 4; ++c)
                image->Pixels[4 * (v * image->TextureWidth + u) + c] = fill[c];
    image->UpdateRects();
    return image;
}

// An image with sizes but no pixels, as a level's image outside the editor.
inline std::unique_ptr<NbTexture> MakeImageWithoutPixels(int32_t width, int32_t height)
{
    auto image = std::make_unique<NbTexture>();
    image->Width = width;
    image->Height = height;
    image->TextureWidth = NbRenderer::NextPowerOfTwo(width);
    image->TextureHeight = NbRenderer::NextPowerOfTwo(height);
    image->UpdateRects();
    return image;
}

// Paints the block of pixels u0 .. u1 - 1, v0 .. v1 - 1.
inline void Paint(NbTexture& image, int32_t u0, int32_t v0, int32_t u1, int32_t v1, NbRgba colour)
{
    for (int32_t v = v0; v < v1; ++v)
        for (int32_t u = u0; u < u1; ++u)
            for (int c = 0; c < 4; ++c)
                image.Pixels[4 * (v * image.TextureWidth + u) + c] = colour[c];
}

// Mask colours: free space (red 128, no push), a solid footprint, and an obstacle.
constexpr NbRgba FreeMask { 128, 128, 0, 0 };
constexpr NbRgba SolidMask { 128, 128, 0, 255 };
constexpr NbRgba ObstacleMask { 0, 128, 0, 255 };
