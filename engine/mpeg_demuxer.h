// The demultiplexer of MPEG-1 system streams and MPEG-2 program streams: it takes a stream
// in chunks cut anywhere and hands on the payload of video stream 0xE0, with the time
// stamps of its packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

// Where the video of a program stream goes.
class NbMpegVideoSink {
public:
    virtual ~NbMpegVideoSink() = default;
    // The time stamps of the next picture, each the low 32 bits of its 33-bit field; a
    // packet without a decoding time stamp gives its presentation time stamp for both.
    virtual void OnTimeStamps(uint32_t presentation, uint32_t decoding) = 0;
    // Video stream bytes in stream order; one packet may come in several pieces.
    virtual void OnVideoPayload(const uint8_t* data, size_t size) = 0;
};

enum NbDemuxState : int32_t {
    NbDemuxHeader = 0, // collecting a header; DemuxBytes of it are held in DemuxHeader
    NbDemuxData = 1, // DemuxBytes of video payload still to hand on
    NbDemuxSkip = 2, // DemuxBytes still to skip
};

// Demultiplex flags: the chunk begins with a packet header, whatever the last call left.
constexpr int32_t NbDemuxPayloadStart = 1;

class NbMpegDemuxer {
public:
    // Notes about damaged streams ("weird pack header", "too much stuffing") go to `log`,
    // the standard error stream unless a test gives its own.
    explicit NbMpegDemuxer(NbMpegVideoSink& sink, std::ostream* log = nullptr);

    // Back to the state of a fresh stream: nothing held, nothing to skip.
    void Reset();
    // Reads the bytes [start, end), carrying on where the last call stopped. Returns 1 when
    // it met the program end code (the bytes after it are not read), else 0.
    int32_t Demultiplex(const uint8_t* start, const uint8_t* end, int32_t flags = 0);

    // The longest header held across calls: 9 bytes and a header-data length of up to 255.
    static constexpr size_t HeaderCapacity = 264;

    int32_t DemuxState = NbDemuxSkip;
    int32_t DemuxBytes = 0;
    uint8_t DemuxHeader[HeaderCapacity] = {};

private:
    NbMpegVideoSink& Sink;
    std::ostream& Log;
};
