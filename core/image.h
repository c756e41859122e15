// NbImage: an RGBA image held at power-of-two size, the unit the renderer makes textures
// from. The level's textures derive from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class NbImage {
public:
    NbImage() = default;
    virtual ~NbImage();
    NbImage(const NbImage&) = delete;
    NbImage& operator=(const NbImage&) = delete;

    // Size of the pixel buffer: the smallest powers of two not below the image size.
    int32_t TextureWidth = 0;
    int32_t TextureHeight = 0;
    // Size of the image, which fills the top-left corner of the buffer.
    int32_t Width = 0;
    int32_t Height = 0;
    // Every alpha value is 0 or 255, so alpha testing draws the image exactly.
    bool AlphaTest = false;
    // The renderer's texture record made from the image; -1 until there is one.
    int32_t TextureIndex = -1;
    // TextureWidth x TextureHeight pixels of 4 bytes (red, green, blue, alpha), rows from
    // the top down; may be null.
    std::unique_ptr<uint8_t[]> Pixels;

    size_t PixelBytes() const
    {
        return static_cast<size_t>(TextureWidth) * static_cast<size_t>(TextureHeight) * 4;
    }
    // Replaces the pixel buffer with an uninitialised one of TextureWidth x TextureHeight.
    void AllocatePixels() { Pixels.reset(new uint8_t[PixelBytes()]); }
};
