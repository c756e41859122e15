/*
 * Checks how a texture writes and reads its record in the level stream and builds its pixel
 * buffer, with no GL context. Helpers fill a padded buffer with counting pixel values, read the
 * buffer back as bytes, and build the fields that follow the pixels for a given record version.
 * Each test owns a basic world context, and the version, editor mode and id counters set on it
 * decide what loading does: which fields are read, whether pixels are kept, and whether old colour
 * planes become a mask texture. Allocation probes check that damaged records fail without large
 * allocations.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/world/allocation_probe.h"
#include "tests/world/record_bytes.h"
#include "world/texture.h"
#include "world/world_context.h"

namespace {

// A texture of the given sizes whose pixel i holds (i, i+1, i+2, alpha).
void Fill(NbTexture& texture, int32_t textureWidth, int32_t textureHeight, int32_t width,
    int32_t height, uint8_t alpha = 255)
{
    // Every pixel of the padded buffer is filled, margin included. The casts wrap at 256, so pixel
    // 255 holds (255, 0, 1).
    texture.TextureWidth = textureWidth;
    texture.TextureHeight = textureHeight;
    texture.Width = width;
    texture.Height = height;
    const size_t pixels = static_cast<size_t>(textureWidth) * textureHeight;
    texture.Pixels = std::make_unique<uint8_t[]>(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        texture.Pixels[i * 4] = static_cast<uint8_t>(i);
        texture.Pixels[i * 4 + 1] = static_cast<uint8_t>(i + 1);
        texture.Pixels[i * 4 + 2] = static_cast<uint8_t>(i + 2);
        texture.Pixels[i * 4 + 3] = alpha;
    }
}

// Returns the whole padded buffer, or an empty string when there are no pixels, so a missing
// buffer compares equal to an empty expectation.
std::string PixelBytes(const NbTexture& texture)
{
    if (!texture.Pixels)
        return std::string();
    return std::string(reinterpret_cast<const char*>(texture.Pixels.get()),
        static_cast<size_t>(texture.TextureWidth) * texture.TextureHeight * 4);
}

// A record's fields after the pixels, as a version lays them out.
std::string RecordTail(int32_t version, const std::string& name, int32_t parentId = 70,
    uint8_t mask = 0, uint8_t alphaTest = 0)
{
    // Each version only appends: version 6 adds the parent id and offset (3, 4), 7 the optimised
    // byte, 8 the mask byte, and 9 the compressed byte and the alpha-test byte.
    RecordBytes r;
    r.Str(name);
    if (version >= 6)
        r.I32(parentId).I32(3).I32(4);
    if (version >= 7)
        r.Byte(1);
    if (version >= 8)
        r.Byte(mask);
    if (version >= 9)
        r.Byte(1).Byte(alphaTest);
    return r.Bytes;
}

struct TextureFixture : ::testing::Test {
    // Tests change this context's fields and the textures follow them, so each test starts from a
    // newly built context.
    NbBasicWorldContext Context;
};

} // namespace

using TextureRecord = TextureFixture;
TEST_F(TextureRecord, WritesTheDocumentedLayout)
{
    NbTexture texture;
    // A 2 x 2 buffer holding a 2 x 1 image. The count written is 2 * 2 * 4 = 16, the padded size,
    // not 8.
    Fill(texture, 2, 2, 2, 1);
    texture.FileName = "Images\\Hero.TGA";
    texture.ParentId = 7;
    texture.ParentX = 1;
    texture.ParentY = 2;
    texture.Optimized = true;
    texture.Mask = true;
    texture.Compressed = true;
    texture.AlphaTest = true;
    // clang-format off
    const std::string expected = RecordBytes()
        .I32(2).I32(2).I32(2).I32(1).U32(16)
        .Raw(PixelBytes(texture))
        .Str("images/hero.tga").I32(7).I32(1).I32(2).Byte(1).Byte(0).Byte(1).Byte(1)
        .Bytes;
    // clang-format on
    EXPECT_EQ(Hex(SavedBytes(texture)), Hex(expected));
    EXPECT_EQ(texture.FileName, "images/hero.tga") << "the texture is renamed so";
    EXPECT_FALSE(texture.Mask) << "a mask whose name lacks _mask is saved as no mask";

    // Without pixels the count at bytes 16 to 19 is zero and the 16 pixel bytes are left out, so
    // the record is exactly 16 bytes shorter.
    texture.Pixels.reset();
    const std::string withoutPixels = SavedBytes(texture);
    EXPECT_EQ(withoutPixels.substr(16, 4), RecordBytes().U32(0).Bytes);
    EXPECT_EQ(withoutPixels.size(), expected.size() - 16);
}

TEST_F(TextureRecord, AHundredBySixtyImageCountsItsPaddedPixels)
{
    NbTexture texture;
    texture.SetFromRgbAlpha(
        100, 60, -1, std::vector<uint8_t>(100 * 60 * 3, 9), std::vector<uint8_t>(100 * 60, 255));
    Context.EditorModeOn = true;
    texture.SetFromRgbAlpha(
        100, 60, -1, std::vector<uint8_t>(100 * 60 * 3, 9), std::vector<uint8_t>(100 * 60, 255));
    EXPECT_EQ(texture.TextureWidth, 128);
    EXPECT_EQ(texture.TextureHeight, 64);
    const std::string bytes = SavedBytes(texture);
    // The count covers the padded buffer, 128 * 64 * 4 = 32768, not 100 * 60 * 4.
    EXPECT_EQ(
        bytes.substr(0, 20), RecordBytes().I32(128).I32(64).I32(100).I32(60).U32(32768).Bytes);
}

TEST_F(TextureRecord, SavingKeepsMaskCompanionsAndNormalisesNames)
{
    // Slashes are collapsed in non-overlapping pairs in one pass, so three slashes leave two. Only
    // names ending in _mask after lower-casing keep the mask flag.
    struct Case {
        const char* Name;
        const char* Saved;
        bool Mask;
    } cases[] = {
        { "a//b.tga", "a/b.tga", false },
        { "a///b.tga", "a//b.tga", false },
        { "Anim\\Hero_MASK.tga", "anim/hero_mask.tga", true },
        { "hero.tga", "hero.tga", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NbTexture texture;
        texture.FileName = c.Name;
        texture.Mask = true;
        const std::string bytes = SavedBytes(texture);
        EXPECT_EQ(texture.FileName, c.Saved);
        EXPECT_EQ(texture.Mask, c.Mask);
        // The mask byte is third from the end, followed by the compressed and alpha-test bytes.
        EXPECT_EQ(static_cast<uint8_t>(bytes[bytes.size() - 3]), c.Mask ? 1 : 0);
    }
}

TEST_F(TextureRecord, RoundTripsAtVersion10)
{
    Context.EditorModeOn = true;
    NbTexture source;
    // Alpha 100 is neither 0 nor 255, so the rect scan cannot set AlphaTest, and a false read back
    // can only come from the stored byte.
    Fill(source, 4, 2, 3, 2, 100);
    source.FileName = "tiles/grass_mask.tga";
    source.ParentId = 70;
    source.ParentX = 3;
    source.ParentY = 4;
    source.Optimized = true;
    source.Mask = true;
    source.Compressed = true;
    source.AlphaTest = false;
    const std::string bytes = SavedBytes(source);

    NbTexture back;
    // The id equals the stored parent id 70, which counts as no parent.
    back.Id = 70;
    size_t consumed = 0;
    ASSERT_TRUE(LoadBytes(back, bytes, &consumed));
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(back.TextureWidth, 4);
    EXPECT_EQ(back.TextureHeight, 2);
    EXPECT_EQ(back.Width, 3);
    EXPECT_EQ(back.Height, 2);
    EXPECT_EQ(PixelBytes(back), PixelBytes(source));
    EXPECT_EQ(back.FileName, "tiles/grass_mask.tga");
    EXPECT_EQ(back.ParentId, 70);
    EXPECT_EQ(back.ParentX, 3);
    EXPECT_EQ(back.ParentY, 4);
    EXPECT_TRUE(back.Optimized);
    EXPECT_TRUE(back.Mask);
    EXPECT_TRUE(back.Compressed);
    EXPECT_FALSE(back.AlphaTest) << "from version 9 on the flag comes from the file";
    EXPECT_EQ(back.MaskId, -1);
    for (const NbTexture::Rect& rect : back.Rects) {
        EXPECT_EQ(rect.X, 0);
        EXPECT_EQ(rect.Y, 0);
        EXPECT_EQ(rect.Width, 3);
        EXPECT_EQ(rect.Height, 2);
    }
    // Saving the loaded texture again must give identical bytes.
    EXPECT_EQ(SavedBytes(back), bytes);
}

TEST_F(TextureRecord, OutsideTheEditorOnlyMasksKeepTheirPixels)
{
    for (bool mask : { false, true }) {
        SCOPED_TRACE(mask);
        NbTexture source;
        Fill(source, 2, 2, 2, 2);
        // Both rounds use a name ending in _mask, so only the Mask flag decides whether the pixels
        // stay.
        source.FileName = "x_mask.tga";
        source.Mask = mask;
        NbTexture back;
        ASSERT_TRUE(LoadBytes(back, SavedBytes(source)));
        EXPECT_EQ(static_cast<bool>(back.Pixels), mask);
        EXPECT_EQ(back.Handle, -1) << "no renderer texture for a mask outside the editor";
    }
}

TEST_F(TextureRecord, OlderVersionsReadTheirOwnLayout)
{
    Context.EditorModeOn = true;
    NbTexture pixels;
    Fill(pixels, 2, 1, 2, 1, 100);
    const std::string pixelBytes = PixelBytes(pixels);
    struct Case {
        int32_t Version;
        int32_t ParentId;
        bool Optimized;
        bool Mask;
    } cases[] = {
        { 5, 55, false, false },
        { 6, 70, false, false },
        { 7, 70, true, false },
        { 8, 70, true, true },
    };
    // Version 5 expects parent id 55 because it has no parent field and falls back to the
    // texture's own id.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        Context.Version = c.Version;
        RecordBytes r;
        r.I32(2).I32(1).I32(2).I32(1).Raw(pixelBytes);
        // Up to version 8 the pixels have no count in front, and up to version 7 a plane size
        // follows them, here zero.
        if (c.Version <= 7)
            r.U32(0);
        r.Raw(RecordTail(c.Version, "old_mask.tga", 70, 1));
        // These 8 trailing bytes stand for the next record, so the read must stop before them.
        const std::string bytes = r.Bytes + "trailing";
        NbTexture texture;
        texture.Id = 55;
        size_t consumed = 0;
        ASSERT_TRUE(LoadBytes(texture, bytes, &consumed));
        EXPECT_EQ(consumed, bytes.size() - 8);
        EXPECT_EQ(PixelBytes(texture), pixelBytes);
        EXPECT_EQ(texture.FileName, "old_mask.tga");
        EXPECT_EQ(texture.ParentId, c.ParentId);
        EXPECT_EQ(texture.ParentX, c.Version >= 6 ? 3 : 0);
        EXPECT_EQ(texture.Optimized, c.Optimized);
        // The mask byte 1 is only read from version 8 on.
        EXPECT_EQ(texture.Mask, c.Mask);
        EXPECT_FALSE(texture.Compressed);
        EXPECT_TRUE(texture.AlphaTest) << "before version 9 the flag is always set";
        EXPECT_EQ(texture.MaskId, -1);
        EXPECT_TRUE(Context.MaskTextures.empty()) << "a plane size of 0 makes no mask";
    }
}

TEST_F(TextureRecord, OldColourPlanesBecomeAMaskTexture)
{
    Context.Version = 7;
    // Version 7 reads colour planes after the pixels. The mask texture they become takes id 3 from
    // NextMaskId.
    Context.NextMaskId = 3;
    // A 2 x 1 image: planes of two bytes each, in the stream order red, blue, green, alpha.
    // clang-format off
    const std::string bytes = RecordBytes()
        .I32(2).I32(1).I32(2).I32(1)
        .Raw(std::string(8, '\x01')).U32(2)
        .Raw("\x10\x11")
        .Raw("\x30\x31")
        .Raw("\x20\x21")
        .Raw(std::string("\xFF\x00", 2))
        .Raw(RecordTail(7, "Hero.tga"))
        .Bytes;
    // clang-format on
    NbTexture texture;
    texture.Id = 9;
    NbTexture* made = nullptr;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    NbStreamReader reader(in);
    // LoadFromStream is called directly to get the mask texture it creates. The context keeps
    // ownership in MaskTextures.
    ASSERT_TRUE(texture.LoadFromStream(reader, &made));
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(Context.MaskTextures.size(), 1u);
    EXPECT_EQ(Context.MaskTextures.at(3).get(), made);
    EXPECT_EQ(made->Id, 3);
    EXPECT_EQ(texture.MaskId, 3);
    EXPECT_EQ(Context.NextMaskId, 4);
    EXPECT_TRUE(made->Mask);
    EXPECT_TRUE(made->AlphaTest);
    EXPECT_EQ(made->FileName, "hero_mask.tga") << "named as the image's mask companion";
    EXPECT_EQ(made->Width, 2);
    EXPECT_EQ(made->Height, 1);
    ASSERT_TRUE(made->Pixels) << "a mask keeps its pixels";
    // Each pixel holds red, green, blue, alpha, so the second plane in the stream (0x30, 0x31)
    // lands third in each pixel.
    const uint8_t expected[] = { 0x10, 0x20, 0x30, 0xFF, 0x11, 0x21, 0x31, 0x00 };
    EXPECT_EQ(std::memcmp(made->Pixels.get(), expected, sizeof expected), 0);
}

TEST_F(TextureRecord, DamagedSizesAndCountsEndTheReadWithoutHugeAllocations)
{
    auto header = [](int32_t tw, int32_t th, int32_t w, int32_t h) {
        return RecordBytes().I32(tw).I32(th).I32(w).I32(h);
    };
    const std::string tail = RecordTail(10, "t.tga");
    // The cases are a negative texture width, an image wider than its texture, a negative height,
    // a 1 << 20 square texture with 16 bytes, a count of 0xFFFFFFFF, a count of 17 with 16 bytes
    // present, a huge name length, and a record cut off after the sizes.
    const std::string cases[] = {
        header(-4, 4, 1, 1).U32(0).Raw(tail).Bytes,
        header(4, 4, 5, 1).U32(0).Raw(tail).Bytes,
        header(4, 4, 1, -1).U32(0).Raw(tail).Bytes,
        header(1 << 20, 1 << 20, 1, 1).U32(16).Raw(std::string(16, 'p')).Raw(tail).Bytes,
        header(8192, 8192, 8192, 8192).U32(0xFFFFFFFF).Raw(tail).Bytes,
        header(2, 2, 2, 2).U32(17).Raw(std::string(16, 'p')).Bytes,
        header(2, 2, 2, 2).U32(16).Raw(std::string(16, 'p')).U32(0x7FFFFFFF).Raw("x").Bytes,
        header(2, 2, 2, 2).Bytes,
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(Hex(bytes.substr(0, 20)));
        NbTexture texture;
        ResetLargestAllocation();
        EXPECT_FALSE(LoadBytes(texture, bytes));
        // Each rejected case must fail without any single allocation of 4096 bytes or more.
        EXPECT_LT(LargestAllocation(), 4096u);
    }

    Context.Version = 7;
    const std::string oldCases[] = {
        // Planes said to be larger than the stream.
        header(2, 2, 2, 2).Raw(std::string(16, 'p')).U32(0x40000000).Raw("abcd").Bytes,
        header(8192, 8192, 8192, 8192).Raw(std::string(16, 'p')).Bytes,
    };
    for (const std::string& bytes : oldCases) {
        NbTexture texture;
        ResetLargestAllocation();
        EXPECT_FALSE(LoadBytes(texture, bytes));
        EXPECT_LT(LargestAllocation(), 4096u);
        // A failed read files no mask texture in the context.
        EXPECT_TRUE(Context.MaskTextures.empty());
    }
}

TEST_F(TextureRecord, ShortPixelCountsGiveNoPixelsAndLongOnesAreCutToTheTexture)
{
    Context.EditorModeOn = true;
    struct Case {
        const char* Name;
        uint32_t Count;
        size_t Kept; // 0: no pixels at all
    } cases[] = {
        { "short", 6, 0 },
        { "long", 24, 16 },
        { "exact", 16, 16 },
    };
    // A count of 6 is below the 16 bytes a 2 x 2 texture needs, so no pixels are kept. A count of
    // 24 is read in full and the first 16 are kept, so the name after them still lines up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string pixels;
        for (uint32_t i = 0; i < c.Count; ++i)
            pixels += static_cast<char>(i + 1);
        // clang-format off
        const std::string bytes = RecordBytes()
            .I32(2).I32(2).I32(2).I32(2).U32(c.Count)
            .Raw(pixels)
            .Raw(RecordTail(10, "t.tga"))
            .Bytes;
        // clang-format on
        NbTexture texture;
        size_t consumed = 0;
        ASSERT_TRUE(LoadBytes(texture, bytes, &consumed));
        EXPECT_EQ(consumed, bytes.size());
        EXPECT_EQ(texture.FileName, "t.tga");
        EXPECT_EQ(PixelBytes(texture), pixels.substr(0, c.Kept));
    }

    // Planes shorter than the image fill what they cover; the rest of the mask is zero.
    Context.Version = 7;
    // clang-format off
    const std::string bytes = RecordBytes()
        .I32(2).I32(1).I32(2).I32(1)
        .Raw(std::string(8, '\x01')).U32(1)
        .Raw("\x10")
        .Raw("\x30")
        .Raw("\x20")
        .Raw("\xFF")
        .Raw(RecordTail(7, "x.tga"))
        .Bytes;
    // clang-format on
    NbTexture texture;
    NbTexture* made = nullptr;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    NbStreamReader reader(in);
    ASSERT_TRUE(texture.LoadFromStream(reader, &made));
    ASSERT_NE(made, nullptr);
    // The plane size 1 covers only the first pixel, and the second stays zero.
    const uint8_t expected[] = { 0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0 };
    EXPECT_EQ(std::memcmp(made->Pixels.get(), expected, sizeof expected), 0);
}

TEST_F(TextureRecord, AFewBytesClaimingAHugeTextureAreNeverInflated)
{
    Context.EditorModeOn = true;
    // 8192 x 8192 pixels claimed, 256 bytes of them present.
    // clang-format off
    const std::string bytes = RecordBytes()
        .I32(8192).I32(8192).I32(8192).I32(8192).U32(256)
        .Raw(std::string(256, 'p'))
        .Raw(RecordTail(10, "huge.tga"))
        .Bytes;
    // clang-format on
    NbTexture texture;
    ResetLargestAllocation();
    size_t consumed = 0;
    const bool read = LoadBytes(texture, bytes, &consumed);
    EXPECT_LT(LargestAllocation(), 4096u);
    EXPECT_FALSE(texture.Pixels);
    // Failing and reading without pixels are both allowed, but the 256 bytes must never grow to
    // the claimed 8192 * 8192 * 4.
    if (read) {
        EXPECT_EQ(consumed, bytes.size());
        ResetLargestAllocation();
        EXPECT_LT(SavedBytes(texture).size(), bytes.size()) << "saved without pixels";
        EXPECT_LT(LargestAllocation(), 4096u);
    }
}

TEST_F(TextureRecord, TheStoredAlphaTestFlagWinsOverTheScanFromVersion9On)
{
    // Every pixel opaque: a scan alone would set the flag.
    struct Case {
        // From version 9 the stored byte decides the flag. Before that the flag is set whatever
        // the pixels hold.
        int32_t Version;
        uint8_t Stored;
        bool Expected;
    } cases[] = {
        { 10, 0, false }, { 10, 1, true }, { 9, 0, false }, { 9, 1, true },
        { 8, 0, true }, // not stored before version 9: always set
    };
    for (const bool editor : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.Version) + " " + std::to_string(c.Stored) + " editor "
                + std::to_string(editor));
            Context.Version = c.Version;
            Context.EditorModeOn = editor;
            RecordBytes r;
            r.I32(2).I32(1).I32(2).I32(1);
            // From version 9 the pixels carry their count, 2 * 1 * 4 = 8. Before that they come
            // with no count.
            if (c.Version >= 9)
                r.U32(8);
            r.Raw(std::string("\x10\x20\x30\xFF\x11\x21\x31\xFF", 8));
            r.Raw(RecordTail(c.Version, "opaque.tga", 70, 0, c.Stored));
            NbTexture texture;
            texture.Id = 70;
            ASSERT_TRUE(LoadBytes(texture, r.Bytes));
            EXPECT_EQ(texture.AlphaTest, c.Expected);
        }
    }
}

using TextureImage = TextureFixture;
TEST_F(TextureImage, UpdateRectsSetsButNeverClearsTheAlphaTestFlag)
{
    struct Case {
        uint8_t Alpha;
        bool Before;
        bool After;
    } cases[] = {
        { 0, false, true },
        { 255, false, true },
        { 100, false, false },
        { 100, true, true },
    };
    for (const Case& c : cases) {
        NbTexture texture;
        Fill(texture, 4, 2, 3, 2, 255);
        // Pixel 7 of the 4 x 2 buffer is (3, 1), outside the 3 x 2 image, so its alpha byte is at
        // 4 * 7 + 3 = 31. Alpha 0 or 255 sets the flag, and 100 leaves it as it was.
        texture.Pixels[4 * 7 + 3] = c.Alpha; // the last pixel, in the margin
        texture.AlphaTest = c.Before;
        texture.UpdateRects();
        EXPECT_EQ(texture.AlphaTest, c.After) << int(c.Alpha) << " " << c.Before;
        // The margin pixel does not change the rects: rect 4 keeps width 3 and rect 2 keeps height
        // 2.
        EXPECT_EQ(texture.Rects[4].Width, 3);
        EXPECT_EQ(texture.Rects[2].Height, 2);
    }
    NbTexture empty;
    empty.Width = 5;
    empty.UpdateRects();
    EXPECT_FALSE(empty.AlphaTest) << "without pixels the flag is left alone";
    EXPECT_EQ(empty.Rects[0].Width, 5);
}

TEST_F(TextureImage, SetFromChannelsLaysPlanesOutAndFillsTheMargin)
{
    NbTexture texture;
    const std::vector<uint8_t> red { 1, 2, 3 }, green { 4, 5, 6 }, blue { 7, 8, 9 },
        alpha { 255, 0, 255 };
    // Without a GL context no handle is made, so the result is -1. A texture built from channels
    // is marked a mask.
    EXPECT_EQ(texture.SetFromChannels(3, 1, red, green, blue, alpha), -1);
    EXPECT_TRUE(texture.Mask);
    EXPECT_EQ(texture.TextureWidth, 4);
    EXPECT_EQ(texture.TextureHeight, 1);
    // Width 3 pads to 4, and the margin pixel is filled with 128, 128, 0, 255.
    const uint8_t expected[] = { 1, 4, 7, 255, 2, 5, 8, 0, 3, 6, 9, 255, 128, 128, 0, 255 };
    ASSERT_TRUE(texture.Pixels);
    EXPECT_EQ(std::memcmp(texture.Pixels.get(), expected, sizeof expected), 0);

    NbTexture tall;
    // Height 3 pads to 4, and the row below the image, starting at byte 12, gets the same fill.
    tall.SetFromChannels(1, 3, red, green, blue, alpha);
    EXPECT_EQ(tall.TextureHeight, 4);
    const uint8_t lastRow[] = { 128, 128, 0, 255 };
    EXPECT_EQ(std::memcmp(tall.Pixels.get() + 12, lastRow, 4), 0) << "rows below the image";
}

TEST_F(TextureImage, SetFromRgbAlphaFillsTheImageArea)
{
    Context.EditorModeOn = true;
    NbTexture texture;
    const std::vector<uint8_t> rgb { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, alpha { 10, 20, 30 };
    texture.SetFromRgbAlpha(3, 1, -1, rgb, alpha);
    const uint8_t expected[] = { 1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30 };
    ASSERT_TRUE(texture.Pixels);
    EXPECT_EQ(std::memcmp(texture.Pixels.get(), expected, sizeof expected), 0);

    NbTexture unfilled;
    // With empty colours the buffer is allocated but nothing is uploaded, so the handle stays -1.
    unfilled.SetFromRgbAlpha(3, 1, -1, {}, alpha);
    EXPECT_TRUE(unfilled.Pixels) << "without colours only the buffer is made";
    EXPECT_EQ(unfilled.Handle, -1);

    Context.EditorModeOn = false;
    NbTexture played;
    played.SetFromRgbAlpha(3, 1, -1, rgb, alpha);
    EXPECT_FALSE(played.Pixels) << "outside the editor the pixels go once the texture exists";
}

TEST_F(TextureImage, CopyPixelsTakesTheSourceImage)
{
    Context.EditorModeOn = true;
    NbTexture source;
    Fill(source, 4, 2, 3, 2, 100);
    source.AlphaTest = true;
    NbTexture copy;
    // The copy starts with a larger 8 x 8 buffer, which CopyPixels replaces with the source's
    // sizes.
    Fill(copy, 8, 8, 8, 8);
    copy.CopyPixels(&source);
    EXPECT_EQ(copy.TextureWidth, 4);
    EXPECT_EQ(copy.TextureHeight, 2);
    EXPECT_EQ(copy.Width, 3);
    EXPECT_EQ(PixelBytes(copy), PixelBytes(source));
    EXPECT_TRUE(copy.AlphaTest) << "the source's flag wins over the scan";
    // A null source leaves the copy's pixels as they were.
    copy.CopyPixels(nullptr);
    EXPECT_EQ(PixelBytes(copy), PixelBytes(source));

    NbTexture bare;
    bare.Width = 3;
    bare.TextureWidth = 4;
    bare.TextureHeight = 2;
    // A source with sizes but no pixels removes the copy's buffer.
    copy.CopyPixels(&bare);
    EXPECT_FALSE(copy.Pixels) << "a source without pixels leaves none";

    Context.NextId = 12;
    // Building from the image part takes id 12 from the context, uses it as the parent id as well,
    // and moves NextId on to 13.
    NbTexture fromImage(static_cast<const NbImage&>(source));
    EXPECT_EQ(fromImage.Id, 12);
    EXPECT_EQ(fromImage.ParentId, 12);
    EXPECT_EQ(Context.NextId, 13);
    EXPECT_EQ(PixelBytes(fromImage), PixelBytes(source));
}
