// The renderer's RGBA buffers built from toolkit images.
#include "render/render_buffer.h"

#include <cstring>
#include <new>

#include <wx/image.h>

#include "render/renderer.h"

NbRgbaBuffer NbBuildRgbaBuffer(const wxImage& image)
{
    NbRgbaBuffer buffer;
    // Each early return leaves Pixels null, which callers take as failure.
    if (!image.IsOk())
        return buffer;
    const int32_t width = image.GetWidth();
    const int32_t height = image.GetHeight();
    const uint8_t* rgb = image.GetData();
    // Capping the sides at NbMaxTextureSide keeps the padded size at most 16384 x 16384 x 4 bytes,
    // 1 GiB, so the size_t product cannot overflow.
    if (width <= 0 || height <= 0 || !rgb || width > NbMaxTextureSide || height > NbMaxTextureSide)
        return buffer;
    // A 300 x 200 image gets a 512 x 256 texture, 524288 bytes.
    const int32_t textureWidth = NbRenderer::NextPowerOfTwo(width);
    const int32_t textureHeight = NbRenderer::NextPowerOfTwo(height);
    const size_t bytes = size_t(textureWidth) * size_t(textureHeight) * 4;
    // The nothrow form turns an allocation that cannot be met into an empty buffer rather than an
    // exception.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
    if (!pixels)
        return buffer;
    // The padding right of and below the image stays zero, fully transparent.
    std::memset(pixels.get(), 0, bytes);

    const uint8_t* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    bool alphaTest = true;
    for (int32_t y = 0; y < height; ++y) {
        // Source rows are packed at width * 3 bytes, target rows at textureWidth * 4, so each
        // row's start is computed on its own.
        const uint8_t* source = rgb + size_t(y) * width * 3;
        const uint8_t* sourceAlpha = alpha ? alpha + size_t(y) * width : nullptr;
        uint8_t* target = pixels.get() + size_t(y) * textureWidth * 4;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t a = sourceAlpha ? sourceAlpha[x] : 255;
            // One alpha between 1 and 254 clears AlphaTest for good; an image without an alpha
            // plane keeps it true.
            alphaTest = alphaTest && (a == 0 || a == 255);
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
            target[3] = a;
            source += 3;
            target += 4;
        }
    }
    buffer.Pixels = std::move(pixels);
    buffer.TextureWidth = textureWidth;
    buffer.TextureHeight = textureHeight;
    buffer.Width = width;
    buffer.Height = height;
    buffer.AlphaTest = alphaTest;
    return buffer;
}
