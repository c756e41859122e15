// The float mixer: 256 voices, each playing a sample or a stream with a volume, a pan, a
// loop mode and a paused flag, summed into stereo frames at the mix rate on demand.
// Not thread-safe: NbAudioSystem makes every call under the audio lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/audio/audio_format.h"

struct NbAudioSample;
class NbAudioStream;

class NbAudioMixer {
public:
    // Starts on the first voice that is not playing; -1 when all are busy. A new voice
    // plays at volume 255, centred (pan 128), without looping.
    int StartSample(const NbAudioSample& sample, bool paused);
    int StartStream(NbAudioStream& stream, bool paused);

    // Voice numbers outside 0..255 are ignored (getters answer 0, false or null).
    // Volume and pan are clamped to 0..255, never wrapped.
    void SetVolume(int voice, int volume);
    void SetPan(int voice, int pan);
    void SetLoop(int voice, NbAudioLoop loop);
    void SetPaused(int voice, bool paused);
    void SetPausedAll(bool paused);
    void Stop(int voice);
    void StopAll();

    // The sample a voice holds (kept after it stops, until the voice is reused or the
    // sample freed); null for none or a stream.
    const NbAudioSample* CurrentSample(int voice) const;
    // True from the start of a voice until it ends or is stopped; a paused voice plays.
    bool IsPlaying(int voice) const;
    bool IsPaused(int voice) const;
    bool IsLooping(int voice) const;
    int Volume(int voice) const;
    int Pan(int voice) const;
    // The voice a stream plays on, -1 for none.
    int StreamVoice(const NbAudioStream& stream) const;

    // Stops every voice that uses the sample or stream and forgets it, so the caller may
    // destroy it.
    void Forget(const NbAudioSample& sample);
    void Forget(const NbAudioStream& stream);

    // 0..255, clamped; scales every voice.
    void SetMasterVolume(int volume);
    int MasterVolume() const { return Master; }

    // Writes `frames` stereo frames (interleaved left, right) of everything that plays,
    // and moves the playing voices on.
    void Mix(float* stereo, size_t frames);

private:
    struct Voice {
        const NbAudioSample* Sample = nullptr;
        NbAudioStream* Stream = nullptr;
        size_t Position = 0;
        uint8_t Volume = 255;
        uint8_t Pan = 128;
        bool Loop = false;
        bool Paused = false;
        bool Playing = false;
    };

    int FreeVoice() const;
    Voice* At(int voice);
    const Voice* At(int voice) const;
    void MixSample(Voice& voice, float* stereo, size_t frames, float left, float right);
    void MixStream(Voice& voice, float* stereo, size_t frames, float left, float right);

    std::array<Voice, NbAudioVoiceCount> Voices {};
    int Master = 255;
};

// Left and right gains of a pan position 0 (left) .. 255 (right): the far side fades out
// linearly while the near side stays at full level, so a centred sound plays at (almost)
// full level on both sides.
float PanLeftGain(int pan);
float PanRightGain(int pan);
