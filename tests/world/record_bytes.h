// Building and reading record bytes in tests: a little-endian byte builder for
// hand-made records, and helpers that save an object to bytes or read it back.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include <wx/mstream.h>

#include "core/binary_stream.h"

// Appends fields to Bytes in little-endian order, and each call returns the builder so that calls
// can be chained.
class RecordBytes {
public:
    RecordBytes& I32(int32_t value)
    {
        // The low byte is shifted out first, so I32(0x01020304) appends 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            Bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    // Gives the same bytes as I32 for the same bit pattern; only the parameter type differs.
    RecordBytes& U32(uint32_t value) { return I32(static_cast<int32_t>(value)); }
    RecordBytes& Byte(uint8_t value)
    {
        Bytes.push_back(static_cast<char>(value));
        return *this;
    }
    // Writes the float's bit pattern rather than a converted integer value.
    RecordBytes& F32(float value) { return I32(std::bit_cast<int32_t>(value)); }
    RecordBytes& F64(double value)
    {
        // The low 32 bits go first, then the high ones, so all eight bytes stay little-endian as a
        // whole.
        uint64_t raw = std::bit_cast<uint64_t>(value);
        I32(static_cast<int32_t>(raw & 0xFFFFFFFFu));
        return I32(static_cast<int32_t>(raw >> 32));
    }
    RecordBytes& Str(const std::string& value)
    {
        // A 4-byte length prefix is followed by the characters, with no terminator; Raw writes the
        // same characters without the prefix.
        U32(static_cast<uint32_t>(value.size()));
        Bytes += value;
        return *this;
    }
    RecordBytes& Raw(const std::string& value)
    {
        Bytes += value;
        return *this;
    }

    std::string Bytes;
};

// What `object.SaveToStream` writes.
template <typename T> std::string SavedBytes(T& object)
{
    wxMemoryOutputStream out;
    NbStreamWriter writer(out);
    object.SaveToStream(writer);
    // Flushing comes before the size is read, so anything the writer still holds reaches `out`
    // first.
    writer.Flush();
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Reads `bytes` with `object.LoadFromStream`; `consumed` gets how many bytes it took.
template <typename T>
bool LoadBytes(T& object, const std::string& bytes, size_t* consumed = nullptr)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    NbStreamReader reader(in);
    bool ok = object.LoadFromStream(reader);
    if (consumed != nullptr)
        *consumed = static_cast<size_t>(in.TellI());
    return ok;
}

// Writes two upper-case hex digits per byte, separated by single spaces: bytes 0x01 0xAB give "01
// AB", and empty input gives empty text.
inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}
