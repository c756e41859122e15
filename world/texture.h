// One image of a level: RGBA pixels at power-of-two size, the renderer texture it is
// drawn with, the texture id by which the level and its entities name it, and its record
// in level files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/image.h"

class NbStreamReader;
class NbStreamWriter;

class NbTexture : public NbImage {
public:
    // Areas of the image in image pixels; the collision tests read them.
    struct Rect {
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Width = 0;
        int32_t Height = 0;
    };
    static constexpr int RectCount = 5;
    // The largest texture width or height a record may hold; a record that claims more is
    // damaged (and would otherwise make us allocate what it says).
    static constexpr int32_t MaxTextureSize = 8192;

    NbTexture();
    // A texture holding a copy of `source`'s pixels and drawn with its renderer texture,
    // which stays the source's: this texture does not release it.
    explicit NbTexture(const NbImage& source);
    ~NbTexture() override;
    NbTexture(const NbTexture&) = delete;
    NbTexture& operator=(const NbTexture&) = delete;

    // Sets every rectangle to the whole image and, when there are pixels, sets the
    // alpha-test flag if every alpha is 0 or 255. It never clears the flag.
    void UpdateRects();
    // Takes a copy of another image's pixels and sizes; null does nothing.
    void CopyPixels(const NbImage* source);
    // Makes the renderer texture of a mask image, which only the editor shows: opaque,
    // red and blue kept, green only where full. Outside editor mode, or without pixels,
    // it makes nothing and returns the current handle.
    int32_t Upload();
    // Builds a mask image from four planes of width x height bytes (bytes missing from a
    // short plane count as 0); the margin is (128, 128, 0, 255). Returns Upload().
    int32_t SetFromChannels(int32_t width, int32_t height, std::span<const uint8_t> red,
        std::span<const uint8_t> green, std::span<const uint8_t> blue,
        std::span<const uint8_t> alpha);
    // Fills the image area from 3 bytes of `rgb` and 1 of `alpha` a pixel and makes the
    // renderer texture: a sub-texture of `parent` when both parent offsets are set. With
    // an empty `rgb` it only allocates the buffer.
    void SetFromRgbAlpha(int32_t width, int32_t height, int32_t parent,
        std::span<const uint8_t> rgb, std::span<const uint8_t> alpha);

    // Whether the sizes are ones the record reader takes: each side at most MaxTextureSize,
    // the image inside its texture. The level writer refuses an image that does not fit,
    // since its level could never be read again.
    bool FitsLevelFile() const;

    // Writes the texture record (the level file writes the id ahead of it). The file name
    // is normalised in place, and a mask flag on a name without "_mask" is cleared.
    void SaveToStream(NbStreamWriter& writer);
    // Reads a texture record of the current world context's level version into this
    // freshly made texture, whose id is already set. A record older than version 8 with
    // colour planes also makes a mask texture, filed with the context; `madeMask` then
    // points to it. False when the stream ended or the record is damaged: the caller
    // discards the texture.
    [[nodiscard]] bool LoadFromStream(NbStreamReader& reader, NbTexture** madeMask = nullptr);

    int32_t Handle = -1;
    int32_t Id = -1;
    int32_t MaskId = -1;
    int32_t ParentId = -1;
    int32_t ParentX = 0;
    int32_t ParentY = 0;
    bool Optimized = false;
    bool Mask = false;
    bool Compressed = false;
    Rect Rects[RectCount];
    std::string FileName;
    // Set when the texture freed its pixels because play needs only the renderer texture;
    // saving it would lose the image. A record stored without pixels does not set it.
    bool PixelsGivenUp = false;

private:
    // Sets the image and power-of-two sizes and allocates the pixels zero-filled; sizes
    // out of range leave an empty image and return false.
    bool Allocate(int32_t width, int32_t height);
    void FreePixels() { Pixels.reset(); }
    void FreePixelsUnlessKept();
    bool ReadPixels(NbStreamReader& reader, uint64_t byteCount);
    void MakeOwnTexture();
    void ReleaseRendererTexture();

    // False for a texture drawn with another image's renderer texture.
    bool OwnsHandle = true;
};
