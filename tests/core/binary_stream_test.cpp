#include <cstring>
#include <limits>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "core/binary_stream.h"

namespace {
std::string Bytes(wxMemoryOutputStream& out)
{
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}
} // namespace

TEST(BinaryStream, FieldsAreLittleEndianAndRoundTrip)
{
    wxMemoryOutputStream out;
    NbStreamWriter writer(out);
    writer.WriteInt32(-2);
    writer.WriteUInt16(0x1234);
    writer.WriteByte(0xAB);
    writer.WriteFloat(1.5f);
    writer.WriteDouble(-0.1);
    writer.WriteString("hp");
    ASSERT_TRUE(writer.Ok());

    const std::string bytes = Bytes(out);
    const std::string expectedStart("\xFE\xFF\xFF\xFF\x34\x12\xAB\x00\x00\xC0\x3F", 11);
    EXPECT_EQ(bytes.substr(0, 11), expectedStart);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x02\x00\x00\x00hp", 6));

    wxMemoryInputStream in(bytes.data(), bytes.size());
    NbStreamReader reader(in);
    EXPECT_EQ(reader.ReadInt32(), -2);
    EXPECT_EQ(reader.ReadUInt16(), 0x1234);
    EXPECT_EQ(reader.ReadByte(), 0xAB);
    EXPECT_EQ(reader.ReadFloat(), 1.5f);
    double d = reader.ReadDouble();
    double expected = -0.1;
    EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0); // bit-exact
    EXPECT_EQ(reader.ReadString(), "hp");
    EXPECT_TRUE(reader.Ok());
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(BinaryStream, ShortReadsFailAndStayFailed)
{
    const char bytes[] = { 1, 2, 3 };
    wxMemoryInputStream in(bytes, sizeof bytes);
    NbStreamReader reader(in);
    EXPECT_EQ(reader.ReadInt32(), 0);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.ReadByte(), 0); // nothing more is read after a failure
}

TEST(BinaryStream, AStringLongerThanTheStreamFailsWithoutAllocatingIt)
{
    const char bytes[] = { '\xFF', '\xFF', '\xFF', '\x7F', 'a', 'b' };
    wxMemoryInputStream in(bytes, sizeof bytes);
    NbStreamReader reader(in);
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_TRUE(reader.Failed());
}

TEST(BinaryStream, EmptyStringLeavesTheTargetAsItWas)
{
    const char bytes[] = { 0, 0, 0, 0, 1, 0, 0, 0, 'x' };
    wxMemoryInputStream in(bytes, sizeof bytes);
    NbStreamReader reader(in);
    std::string target = "kept";
    EXPECT_TRUE(reader.ReadStringInto(target));
    EXPECT_EQ(target, "kept");
    EXPECT_TRUE(reader.ReadStringInto(target));
    EXPECT_EQ(target, "x");
}

// A data file's name is at most 32,767 bytes, the longest the pack's index can count; a
// longer counted name is damage, while a text of any length is content and is read.
TEST(BinaryStream, ANameLongerThanAnyDataFilesNameFailsTheReaderUnread)
{
    const struct {
        size_t Length;
        bool Name; // read as a data file's name, else as a text
        bool Read;
    } cases[] = {
        { 32767, true, true },
        { 32768, true, false },
        { 1 << 20, true, false },
        { 32768, false, true },
        { 1 << 20, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Length) + (c.Name ? " as a name" : " as a text"));
        wxMemoryOutputStream out;
        {
            NbStreamWriter writer(out);
            writer.WriteString(std::string(c.Length, 'n'));
            writer.WriteInt32(7);
        }
        const std::string bytes = Bytes(out);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        NbStreamReader reader(in);
        std::string target = "kept";
        EXPECT_EQ(c.Name ? reader.ReadNameInto(target) : reader.ReadStringInto(target), c.Read);
        EXPECT_EQ(target.size(), c.Read ? c.Length : 4u);
        EXPECT_EQ(reader.ReadInt32(), c.Read ? 7 : 0);
        if (!c.Read) {
            EXPECT_EQ(in.TellI(), 4) << "only the count is read";
        }
    }
}

namespace {

// An output stream that keeps what reaches it and counts the writes it gets; it takes at
// most `Room` bytes in all.
class CountingOutput : public wxOutputStream {
public:
    std::string Bytes;
    size_t Writes = 0;
    size_t Room = std::numeric_limits<size_t>::max();

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        ++Writes;
        const size_t taken = std::min(size, Room - Bytes.size());
        Bytes.append(static_cast<const char*>(buffer), taken);
        return taken;
    }
};

// Twenty thousand small records, as "Game.cnf" holds them for as many game properties.
void WriteRecords(NbStreamWriter& writer)
{
    for (int i = 0; i < 20000; ++i) {
        writer.WriteByte(1);
        writer.WriteString("property" + std::to_string(i));
        writer.WriteUInt32(1);
        writer.WriteInt32(i);
    }
}

} // namespace

TEST(BinaryStream, SmallFieldsReachTheStreamInLargeBlocksAndInOrder)
{
    // The bytes the records must arrive as, made without the writer.
    const auto le32 = [](uint32_t value) {
        std::string bytes;
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<char>(value >> (8 * b)));
        return bytes;
    };
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "property" + std::to_string(i);
        expected += "\x01" + le32(static_cast<uint32_t>(name.size())) + name + le32(1)
            + le32(static_cast<uint32_t>(i));
    }

    const struct {
        const char* How;
        int Ending; // 0: the writer goes, 1: Ok(), 2: Flush()
    } endings[] = { { "at the writer's end", 0 }, { "by Ok", 1 }, { "by Flush", 2 } };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.How);
        CountingOutput out;
        {
            NbStreamWriter writer(out);
            WriteRecords(writer);
            if (ending.Ending == 1) {
                EXPECT_TRUE(writer.Ok());
            }
            if (ending.Ending == 2) {
                EXPECT_TRUE(writer.Flush());
            }
            if (ending.Ending != 0) {
                EXPECT_EQ(out.Bytes.size(), expected.size()) << "all there before the end";
            }
        }
        EXPECT_EQ(out.Bytes, expected);
        // A write per field would be 80,000 writes (and as many reallocations of a memory
        // stream); blocks of a few kilobytes or more make a few dozen.
        EXPECT_LT(out.Writes, out.Bytes.size() / 4096 + 2);
    }

    // A block larger than the writer holds goes through whole, after what came before it.
    CountingOutput out;
    const std::string large(300000, 'x');
    {
        NbStreamWriter writer(out);
        writer.WriteInt16(7);
        writer.WriteBytes(large.data(), large.size());
        writer.WriteByte(9);
    }
    EXPECT_EQ(out.Bytes, std::string("\x07\x00", 2) + large + "\x09");
}

TEST(BinaryStream, AStreamThatRefusesBytesFailsTheWriter)
{
    CountingOutput out;
    out.Room = 1000;
    NbStreamWriter writer(out);
    WriteRecords(writer);
    EXPECT_FALSE(writer.Ok());
    EXPECT_EQ(out.Bytes.size(), 1000u);
    EXPECT_FALSE(writer.Flush());
}
