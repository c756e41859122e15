/*
 * Builds MPEG program-stream bytes for the demuxer tests: it reads committed fixtures from the
 * source tree, and assembles pack headers, video packets and plain packets byte by byte.
 * Mpeg1Packet and Mpeg2Packet build a packet header from NbPesOptions, and WithLength then puts
 * the start code, the stream id and the 16-bit length in front of that header and its payload.
 * Concat joins the pieces into one stream.
 */
#include "tests/engine/movie_test_data.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

NbBytes MovieFixture(const std::string& name)
{
    // NB_SOURCE_DIR comes from the build, so the fixtures are found whatever the working
    // directory. A missing file throws, which fails the test instead of handing on an empty
    // stream.
    const std::string path = std::string(NB_SOURCE_DIR) + "/tests/data/movie/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + path);
    return NbBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

NbBytes Concat(std::initializer_list<NbBytes> parts)
{
    NbBytes all;
    for (const NbBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

NbBytes TimeStampBytes(uint8_t prefix, uint64_t stamp)
{
    // Splits the low 33 bits of the stamp into 3, 15 and 15 bits, each group followed by a marker
    // bit of 1. Bits above 32 are dropped. For example, prefix 0x2 with stamp 3600 gives 21 00 01
    // 1C 21.
    return {
        uint8_t((prefix << 4) | ((stamp >> 29) & 0x0E) | 1),
        uint8_t(stamp >> 22),
        uint8_t(((stamp >> 14) & 0xFE) | 1),
        uint8_t(stamp >> 7),
        uint8_t(((stamp << 1) & 0xFE) | 1),
    };
}

NbBytes Mpeg1Pack()
{
    return { 0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91 };
}

NbBytes Mpeg2Pack(int stuffing)
{
    // The low three bits of the last byte hold the stuffing count, so `stuffing` must stay within
    // 0 to 7.
    NbBytes pack { 0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3,
        uint8_t(0xF8 | stuffing) };
    pack.insert(pack.end(), size_t(stuffing), 0xFF);
    return pack;
}

namespace {

NbBytes WithLength(uint8_t id, const NbBytes& header, const NbBytes& payload, int adjust)
{
    // The length counts the header and payload but not the 6 bytes written before them. For
    // example, an MPEG-1 packet with no options and 16 payload bytes gets 1 + 16 = 17, written as
    // 00 11.
    const size_t length = header.size() + payload.size() + size_t(adjust);
    NbBytes packet { 0x00, 0x00, 0x01, id, uint8_t(length >> 8), uint8_t(length) };
    packet.insert(packet.end(), header.begin(), header.end());
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

} // namespace

NbBytes Mpeg1Packet(uint8_t id, const NbBytes& payload, const NbPesOptions& options)
{
    // The order is stuffing, then the buffer size field, then the stamps. With no presentation
    // stamp a single 0x0F byte ends the header, so Dts without Pts writes no stamp at all.
    NbBytes header(size_t(options.Stuffing), 0xFF);
    if (options.BufferSize)
        header.insert(header.end(), { 0x60, 0x2E });
    if (options.Pts && options.Dts) {
        header = Concat({ header, TimeStampBytes(0x3, options.PtsValue),
            TimeStampBytes(0x1, options.DtsValue) });
    } else if (options.Pts) {
        header = Concat({ header, TimeStampBytes(0x2, options.PtsValue) });
    } else {
        header.push_back(0x0F);
    }
    return WithLength(id, header, payload, options.LengthAdjust);
}

NbBytes Mpeg2Packet(uint8_t id, const NbBytes& payload, const NbPesOptions& options)
{
    NbBytes data;
    uint8_t flags = 0;
    if (options.Pts && options.Dts) {
        flags = 0xC0;
        data = Concat(
            { TimeStampBytes(0x3, options.PtsValue), TimeStampBytes(0x1, options.DtsValue) });
    } else if (options.Pts) {
        flags = 0x80;
        data = TimeStampBytes(0x2, options.PtsValue);
    }
    data.insert(data.end(), size_t(options.ExtraHeaderData), 0xFF);
    // The third byte counts the stamps and the extra 0xFF bytes. For example, Pts with
    // ExtraHeaderData 200 gives 5 + 200 = 205 bytes after the three fixed bytes.
    NbBytes header { 0x81, flags, uint8_t(data.size()) };
    header.insert(header.end(), data.begin(), data.end());
    return WithLength(id, header, payload, options.LengthAdjust);
}

NbBytes PlainPacket(uint8_t id, size_t length, uint8_t fill)
{
    // Unlike WithLength, the length here is exactly the fill that follows, with no header of its
    // own.
    NbBytes packet { 0x00, 0x00, 0x01, id, uint8_t(length >> 8), uint8_t(length) };
    packet.insert(packet.end(), length, fill);
    return packet;
}
