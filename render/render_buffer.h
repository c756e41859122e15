// Turning a toolkit image into the renderer's RGBA buffer at power-of-two size, shared by
// texture creation, image creation and video frames. Internal to the renderer.
#pragma once

#include <cstdint>
#include <memory>

class wxImage;

// The largest texture side the renderer makes: larger sides are beyond what GL drivers
// take and their buffers (above 1 GiB) beyond what a 2D game needs.
constexpr int32_t NbMaxTextureSide = 16384;

struct NbRgbaBuffer {
    std::unique_ptr<uint8_t[]> Pixels; // null when the image could not be used
    int32_t TextureWidth = 0;
    int32_t TextureHeight = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool AlphaTest = false; // every alpha is 0 or 255
};

// The image in the top-left corner of a zero-filled buffer of the next powers of two, with
// its alpha plane or 255 where it has none. No pixels when the image is not OK, empty,
// without RGB data, wider or taller than NbMaxTextureSide, or memory runs out.
NbRgbaBuffer NbBuildRgbaBuffer(const wxImage& image);

// part / whole as a texture coordinate; 0 for an empty texture.
inline float NbTextureRatio(int64_t part, int32_t whole)
{
    return whole > 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f;
}

// Bytes of an RGBA texture, kept within int32 for absurd sizes.
inline int32_t NbRgbaByteSize(int32_t width, int32_t height)
{
    const int64_t size = int64_t(width > 0 ? width : 0) * int64_t(height > 0 ? height : 0) * 4;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}
