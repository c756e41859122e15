// Sound files decoded from memory (WAV, Ogg Vorbis and whatever else libsndfile reads)
// into the mixer's own form: 16-bit frames at the mix rate, mono or stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A decoded sound, ready to mix: `Data` holds `Channels` (1 or 2) interleaved 16-bit values
// per frame at NbAudioMixRate. Sixteen bits is what game sounds are made with; floats
// would double the memory of every sound for nothing.
struct NbAudioSample {
    std::vector<int16_t> Data;
    int Channels = 1;

    size_t Frames() const { return Channels > 0 ? Data.size() / static_cast<size_t>(Channels) : 0; }
    // Entry `index` as the mixer plays it, in -1 .. 1.
    float Value(size_t index) const { return static_cast<float>(Data[index]) * (1.0f / 32768.0f); }
    // Every entry as Value gives it.
    std::vector<float> Floats() const
    {
        std::vector<float> values(Data.size());
        for (size_t i = 0; i < Data.size(); ++i)
            values[i] = Value(i);
        return values;
    }
};

// A value in -1 .. 1 as a 16-bit value: rounded to the nearest step, clamped beyond.
int16_t NbQuantiseSample(float value);
std::vector<int16_t> NbQuantiseSamples(const std::vector<float>& values);

// The largest decoded sound accepted, in values at the mix rate: a little over twelve
// minutes of stereo, 128 MB. A sound is kept whole in memory while it plays.
inline constexpr size_t NbMaxDecodedValues = size_t { 1 } << 26;

// Asked now and then while a long sound decodes: true gives the decoding up.
using NbAudioStop = std::function<bool()>;

// Decodes a whole file held in memory. Null when the bytes are no sound file libsndfile
// can read, hold no frames, or decode to more than `maxValues` values, or when `stop` says
// so; the bytes are not kept. More than two channels are mixed down to mono.
std::unique_ptr<NbAudioSample> DecodeAudioSample(const void* bytes, size_t count,
    size_t maxValues = NbMaxDecodedValues, const NbAudioStop& stop = {});

// Linear interpolation of interleaved frames from `rate` to NbAudioMixRate. The last
// output frame never lies past the last input frame. Defined for float and int16_t.
template <typename Value>
std::vector<Value> ResampleToMixRate(const std::vector<Value>& frames, int channels, int rate);
