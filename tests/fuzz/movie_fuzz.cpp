// The movie level's stream reading: the program-stream demultiplexer fed in chunks of every
// size, and the decoder feed playing the bytes to their end, picture by picture.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include <wx/image.h>
#include <wx/init.h>

#include "engine/movie_decoder.h"
#include "engine/mpeg_demuxer.h"

namespace {

class CountingSink : public NbMpegVideoSink {
public:
    void OnTimeStamps(uint32_t, uint32_t) override { ++Stamps; }
    void OnVideoPayload(const uint8_t* data, size_t size) override
    {
        // Every byte handed on must lie inside the chunk.
        for (size_t i = 0; i < size; ++i)
            Sum += data[i];
    }
    size_t Stamps = 0;
    uint32_t Sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxInitialize();
    return 0;
}

// The first byte chooses the chunk size of the demultiplexer run; the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t chunk = size_t(data[0] % 64) + 1;
    ++data;
    --size;

    std::ostringstream log;
    {
        CountingSink sink;
        NbMpegDemuxer demuxer(sink, &log);
        for (size_t at = 0; at < size; at += chunk) {
            const size_t count = size - at < chunk ? size - at : chunk;
            if (demuxer.Demultiplex(data + at, data + at + count) == 1)
                break;
        }
    }

    NbMemoryMovieSource source(data, size, chunk);
    NbMovieDecoder decoder(&log);
    if (!decoder.Open(source) || !decoder.ReadSequence())
        return 0;
    wxImage image;
    // Each step reads input or ends, so the movie ends within its size; the bound is a
    // guard for the fuzzer only.
    for (size_t step = 0; step < 100000; ++step) {
        const NbMovieStep result = decoder.DecodePicture();
        if (result.Picture)
            decoder.PutFrame(image);
        if (result.Ended)
            break;
    }
    return 0;
}
