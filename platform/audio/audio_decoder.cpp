// Decoding sound files from memory with libsndfile's virtual I/O.
#include "platform/audio/audio_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sndfile.h>

#include "platform/audio/audio_format.h"

namespace {

// Sample rates outside this range are taken for a damaged header.
constexpr int MinSourceRate = 1000;
constexpr int MaxSourceRate = 384000;

struct MemoryFile {
    const unsigned char* Bytes;
    sf_count_t Size;
    sf_count_t Position;
};

sf_count_t MemoryLength(void* user)
{
    return static_cast<MemoryFile*>(user)->Size;
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = file.Position;
    else if (whence == SEEK_END)
        base = file.Size;
    else if (whence != SEEK_SET)
        return -1;
    // Offsets come from the file's own headers: keep the arithmetic from overflowing and
    // the position inside the bytes.
    if (offset > file.Size || offset < -file.Size)
        return -1;
    const sf_count_t target = base + offset;
    if (target < 0 || target > file.Size)
        return -1;
    file.Position = target;
    return file.Position;
}

sf_count_t MemoryRead(void* destination, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    if (count <= 0 || file.Position >= file.Size)
        return 0;
    const sf_count_t available = std::min(count, file.Size - file.Position);
    std::memcpy(destination, file.Bytes + file.Position, static_cast<size_t>(available));
    file.Position += available;
    return available;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->Position;
}

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// A damaged float file can carry NaN or infinities, which would poison every voice mixed
// with it.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

std::vector<float> ResampleToMixRate(const std::vector<float>& frames, int channels, int rate)
{
    if (rate == NbAudioMixRate || channels <= 0 || rate <= 0)
        return frames;
    const size_t sourceFrames = frames.size() / static_cast<size_t>(channels);
    if (sourceFrames == 0)
        return {};
    const uint64_t source = sourceFrames;
    const uint64_t outFrames = (source - 1) * NbAudioMixRate / static_cast<uint64_t>(rate) + 1;
    std::vector<float> out(static_cast<size_t>(outFrames) * static_cast<size_t>(channels));
    for (uint64_t i = 0; i < outFrames; ++i) {
        // Position in source frames as an exact fraction: index + remainder / mix rate.
        const uint64_t numerator = i * static_cast<uint64_t>(rate);
        const uint64_t index = numerator / NbAudioMixRate;
        const float fraction = static_cast<float>(numerator % NbAudioMixRate) / NbAudioMixRate;
        const uint64_t next = std::min(index + 1, source - 1);
        for (int c = 0; c < channels; ++c) {
            const float a = frames[index * channels + c];
            const float b = frames[next * channels + c];
            out[i * channels + c] = a + (b - a) * fraction;
        }
    }
    return out;
}

std::unique_ptr<NbAudioSample> DecodeAudioSample(const void* bytes, size_t count)
{
    if (bytes == nullptr || count == 0)
        return nullptr;
    MemoryFile memory { static_cast<const unsigned char*>(bytes), static_cast<sf_count_t>(count),
        0 };
    SF_VIRTUAL_IO io { MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell };
    SF_INFO info {};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file)
        return nullptr;
    if (info.channels <= 0 || info.samplerate < MinSourceRate || info.samplerate > MaxSourceRate)
        return nullptr;

    const int sourceChannels = info.channels;
    const int channels = sourceChannels == 2 ? 2 : 1;
    // The frame count in the header is not trusted: read until the decoder stops, within
    // the cap.
    constexpr sf_count_t ChunkFrames = 4096;
    std::vector<float> chunk(
        static_cast<size_t>(ChunkFrames) * static_cast<size_t>(sourceChannels));
    std::vector<float> decoded;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), ChunkFrames);
        if (got <= 0)
            break;
        if (decoded.size() + static_cast<size_t>(got) * channels > NbMaxDecodedValues)
            return nullptr;
        for (sf_count_t f = 0; f < got; ++f) {
            const float* frame = chunk.data() + f * sourceChannels;
            if (sourceChannels <= 2) {
                for (int c = 0; c < channels; ++c)
                    decoded.push_back(Finite(frame[c]));
            } else {
                float sum = 0.0f;
                for (int c = 0; c < sourceChannels; ++c)
                    sum += Finite(frame[c]);
                decoded.push_back(sum / static_cast<float>(sourceChannels));
            }
        }
    }
    if (decoded.empty())
        return nullptr;

    const uint64_t sourceFrames = decoded.size() / channels;
    const uint64_t outValues
        = ((sourceFrames - 1) * NbAudioMixRate / static_cast<uint64_t>(info.samplerate) + 1)
        * channels;
    if (outValues > NbMaxDecodedValues)
        return nullptr;

    auto sample = std::make_unique<NbAudioSample>();
    sample->Channels = channels;
    sample->Data = ResampleToMixRate(decoded, channels, info.samplerate);
    return sample;
}
