/*
 * Tests the TGA readers and writers. ReadTga fills a wxImage; ReadTgaTexture fills an NbImage
 * padded to powers of two with RGBA rows, an alpha-test flag and the colour Fill in the padding.
 * WriteTga and LoadTgaFile are checked by reading their output back. MakeTga builds uncompressed
 * files by hand, and Pattern gives each pixel a position-dependent colour. ImagePixel and
 * TexturePixel bring both image kinds to one Rgba form for comparison. The fixture's NbTestAppCore
 * records every message box, which lets the tests check that ReadTga reports refused files while
 * texture reads, cut reads and missing files stay silent.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/stream.h>

#include "core/image.h"
#include "core/termination.h"
#include "core/tga.h"
#include "tests/support/test_support.h"

namespace {

// Defaulted equality lets EXPECT_EQ compare pixels directly.
struct Rgba {
    uint8_t R, G, B, A;
    bool operator==(const Rgba&) const = default;
};

// A TGA file as our readers expect it: pixels given top row first, stored in either order.
std::string MakeTga(int width, int height, int depth, bool topDown, const std::vector<Rgba>& pixels,
    int idLength = 0, int imageType = 0)
{
    // An 18-byte header, all zero. Byte 1 (colour map type) stays 0 unless a test overwrites it.
    std::string bytes(18, '\0');
    bytes[0] = static_cast<char>(idLength);
    // Type 3 (grey) for 8-bit and type 2 (truecolour) otherwise. An imageType of 0 means this
    // default, so tests that need type 0 patch byte 2 afterwards.
    bytes[2] = static_cast<char>(imageType ? imageType : (depth == 8 ? 3 : 2));
    // Width and height are stored little-endian in bytes 12 to 15.
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = static_cast<char>(depth);
    // Descriptor bit 0x20 marks the top row as stored first. Without it the rows are stored
    // bottom-up.
    bytes[17] = static_cast<char>(topDown ? 0x20 : 0x00);
    // The ID field follows the header and is filled with 'I' bytes the readers must skip.
    bytes += std::string(static_cast<size_t>(idLength), 'I');
    for (int row = 0; row < height; ++row) {
        // Maps each stored row to a picture row. With height 2 stored bottom-up, stored row 0
        // holds picture row 1.
        const int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y * width + x)];
            // An 8-bit pixel stores only R. The grey pattern makes R, G and B equal, so nothing is
            // lost.
            if (depth == 8) {
                bytes.push_back(static_cast<char>(p.R));
                continue;
            }
            // Truecolour pixels are stored in B, G, R order, with alpha appended for 32 bits.
            bytes += { static_cast<char>(p.B), static_cast<char>(p.G), static_cast<char>(p.R) };
            if (depth == 32)
                bytes.push_back(static_cast<char>(p.A));
        }
    }
    return bytes;
}

std::vector<Rgba> Pattern(int width, int height, bool grey = false, uint8_t alpha = 255)
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // v wraps at 256. For x=1, y=1 it gives 17+61+3 = 81, and the colour pixel is (81,
            // 81^0x55, 174).
            const auto v = static_cast<uint8_t>(17 * x + 61 * y + 3);
            pixels.push_back(grey ? Rgba { v, v, v, alpha }
                                  : Rgba { v, static_cast<uint8_t>(v ^ 0x55),
                                      static_cast<uint8_t>(255 - v), alpha });
        }
    return pixels;
}

Rgba ImagePixel(const wxImage& image, int x, int y)
{
    // An image without an alpha plane reads as alpha 255, matching the pattern's default.
    return { image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
        static_cast<uint8_t>(image.HasAlpha() ? image.GetAlpha(x, y) : 255) };
}

Rgba TexturePixel(const NbImage& image, int x, int y)
{
    // Rows are TextureWidth pixels of 4 bytes each. In an 8-wide texture, pixel (1,2) starts at
    // (2*8+1)*4 = 68.
    const uint8_t* p = image.Pixels.get() + (static_cast<size_t>(y) * image.TextureWidth + x) * 4;
    return { p[0], p[1], p[2], p[3] };
}

// Each read gets a fresh memory stream, so every file is read from its first byte.
bool ReadImage(const std::string& bytes, wxImage& image)
{
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    return ReadTga(stream, image);
}

bool ReadTexture(const std::string& bytes, NbImage& image)
{
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    return ReadTgaTexture(stream, image);
}

// The colour expected in a texture's padding, and everywhere when a depth has no decoder.
constexpr Rgba Fill { 128, 128, 0, 255 };

class Tga : public ::testing::Test {
protected:
    // Records every message box shown during a test.
    NbTestAppCore Core;
};

TEST_F(Tga, BothRowOrdersOfEveryDepthReadIntoTheSameImage)
{
    for (int depth : { 8, 24, 32 }) {
        // Grey for 8 bits. Alpha 200 only for 32 bits; other depths must read as 255.
        const std::vector<Rgba> pixels = Pattern(3, 2, depth == 8, depth == 32 ? 200 : 255);
        for (bool topDown : { false, true }) {
            SCOPED_TRACE(testing::Message() << depth << " bits, top-down " << topDown);
            const std::string file = MakeTga(3, 2, depth, topDown, pixels);
            wxImage image;
            ASSERT_TRUE(ReadImage(file, image));
            ASSERT_EQ(image.GetWidth(), 3);
            ASSERT_EQ(image.GetHeight(), 2);
            EXPECT_EQ(image.HasAlpha(), depth == 32) << "only 32-bit files have an alpha plane";
            NbImage texture;
            ASSERT_TRUE(ReadTexture(file, texture));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    EXPECT_EQ(ImagePixel(image, x, y), pixels[y * 3 + x]) << x << "," << y;
                    EXPECT_EQ(TexturePixel(texture, x, y), pixels[y * 3 + x]) << x << "," << y;
                }
        }
    }
    // None of these valid files may show a message.
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(Tga, AlphaTestHoldsOnlyWhileEveryAlphaIsZeroOr255)
{
    struct Case {
        int Depth;
        std::vector<uint8_t> Alphas;
        bool AlphaTest;
    } cases[] = {
        { 32, { 0, 255, 255, 0 }, true },
        { 32, { 0, 255, 128, 0 }, false },
        { 32, { 255, 255, 255, 1 }, false },
        { 24, { 0, 0, 0, 0 }, true }, // alpha is not stored: every pixel gets 255
        { 8, { 0, 0, 0, 0 }, true },
    };
    for (const Case& c : cases) {
        // The alphas are written into the pixels, but only 32-bit files store them.
        std::vector<Rgba> pixels = Pattern(2, 2, c.Depth == 8);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i].A = c.Alphas[i];
        NbImage texture;
        ASSERT_TRUE(ReadTexture(MakeTga(2, 2, c.Depth, true, pixels), texture));
        EXPECT_EQ(texture.AlphaTest, c.AlphaTest) << c.Depth << " bits";
        if (c.Depth != 32) {
            // For depths without stored alpha, the reader must supply 255.
            EXPECT_EQ(TexturePixel(texture, 1, 1).A, 255);
        }
    }
}

TEST_F(Tga, TexturesArePaddedToPowersOfTwoWithTheFillColour)
{
    struct Case {
        int Width, Height, TextureWidth, TextureHeight;
    } cases[]
        = { { 5, 3, 8, 4 }, { 1, 1, 1, 1 }, { 64, 64, 64, 64 }, { 65, 2, 128, 2 }, { 0, 3, 1, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        const std::vector<Rgba> pixels = Pattern(c.Width, c.Height);
        NbImage texture;
        // Pad tiny files past the 20-byte floor with an ID field.
        ASSERT_TRUE(ReadTexture(MakeTga(c.Width, c.Height, 24, false, pixels, 8), texture));
        EXPECT_EQ(texture.Width, c.Width);
        EXPECT_EQ(texture.Height, c.Height);
        ASSERT_EQ(texture.TextureWidth, c.TextureWidth);
        ASSERT_EQ(texture.TextureHeight, c.TextureHeight);
        // A freshly read texture has no texture index yet.
        EXPECT_EQ(texture.TextureIndex, -1);
        for (int y = 0; y < c.TextureHeight; ++y)
            for (int x = 0; x < c.TextureWidth; ++x) {
                // Pixels past the image's width or height must hold Fill.
                const bool inside = x < c.Width && y < c.Height;
                ASSERT_EQ(TexturePixel(texture, x, y), inside ? pixels[y * c.Width + x] : Fill)
                    << x << "," << y;
            }
    }
}

TEST_F(Tga, TheIdFieldIsSkipped)
{
    const std::vector<Rgba> pixels = Pattern(2, 2);
    const std::string file = MakeTga(2, 2, 24, true, pixels, 10);
    // Header and ID take 18+10 = 28 bytes, and four 24-bit pixels add 12.
    ASSERT_EQ(file.size(), 28u + 12u);
    wxImage image;
    ASSERT_TRUE(ReadImage(file, image));
    EXPECT_EQ(ImagePixel(image, 0, 0), pixels[0]);
    EXPECT_EQ(ImagePixel(image, 1, 1), pixels[3]);
}

TEST_F(Tga, ADepthWithoutADecoderLeavesTheFillColourOrABlackImage)
{
    std::string file = MakeTga(3, 2, 24, true, Pattern(3, 2));
    file[16] = 16; // 16-bit: six pixels need 12 bytes, which are there
    NbImage texture;
    // The 18 pixel bytes cover the 12 that 16-bit needs, so the file is accepted but not decoded.
    // The 3x2 texture pads to 4x2 and is all Fill.
    ASSERT_TRUE(ReadTexture(file, texture));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(TexturePixel(texture, x, y), Fill);
    wxImage image;
    ASSERT_TRUE(ReadImage(file, image));
    // wxImage reads the same file as black.
    EXPECT_EQ(ImagePixel(image, 2, 1), (Rgba { 0, 0, 0, 255 }));
}

TEST_F(Tga, RefusedFilesLeaveTheTargetsAsTheyWereAndReadNothingPastTheData)
{
    // 4x4 at 32 bits gives 18+64 = 82 bytes, with rows stored bottom-up.
    const std::string good = MakeTga(4, 4, 32, false, Pattern(4, 4));
    // Returns a copy of the good file with one byte changed.
    auto with = [&](size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* What;
        std::string Bytes;
        bool Message; // "Not a TGA image file" from ReadTga
    } cases[] = {
        { "20 bytes", good.substr(0, 20), false },
        { "empty", "", false },
        { "image type 0", with(2, 0), true },
        { "image type 12", with(2, 12), true },
        { "colour-mapped", with(2, 1), true },
        { "run-length encoded", with(2, 10), true },
        { "with a colour map", with(1, 1), true },
        { "one pixel byte missing", good.substr(0, good.size() - 1), true },
        { "ID field longer than the file",
            [&] {
                // A 1x1 grey file of 18+2+1 = 21 bytes that claims an ID field of 255.
                std::string b = MakeTga(1, 1, 8, true, Pattern(1, 1, true), 2);
                b[0] = static_cast<char>(255);
                return b;
            }(),
            true },
        { "65535 x 65535 in 30 bytes",
            [&] {
                // A 30-byte file claiming 65535 by 65535 pixels.
                std::string b = good.substr(0, 30);
                b[12] = b[13] = b[14] = b[15] = static_cast<char>(0xFF);
                return b;
            }(),
            true },
        { "unknown depth with too few bytes",
            [&] {
                // The width becomes 255, since byte 13 stays 0. At 16 bits, 255x4 pixels need 2040
                // bytes, but only 64 are present.
                std::string b = with(16, 16);
                b[12] = static_cast<char>(0xFF);
                return b;
            }(),
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Core.Messages.clear();
        // A recognisable 1x1 target shows whether a refused read changed it.
        wxImage image(1, 1);
        image.SetRGB(0, 0, 9, 8, 7);
        EXPECT_FALSE(ReadImage(c.Bytes, image));
        EXPECT_EQ(image.GetWidth(), 1);
        EXPECT_EQ(ImagePixel(image, 0, 0), (Rgba { 9, 8, 7, 255 }));
        ASSERT_EQ(Core.Messages.size(), c.Message ? 1u : 0u);
        if (c.Message) {
            EXPECT_EQ(Core.Messages[0].Text, "Not a TGA image file");
            EXPECT_EQ(Core.Messages[0].Caption, "Message");
        }

        NbImage texture;
        // The value 7 marks the texture's fields, so any write to them on refusal would show.
        texture.Width = texture.TextureWidth = 7;
        EXPECT_FALSE(ReadTexture(c.Bytes, texture));
        EXPECT_EQ(texture.Width, 7);
        EXPECT_EQ(texture.TextureWidth, 7);
        EXPECT_FALSE(texture.Pixels);
        // The count must not grow, because ReadTgaTexture shows no message of its own.
        EXPECT_EQ(Core.Messages.size(), c.Message ? 1u : 0u) << "textures are refused silently";
    }
}

// A large image stops being read and decoded once the program is asked to end, from a
// cached data file or from any other stream; a small one is still read whole, as the short
// loads after a request need.
TEST_F(Tga, ATerminationRequestStopsTheReadingOfALargeImage)
{
    // More pixels, and more bytes, than the readers take between two looks for a request.
    const std::string large = MakeTga(2048, 2100, 24, false, std::vector<Rgba>(2048 * 2100));
    // A small image must still load while a request stands.
    const std::string small = MakeTga(4, 4, 32, false, Pattern(4, 4));
    const struct {
        const char* Name;
        bool Buffered; // a stream that does not read from memory: its bytes are copied
    } streams[] = { { "from memory", false }, { "from another stream", true } };
    // Each call builds fresh streams, so a read cut short leaves nothing behind for the next call.
    const auto read = [](const std::string& bytes, bool buffered, bool texture) {
        wxMemoryInputStream memory(bytes.data(), bytes.size());
        // Wrapping the memory stream hides its memory buffer, so the reader must copy from it.
        wxBufferedInputStream other(memory);
        wxInputStream& stream = buffered ? static_cast<wxInputStream&>(other) : memory;
        wxImage image;
        NbImage pixels;
        return texture ? ReadTgaTexture(stream, pixels) : ReadTga(stream, image);
    };
    for (const auto& s : streams)
        for (bool texture : { false, true }) {
            SCOPED_TRACE(testing::Message() << s.Name << (texture ? ", texture" : ", image"));
            EXPECT_TRUE(read(large, s.Buffered, texture)) << "read whole without a request";
            // While the request stands, the large read fails and the small one succeeds. The
            // request is cleared before the next pass.
            NbRequestTermination();
            EXPECT_FALSE(read(large, s.Buffered, texture));
            EXPECT_TRUE(read(small, s.Buffered, texture));
            NbClearTerminationRequest();
        }
    // Neither the cut reads nor the successful ones may show a message.
    EXPECT_TRUE(Core.Messages.empty()) << "a read cut short says nothing";
}

TEST_F(Tga, WrittenImagesReadBackWithTheirDepthAndAlpha)
{
    NbTempDir dir;
    const std::vector<Rgba> pixels = Pattern(5, 3, false, 77);
    for (bool alpha : { false, true }) {
        SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
        wxImage source(5, 3);
        if (alpha)
            source.InitAlpha();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const Rgba& p = pixels[y * 5 + x];
                source.SetRGB(x, y, p.R, p.G, p.B);
                if (alpha)
                    source.SetAlpha(x, y, p.A);
            }
        const std::string name = (dir / (alpha ? "alpha.tga" : "plain.tga")).string();
        ASSERT_TRUE(WriteTga(name, source));
        const std::string file = NbTempDir::Read(name);
        // The header plus 15 pixels of 3 or 4 bytes: 63 or 78 bytes in all.
        ASSERT_EQ(file.size(), 18u + 15u * (alpha ? 4 : 3));
        EXPECT_EQ(file[2], 2);
        EXPECT_EQ(static_cast<uint8_t>(file[16]), alpha ? 32 : 24);
        // Both are top-down (0x20). With alpha, the low bits add 8, the count of alpha bits per
        // pixel.
        EXPECT_EQ(static_cast<uint8_t>(file[17]), alpha ? 0x28 : 0x20);

        wxImage back;
        ASSERT_TRUE(LoadTgaFile(name, back));
        EXPECT_EQ(back.HasAlpha(), alpha);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                Rgba expected = pixels[y * 5 + x];
                // Without an alpha plane the written alpha is dropped, and the pixel reads back as
                // 255.
                expected.A = alpha ? expected.A : 255;
                EXPECT_EQ(ImagePixel(back, x, y), expected) << x << "," << y;
            }
    }
}

TEST_F(Tga, TheRawWriterMakesItsFoldersAndWritesRgbOrRgba)
{
    NbTempDir dir;
    const std::vector<Rgba> pixels = Pattern(3, 2, false, 128);
    std::vector<uint8_t> rgb, rgba;
    for (const Rgba& p : pixels) {
        rgb.insert(rgb.end(), { p.R, p.G, p.B });
        rgba.insert(rgba.end(), { p.R, p.G, p.B, p.A });
    }
    for (bool alpha : { false, true }) {
        // The folders a and b do not exist yet; WriteTga must create them.
        const std::string name = (dir / "a" / "b" / (alpha ? "rgba.tga" : "rgb.tga")).string();
        ASSERT_TRUE(WriteTga(name, 3, 2, alpha ? rgba.data() : rgb.data(), alpha));
        const std::string file = NbTempDir::Read(name);
        NbImage texture;
        ASSERT_TRUE(ReadTexture(file, texture));
        // RGB data reads back with alpha 255 everywhere, so alpha test holds. An alpha of 128
        // breaks it.
        EXPECT_EQ(texture.AlphaTest, !alpha);
        for (int i = 0; i < 6; ++i) {
            Rgba expected = pixels[i];
            expected.A = alpha ? 128 : 255;
            EXPECT_EQ(TexturePixel(texture, i % 3, i / 3), expected);
        }
    }
}

TEST_F(Tga, LoadingAFileThatIsNotThereChangesNothingAndSaysNothing)
{
    NbTempDir dir;
    wxImage image(2, 2);
    // An empty name, a missing file and a folder must each fail and leave the 2x2 image untouched.
    EXPECT_FALSE(LoadTgaFile("", image));
    EXPECT_FALSE(LoadTgaFile((dir / "missing.tga").string(), image));
    EXPECT_FALSE(LoadTgaFile(dir.Path().string(), image)) << "a folder";
    EXPECT_EQ(image.GetWidth(), 2);
    // The overload that returns an image gives one that is not ok.
    EXPECT_FALSE(LoadTgaFile((dir / "missing.tga").string()).IsOk());
    // Missing files are refused silently.
    EXPECT_TRUE(Core.Messages.empty());
}

} // namespace
