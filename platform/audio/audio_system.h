// The audio layer as the sound engine uses it: samples, 256 voices and streams over the
// mixer, with every change to a voice made under the output's audio lock.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_format.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_stream.h"

struct NbAudioSample;
class NbAudioOutput;

class NbAudioSystem {
public:
    // Starts the layer on the chosen back end; null when its output cannot start.
    static std::unique_ptr<NbAudioSystem> Open(NbAudioBackend backend);
    explicit NbAudioSystem(std::unique_ptr<NbAudioOutput> output);
    ~NbAudioSystem();
    NbAudioSystem(const NbAudioSystem&) = delete;
    NbAudioSystem& operator=(const NbAudioSystem&) = delete;

    std::string DriverName() const;

    // Samples: decoded copies of the bytes, owned by the layer until freed. LoadSample
    // answers null for bytes it cannot decode, or when `stop` gives a long decoding up.
    // FreeSample first stops every voice that uses the sample; an unknown pointer is ignored.
    NbAudioSample* LoadSample(const void* bytes, size_t count, const NbAudioStop& stop = {});
    void FreeSample(NbAudioSample* sample);
    size_t SampleCount() const { return Samples.size(); }

    // Voices: see NbAudioMixer. PlaySample answers the voice, -1 when none is free or the
    // sample is unknown.
    int PlaySample(NbAudioSample* sample, bool paused);
    void SetVolume(int voice, int volume);
    void SetPan(int voice, int pan);
    void SetLoopMode(int voice, NbAudioLoop loop);
    void SetPaused(int voice, bool paused);
    void SetPausedAll(bool paused);
    void Stop(int voice);
    void StopAll();
    const NbAudioSample* GetCurrentSample(int voice);
    bool IsPlaying(int voice);
    bool IsPaused(int voice);
    bool IsLooping(int voice);
    int GetVolume(int voice);
    int GetPan(int voice);
    void SetMasterVolume(int volume);
    int GetMasterVolume();
    // How many volume and pan changes were sent to voices. Each takes the audio lock that
    // the output mixes under, so callers send only what changed.
    size_t VolumePanWrites() const { return VolumePanWriteCount; }

    // Streams, owned by the layer until closed. A stream plays on one voice at a time and
    // from its beginning; closing stops it first. Unknown pointers are ignored.
    NbAudioStream* OpenFileStream(const std::string& path);
    NbAudioStream* CreateUserStream(
        NbAudioStreamCallback callback, void* user, int lengthBytes, NbPcmFormat format, int rate);
    int PlayStream(NbAudioStream* stream);
    void StopStream(NbAudioStream* stream);
    void CloseStream(NbAudioStream* stream);
    size_t StreamCount() const { return Streams.size(); }

    // The pull function: mixes `frames` stereo frames into `stereo` under the audio lock.
    // With the null back end this is the only way sound leaves the layer.
    void Pull(float* stereo, size_t frames);

private:
    class Guard;

    NbAudioStream* Adopt(std::unique_ptr<NbAudioStream> stream);

    NbAudioMixer Mixer;
    std::unordered_map<const NbAudioSample*, std::unique_ptr<NbAudioSample>> Samples;
    std::unordered_map<const NbAudioStream*, std::unique_ptr<NbAudioStream>> Streams;
    std::unique_ptr<NbAudioOutput> Output;
    size_t VolumePanWriteCount = 0;
};
