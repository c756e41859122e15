// Listing a data pack (`nbpack list`): the index as the engine reads it, each block checked
// only for where it lies, nothing inflated, so a pack whose index claims gigabytes lists at
// once.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <zlib.h>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_listing.h"

namespace {

constexpr uint32_t MiB = 1u << 20;

void Append16(std::string& bytes, uint16_t value)
{
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

void Append32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string Compressed(const std::string& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
        reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

// A valid zlib stream that inflates to `mebibytes` MiB of zeros (at least 3): each MiB is
// deflated on its own behind a full flush, so the middle piece is the same every time and
// is repeated instead of compressed again; the checksum is combined the same way.
std::string ZeroBomb(uint32_t mebibytes)
{
    const std::string zeros(MiB, '\0');
    z_stream zs {};
    deflateInit(&zs, 9);
    const auto piece = [&](int flush) {
        std::string out(2 * MiB, '\0');
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = MiB;
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, flush);
        out.erase(out.size() - zs.avail_out); // the unused tail
        return out;
    };
    std::string stream = piece(Z_FULL_FLUSH); // with the zlib header
    const std::string middle = piece(Z_FULL_FLUSH);
    const std::string last = piece(Z_FINISH); // the final block and a checksum to replace
    deflateEnd(&zs);
    for (uint32_t i = 0; i + 2 < mebibytes; ++i)
        stream += middle;
    stream += last.substr(0, last.size() - 4);

    const uLong zeroChecksum = adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), MiB);
    uLong checksum = adler32(0, nullptr, 0);
    for (uint32_t i = 0; i < mebibytes; ++i)
        checksum = adler32_combine(checksum, zeroChecksum, MiB);
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.push_back(static_cast<char>((checksum >> shift) & 0xFF));
    return stream;
}

// One record of a pack laid out by hand, with its block: the block's length field and the
// record's offset can be pushed past what the pack holds.
struct HandRecord {
    std::string Name;
    uint32_t InflatedSize;
    std::string Stream;
    uint32_t ExtraLength = 0;
    uint32_t ExtraOffset = 0;
};

std::string HandPack(const std::vector<HandRecord>& records)
{
    uint32_t dataBase = 8;
    for (const HandRecord& record : records)
        dataBase += static_cast<uint32_t>(2 + record.Name.size() + 8);
    std::string index, blocks;
    Append32(index, dataBase);
    Append32(index, static_cast<uint32_t>(records.size()));
    for (const HandRecord& record : records) {
        Append16(index, static_cast<uint16_t>(record.Name.size()));
        index += record.Name;
        Append32(index, record.InflatedSize);
        Append32(index, static_cast<uint32_t>(blocks.size()) + record.ExtraOffset);
        Append32(blocks, static_cast<uint32_t>(record.Stream.size()) + record.ExtraLength);
        blocks += record.Stream;
    }
    return index + blocks;
}

// A pack in memory (the bytes stay the caller's) that counts the bytes read from it.
class CountingPack : public wxMemoryInputStream {
public:
    explicit CountingPack(const std::string& bytes)
        : wxMemoryInputStream(bytes.data(), bytes.size())
    {
    }
    size_t BytesRead = 0;

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        const size_t read = wxMemoryInputStream::OnSysRead(buffer, size);
        BytesRead += read;
        return read;
    }
};

TEST(DataPackTool, ListingReadsTheIndexAndBlockLengthsAndNeverInflatesAnEntry)
{
    const uint32_t bombSize = 4095 * MiB; // claimed and true: 4 GiB of zeros in 4 MB
    const std::vector<HandRecord> records = {
        { "Levels\\Start.level", 5, Compressed("start") },
        { "levels/bomb.level", bombSize, ZeroBomb(4095) },
        // More than deflate can make of a block of this length.
        { "fonts/liar.tga", 0xFFFFFFFF, Compressed("x") },
        { "anim/gone.ani", 4, Compressed("gone"), 0, 0x7FFF0000 },
        // Last in the pack: its length runs one byte past the end.
        { "anim/long.ani", 4, Compressed("long"), 1 },
    };
    const std::string bytes = HandPack(records);
    ASSERT_GT(bytes.size(), 4u * 1000 * 1000) << "the bomb's block passes the ratio check";

    CountingPack pack(bytes);
    NbPackListing listing;
    ASSERT_TRUE(ListDataPack(pack, listing));
    struct Expected {
        const char* Name;
        uint32_t Size;
        bool Damaged;
    };
    // By offset: the one pushed past the end comes last.
    const Expected expected[] = {
        { "levels/start.level", 5, false },
        { "levels/bomb.level", bombSize, false },
        { "fonts/liar.tga", 0xFFFFFFFF, true },
        { "anim/long.ani", 4, true },
        { "anim/gone.ani", 4, true },
    };
    ASSERT_EQ(listing.Entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(listing.Entries[i].Name, expected[i].Name);
        EXPECT_EQ(listing.Entries[i].Index.InflatedSize, expected[i].Size);
        EXPECT_EQ(listing.Entries[i].Damaged, expected[i].Damaged);
    }
    EXPECT_TRUE(std::is_sorted(listing.Entries.begin(), listing.Entries.end(),
        [](const auto& a, const auto& b) { return a.Index.Offset < b.Index.Offset; }));
    EXPECT_LE(pack.BytesRead, listing.DataBase + 4 * records.size())
        << "only the index and each block's length are read";

    // The tool prints the same, and says that some entries are damaged.
    NbTempDir folder;
    const std::string packPath = folder.Write("Game.dat", bytes).string();
    const NbProgramResult run
        = NbRunProgram({ .Args = { NB_BINARY_DIR "/tools/packer/nbpack", "list", packPath } },
            std::chrono::seconds(60));
    ASSERT_TRUE(run.Finished) << "listing a pack inflates nothing and ends at once";
    EXPECT_EQ(run.ExitCode, 1);
    const size_t bomb = run.Stdout.find("levels/bomb.level");
    ASSERT_NE(bomb, std::string::npos) << run.Stdout;
    const std::string bombLine = run.Stdout.substr(bomb, run.Stdout.find('\n', bomb) - bomb);
    EXPECT_NE(bombLine.find(std::to_string(bombSize) + " bytes at"), std::string::npos);
    EXPECT_EQ(bombLine.find("DAMAGED"), std::string::npos);
    EXPECT_NE(run.Stdout.find("5 entries"), std::string::npos) << run.Stdout;

    // A pack whose index cannot be read lists nothing.
    const std::string cutBytes = bytes.substr(0, 20);
    CountingPack cut(cutBytes);
    EXPECT_FALSE(ListDataPack(cut, listing));
    EXPECT_TRUE(listing.Entries.empty());
}

} // namespace
