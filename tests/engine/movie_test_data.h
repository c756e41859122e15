// Shared by the movie tests: the committed fixtures, and program-stream pieces built byte by
// byte for the cases the fixtures do not show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using NbBytes = std::vector<uint8_t>;

// A file of tests/data/movie.
NbBytes MovieFixture(const std::string& name);

NbBytes Concat(std::initializer_list<NbBytes> parts);

// The five bytes of a 33-bit time stamp behind the 4-bit prefix.
NbBytes TimeStampBytes(uint8_t prefix, uint64_t stamp);

// Pack headers: MPEG-1 (12 bytes) and MPEG-2 (14 bytes and `stuffing` bytes).
NbBytes Mpeg1Pack();
NbBytes Mpeg2Pack(int stuffing);

struct NbPesOptions {
    bool Pts = false;
    bool Dts = false;
    uint64_t PtsValue = 0;
    uint64_t DtsValue = 0;
    int Stuffing = 0; // MPEG-1: 0xFF bytes before the rest
    bool BufferSize = false; // MPEG-1: the 2-byte buffer size field
    int ExtraHeaderData = 0; // MPEG-2: header data beyond the time stamps
    int LengthAdjust = 0; // added to the true packet length (damaged packets)
};

// A packet of stream `id` carrying `payload`, with an MPEG-1 or MPEG-2 packet header.
NbBytes Mpeg1Packet(uint8_t id, const NbBytes& payload, const NbPesOptions& options = {});
NbBytes Mpeg2Packet(uint8_t id, const NbBytes& payload, const NbPesOptions& options = {});
// A stream of its own kind (system header, padding): the 6-byte header and `length` bytes.
NbBytes PlainPacket(uint8_t id, size_t length, uint8_t fill = 0x55);

inline const NbBytes ProgramEnd { 0x00, 0x00, 0x01, 0xB9 };
inline const NbBytes SequenceEnd { 0x00, 0x00, 0x01, 0xB7 };
