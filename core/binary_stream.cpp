// Little-endian stream fields.
#include "core/binary_stream.h"

#include <bit>
#include <cstring>
#include <limits>

#include <wx/stream.h>

#include "core/data_names.h"

namespace {

// Builds the value from the lowest byte up in the unsigned type, so the result does not depend on
// the host's byte order. Each byte is widened to U before its shift, so a high byte of 0x80 or
// more never shifts through a signed int. The bytes 0x34 0x12 read as uint16_t give 0x1234. For a
// signed T the last cast keeps the bits, so FF FF read as int16_t is -1.
template <typename T> T FromLittleEndian(const uint8_t* bytes)
{
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
    return static_cast<T>(value);
}

// The mirror of FromLittleEndian, lowest byte first: int32_t -2 becomes 0xFFFFFFFE and is written
// FE FF FF FF.
template <typename T> void ToLittleEndian(T value, uint8_t* bytes)
{
    using U = std::make_unsigned_t<T>;
    U raw = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
}

} // namespace

// Once a read comes short the reader stays failed, and every later read returns false without
// touching the stream. A record reader can therefore check Ok once, at the end.
bool NbStreamReader::ReadBytes(void* buffer, size_t count)
{
    if (!Good)
        return false;
    if (count == 0)
        return true;
    Stream.Read(buffer, count);
    // On a partial read the buffer holds only some of the bytes; callers go by the false return
    // and ignore them.
    if (Stream.LastRead() != count) {
        Good = false;
        return false;
    }
    return true;
}

// Reads and discards rather than seeking, so it also works on streams that cannot seek. 10000
// bytes go as 4096, 4096 and 1808.
bool NbStreamReader::Skip(uint64_t count)
{
    char scratch[4096];
    while (count > 0 && Good) {
        size_t chunk = count > sizeof(scratch) ? sizeof(scratch) : static_cast<size_t>(count);
        if (!ReadBytes(scratch, chunk))
            return false;
        count -= chunk;
    }
    return Good;
}

// With an unknown length or position, or a position past the end, this returns the largest value,
// so bound checks made against it never reject anything.
uint64_t NbStreamReader::Remaining() const
{
    wxFileOffset length = Stream.GetLength();
    wxFileOffset position = Stream.TellI();
    if (length == wxInvalidOffset || position == wxInvalidOffset || position > length)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(length - position);
}

// Each field reads as 0 on a short read; only Ok tells that apart from a stored 0.
#define NB_READ_FIELD(Type, Name)                                                                  \
    Type NbStreamReader::Name()                                                                    \
    {                                                                                              \
        uint8_t bytes[sizeof(Type)] = {};                                                          \
        if (!ReadBytes(bytes, sizeof(bytes)))                                                      \
            return 0;                                                                              \
        return FromLittleEndian<Type>(bytes);                                                      \
    }
NB_READ_FIELD(int32_t, ReadInt32)
NB_READ_FIELD(uint32_t, ReadUInt32)
NB_READ_FIELD(int16_t, ReadInt16)
NB_READ_FIELD(uint16_t, ReadUInt16)
#undef NB_READ_FIELD

uint8_t NbStreamReader::ReadByte()
{
    uint8_t value = 0;
    ReadBytes(&value, 1);
    return Good ? value : 0;
}

// Takes the bit pattern as a float; a short read gives 0 bits, which is 0.0f.
float NbStreamReader::ReadFloat()
{
    return std::bit_cast<float>(ReadUInt32());
}

double NbStreamReader::ReadDouble()
{
    uint8_t bytes[8] = {};
    if (!ReadBytes(bytes, sizeof(bytes)))
        return 0.0;
    return std::bit_cast<double>(FromLittleEndian<uint64_t>(bytes));
}

// The only bound is what the stream still holds, through Remaining in ReadCounted.
std::string NbStreamReader::ReadString()
{
    return ReadCounted(std::numeric_limits<uint32_t>::max());
}

std::string NbStreamReader::ReadName()
{
    return ReadCounted(NbLongestDataName);
}

// The length limit is checked before Remaining, so a name count too long fails without any
// allocation. A count of 5 with 3 bytes left fails before the resize. A count of 0 returns empty
// with the reader still good, which Keep treats as "leave the target".
std::string NbStreamReader::ReadCounted(uint32_t longest)
{
    std::string value;
    uint32_t count = ReadUInt32();
    if (!Good || count == 0)
        return value;
    if (count > longest) {
        Good = false;
        return value;
    }
    if (count > Remaining()) {
        Good = false;
        return value;
    }
    // Streams that do not know their length are read in steps, so a huge count from a
    // damaged file fails at the end of the stream rather than in one giant allocation.
    constexpr uint32_t Step = 1u << 20;
    while (count > 0 && Good) {
        uint32_t chunk = count > Step ? Step : count;
        size_t old = value.size();
        value.resize(old + chunk);
        // A short read throws away what was gathered, so a failed read always returns an empty
        // string.
        if (!ReadBytes(value.data() + old, chunk))
            value.clear();
        count -= chunk;
    }
    return value;
}

bool NbStreamReader::ReadStringInto(std::string& target)
{
    return Keep(ReadString(), target);
}

bool NbStreamReader::ReadNameInto(std::string& target)
{
    return Keep(ReadName(), target);
}

// An empty value with a good reader leaves target unchanged; a non-empty value is moved in, not
// copied.
bool NbStreamReader::Keep(std::string value, std::string& target) const
{
    if (!Good)
        return false;
    if (!value.empty())
        target = std::move(value);
    return true;
}

// A single short write clears Good for the rest of the writer's life.
void NbStreamWriter::Pass(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    Stream.Write(buffer, count);
    if (Stream.LastWrite() != count)
        Good = false;
}

// Held bytes are flushed first when the new ones would overflow the block, which keeps output
// order. With 60 KiB held, an 8 KiB write flushes the 60 KiB and then holds the 8 KiB. A 100 KiB
// write flushes and then passes straight through.
void NbStreamWriter::WriteBytes(const void* buffer, size_t count)
{
    if (Held.size() + count > BlockSize)
        Flush();
    // A block as large as the writer holds goes on its own, without a copy.
    if (count >= BlockSize) {
        Pass(buffer, count);
        return;
    }
    // The block grows as it fills, so a writer of a small record stays small.
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Held.insert(Held.end(), bytes, bytes + count);
}

// Held is cleared even when the write failed, so nothing is sent twice; the result reports every
// write so far.
bool NbStreamWriter::Flush()
{
    Pass(Held.data(), Held.size());
    Held.clear();
    return Good;
}

#define NB_WRITE_FIELD(Type, Name)                                                                 \
    void NbStreamWriter::Name(Type value)                                                          \
    {                                                                                              \
        uint8_t bytes[sizeof(Type)];                                                               \
        ToLittleEndian<Type>(value, bytes);                                                        \
        WriteBytes(bytes, sizeof(bytes));                                                          \
    }
NB_WRITE_FIELD(int32_t, WriteInt32)
NB_WRITE_FIELD(uint32_t, WriteUInt32)
NB_WRITE_FIELD(int16_t, WriteInt16)
NB_WRITE_FIELD(uint16_t, WriteUInt16)
#undef NB_WRITE_FIELD

void NbStreamWriter::WriteByte(uint8_t value)
{
    WriteBytes(&value, 1);
}

void NbStreamWriter::WriteFloat(float value)
{
    WriteUInt32(std::bit_cast<uint32_t>(value));
}

void NbStreamWriter::WriteDouble(double value)
{
    uint8_t bytes[8];
    ToLittleEndian<uint64_t>(std::bit_cast<uint64_t>(value), bytes);
    WriteBytes(bytes, sizeof(bytes));
}

// The count, then the bytes with no terminator, the layout ReadCounted expects.
void NbStreamWriter::WriteString(const std::string& value)
{
    WriteUInt32(static_cast<uint32_t>(value.size()));
    WriteBytes(value.data(), value.size());
}
