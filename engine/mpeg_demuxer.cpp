// The program-stream demultiplexer. Each header is read by a pure function that either
// asks for more bytes or says what the header is; the demultiplexer keeps a header that
// straddles two chunks in DemuxHeader and reads it again once more bytes have come.
#include "engine/mpeg_demuxer.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace {

enum class HeaderKind {
    NeedMore, // the header needs `Need` bytes before it can be read
    Resync, // no start code here: move on by one byte
    ProgramEnd,
    Skip, // a header of `Length` bytes, then `SkipAfter` bytes that go nowhere
    VideoPacket, // a header of `Length` bytes, then `Payload` bytes of video
};

struct Header {
    HeaderKind Kind = HeaderKind::NeedMore;
    size_t Need = 0;
    size_t Length = 0;
    size_t SkipAfter = 0;
    size_t Payload = 0;
    bool HasTimeStamps = false;
    uint32_t Presentation = 0;
    uint32_t Decoding = 0;
    const char* Note = nullptr; // written to the log once the header is taken
};

Header NeedBytes(size_t count)
{
    Header header;
    header.Need = count;
    return header;
}

Header Taken(HeaderKind kind, size_t length, size_t skipAfter = 0)
{
    Header header;
    header.Kind = kind;
    header.Length = length;
    header.SkipAfter = skipAfter;
    return header;
}

// The low 32 bits of a 33-bit time stamp in its five bytes: 4 bits of prefix, bits 32-30,
// a marker, bits 29-15, a marker, bits 14-0, a marker.
uint32_t TimeStamp(const uint8_t* p)
{
    return (uint32_t((p[0] >> 1) & 0x03) << 30) | (uint32_t(p[1]) << 22)
        | (uint32_t(p[2] >> 1) << 15) | (uint32_t(p[3]) << 7) | uint32_t(p[4] >> 1);
}

uint32_t BigEndian16(const uint8_t* p)
{
    return (uint32_t(p[0]) << 8) | p[1];
}

// Every length read here is checked against `have` before the byte is looked at, and a
// header never asks for more than the demultiplexer can hold.
Header ReadVideoPacket(const uint8_t* h, size_t have)
{
    if (have < 7)
        return NeedBytes(7);
    const size_t packetEnd = 6 + BigEndian16(h + 4);
    Header header;
    header.Kind = HeaderKind::VideoPacket;
    size_t length = 0;
    if ((h[6] & 0xC0) == 0x80) {
        // MPEG-2: 9 bytes, then as many as the header-data length says.
        if (have < 9)
            return NeedBytes(9);
        const size_t dataLength = h[8];
        length = 9 + dataLength;
        if (have < length)
            return NeedBytes(length);
        const unsigned stampFlags = h[7] >> 6;
        // Only stamps that lie inside the header are read: a damaged header-data length
        // must not turn payload bytes into time stamps.
        if ((stampFlags & 2) && dataLength >= 5) {
            header.HasTimeStamps = true;
            header.Presentation = TimeStamp(h + 9);
            header.Decoding
                = (stampFlags == 3 && dataLength >= 10) ? TimeStamp(h + 14) : header.Presentation;
        }
    } else {
        // MPEG-1: stuffing, an optional buffer size, then the time stamps.
        size_t at = 6;
        for (;;) {
            if (have <= at)
                return NeedBytes(at + 1);
            if (h[at] != 0xFF)
                break;
            if (++at == 24) {
                // Reading goes on with the byte after 18 stuffing bytes as it stands.
                header.Note = "too much stuffing\n";
                if (have <= at)
                    return NeedBytes(at + 1);
                break;
            }
        }
        if ((h[at] & 0xC0) == 0x40) {
            at += 2;
            if (have <= at)
                return NeedBytes(at + 1);
        }
        switch (h[at] >> 4) {
        case 0x2:
            length = at + 5;
            break;
        case 0x3:
            length = at + 10;
            break;
        default:
            length = at + 1;
            break;
        }
        if (have < length)
            return NeedBytes(length);
        if (length > at + 1) {
            header.HasTimeStamps = true;
            header.Presentation = TimeStamp(h + at);
            header.Decoding = length == at + 10 ? TimeStamp(h + at + 5) : header.Presentation;
        }
    }
    header.Length = length;
    // A damaged packet whose header runs past its own length carries no payload; reading
    // goes on after the header and finds the next start code.
    header.Payload = packetEnd > length ? packetEnd - length : 0;
    return header;
}

Header ReadHeader(const uint8_t* h, size_t have)
{
    // Start code 00 00 01: decided byte by byte, so a chunk boundary changes nothing.
    for (size_t i = 0; i < 3; ++i) {
        if (have <= i)
            return NeedBytes(4);
        if (h[i] != (i < 2 ? 0x00 : 0x01))
            return Taken(HeaderKind::Resync, 1);
    }
    if (have < 4)
        return NeedBytes(4);
    const uint8_t id = h[3];
    if (id == 0xB9)
        return Taken(HeaderKind::ProgramEnd, 4);
    if (id == 0xBA) {
        if (have < 5)
            return NeedBytes(5);
        if ((h[4] & 0xC0) == 0x40) {
            if (have < 14)
                return NeedBytes(14);
            return Taken(HeaderKind::Skip, 14, h[13] & 0x07); // MPEG-2 and its stuffing
        }
        if ((h[4] & 0xF0) == 0x20)
            return Taken(HeaderKind::Skip, 5, 7); // MPEG-1: 12 bytes
        Header weird = Taken(HeaderKind::Skip, 5);
        weird.Note = "weird pack header\n";
        return weird;
    }
    if (id == 0xE0)
        return ReadVideoPacket(h, have);
    if (id < 0xB9)
        return Taken(HeaderKind::Skip, 4); // a start code of the video inside, out of place
    // The system header and every other stream: the header and its packet length.
    if (have < 6)
        return NeedBytes(6);
    return Taken(HeaderKind::Skip, 6, BigEndian16(h + 4));
}

} // namespace

NbMpegDemuxer::NbMpegDemuxer(NbMpegVideoSink& sink, std::ostream* log)
    : Sink(sink)
    , Log(log ? *log : std::cerr)
{
}

void NbMpegDemuxer::Reset()
{
    DemuxState = NbDemuxSkip;
    DemuxBytes = 0;
}

int32_t NbMpegDemuxer::Demultiplex(const uint8_t* start, const uint8_t* end, int32_t flags)
{
    if (!start || end < start)
        return 0;
    const uint8_t* at = start;
    if (flags & NbDemuxPayloadStart) {
        DemuxState = NbDemuxHeader;
        DemuxBytes = 0;
    }
    for (;;) {
        if (DemuxState != NbDemuxHeader) {
            const size_t count = std::min<size_t>(size_t(DemuxBytes), size_t(end - at));
            if (DemuxState == NbDemuxData && count > 0)
                Sink.OnVideoPayload(at, count);
            at += count;
            DemuxBytes -= int32_t(count);
            if (DemuxBytes > 0)
                return 0;
            DemuxState = NbDemuxHeader;
            DemuxBytes = 0;
            continue;
        }

        // A header: read where it lies in the chunk, or from DemuxHeader when an earlier
        // chunk began it.
        const bool held = DemuxBytes > 0;
        if (!held && at == end)
            return 0;
        const uint8_t* bytes = held ? DemuxHeader : at;
        const size_t have = held ? size_t(DemuxBytes) : size_t(end - at);
        const Header header = ReadHeader(bytes, have);
        if (header.Kind == HeaderKind::NeedMore) {
            // Only as many bytes as the header asked for are taken from the chunk, so a
            // finished header never holds bytes that follow it.
            if (held) {
                const size_t take = std::min(header.Need - have, size_t(end - at));
                std::memcpy(DemuxHeader + have, at, take);
                at += take;
                DemuxBytes += int32_t(take);
                if (size_t(DemuxBytes) < header.Need)
                    return 0;
            } else {
                std::memcpy(DemuxHeader, at, have);
                DemuxBytes = int32_t(have);
                at = end;
                return 0;
            }
            continue;
        }

        if (header.Note)
            Log << header.Note;
        if (held) {
            // What is left of a held header after a resynchronisation is still a header.
            const size_t left = have - std::min(header.Length, have);
            std::memmove(DemuxHeader, DemuxHeader + (have - left), left);
            DemuxBytes = int32_t(left);
        } else {
            at += header.Length;
        }
        switch (header.Kind) {
        case HeaderKind::ProgramEnd:
            DemuxBytes = 0;
            return 1;
        case HeaderKind::VideoPacket:
            if (header.HasTimeStamps)
                Sink.OnTimeStamps(header.Presentation, header.Decoding);
            if (header.Payload > 0) {
                DemuxState = NbDemuxData;
                DemuxBytes = int32_t(header.Payload);
            }
            break;
        case HeaderKind::Skip:
            if (header.SkipAfter > 0) {
                DemuxState = NbDemuxSkip;
                DemuxBytes = int32_t(header.SkipAfter);
            }
            break;
        default:
            break;
        }
    }
}
