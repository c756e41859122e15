// Texture images and the texture record.
#include "world/texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/binary_stream.h"
#include "core/data_names.h"
#include "render/renderer.h"
#include "world/world_context.h"

namespace {

// Fields and forms of the record over the versions of the level file.
constexpr int32_t LastVersionWithoutParent = 5;
constexpr int32_t FirstVersionWithOptimized = 7;
constexpr int32_t LastVersionWithPlanes = 7;
constexpr int32_t FirstVersionWithMaskFlag = 8;
constexpr int32_t FirstVersionWithPixelCount = 9;

constexpr size_t BytesPerPixel = 4;

bool ValidSize(int32_t size)
{
    return size >= 0 && size <= NbTexture::MaxTextureSize;
}

// The renderer texture operations, through the context's renderer; without one no
// renderer texture is made.
int32_t CreateRendererTexture(NbImage& image, bool compress)
{
    NbRenderer* renderer = GetWorldContext().Renderer();
    return renderer != nullptr ? renderer->CreateTexture(&image, false, compress) : -1;
}

int32_t CreateRendererSubTexture(
    int32_t parent, int32_t x, int32_t y, int32_t width, int32_t height, bool alphaTest)
{
    NbRenderer* renderer = GetWorldContext().Renderer();
    return renderer != nullptr ? renderer->CreateSubTexture(parent, x, y, width, height, alphaTest)
                               : -1;
}

uint8_t ByteAt(std::span<const uint8_t> bytes, size_t index)
{
    return index < bytes.size() ? bytes[index] : 0;
}

// Reads `count` bytes of which the first `keep` go to `target` and the rest are skipped.
bool ReadKeeping(NbStreamReader& reader, uint8_t* target, uint64_t keep, uint64_t count)
{
    if (keep > 0 && !reader.ReadBytes(target, static_cast<size_t>(keep)))
        return false;
    return reader.Skip(count - keep);
}

// Keeps the alpha-test flag across UpdateRects, which could only raise it.
void UpdateRectsKeepingAlphaTest(NbTexture& texture)
{
    bool alphaTest = texture.AlphaTest;
    texture.UpdateRects();
    texture.AlphaTest = alphaTest;
}

} // namespace

NbTexture::NbTexture() = default;

NbTexture::NbTexture(const NbImage& source)
{
    CopyPixels(&source);
    Handle = source.TextureIndex;
    TextureIndex = source.TextureIndex;
    // The renderer texture belongs to the source image; releasing it with this texture
    // would leave the source naming a freed texture.
    OwnsHandle = false;
    Id = GetWorldContext().TakeNextId();
    MaskId = -1;
    ParentId = Id;
    ParentX = 0;
    ParentY = 0;
    Optimized = false;
    Compressed = false;
}

NbTexture::~NbTexture()
{
    ReleaseRendererTexture();
}

void NbTexture::ReleaseRendererTexture()
{
    NbRenderer* renderer = GetWorldContext().Renderer();
    if (OwnsHandle && Handle != -1 && renderer != nullptr)
        renderer->DeleteTexture(Handle);
}

bool NbTexture::Allocate(int32_t width, int32_t height)
{
    FreePixels();
    if (!ValidSize(width) || !ValidSize(height)) {
        Width = Height = TextureWidth = TextureHeight = 0;
        return false;
    }
    Width = width;
    Height = height;
    TextureWidth = NbRenderer::NextPowerOfTwo(width);
    TextureHeight = NbRenderer::NextPowerOfTwo(height);
    Pixels = std::make_unique<uint8_t[]>(PixelBytes());
    PixelsGivenUp = false;
    return true;
}

void NbTexture::FreePixelsUnlessKept()
{
    // Outside the editor the GL texture is all a level's image needs; masks keep their
    // pixels for the pixel-exact collision tests.
    if (!GetWorldContext().EditorMode() && !Mask) {
        if (Pixels)
            PixelsGivenUp = true;
        FreePixels();
    }
}

bool NbTexture::FitsLevelFile() const
{
    return ValidSize(TextureWidth) && ValidSize(TextureHeight) && Width >= 0 && Height >= 0
        && Width <= TextureWidth && Height <= TextureHeight;
}

void NbTexture::UpdateRects()
{
    for (Rect& rect : Rects)
        rect = Rect { 0, 0, Width, Height };
    if (!Pixels)
        return;
    if (TextureHeight == 0) {
        AlphaTest = true;
        return;
    }
    const size_t bytes = PixelBytes();
    for (size_t alpha = 3; alpha < bytes; alpha += BytesPerPixel)
        if (Pixels[alpha] != 0 && Pixels[alpha] != 255)
            return;
    AlphaTest = true;
}

void NbTexture::CopyPixels(const NbImage* source)
{
    if (source == nullptr)
        return;
    if (source->TextureWidth != TextureWidth || source->TextureHeight != TextureHeight) {
        FreePixels();
        TextureWidth = source->TextureWidth;
        TextureHeight = source->TextureHeight;
    }
    Width = source->Width;
    Height = source->Height;
    // A source without pixels, or with sizes no texture may have, leaves none here.
    if (!source->Pixels || !ValidSize(TextureWidth) || !ValidSize(TextureHeight)) {
        FreePixels();
    } else {
        const size_t bytes = PixelBytes();
        if (!Pixels)
            Pixels = std::make_unique<uint8_t[]>(bytes);
        std::memcpy(Pixels.get(), source->Pixels.get(), bytes);
        PixelsGivenUp = false;
    }
    UpdateRects();
    AlphaTest = source->AlphaTest;
    FreePixelsUnlessKept();
}

int32_t NbTexture::Upload()
{
    if (!GetWorldContext().EditorMode() || !Pixels)
        return Handle;
    // The editor shows a mask opaque: red and blue as they are, green only where full.
    const size_t bytes = PixelBytes();
    auto shown = std::make_unique<uint8_t[]>(bytes);
    for (size_t i = 0; i < bytes; i += BytesPerPixel) {
        shown[i] = Pixels[i];
        shown[i + 1] = Pixels[i + 1] == 255 ? 255 : 0;
        shown[i + 2] = Pixels[i + 2];
        shown[i + 3] = 255;
    }
    Pixels.swap(shown);
    Handle = CreateRendererTexture(*this, false);
    Pixels.swap(shown);
    TextureIndex = Handle;
    OwnsHandle = true;
    return Handle;
}

int32_t NbTexture::SetFromChannels(int32_t width, int32_t height, std::span<const uint8_t> red,
    std::span<const uint8_t> green, std::span<const uint8_t> blue, std::span<const uint8_t> alpha)
{
    Mask = true;
    if (Allocate(width, height)) {
        size_t plane = 0;
        uint8_t* pixel = Pixels.get();
        for (int32_t y = 0; y < TextureHeight; ++y) {
            for (int32_t x = 0; x < TextureWidth; ++x, pixel += BytesPerPixel) {
                if (x < Width && y < Height) {
                    pixel[0] = ByteAt(red, plane);
                    pixel[1] = ByteAt(green, plane);
                    pixel[2] = ByteAt(blue, plane);
                    pixel[3] = ByteAt(alpha, plane);
                    ++plane;
                } else {
                    // A neutral push vector, opaque.
                    pixel[0] = 128;
                    pixel[1] = 128;
                    pixel[2] = 0;
                    pixel[3] = 255;
                }
            }
        }
    }
    return Upload();
}

void NbTexture::SetFromRgbAlpha(int32_t width, int32_t height, int32_t parent,
    std::span<const uint8_t> rgb, std::span<const uint8_t> alpha)
{
    if (!Allocate(width, height) || rgb.empty())
        return;
    size_t index = 0;
    for (int32_t y = 0; y < Height; ++y) {
        uint8_t* pixel = Pixels.get() + static_cast<size_t>(y) * TextureWidth * BytesPerPixel;
        for (int32_t x = 0; x < Width; ++x, ++index, pixel += BytesPerPixel) {
            pixel[0] = ByteAt(rgb, index * 3);
            pixel[1] = ByteAt(rgb, index * 3 + 1);
            pixel[2] = ByteAt(rgb, index * 3 + 2);
            pixel[3] = ByteAt(alpha, index);
        }
    }
    if (ParentX != 0 && ParentY != 0)
        Handle = CreateRendererSubTexture(parent, ParentX, ParentY, Width, Height, true);
    else
        Handle = CreateRendererTexture(*this, false);
    TextureIndex = Handle;
    OwnsHandle = true;
    FreePixelsUnlessKept();
}

void NbTexture::SaveToStream(NbStreamWriter& writer)
{
    writer.WriteInt32(TextureWidth);
    writer.WriteInt32(TextureHeight);
    writer.WriteInt32(Width);
    writer.WriteInt32(Height);
    const size_t bytes = Pixels ? PixelBytes() : 0;
    writer.WriteUInt32(static_cast<uint32_t>(bytes));
    writer.WriteBytes(Pixels.get(), bytes);
    FileName = NormaliseDataName(FileName);
    writer.WriteString(FileName);
    writer.WriteInt32(ParentId);
    writer.WriteInt32(ParentX);
    writer.WriteInt32(ParentY);
    writer.WriteByte(Optimized ? 1 : 0);
    // Only an image named as a mask companion is saved as a mask.
    if (Mask && FileName.find("_mask") == std::string::npos)
        Mask = false;
    writer.WriteByte(Mask ? 1 : 0);
    writer.WriteByte(Compressed ? 1 : 0);
    writer.WriteByte(AlphaTest ? 1 : 0);
}

bool NbTexture::ReadPixels(NbStreamReader& reader, uint64_t byteCount)
{
    // The count must be present in the stream before anything is allocated for it.
    if (byteCount > reader.Remaining())
        return false;
    // A count short of the texture's size holds no image we could show: the record is
    // read without pixels rather than blown up to the size it claims (a few bytes claiming
    // 8192 x 8192 would cost 256 MB here and again in every save). A longer count is cut to
    // the texture.
    const size_t needed = PixelBytes();
    if (byteCount < needed)
        return reader.Skip(byteCount);
    if (needed > 0)
        Pixels = std::make_unique<uint8_t[]>(needed);
    PixelsGivenUp = false;
    if (ReadKeeping(reader, Pixels.get(), needed, byteCount))
        return true;
    FreePixels();
    return false;
}

bool NbTexture::LoadFromStream(NbStreamReader& reader, NbTexture** madeMask)
{
    NbWorldContext& context = GetWorldContext();
    const int32_t version = context.LevelVersion();
    if (madeMask != nullptr)
        *madeMask = nullptr;

    AlphaTest = true;
    TextureWidth = reader.ReadInt32();
    TextureHeight = reader.ReadInt32();
    Width = reader.ReadInt32();
    Height = reader.ReadInt32();
    FreePixels();
    if (!reader.Ok())
        return false;
    if (!FitsLevelFile())
        return false;

    uint64_t pixelBytes
        = version >= FirstVersionWithPixelCount ? reader.ReadUInt32() : PixelBytes();
    if (!reader.Ok() || (pixelBytes != 0 && !ReadPixels(reader, pixelBytes)))
        return false;

    // Old levels keep an image's collision mask as four colour planes beside it; they
    // become a mask texture of their own.
    std::unique_ptr<NbTexture> mask;
    if (version <= LastVersionWithPlanes) {
        const uint64_t planeBytes = reader.ReadUInt32();
        if (!reader.Ok() || planeBytes * 4 > reader.Remaining())
            return false;
        if (planeBytes != 0) {
            const size_t needed = static_cast<size_t>(Width) * static_cast<size_t>(Height);
            const uint64_t kept = std::min<uint64_t>(planeBytes, needed);
            // Stream order: red, blue, green, alpha.
            std::vector<uint8_t> red(needed), blue(needed), green(needed), alpha(needed);
            for (std::vector<uint8_t>* plane : { &red, &blue, &green, &alpha })
                if (!ReadKeeping(reader, plane->data(), kept, planeBytes))
                    return false;
            mask = std::make_unique<NbTexture>();
            mask->Id = context.TakeNextMaskId();
            mask->SetFromChannels(Width, Height, red, green, blue, alpha);
            mask->AlphaTest = true;
            mask->UpdateRects();
        }
    }

    if (!reader.ReadNameInto(FileName))
        return false;
    ParentId = Id;
    ParentX = 0;
    ParentY = 0;

    if (version > LastVersionWithoutParent) {
        ParentId = reader.ReadInt32();
        ParentX = reader.ReadInt32();
        ParentY = reader.ReadInt32();
        if (version >= FirstVersionWithOptimized)
            Optimized = reader.ReadByte() != 0;
        if (version >= FirstVersionWithMaskFlag)
            Mask = reader.ReadByte() != 0;
        if (version >= FirstVersionWithPixelCount) {
            Compressed = reader.ReadByte() != 0;
            AlphaTest = reader.ReadByte() != 0;
        }
        if (!reader.Ok())
            return false;
    }
    UpdateRectsKeepingAlphaTest(*this);

    if (version <= LastVersionWithoutParent) {
        MakeOwnTexture();
    } else if (Mask) {
        Handle = Upload();
    } else {
        // The level files a texture only after reading it, so a texture naming itself as
        // parent, or a parent further on, gets a texture of its own.
        NbTexture* parent = ParentId != Id ? context.FindLevelTexture(ParentId) : nullptr;
        if (parent != nullptr) {
            Handle = CreateRendererSubTexture(
                parent->Handle, ParentX, ParentY, Width, Height, AlphaTest);
            TextureIndex = Handle;
            OwnsHandle = true;
        } else {
            MakeOwnTexture();
        }
    }
    if (Pixels)
        FreePixelsUnlessKept();

    if (mask) {
        // The companion name keeps the mask a mask when the level is saved again.
        mask->FileName = context.MaskFileName(FileName);
        MaskId = mask->Id;
        if (madeMask != nullptr)
            *madeMask = mask.get();
        context.FileMaskTexture(std::move(mask));
    }
    return true;
}

void NbTexture::MakeOwnTexture()
{
    Handle = CreateRendererTexture(*this, Compressed);
    TextureIndex = Handle;
    OwnsHandle = true;
}
