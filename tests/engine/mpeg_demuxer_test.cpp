// The program-stream demultiplexer: what video it hands on, from the fixture and from
// streams built byte by byte, whole or cut into chunks anywhere, and from damaged streams.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/mpeg_demuxer.h"
#include "tests/engine/movie_test_data.h"

namespace {

struct Stamps {
    uint32_t Presentation = 0;
    uint32_t Decoding = 0;
    size_t PayloadOffset = 0; // where in the video the stamped packet's payload begins
    bool operator==(const Stamps&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stamps& s)
{
    return out << "{" << s.Presentation << ", " << s.Decoding << " @" << s.PayloadOffset << "}";
}

class Collector : public NbMpegVideoSink {
public:
    void OnTimeStamps(uint32_t presentation, uint32_t decoding) override
    {
        TimeStamps.push_back({ presentation, decoding, Video.size() });
    }
    void OnVideoPayload(const uint8_t* data, size_t size) override
    {
        ASSERT_GT(size, 0u);
        Video.insert(Video.end(), data, data + size);
    }
    NbBytes Video;
    std::vector<Stamps> TimeStamps;
};

struct Result {
    NbBytes Video;
    std::vector<Stamps> TimeStamps;
    std::string Log;
    bool MetEnd = false;
    size_t Calls = 0; // chunks read before the end code stopped it
};

// Feeds the stream in chunks of `chunk` bytes (0: in one piece) until it reports the
// program end code. Every chunk is a copy of its own, so reading past it shows under ASan.
Result Demux(const NbBytes& stream, size_t chunk = 0)
{
    Collector sink;
    std::ostringstream log;
    NbMpegDemuxer demuxer(sink, &log);
    Result result;
    const size_t step = chunk ? chunk : std::max<size_t>(stream.size(), 1);
    for (size_t at = 0; at < stream.size(); at += step) {
        const NbBytes piece(
            stream.begin() + at, stream.begin() + std::min(stream.size(), at + step));
        ++result.Calls;
        if (demuxer.Demultiplex(piece.data(), piece.data() + piece.size()) == 1) {
            result.MetEnd = true;
            break;
        }
    }
    result.Video = sink.Video;
    result.TimeStamps = sink.TimeStamps;
    result.Log = log.str();
    return result;
}

NbBytes Bytes(size_t count, uint8_t first)
{
    NbBytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(first + i);
    return bytes;
}

} // namespace

TEST(MpegDemuxer, FixtureGivesTheVideoFfmpegFindsInIt)
{
    const Result result = Demux(MovieFixture("colours.mpg"));
    EXPECT_EQ(result.Video, MovieFixture("colours.m1v"));
    EXPECT_FALSE(result.MetEnd);
    EXPECT_EQ(result.Log, "");
    // Two of its three packets carry time stamps: 90 kHz, the first with a decoding stamp.
    ASSERT_EQ(result.TimeStamps.size(), 2u);
    EXPECT_EQ(result.TimeStamps[0].PayloadOffset, 0u);
    EXPECT_LT(result.TimeStamps[0].Decoding, result.TimeStamps[0].Presentation);
    EXPECT_EQ(result.TimeStamps[1].Presentation, result.TimeStamps[1].Decoding);
}

TEST(MpegDemuxer, ChunksCutAnywhereGiveTheSameVideoAndStamps)
{
    const NbBytes built = Concat({ Mpeg2Pack(3), PlainPacket(0xBB, 12),
        Mpeg2Packet(
            0xE0, Bytes(40, 1), { .Pts = true, .Dts = true, .PtsValue = 9000, .DtsValue = 6000 }),
        Mpeg2Pack(0), PlainPacket(0xC0, 30),
        Mpeg2Packet(
            0xE0, Bytes(300, 2), { .Pts = true, .PtsValue = 12000, .ExtraHeaderData = 200 }),
        Mpeg1Pack(),
        Mpeg1Packet(0xE0, Bytes(20, 3),
            { .Pts = true,
                .Dts = true,
                .PtsValue = 5,
                .DtsValue = 4,
                .Stuffing = 5,
                .BufferSize = true }),
        ProgramEnd });
    EXPECT_EQ(Demux(built).Video, Concat({ Bytes(40, 1), Bytes(300, 2), Bytes(20, 3) }));
    for (const NbBytes& stream : { MovieFixture("colours.mpg"), built }) {
        const Result whole = Demux(stream);
        for (size_t chunk : { 1, 2, 3, 5, 13, 64, 255, 264, 265 }) {
            SCOPED_TRACE("chunks of " + std::to_string(chunk));
            const Result cut = Demux(stream, chunk);
            EXPECT_EQ(cut.Video, whole.Video);
            EXPECT_EQ(cut.TimeStamps, whole.TimeStamps);
            EXPECT_EQ(cut.MetEnd, whole.MetEnd);
        }
    }
}

TEST(MpegDemuxer, ReadsEachKindOfHeader)
{
    const NbBytes video = Bytes(16, 0x40);
    const uint64_t big = 0x1'2345'6789; // 33 bits: the top one is dropped
    struct Case {
        const char* Name;
        NbBytes Stream;
        NbBytes Video;
        std::vector<Stamps> TimeStamps;
    } cases[] = {
        { "MPEG-1 pack and packet, no stamps", Concat({ Mpeg1Pack(), Mpeg1Packet(0xE0, video) }),
            video, {} },
        { "MPEG-1 presentation stamp", Mpeg1Packet(0xE0, video, { .Pts = true, .PtsValue = big }),
            video, { { 0x23456789, 0x23456789, 0 } } },
        { "MPEG-1 both stamps behind stuffing and buffer size",
            Mpeg1Packet(0xE0, video,
                { .Pts = true,
                    .Dts = true,
                    .PtsValue = 3600,
                    .DtsValue = 1800,
                    .Stuffing = 16,
                    .BufferSize = true }),
            video, { { 3600, 1800, 0 } } },
        { "MPEG-2 pack with stuffing, packet with both stamps",
            Concat({ Mpeg2Pack(7),
                Mpeg2Packet(
                    0xE0, video, { .Pts = true, .Dts = true, .PtsValue = big, .DtsValue = 1 }) }),
            video, { { 0x23456789, 1, 0 } } },
        { "MPEG-2 longest header",
            Mpeg2Packet(0xE0, video, { .Pts = true, .PtsValue = 77, .ExtraHeaderData = 250 }),
            video, { { 77, 77, 0 } } },
        { "other streams and the system header are skipped",
            Concat({ PlainPacket(0xBB, 9), PlainPacket(0xC0, 100, 0x00),
                PlainPacket(0xE1, 50, 0x01), PlainPacket(0xBE, 0), Mpeg1Packet(0xE0, video) }),
            video, {} },
        { "a video start code outside a packet is passed over",
            Concat({ NbBytes { 0x00, 0x00, 0x01, 0xB3 }, Mpeg1Packet(0xE0, video) }), video, {} },
        { "garbage before and between packets",
            Concat({ NbBytes { 0x00, 0x00, 0x00, 0x01, 0x07, 0x00 }, Mpeg1Packet(0xE0, video),
                NbBytes { 0x00, 0x00 }, Mpeg1Packet(0xE0, video) }),
            Concat({ video, video }), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (size_t chunk : { 0, 1 }) {
            const Result result = Demux(c.Stream, chunk);
            EXPECT_EQ(result.Video, c.Video);
            EXPECT_EQ(result.TimeStamps, c.TimeStamps);
            EXPECT_EQ(result.Log, "");
        }
    }
}

TEST(MpegDemuxer, ProgramEndCodeStopsReading)
{
    const NbBytes video = Bytes(8, 0x10);
    const NbBytes stream = Concat(
        { Mpeg1Pack(), Mpeg1Packet(0xE0, video), ProgramEnd, Mpeg1Packet(0xE0, Bytes(8, 0x80)) });
    for (size_t chunk : { 0, 1, 7 }) {
        const Result result = Demux(stream, chunk);
        EXPECT_TRUE(result.MetEnd);
        EXPECT_EQ(result.Video, video);
    }
    // The code inside a packet's payload is video, not the end.
    const NbBytes inside = Mpeg1Packet(0xE0, ProgramEnd);
    EXPECT_FALSE(Demux(inside).MetEnd);
    EXPECT_EQ(Demux(inside).Video, ProgramEnd);
}

TEST(MpegDemuxer, DamagedHeadersAreNotedAndReadingGoesOn)
{
    const NbBytes video = Bytes(12, 0x20);
    // Fifth byte neither 01xxxxxx nor 0010xxxx: 5 bytes are passed over, then the rest of
    // that pack header is searched for a start code like any garbage.
    NbBytes weird = Mpeg1Pack();
    weird[4] = 0x80;
    NbBytes stuffed = Mpeg1Packet(0xE0, video, { .Stuffing = 18 });
    struct Case {
        const char* Name;
        NbBytes Stream;
        std::string Log;
        NbBytes Video;
    } cases[] = {
        { "weird pack header", Concat({ weird, Mpeg1Packet(0xE0, video) }), "weird pack header\n",
            video },
        // 18 stuffing bytes reach 24 header bytes; the byte after them (0x0F) ends the header.
        { "too much stuffing", stuffed, "too much stuffing\n", video },
        // 20 stuffing bytes: reading goes on at byte 24, a stuffing byte taken for the end
        // of the header, so two 0xFF bytes lead the payload.
        { "stuffing past the limit", Mpeg1Packet(0xE0, video, { .Stuffing = 20 }),
            "too much stuffing\n", Concat({ NbBytes { 0xFF, 0x0F }, video }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (size_t chunk : { 0, 1, 5 }) {
            const Result result = Demux(c.Stream, chunk);
            EXPECT_EQ(result.Log, c.Log);
            EXPECT_EQ(result.Video, c.Video);
        }
    }
}

TEST(MpegDemuxer, PacketLengthsAreBoundByWhatThePacketHolds)
{
    const NbBytes video = Bytes(10, 0x30);
    const NbBytes next = Mpeg1Packet(0xE0, Bytes(6, 0x90));
    // Header-data length 3, too short for the two stamps its flags promise: the stamps are
    // not read, and the bytes after the 12-byte header are payload.
    NbBytes shortData = Mpeg2Packet(0xE0, video, { .Pts = true, .Dts = true });
    shortData[8] = 3;
    struct Case {
        const char* Name;
        NbBytes Stream;
        NbBytes Video;
        size_t TimeStamps;
    } cases[] = {
        // A length shorter than the packet's own header would be a negative payload.
        { "MPEG-1 length below its header",
            Concat(
                { Mpeg1Packet(0xE0, {}, { .Pts = true, .Dts = true, .LengthAdjust = -8 }), next }),
            Bytes(6, 0x90), 1 },
        { "MPEG-2 length 0 with a long header",
            Concat({ Mpeg2Packet(0xE0, {}, { .ExtraHeaderData = 40, .LengthAdjust = -43 }), next }),
            Bytes(6, 0x90), 0 },
        { "MPEG-2 stamps outside the header", shortData,
            NbBytes(shortData.begin() + 12, shortData.end()), 0 },
        // A length beyond the end of the stream hands on what there is.
        { "length beyond the stream", Mpeg1Packet(0xE0, video, { .LengthAdjust = 1000 }), video,
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (size_t chunk : { 0, 1, 3 }) {
            const Result result = Demux(c.Stream, chunk);
            EXPECT_EQ(result.Video, c.Video);
            EXPECT_EQ(result.TimeStamps.size(), c.TimeStamps);
        }
    }
}

TEST(MpegDemuxer, PayloadStartFlagDropsAHeaderLeftHalfRead)
{
    Collector sink;
    std::ostringstream log;
    NbMpegDemuxer demuxer(sink, &log);
    const NbBytes video = Bytes(5, 0x70);
    const NbBytes packet = Mpeg1Packet(0xE0, video);
    // Half a header, then a chunk that starts a new packet.
    demuxer.Demultiplex(packet.data(), packet.data() + 4);
    EXPECT_EQ(demuxer.DemuxState, NbDemuxHeader);
    EXPECT_EQ(demuxer.DemuxBytes, 4);
    demuxer.Demultiplex(packet.data(), packet.data() + packet.size(), NbDemuxPayloadStart);
    EXPECT_EQ(sink.Video, video);
}
