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
