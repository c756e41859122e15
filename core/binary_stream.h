// Little-endian field readers and writers over the toolkit's streams, shared by every
// record the engine stores (entities, properties, textures, levels, "Game.cnf").
// A reader remembers a short read, so record readers can stop at the end of a stream
// instead of trusting counts from the file.
#pragma once

#include <cstdint>
#include <string>

class wxInputStream;
class wxOutputStream;

class NbStreamReader {
public:
    explicit NbStreamReader(wxInputStream& stream)
        : Stream(stream)
    {
    }

    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    uint8_t ReadByte();
    float ReadFloat();
    double ReadDouble();
    // A 32-bit byte count, then the bytes, no terminator. Counts beyond what the stream
    // still holds fail the reader instead of allocating them.
    std::string ReadString();
    // As ReadString, but a count of 0 leaves `target` as it was (the level and entity
    // records' rule); returns false on a short read.
    bool ReadStringInto(std::string& target);
    bool ReadBytes(void* buffer, size_t count);
    bool Skip(uint64_t count);

    // True while every read so far got all its bytes.
    bool Ok() const { return Good; }
    bool Failed() const { return !Good; }
    // Bytes left when the stream knows its length, else UINT64_MAX.
    uint64_t Remaining() const;

    wxInputStream& Underlying() { return Stream; }

private:
    wxInputStream& Stream;
    bool Good = true;
};

class NbStreamWriter {
public:
    explicit NbStreamWriter(wxOutputStream& stream)
        : Stream(stream)
    {
    }

    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteByte(uint8_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteString(const std::string& value);
    void WriteBytes(const void* buffer, size_t count);

    // True while every write so far was taken whole.
    bool Ok() const { return Good; }

private:
    wxOutputStream& Stream;
    bool Good = true;
};
