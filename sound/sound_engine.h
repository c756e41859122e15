// The game's sound effects: sound files loaded by name from the game's data into samples,
// played on the voices of the audio layer with a volume, a pan and a loop flag, paused and
// resumed together, and freed at every level stop. Also file streams and callback-fed PCM
// streams, which the game itself does not use.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

struct NbAudioSample;
class NbAudioStream;
class NbAudioSystem;
class wxInputStream;
class wxObject;

// One loaded sound. Its position in the engine's sample array is the handle scripts hold.
struct NbSoundSample {
    std::string Name; // the lower-cased file name
    NbAudioSample* Sample = nullptr;
    bool Loaded = false;
};

// A sound file played as a stream.
struct NbSoundStream {
    NbAudioStream* Stream = nullptr;
    std::string Name; // the file name as given
    bool Open = false;
};

// Fills a user stream's buffer (`length` bytes in the stream's format); false ends the
// stream. Called on the audio thread. Classes derived from wxObject pass their member with
// static_cast<NbStreamMethod>(&Class::Member).
using NbStreamMethod = bool (wxObject::*)(NbAudioStream* stream, void* buffer, int length);

// A callback-fed PCM stream. Format: 0 16-bit stereo, 1 8-bit stereo, 2 16-bit mono,
// 3 8-bit mono, all signed.
struct NbUserStream {
    wxObject* Object = nullptr;
    NbStreamMethod Method = nullptr;
    NbAudioStream* Stream = nullptr;
    int Format = 0;
    int Rate = 0;
};

class NbSoundEngine {
public:
    // The engine made last becomes the current one (GetSoundEngine) until it goes.
    NbSoundEngine();
    ~NbSoundEngine();
    NbSoundEngine(const NbSoundEngine&) = delete;
    NbSoundEngine& operator=(const NbSoundEngine&) = delete;

    // Starts the audio layer (SDL2 output, its dummy driver when no device exists) at full
    // master volume. The start-up shows "Sound Engine Error!" when it answers false; every
    // operation then does nothing and answers -1. A second call changes nothing.
    bool Init();
    // The same on a chosen back end (tests use NbAudioBackend::Null and pull the mix).
    bool Init(NbAudioBackend backend);

    // Sample handle of a sound file of the game's data, -1 when it is missing or cannot be
    // decoded (named once on standard error). The name is lower-cased (A-Z only) and each
    // name is loaded once until the next FreeSamples.
    int LoadSound(const std::string& name);
    int LoadSampleFromMemory(const void* bytes, size_t count, const std::string& name);
    int LoadSampleFromStream(wxInputStream& stream, const std::string& name);

    // Plays a sample on the first free channel: volume 0..1, pan -1 (left) .. 1 (right),
    // both clamped. Answers the channel, -1 on failure.
    int PlaySample(int handle, float volume, float pan, bool loop);
    // Plays a sample at full volume, centred, without looping.
    int PlaySampleDefault(int handle);
    // Stops the channel only while it still plays this sample.
    void StopChannel(int handle, int channel);
    // Changes volume and pan only while the channel holds this sample.
    void SetChannelVolumePan(int handle, int channel, float volume, float pan);
    void PauseAll();
    void ResumeAll();

    // Frees every sample (stopping the channels that play them) and empties the sample
    // cache: handles restart at 0.
    void FreeSamples();
    // Frees one sample; its handle stays taken, later handles keep their numbers.
    void FreeSample(int handle);
    void ClearSampleCache();
    NbSoundSample* GetSample(int handle);
    void SetMasterVolume(float volume);

    // User streams: created and played at once; closed (and forgotten) by level stop.
    void CreateStream(wxObject* object, int format, int rate, int length, NbStreamMethod method);
    void CloseUserStreams();
    void CloseUserStreamsOf(wxObject* object);
    size_t UserStreamCount() const { return UserStreams.size(); }

    // File streams: a loose sound file read as it plays. The index stays taken after
    // CloseStream.
    int OpenStream(const std::string& name);
    NbSoundStream* GetStream(int index);
    int PlayStream(int index);
    void StopStream(int index);
    void CloseStream(int index);
    void SetStreamVolumePan(int index, int channel, float volume, float pan);
    void FreeStreams();

    // Stops every channel and releases samples and streams. The layer stays up.
    void Shutdown();

    // The audio layer, null until Init succeeds.
    NbAudioSystem* Audio() const { return Layer.get(); }

private:
    friend NbSoundEngine& GetSoundEngine();
    struct Idle { };
    explicit NbSoundEngine(Idle);

    bool ValidSample(int handle) const;
    bool ValidStream(int index) const;
    void ApplyVolumePan(int channel, float volume, float pan);
    void CloseUserStream(NbUserStream& stream);
    static bool FillUserStream(NbAudioStream* stream, void* buffer, int length, void* user);

    std::vector<std::unique_ptr<NbSoundSample>> Samples;
    std::vector<std::unique_ptr<NbUserStream>> UserStreams;
    std::vector<std::unique_ptr<NbSoundStream>> Streams;
    // Lower-cased file name to sample handle, so a script asking for the same file again
    // gets the same sample.
    std::unordered_map<std::string, int> SampleCache;
    std::unique_ptr<NbAudioSystem> Layer;
};

// The current sound engine: the one the application (or a test) made last and still holds,
// else an idle one whose operations do nothing until it is initialised.
NbSoundEngine& GetSoundEngine();
