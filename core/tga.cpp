// TGA reading and writing.
#include "core/tga.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include <wx/image.h>
#include <wx/stream.h>

#include "core/app_core.h"
#include "core/data_files.h"
#include "core/image.h"
#include "core/stream_rest.h"
#include "core/termination.h"

namespace {

constexpr size_t HeaderSize = 18;
constexpr uint8_t TopDownBit = 0x20;
// Long decodes look for a termination request after each this many pixels decoded; a small
// image is read whole whatever comes.
constexpr size_t WorkPiece = size_t(4) << 20;

enum class TgaVerdict {
    TooShort, // 20 bytes or less: refused without a word
    Refused, // not a file these readers can read
    Ok,
};

struct TgaLayout {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t Depth = 0;
    uint32_t BytesPerPixel = 0; // 0 for a depth the readers do not decode
    bool TopDown = false;
    size_t PixelOffset = 0;
};

uint16_t Read16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The stored bytes of a file, from where its stream stood to its end.
using TgaBytes = std::span<const uint8_t>;

TgaVerdict CheckTga(TgaBytes data, TgaLayout& layout)
{
    if (data.size() <= 20)
        return TgaVerdict::TooShort;
    const uint8_t idLength = data[0];
    const uint8_t colourMapType = data[1];
    const uint8_t imageType = data[2];
    // Colour-mapped (1) and run-length (9 to 11) files, and files carrying a colour map, do
    // not hold their pixels in the plain layout read below.
    if (imageType < 2 || imageType > 8 || colourMapType != 0)
        return TgaVerdict::Refused;

    layout.Width = Read16(&data[12]);
    layout.Height = Read16(&data[14]);
    layout.Depth = data[16];
    layout.TopDown = (data[17] & TopDownBit) != 0;
    layout.PixelOffset = HeaderSize + idLength;
    switch (layout.Depth) {
    case 8:
        layout.BytesPerPixel = 1;
        break;
    case 24:
        layout.BytesPerPixel = 3;
        break;
    case 32:
        layout.BytesPerPixel = 4;
        break;
    default:
        layout.BytesPerPixel = 0;
        break;
    }
    // Pixels the header announces must be there, also for a depth that is not decoded, so
    // that a few bytes can never make the reader allocate a huge image.
    const uint64_t stored = layout.BytesPerPixel ? layout.BytesPerPixel
                                                 : (layout.Depth + 7u) / 8u + (layout.Depth == 0);
    const uint64_t needed = uint64_t { layout.Width } * layout.Height * stored;
    if (layout.PixelOffset > data.size() || needed > data.size() - layout.PixelOffset)
        return TgaVerdict::Refused;
    return TgaVerdict::Ok;
}

// Counts decoded rows and looks for a termination request once they add up to a piece.
class DecodeProgress {
public:
    explicit DecodeProgress(uint32_t width)
        : RowsPerCheck(std::max<size_t>(1, WorkPiece / std::max<uint32_t>(width, 1)))
    {
    }
    // False once a request has come: the decode stops there.
    bool NextRow()
    {
        if (++Rows < RowsPerCheck)
            return true;
        Rows = 0;
        return !NbCheckTermination();
    }

private:
    size_t RowsPerCheck;
    size_t Rows = 0;
};

// Pixel (x, y) of the image, counted from the top, in the stored bytes.
const uint8_t* StoredPixel(TgaBytes data, const TgaLayout& layout, uint32_t x, uint32_t y)
{
    const uint32_t storedRow = layout.TopDown ? y : layout.Height - 1 - y;
    const size_t index = (size_t { storedRow } * layout.Width + x) * layout.BytesPerPixel;
    return &data[layout.PixelOffset + index];
}

// Red, green, blue, alpha of a stored pixel (alpha 255 below 32 bits).
void DecodePixel(const uint8_t* stored, uint32_t bytesPerPixel, uint8_t* rgba)
{
    if (bytesPerPixel == 1) {
        rgba[0] = rgba[1] = rgba[2] = stored[0];
        rgba[3] = 255;
        return;
    }
    rgba[0] = stored[2];
    rgba[1] = stored[1];
    rgba[2] = stored[0];
    rgba[3] = bytesPerPixel == 4 ? stored[3] : 255;
}

void ShowNotTga()
{
    GetAppCore().ShowMessage("Not a TGA image file", "Message", wxOK | wxCENTRE);
}

bool WriteWhole(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (std::fclose(file) == 0) && written;
}

// Header and pixels of an uncompressed file; `pixel(x, y, rgba)` gives each pixel.
template <typename PixelSource>
std::vector<uint8_t> EncodeTga(uint16_t width, uint16_t height, bool alpha, PixelSource pixel)
{
    const size_t bytesPerPixel = alpha ? 4 : 3;
    std::vector<uint8_t> out(HeaderSize + size_t { width } * height * bytesPerPixel, 0);
    out[2] = 2;
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = alpha ? 32 : 24;
    out[17] = alpha ? 0x28 : 0x20;
    uint8_t* cursor = out.data() + HeaderSize;
    uint8_t rgba[4];
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            pixel(x, y, rgba);
            *cursor++ = rgba[2];
            *cursor++ = rgba[1];
            *cursor++ = rgba[0];
            if (alpha)
                *cursor++ = rgba[3];
        }
    return out;
}

int32_t PowerOfTwoAtLeast(uint32_t size)
{
    int32_t power = 1;
    while (static_cast<uint32_t>(power) < size)
        power <<= 1;
    return power;
}

} // namespace

bool ReadTga(wxInputStream& stream, wxImage& image, NbTgaRefusal refusal)
{
    // Decoded where the data file holds its bytes: a copy would hold a large file twice.
    std::vector<uint8_t> copy;
    const NbStreamRest rest = NbReadStreamRest(stream, copy);
    if (rest.Read == NbRestRead::Cut)
        return false;
    const TgaBytes data = rest.Bytes;
    TgaLayout layout;
    const TgaVerdict verdict = CheckTga(data, layout);
    if (verdict == TgaVerdict::TooShort)
        return false;
    if (verdict == TgaVerdict::Refused || layout.Width == 0 || layout.Height == 0) {
        if (refusal == NbTgaRefusal::ShowMessage)
            ShowNotTga();
        return false;
    }

    wxImage read(static_cast<int>(layout.Width), static_cast<int>(layout.Height), true);
    if (!read.IsOk())
        return false;
    const bool hasAlpha = layout.Depth == 32;
    if (hasAlpha)
        read.InitAlpha();
    // A depth the reader does not decode leaves the image black.
    if (layout.BytesPerPixel != 0) {
        unsigned char* rgb = read.GetData();
        unsigned char* alpha = hasAlpha ? read.GetAlpha() : nullptr;
        uint8_t rgba[4];
        DecodeProgress progress(layout.Width);
        for (uint32_t y = 0; y < layout.Height; ++y) {
            if (!progress.NextRow())
                return false;
            for (uint32_t x = 0; x < layout.Width; ++x) {
                DecodePixel(StoredPixel(data, layout, x, y), layout.BytesPerPixel, rgba);
                const size_t at = size_t { y } * layout.Width + x;
                std::memcpy(rgb + at * 3, rgba, 3);
                if (alpha)
                    alpha[at] = rgba[3];
            }
        }
    }
    image = read;
    return true;
}

wxImage ReadTga(wxInputStream& stream)
{
    wxImage image;
    ReadTga(stream, image);
    return image;
}

bool LoadTgaFile(const std::string& name, wxImage& image)
{
    std::error_code error;
    if (name.empty() || !std::filesystem::is_regular_file(name, error))
        return false;
    NbCachedFile file;
    if (!ReadLooseFile(name, file))
        return false;
    std::unique_ptr<wxInputStream> stream(NewDataStream(file));
    return ReadTga(*stream, image);
}

wxImage LoadTgaFile(const std::string& name)
{
    wxImage image;
    LoadTgaFile(name, image);
    return image;
}

bool ReadTgaTexture(wxInputStream& stream, NbImage& image)
{
    std::vector<uint8_t> copy;
    const NbStreamRest rest = NbReadStreamRest(stream, copy);
    const TgaBytes data = rest.Bytes;
    TgaLayout layout;
    if (rest.Read == NbRestRead::Cut || CheckTga(data, layout) != TgaVerdict::Ok)
        return false;

    const int32_t textureWidth = PowerOfTwoAtLeast(layout.Width);
    const int32_t textureHeight = PowerOfTwoAtLeast(layout.Height);
    const size_t rowBytes = size_t(textureWidth) * 4;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[rowBytes * size_t(textureHeight)]);
    for (size_t at = 0; at < rowBytes * size_t(textureHeight); at += 4) {
        pixels[at] = 128;
        pixels[at + 1] = 128;
        pixels[at + 2] = 0;
        pixels[at + 3] = 255;
    }

    bool alphaTest = true;
    DecodeProgress progress(layout.Width);
    if (layout.BytesPerPixel != 0)
        for (uint32_t y = 0; y < layout.Height; ++y) {
            if (!progress.NextRow())
                return false;
            uint8_t* row = pixels.get() + y * rowBytes;
            for (uint32_t x = 0; x < layout.Width; ++x) {
                uint8_t* rgba = row + x * 4;
                DecodePixel(StoredPixel(data, layout, x, y), layout.BytesPerPixel, rgba);
                if (rgba[3] != 0 && rgba[3] != 255)
                    alphaTest = false;
            }
        }

    image.Width = static_cast<int32_t>(layout.Width);
    image.Height = static_cast<int32_t>(layout.Height);
    image.TextureWidth = textureWidth;
    image.TextureHeight = textureHeight;
    image.AlphaTest = alphaTest;
    image.Pixels = std::move(pixels);
    return true;
}

bool WriteTga(const std::string& name, const wxImage& image)
{
    if (!image.IsOk() || image.GetWidth() > 0xFFFF || image.GetHeight() > 0xFFFF)
        return false;
    const auto width = static_cast<uint16_t>(image.GetWidth());
    const auto height = static_cast<uint16_t>(image.GetHeight());
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    return WriteWhole(name,
        EncodeTga(width, height, alpha != nullptr, [&](uint32_t x, uint32_t y, uint8_t* rgba) {
            const size_t at = size_t { y } * width + x;
            std::memcpy(rgba, rgb + at * 3, 3);
            rgba[3] = alpha ? alpha[at] : 255;
        }));
}

bool WriteTga(
    const std::string& name, uint16_t width, uint16_t height, const uint8_t* pixels, bool alpha)
{
    if (pixels == nullptr && size_t { width } * height != 0)
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    const size_t bytesPerPixel = alpha ? 4 : 3;
    return WriteWhole(
        name, EncodeTga(width, height, alpha, [&](uint32_t x, uint32_t y, uint8_t* rgba) {
            const uint8_t* from = pixels + (size_t { y } * width + x) * bytesPerPixel;
            std::memcpy(rgba, from, bytesPerPixel);
            if (!alpha)
                rgba[3] = 255;
        }));
}
