// Encoding fixtures with libsndfile into memory, and measuring mixed audio.
#include "tests/support/sound_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <sndfile.h>

namespace {

// The write side of libsndfile's virtual I/O, shared by the callbacks below through the user
// pointer: the bytes written so far and the cursor into them.
struct MemoryOut {
    std::string Bytes;
    sf_count_t Position = 0;
};

sf_count_t OutLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryOut*>(user)->Bytes.size());
}

sf_count_t OutSeek(sf_count_t offset, int whence, void* user)
{
    auto& out = *static_cast<MemoryOut*>(user);
    // SEEK_SET and any other whence count from 0. The result is clamped at 0 but may lie past the
    // end; for example, Position 10 with SEEK_CUR and -20 gives 0.
    sf_count_t base = whence == SEEK_CUR ? out.Position
        : whence == SEEK_END             ? static_cast<sf_count_t>(out.Bytes.size())
                                         : 0;
    out.Position = std::max<sf_count_t>(0, base + offset);
    return out.Position;
}

sf_count_t OutRead(void* destination, sf_count_t count, void* user)
{
    auto& out = *static_cast<MemoryOut*>(user);
    const sf_count_t size = static_cast<sf_count_t>(out.Bytes.size());
    // Reads no more than lies between the cursor and the end, so a cursor at or past the end reads
    // 0 bytes.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - out.Position));
    std::memcpy(destination, out.Bytes.data() + out.Position, static_cast<size_t>(n));
    out.Position += n;
    return n;
}

sf_count_t OutWrite(const void* source, sf_count_t count, void* user)
{
    auto& out = *static_cast<MemoryOut*>(user);
    const size_t end = static_cast<size_t>(out.Position + count);
    // Grows the string to the end of this write. A cursor past the end leaves the gap filled with
    // zero bytes by resize.
    if (end > out.Bytes.size())
        out.Bytes.resize(end);
    std::memcpy(out.Bytes.data() + out.Position, source, static_cast<size_t>(count));
    out.Position += count;
    return count;
}

sf_count_t OutTell(void* user)
{
    return static_cast<MemoryOut*>(user)->Position;
}

} // namespace

std::vector<float> SineFrames(
    double hertz, const std::vector<float>& amplitudes, int frames, int rate)
{
    const size_t channels = amplitudes.size();
    // Frames are interleaved: frame f, channel c sits at f * channels + c, so with 2 channels the
    // second channel of frame 3 is element 7.
    std::vector<float> data(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f) {
        // One sine value per frame, scaled by each channel's amplitude, with phase 0 at frame 0.
        const double s = std::sin(2.0 * M_PI * hertz * f / rate);
        for (size_t c = 0; c < channels; ++c)
            data[f * channels + c] = static_cast<float>(s * amplitudes[c]);
    }
    return data;
}

std::vector<float> ConstantFrames(float value, int frames)
{
    return std::vector<float>(static_cast<size_t>(frames), value);
}

std::string EncodeSound(const std::vector<float>& interleaved, int channels, int rate, int format)
{
    MemoryOut out;
    SF_VIRTUAL_IO io { OutLength, OutSeek, OutRead, OutWrite, OutTell };
    SF_INFO info {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    // `out` must outlive `file`, since every callback writes into it until sf_close.
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &out);
    if (file == nullptr)
        throw std::runtime_error(
            std::string("libsndfile cannot write the fixture: ") + sf_strerror(nullptr));
    // Only Vorbis gets a quality setting; the other formats keep libsndfile's defaults.
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS) {
        double quality = 0.9; // close enough to the input for level and pitch checks
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    // A trailing partial frame is dropped: 7 floats on 2 channels give 3 frames.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / channels);
    sf_writef_float(file, interleaved.data(), frames);
    // Closing lets libsndfile finish the file, header included, before the bytes are returned.
    sf_close(file);
    return out.Bytes;
}

std::string ConstantWav(float value, int frames)
{
    return EncodeSound(ConstantFrames(value, frames), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

double ChannelRms(const std::vector<float>& data, int channels, int channel, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t f = from; f < to; ++f) {
        const double v = data[f * channels + channel];
        sum += v * v;
    }
    // An empty range gives 0 instead of dividing by zero. Samples 0.5 and -0.5 give an RMS of 0.5.
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

double ChannelPeak(
    const std::vector<float>& data, int channels, int channel, size_t from, size_t to)
{
    double peak = 0.0;
    // Takes the largest absolute sample, so a negative swing counts as much as a positive one. An
    // empty range gives 0.
    for (size_t f = from; f < to; ++f)
        peak = std::max(peak, std::fabs(static_cast<double>(data[f * channels + channel])));
    return peak;
}

double ChannelHertz(const std::vector<float>& data, int channels, int channel, int rate)
{
    const size_t frames = data.size() / channels;
    long first = -1, last = -1, crossings = 0;
    for (size_t f = 1; f < frames; ++f) {
        // A rising crossing: the previous sample is below zero and this one is at or above it.
        if (data[(f - 1) * channels + channel] < 0.0f && data[f * channels + channel] >= 0.0f) {
            if (first < 0)
                first = static_cast<long>(f);
            last = static_cast<long>(f);
            ++crossings;
        }
    }
    // Fewer than two crossings span no whole period, so no frequency is given.
    if (crossings < 2)
        return 0.0;
    // The crossings - 1 whole periods lie between the first and last crossing: 11 crossings
    // spanning 1000 frames at 44100 Hz give 10 * 44100 / 1000 = 441 Hz.
    return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}
