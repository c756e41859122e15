// Rectangles in 64-bit arithmetic and bounded reads of mask pixels, shared by the spatial
// queries and the draw ordering. Positions and rectangles come from scripts, so sums of
// them must not wrap, and a pixel is read only where the image really has one.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/image.h"

// A half-open area of world pixels: Left <= x < Right, Top <= y < Bottom.
struct NbArea {
    int64_t Left = 0;
    int64_t Top = 0;
    int64_t Right = 0;
    int64_t Bottom = 0;

    // The pixels x .. x + width - 1 and y .. y + height - 1; none for a width or height
    // below 1.
    static NbArea Sized(int64_t x, int64_t y, int64_t width, int64_t height)
    {
        return NbArea { x, y, x + std::max<int64_t>(width, 0), y + std::max<int64_t>(height, 0) };
    }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int64_t x, int64_t y) const
    {
        return x >= Left && x < Right && y >= Top && y < Bottom;
    }
    NbArea Intersect(const NbArea& other) const
    {
        return NbArea { std::max(Left, other.Left), std::max(Top, other.Top),
            std::min(Right, other.Right), std::min(Bottom, other.Bottom) };
    }
    bool Overlaps(const NbArea& other) const { return !Intersect(other).Empty(); }
};

inline bool HasPixels(const NbImage* image)
{
    return image != nullptr && image->Pixels != nullptr;
}

// The pixels an image really holds: its size, bounded by the buffer it sits in.
inline int64_t UsableWidth(const NbImage& image)
{
    return image.Pixels ? std::clamp<int64_t>(image.Width, 0, image.TextureWidth) : 0;
}
inline int64_t UsableHeight(const NbImage& image)
{
    return image.Pixels ? std::clamp<int64_t>(image.Height, 0, image.TextureHeight) : 0;
}

// Where the image's pixels lie when its pixel (0, 0) is at world (x, y).
inline NbArea PixelArea(const NbImage& image, int64_t x, int64_t y)
{
    return NbArea::Sized(x, y, UsableWidth(image), UsableHeight(image));
}

// The 4 bytes (red, green, blue, alpha) of image pixel (u, v); null outside the image.
inline const uint8_t* ImagePixel(const NbImage& image, int64_t u, int64_t v)
{
    if (u < 0 || v < 0 || u >= UsableWidth(image) || v >= UsableHeight(image))
        return nullptr;
    return image.Pixels.get() + 4 * (v * image.TextureWidth + u);
}
