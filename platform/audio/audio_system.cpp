// The audio layer's operations, each under the audio lock where it touches the voices.
#include "platform/audio/audio_system.h"

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_output.h"

// Holds the output's audio lock for its lifetime, so every early return or mixer call below still
// unlocks exactly once.
class NbAudioSystem::Guard {
public:
    explicit Guard(NbAudioOutput& output)
        : Output(output)
    {
        Output.Lock();
    }
    ~Guard() { Output.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    NbAudioOutput& Output;
};

std::unique_ptr<NbAudioSystem> NbAudioSystem::Open(NbAudioBackend backend)
{
    std::unique_ptr<NbAudioOutput> output = CreateAudioOutput(backend);
    if (!output)
        return nullptr;
    // Built before Start because Start needs the system's own Mixer, which lives as long as the
    // output that pulls from it.
    auto system = std::make_unique<NbAudioSystem>(std::move(output));
    // On failure the system, and with it the output, is destroyed before null is returned.
    if (!system->Output->Start(system->Mixer))
        return nullptr;
    return system;
}

NbAudioSystem::NbAudioSystem(std::unique_ptr<NbAudioOutput> output)
    : Output(std::move(output))
{
}

NbAudioSystem::~NbAudioSystem()
{
    // The output stops pulling before the voices, samples and streams go away.
    Output.reset();
}

std::string NbAudioSystem::DriverName() const
{
    return Output->DriverName();
}

// Decoding is capped at NbMaxDecodedValues; the sample is stored only once it decoded.
NbAudioSample* NbAudioSystem::LoadSample(const void* bytes, size_t count, const NbAudioStop& stop)
{
    // Decoding takes a while and touches no voice: no lock.
    std::unique_ptr<NbAudioSample> sample
        = DecodeAudioSample(bytes, count, NbMaxDecodedValues, stop);
    if (!sample)
        return nullptr;
    NbAudioSample* raw = sample.get();
    // Keyed by its own address, so the pointer handed out is the key that FreeSample and
    // PlaySample look up.
    Samples.emplace(raw, std::move(sample));
    return raw;
}

void NbAudioSystem::FreeSample(NbAudioSample* sample)
{
    // Pointers the layer does not own are ignored before any lock is taken.
    auto found = Samples.find(sample);
    if (found == Samples.end())
        return;
    {
        Guard lock(*Output);
        Mixer.Forget(*sample);
    }
    // No voice refers to it any more: the mixer cannot reach it after the lock.
    Samples.erase(found);
}

int NbAudioSystem::PlaySample(NbAudioSample* sample, bool paused)
{
    // -1 for a sample the layer does not own, the same answer as for a full set of voices.
    if (Samples.find(sample) == Samples.end())
        return -1;
    Guard lock(*Output);
    return Mixer.StartSample(*sample, paused);
}

void NbAudioSystem::SetVolume(int voice, int volume)
{
    // Counted per call, whether or not the voice exists or the value changes.
    ++VolumePanWriteCount;
    Guard lock(*Output);
    Mixer.SetVolume(voice, volume);
}

void NbAudioSystem::SetPan(int voice, int pan)
{
    ++VolumePanWriteCount;
    Guard lock(*Output);
    Mixer.SetPan(voice, pan);
}

void NbAudioSystem::SetLoopMode(int voice, NbAudioLoop loop)
{
    Guard lock(*Output);
    Mixer.SetLoop(voice, loop);
}

void NbAudioSystem::SetPaused(int voice, bool paused)
{
    Guard lock(*Output);
    Mixer.SetPaused(voice, paused);
}

void NbAudioSystem::SetPausedAll(bool paused)
{
    Guard lock(*Output);
    Mixer.SetPausedAll(paused);
}

void NbAudioSystem::Stop(int voice)
{
    Guard lock(*Output);
    Mixer.Stop(voice);
}

void NbAudioSystem::StopAll()
{
    Guard lock(*Output);
    Mixer.StopAll();
}

const NbAudioSample* NbAudioSystem::GetCurrentSample(int voice)
{
    Guard lock(*Output);
    return Mixer.CurrentSample(voice);
}

bool NbAudioSystem::IsPlaying(int voice)
{
    Guard lock(*Output);
    return Mixer.IsPlaying(voice);
}

bool NbAudioSystem::IsPaused(int voice)
{
    Guard lock(*Output);
    return Mixer.IsPaused(voice);
}

bool NbAudioSystem::IsLooping(int voice)
{
    Guard lock(*Output);
    return Mixer.IsLooping(voice);
}

int NbAudioSystem::GetVolume(int voice)
{
    Guard lock(*Output);
    return Mixer.Volume(voice);
}

int NbAudioSystem::GetPan(int voice)
{
    Guard lock(*Output);
    return Mixer.Pan(voice);
}

void NbAudioSystem::SetMasterVolume(int volume)
{
    Guard lock(*Output);
    Mixer.SetMasterVolume(volume);
}

int NbAudioSystem::GetMasterVolume()
{
    Guard lock(*Output);
    return Mixer.MasterVolume();
}

NbAudioStream* NbAudioSystem::Adopt(std::unique_ptr<NbAudioStream> stream)
{
    // A failed open or create gives null, passed through without touching the map.
    if (!stream)
        return nullptr;
    NbAudioStream* raw = stream.get();
    Streams.emplace(raw, std::move(stream));
    return raw;
}

NbAudioStream* NbAudioSystem::OpenFileStream(const std::string& path)
{
    return Adopt(NbAudioStream::OpenFile(path));
}

NbAudioStream* NbAudioSystem::CreateUserStream(
    NbAudioStreamCallback callback, void* user, int lengthBytes, NbPcmFormat format, int rate)
{
    return Adopt(NbAudioStream::CreateUser(callback, user, lengthBytes, format, rate));
}

int NbAudioSystem::PlayStream(NbAudioStream* stream)
{
    if (Streams.find(stream) == Streams.end())
        return -1;
    Guard lock(*Output);
    // Stops the stream on whatever voice it already plays, so it never plays on two at once, and
    // rewinds it before starting it from the beginning; when no voice is free it stays rewound and
    // -1 is returned.
    Mixer.Forget(*stream);
    stream->Restart();
    return Mixer.StartStream(*stream, false);
}

void NbAudioSystem::StopStream(NbAudioStream* stream)
{
    if (Streams.find(stream) == Streams.end())
        return;
    Guard lock(*Output);
    Mixer.Forget(*stream);
    // Rewound at once, so the next PlayStream starts from the beginning and a user stream's
    // leftover converted frames are dropped.
    stream->Restart();
}

void NbAudioSystem::CloseStream(NbAudioStream* stream)
{
    auto found = Streams.find(stream);
    if (found == Streams.end())
        return;
    {
        // After this the mixer never calls the stream (nor a user stream's callback) again.
        Guard lock(*Output);
        Mixer.Forget(*stream);
    }
    // Destroyed outside the lock; a file stream's destructor closes its file.
    Streams.erase(found);
}

void NbAudioSystem::Pull(float* stereo, size_t frames)
{
    // The same lock the setters take, so a mix never overlaps a voice change made from another
    // thread.
    Guard lock(*Output);
    Mixer.Mix(stereo, frames);
}
