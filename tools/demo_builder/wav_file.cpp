// WAV writer and the demo's two sounds.
#include "tools/demo_builder/wav_file.h"

#include <cmath>
#include <numbers>

namespace {

// Stores the low byte first, as RIFF integers are little-endian: 0x1234 appends 0x34, then 0x12.
void AppendU16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// Low half first, so the four bytes come out little-endian, as AppendU16 writes them.
void AppendU32(std::string& out, uint32_t value)
{
    AppendU16(out, static_cast<uint16_t>(value & 0xFFFF));
    AppendU16(out, static_cast<uint16_t>(value >> 16));
}

int16_t ToSample(double value)
{
    // Clamping to [-1, 1] keeps the product inside int16_t: 1.0 gives 32767 and -1.0 gives -32767,
    // so -32768 is never produced.
    value = std::fmax(-1.0, std::fmin(1.0, value));
    return static_cast<int16_t>(std::lround(value * 32767.0));
}

} // namespace

std::string BuildWav(const std::vector<int16_t>& samples, uint32_t rate)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size counts every byte after this field: "WAVE" (4), the format chunk with its
    // header (24) and the data chunk header (8) make 36, plus the samples.
    AppendU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    AppendU32(out, 16); // format chunk size
    AppendU16(out, 1); // PCM
    AppendU16(out, 1); // mono
    AppendU32(out, rate);
    AppendU32(out, rate * 2); // bytes per second
    AppendU16(out, 2); // bytes per frame
    AppendU16(out, 16); // bits per sample
    out += "data";
    AppendU32(out, dataBytes);
    for (const int16_t sample : samples)
        AppendU16(out, static_cast<uint16_t>(sample));
    return out;
}

std::vector<int16_t> SynthChime(uint32_t rate)
{
    // Six tenths of a second of samples: at 44100 Hz that is 26460.
    const size_t count = rate * 6 / 10;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Exponential decay times a linear attack that reaches 1 at t = 5 ms (200 × 0.005), so the
        // chime does not start with a click.
        const double envelope = std::exp(-6.0 * t) * std::fmin(1.0, t * 200.0);
        const double tone = 0.6 * std::sin(2 * std::numbers::pi * 880.0 * t)
            + 0.3 * std::sin(2 * std::numbers::pi * 1320.0 * t);
        samples[i] = ToSample(0.8 * envelope * tone);
    }
    return samples;
}

std::vector<int16_t> SynthStep(uint32_t rate)
{
    const size_t count = rate / 10;
    std::vector<int16_t> samples(count);
    // A fixed seed makes every call at the same rate return the same samples.
    uint32_t state = 12345;
    double low = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state divided by 2^24 lie in [0, 1), then map to [-1, 1).
        const double noise = static_cast<double>(state >> 8) / (1u << 24) * 2.0 - 1.0;
        low += 0.15 * (noise - low); // a soft thud, not a hiss
        // exp(-40 t) falls to about 0.018 by the end at 0.1 s, so the step ends near silence.
        samples[i] = ToSample(1.6 * std::exp(-40.0 * t) * low);
    }
    return samples;
}
