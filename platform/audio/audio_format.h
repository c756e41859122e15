// The one format everything is mixed in, and the PCM layouts a user stream can deliver.
#pragma once

#include <cstddef>

// Everything the mixer holds or produces runs at this rate; samples are converted to it
// once, when they are decoded, and streams on the fly.
inline constexpr int NbAudioMixRate = 44100;
inline constexpr int NbAudioVoiceCount = 256;

enum class NbAudioLoop {
    Off,
    Normal,
};

// Layouts of the buffers a user stream's callback fills: signed, native byte order.
enum class NbPcmFormat {
    Stereo16,
    Stereo8,
    Mono16,
    Mono8,
};

// Bytes one frame takes in a format.
size_t PcmFrameBytes(NbPcmFormat format);
