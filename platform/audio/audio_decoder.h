// Sound files decoded from memory (WAV, Ogg Vorbis and whatever else libsndfile reads)
// into the mixer's own form: float frames at the mix rate, mono or stereo.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A decoded sound, ready to mix: `Data` holds `Channels` (1 or 2) interleaved floats per
// frame at NbAudioMixRate.
struct NbAudioSample {
    std::vector<float> Data;
    int Channels = 1;

    size_t Frames() const { return Channels > 0 ? Data.size() / static_cast<size_t>(Channels) : 0; }
};

// The largest decoded sound accepted, in floats, before and after conversion: a little over
// six minutes of stereo. Sound effects are far shorter; long music belongs in a stream.
inline constexpr size_t NbMaxDecodedValues = size_t { 1 } << 25;

// Decodes a whole file held in memory. Null when the bytes are no sound file libsndfile
// can read, hold no frames, or decode to more than NbMaxDecodedValues; the bytes are not
// kept. More than two channels are mixed down to mono.
std::unique_ptr<NbAudioSample> DecodeAudioSample(const void* bytes, size_t count);

// Linear interpolation of interleaved frames from `rate` to NbAudioMixRate. The last
// output frame never lies past the last input frame.
std::vector<float> ResampleToMixRate(const std::vector<float>& frames, int channels, int rate);
