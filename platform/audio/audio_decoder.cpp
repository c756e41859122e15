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
// Also bounds the resampling ratio. At 1000 Hz a sound grows about 44-fold on its way to the mix
// rate, and the cap check in DecodeAudioSample has to account for that growth.
constexpr int MaxSourceRate = 384000;

// A read cursor over bytes the caller owns for the length of one decode. The callbacks below keep
// Position within 0 .. Size.
struct MemoryFile {
    const unsigned char* Bytes;
    sf_count_t Size;
    sf_count_t Position;
};

sf_count_t MemoryLength(void* user)
{
    return static_cast<MemoryFile*>(user)->Size;
}

// Returns the new position, or -1 with Position unchanged. With Size 100 and Position 40, SEEK_CUR
// by -50 gives target -10 and fails. SEEK_END by 0 gives 100, the end itself, which is allowed.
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

// A short read at the end reports its real count. With Size 100, Position 90 and count 32, 10
// bytes are copied and Position becomes 100; the next call then returns 0.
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

// The file is opened only for reading, so writes report zero bytes.
sf_count_t MemoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->Position;
}

// Deleter for unique_ptr, so sf_close runs on every return after a successful open, the early null
// returns included.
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

// Scales by 32768 and rounds to nearest: 0.5 gives 16384, 1.0 gives 32768, which is clamped to
// 32767, and -1.0 gives -32768. An infinity passes the NaN check and is clamped the same way.
int16_t NbQuantiseSample(float value)
{
    if (std::isnan(value))
        return 0;
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

std::vector<int16_t> NbQuantiseSamples(const std::vector<float>& values)
{
    std::vector<int16_t> quantised(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        quantised[i] = NbQuantiseSample(values[i]);
    return quantised;
}

namespace {

float Interpolate(float a, float b, float fraction)
{
    return a + (b - a) * fraction;
}

// b - a is computed in int, so a full swing from -32768 to 32767 gives 65535 without wrapping. The
// result is then rounded and clamped back into 16 bits.
int16_t Interpolate(int16_t a, int16_t b, float fraction)
{
    const float value = static_cast<float>(a) + static_cast<float>(b - a) * fraction;
    return static_cast<int16_t>(std::clamp(std::nearbyint(value), -32768.0f, 32767.0f));
}

} // namespace

// Output frame i sits at source position i x rate / mix rate. From 22050 Hz, 3 frames give (3 - 1)
// x 44100 / 22050 + 1 = 5 frames: frame 1 lies halfway between source frames 0 and 1, and frame 4
// lands exactly on source frame 2. Doing this in 64-bit integers keeps every position exact.
template <typename Value>
std::vector<Value> ResampleToMixRate(const std::vector<Value>& frames, int channels, int rate)
{
    if (rate == NbAudioMixRate || channels <= 0 || rate <= 0)
        return frames;
    // A trailing partial frame is dropped by the integer division.
    const size_t sourceFrames = frames.size() / static_cast<size_t>(channels);
    if (sourceFrames == 0)
        return {};
    const uint64_t source = sourceFrames;
    const uint64_t outFrames = (source - 1) * NbAudioMixRate / static_cast<uint64_t>(rate) + 1;
    std::vector<Value> out(static_cast<size_t>(outFrames) * static_cast<size_t>(channels));
    for (uint64_t i = 0; i < outFrames; ++i) {
        // Position in source frames as an exact fraction: index + remainder / mix rate.
        const uint64_t numerator = i * static_cast<uint64_t>(rate);
        const uint64_t index = numerator / NbAudioMixRate;
        const float fraction = static_cast<float>(numerator % NbAudioMixRate) / NbAudioMixRate;
        // Clamped so that the last frame interpolates with itself instead of reading past the end.
        const uint64_t next = std::min(index + 1, source - 1);
        for (int c = 0; c < channels; ++c)
            out[i * channels + c]
                = Interpolate(frames[index * channels + c], frames[next * channels + c], fraction);
    }
    return out;
}

// The template body is defined only in this file, so other files link against these two
// instantiations.
template std::vector<float> ResampleToMixRate(const std::vector<float>&, int, int);
template std::vector<int16_t> ResampleToMixRate(const std::vector<int16_t>&, int, int);

namespace {

// Values at the mix rate that `frames` source frames resample to.
uint64_t ValuesAtMixRate(uint64_t frames, int channels, int rate)
{
    if (frames == 0)
        return 0;
    // Same formula as ResampleToMixRate, so the cap is checked against the size the resampled
    // sound will actually have.
    const uint64_t out = rate == NbAudioMixRate ? frames : (frames - 1) * NbAudioMixRate / rate + 1;
    return out * static_cast<uint64_t>(channels);
}

} // namespace

std::unique_ptr<NbAudioSample> DecodeAudioSample(
    const void* bytes, size_t count, size_t maxValues, const NbAudioStop& stop)
{
    if (bytes == nullptr || count == 0)
        return nullptr;
    MemoryFile memory { static_cast<const unsigned char*>(bytes), static_cast<sf_count_t>(count),
        0 };
    SF_VIRTUAL_IO io { MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell };
    SF_INFO info {};
    // On success libsndfile fills info with the channel count and rate checked next.
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file)
        return nullptr;
    if (info.channels <= 0 || info.samplerate < MinSourceRate || info.samplerate > MaxSourceRate)
        return nullptr;

    const int sourceChannels = info.channels;
    // Mono and stereo keep their layout; three or more channels are averaged into one.
    const int channels = sourceChannels == 2 ? 2 : 1;
    // The frame count in the header is not trusted: read until the decoder stops, within
    // the cap. Values are kept as 16-bit from the first chunk on, at the file's own rate
    // (at most twice the cap, whatever that rate).
    constexpr sf_count_t ChunkFrames = 4096;
    // About every quarter of a million frames.
    constexpr sf_count_t ChunksPerStopCheck = 64;
    // Sized for the source's channel count, since each decoded frame holds that many floats.
    std::vector<float> chunk(
        static_cast<size_t>(ChunkFrames) * static_cast<size_t>(sourceChannels));
    std::vector<int16_t> decoded;
    // Counting from 1 puts the first stop check after the 64th chunk.
    for (sf_count_t chunks = 1;; ++chunks) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), ChunkFrames);
        if (got <= 0)
            break;
        if (stop && chunks % ChunksPerStopCheck == 0 && stop())
            return nullptr;
        const size_t total = decoded.size() + static_cast<size_t>(got) * channels;
        // Two limits apply. The values held at the source rate may reach twice the cap, so a
        // high-rate file can still shrink to fit, and the size after resampling may not exceed the
        // cap. At 88200 Hz, 2 x maxValues values resample to about maxValues.
        if (total > 2 * maxValues
            || ValuesAtMixRate(total / channels, channels, info.samplerate) > maxValues)
            return nullptr;
        for (sf_count_t f = 0; f < got; ++f) {
            const float* frame = chunk.data() + f * sourceChannels;
            if (sourceChannels <= 2) {
                for (int c = 0; c < channels; ++c)
                    decoded.push_back(NbQuantiseSample(Finite(frame[c])));
            } else {
                float sum = 0.0f;
                for (int c = 0; c < sourceChannels; ++c)
                    sum += Finite(frame[c]);
                // Non-finite channels count as 0 in the average; six channels of 0.5 give 0.5.
                decoded.push_back(NbQuantiseSample(sum / static_cast<float>(sourceChannels)));
            }
        }
    }
    if (decoded.empty())
        return nullptr;

    auto sample = std::make_unique<NbAudioSample>();
    sample->Channels = channels;
    if (info.samplerate == NbAudioMixRate) {
        // decoded is stored as it is, so the growth slack left by push_back is released first.
        decoded.shrink_to_fit();
        sample->Data = std::move(decoded);
    } else {
        // Resampling builds a new vector, and decoded is freed when the function returns.
        sample->Data = ResampleToMixRate(decoded, channels, info.samplerate);
    }
    return sample;
}
