// Sound files from the game's data, decoded and played: any bytes must give a sample or
// null, never a read outside them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_mixer.h"

// libsndfile leaks libvorbis's codec set-up when it gives up on a damaged Ogg stream; that
// is the library's, not a fault of the decoder here.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbis\nleak:libogg\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A smaller cap than the game's: a few bytes of a compressed format can stand for
    // minutes of sound, and each input must finish well inside the fuzzer's time-out.
    std::unique_ptr<NbAudioSample> sample = DecodeAudioSample(data, size, size_t { 1 } << 22);
    if (!sample)
        return 0;
    NbAudioMixer mixer;
    const int voice = mixer.StartSample(*sample, false);
    mixer.SetLoop(voice, NbAudioLoop::Normal);
    std::vector<float> out(2 * 333);
    for (int i = 0; i < 3; ++i)
        mixer.Mix(out.data(), 333);
    return 0;
}
