// Little-endian field readers and writers over the toolkit's streams, shared by every
// record the engine stores (entities, properties, textures, levels, "Game.cnf").
// A reader remembers a short read, so record readers can stop at the end of a stream
// instead of trusting counts from the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    // As ReadStringInto, for a counted string that names a data file. A count longer than
    // any data file's name is damage: the reader fails there, as at a short read, without
    // reading or holding the bytes.
    bool ReadNameInto(std::string& target);
    std::string ReadName();
    bool ReadBytes(void* buffer, size_t count);
    bool Skip(uint64_t count);

    // True while every read so far got all its bytes.
    bool Ok() const { return Good; }
    bool Failed() const { return !Good; }
    // Bytes left when the stream knows its length, else UINT64_MAX.
    uint64_t Remaining() const;

    wxInputStream& Underlying() { return Stream; }

private:
    // A counted string of at most `longest` bytes; a longer count fails the reader.
    std::string ReadCounted(uint32_t longest);
    // A string of length 0 leaves `target` as it was; false once the reader has failed.
    bool Keep(std::string value, std::string& target) const;

    wxInputStream& Stream;
    bool Good = true;
};

// Fields are gathered and handed to the stream in blocks: a memory stream grows by
// reallocating at every write it gets, so tens of thousands of small fields written one by
// one took minutes. The bytes reach the stream by Flush, by Ok, or when the writer goes;
// read a stream only after one of them.
class NbStreamWriter {
public:
    explicit NbStreamWriter(wxOutputStream& stream)
        : Stream(stream)
    {
    }
    ~NbStreamWriter() { Flush(); }
    NbStreamWriter(const NbStreamWriter&) = delete;
    NbStreamWriter& operator=(const NbStreamWriter&) = delete;

    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteByte(uint8_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteString(const std::string& value);
    void WriteBytes(const void* buffer, size_t count);

    // Hands the bytes still held to the stream; true while every write so far was taken
    // whole.
    bool Flush();
    // The same: whether the writes succeeded is known only once their bytes have reached
    // the stream.
    bool Ok() { return Flush(); }

private:
    // How many bytes are gathered before they go to the stream.
    static constexpr size_t BlockSize = 64 * 1024;
    void Pass(const void* buffer, size_t count);

    wxOutputStream& Stream;
    std::vector<uint8_t> Held;
    bool Good = true;
};
