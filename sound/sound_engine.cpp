// The sound engine over the audio layer.
#include "sound/sound_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <wx/object.h>
#include <wx/stream.h>

#include "core/app_core.h"
#include "core/data_names.h"
#include "core/stream_rest.h"
#include "core/termination.h"
#include "platform/audio/audio_system.h"

namespace {

// Volumes and pans come from scripts as floats, and a script cell can hold any bit
// pattern: a NaN counts as 0.
float FromScript(float value)
{
    return std::isnan(value) ? 0.0f : value;
}

// Drops the fraction; values beyond int saturate instead of being undefined. The layer
// then clamps to 0..255.
int Truncate(double value)
{
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int VolumeUnclamped(float volume)
{
    return Truncate(static_cast<double>(FromScript(volume)) * 255.0);
}

int PanUnclamped(float pan)
{
    return Truncate((static_cast<double>(FromScript(pan)) + 1.0) * 0.5 * 255.0);
}

// 0..1 to 0..255: 0.5 gives 127.
int VolumeByte(float volume)
{
    return VolumeUnclamped(std::clamp(FromScript(volume), 0.0f, 1.0f));
}

// -1..1 to 0..255: -1 gives 0, 0 gives 127 (not 128), 1 gives 255.
int PanByte(float pan)
{
    return PanUnclamped(std::clamp(FromScript(pan), -1.0f, 1.0f));
}

} // namespace

namespace {
NbSoundEngine* CurrentSoundEngine = nullptr;
} // namespace

NbSoundEngine& GetSoundEngine()
{
    if (CurrentSoundEngine)
        return *CurrentSoundEngine;
    // Never initialised, so every operation on it does nothing. Not registered: an engine
    // made later still becomes the current one.
    static NbSoundEngine* idle = [] {
        auto* engine = new NbSoundEngine(NbSoundEngine::Idle {});
        return engine;
    }();
    return *idle;
}

NbSoundEngine::NbSoundEngine()
{
    CurrentSoundEngine = this;
}

NbSoundEngine::NbSoundEngine(Idle) { }

NbSoundEngine::~NbSoundEngine()
{
    if (CurrentSoundEngine == this)
        CurrentSoundEngine = nullptr;
    // The layer stops pulling first; streams calling back into objects must not outlive
    // the engine's records.
    Layer.reset();
}

bool NbSoundEngine::Init()
{
    return Init(NbAudioBackend::Sdl);
}

bool NbSoundEngine::Init(NbAudioBackend backend)
{
    if (Layer)
        return true;
    Layer = NbAudioSystem::Open(backend);
    if (!Layer)
        return false;
    Layer->SetMasterVolume(255);
    return true;
}

bool NbSoundEngine::ValidSample(int handle) const
{
    return handle >= 0 && static_cast<size_t>(handle) < Samples.size() && Samples[handle]
        && Samples[handle]->Loaded;
}

bool NbSoundEngine::ValidStream(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < Streams.size() && Streams[index]
        && Streams[index]->Open;
}

void NbSoundEngine::ApplyVolumePan(int channel, float volume, float pan)
{
    // Not clamped here: the layer clamps out-of-range values to 0..255. Only what changed is
    // sent, so a script setting the same values every frame costs the layer nothing.
    const int newVolume = VolumeUnclamped(volume);
    const int newPan = PanUnclamped(pan);
    if (newVolume != Layer->GetVolume(channel))
        Layer->SetVolume(channel, newVolume);
    if (newPan != Layer->GetPan(channel))
        Layer->SetPan(channel, newPan);
}

int NbSoundEngine::LoadSound(const std::string& name)
{
    const std::string lowered = AsciiLower(name);
    if (auto cached = SampleCache.find(lowered); cached != SampleCache.end())
        return cached->second;
    if (!Layer)
        return -1;
    NbAppCore& app = GetAppCore();
    // Scripts go on without the sound; only standard error tells the game's maker why.
    const auto report = [&](const char* why) {
        if (!lowered.empty())
            app.ReportLoadProblem("sound", NormaliseDataName(lowered),
                std::string(why) + "; it plays nothing (AddSound answers -1)");
        return -1;
    };
    NbDataFileState state = NbDataFileState::Missing;
    wxInputStream* stream = app.OpenDataFile(lowered, &state);
    if (stream == nullptr) {
        // A file that is there but cannot be read has been named as damaged already, and one
        // whose reading a termination request cut short is not missing.
        if (state != NbDataFileState::Missing)
            return -1;
        return report("not found in the data pack or the data folder");
    }
    // Decoded where the data file holds its bytes, which leave the cache afterwards: the
    // decoded samples are all the sound keeps.
    std::vector<uint8_t> copy;
    const NbStreamRest rest = NbReadStreamRest(*stream, copy);
    int handle = -1;
    if (rest.Read == NbRestRead::Whole)
        handle = LoadSampleFromMemory(rest.Bytes.data(), rest.Bytes.size(), lowered);
    app.ReleaseDataFile(stream, lowered, true);
    // A read or a decoding cut short by a termination request is no fault of the file.
    if (handle < 0 && NbTerminationRequested())
        return -1;
    if (rest.Read == NbRestRead::Failed)
        return report("cannot be read whole");
    if (handle < 0)
        return report("not a sound file the engine can decode");
    return handle;
}

int NbSoundEngine::LoadSampleFromMemory(const void* bytes, size_t count, const std::string& name)
{
    if (!Layer || bytes == nullptr || count == 0)
        return -1;
    // A long decoding gives up once the program is asked to end.
    NbAudioSample* sample = Layer->LoadSample(bytes, count, NbCheckTermination);
    if (sample == nullptr)
        return -1;
    auto record = std::make_unique<NbSoundSample>();
    record->Name = name;
    record->Sample = sample;
    record->Loaded = true;
    const int handle = static_cast<int>(Samples.size());
    Samples.push_back(std::move(record));
    SampleCache[name] = handle;
    return handle;
}

int NbSoundEngine::LoadSampleFromStream(wxInputStream& stream, const std::string& name)
{
    std::vector<uint8_t> copy;
    const NbStreamRest rest = NbReadStreamRest(stream, copy);
    if (rest.Read != NbRestRead::Whole)
        return -1;
    return LoadSampleFromMemory(rest.Bytes.data(), rest.Bytes.size(), name);
}

int NbSoundEngine::PlaySample(int handle, float volume, float pan, bool loop)
{
    if (!ValidSample(handle))
        return -1;
    // Started paused so that volume, pan and loop are in place before the first frame.
    const int channel = Layer->PlaySample(Samples[handle]->Sample, true);
    if (channel < 0)
        return -1;
    Layer->SetVolume(channel, VolumeByte(volume));
    Layer->SetPan(channel, PanByte(pan));
    Layer->SetLoopMode(channel, loop ? NbAudioLoop::Normal : NbAudioLoop::Off);
    Layer->SetPaused(channel, false);
    return channel;
}

int NbSoundEngine::PlaySampleDefault(int handle)
{
    if (!ValidSample(handle))
        return -1;
    return Layer->PlaySample(Samples[handle]->Sample, false);
}

void NbSoundEngine::StopChannel(int handle, int channel)
{
    if (!ValidSample(handle))
        return;
    // A channel the layer has meanwhile given to another sound is left alone.
    if (Layer->GetCurrentSample(channel) == Samples[handle]->Sample && Layer->IsPlaying(channel))
        Layer->Stop(channel);
}

void NbSoundEngine::SetChannelVolumePan(int handle, int channel, float volume, float pan)
{
    if (!ValidSample(handle))
        return;
    if (Layer->GetCurrentSample(channel) != Samples[handle]->Sample)
        return;
    ApplyVolumePan(channel, volume, pan);
}

void NbSoundEngine::PauseAll()
{
    if (Layer)
        Layer->SetPausedAll(true);
}

void NbSoundEngine::ResumeAll()
{
    if (Layer)
        Layer->SetPausedAll(false);
}

void NbSoundEngine::FreeSamples()
{
    for (std::unique_ptr<NbSoundSample>& record : Samples) {
        // The layer stops the channels still playing it before the sample goes.
        if (record->Loaded && Layer)
            Layer->FreeSample(record->Sample);
        record.reset();
    }
    Samples.clear();
    SampleCache.clear();
}

void NbSoundEngine::FreeSample(int handle)
{
    if (!ValidSample(handle))
        return;
    NbSoundSample& record = *Samples[handle];
    Layer->FreeSample(record.Sample);
    record.Sample = nullptr;
    record.Loaded = false;
    // Without this the name would keep answering a handle that no longer plays; the next
    // LoadSound of the name loads it again.
    if (auto cached = SampleCache.find(record.Name);
        cached != SampleCache.end() && cached->second == handle)
        SampleCache.erase(cached);
}

void NbSoundEngine::ClearSampleCache()
{
    SampleCache.clear();
}

NbSoundSample* NbSoundEngine::GetSample(int handle)
{
    return ValidSample(handle) ? Samples[handle].get() : nullptr;
}

void NbSoundEngine::SetMasterVolume(float volume)
{
    if (Layer)
        Layer->SetMasterVolume(VolumeByte(volume));
}

bool NbSoundEngine::FillUserStream(NbAudioStream* stream, void* buffer, int length, void* user)
{
    auto* record = static_cast<NbUserStream*>(user);
    if (record == nullptr || record->Object == nullptr || record->Method == nullptr)
        return false;
    return (record->Object->*(record->Method))(stream, buffer, length);
}

void NbSoundEngine::CreateStream(
    wxObject* object, int format, int rate, int length, NbStreamMethod method)
{
    if (!Layer || object == nullptr || method == nullptr)
        return;
    if (format < 0 || format > 3)
        return;
    static constexpr NbPcmFormat Formats[]
        = { NbPcmFormat::Stereo16, NbPcmFormat::Stereo8, NbPcmFormat::Mono16, NbPcmFormat::Mono8 };
    auto record = std::make_unique<NbUserStream>();
    record->Object = object;
    record->Method = method;
    record->Format = format;
    record->Rate = rate;
    record->Stream = Layer->CreateUserStream(
        &NbSoundEngine::FillUserStream, record.get(), length, Formats[format], rate);
    if (record->Stream == nullptr)
        return;
    if (Layer->PlayStream(record->Stream) < 0) {
        Layer->CloseStream(record->Stream);
        return;
    }
    UserStreams.push_back(std::move(record));
}

void NbSoundEngine::CloseUserStream(NbUserStream& stream)
{
    // Once closed, the layer never calls the stream's method again.
    if (Layer && stream.Stream)
        Layer->CloseStream(stream.Stream);
    stream.Stream = nullptr;
}

void NbSoundEngine::CloseUserStreams()
{
    // Each stream is closed once and its record dropped: a kept record would be closed
    // again at the next level stop.
    for (std::unique_ptr<NbUserStream>& record : UserStreams)
        CloseUserStream(*record);
    UserStreams.clear();
}

void NbSoundEngine::CloseUserStreamsOf(wxObject* object)
{
    auto first = std::stable_partition(UserStreams.begin(), UserStreams.end(),
        [object](const std::unique_ptr<NbUserStream>& record) { return record->Object != object; });
    for (auto it = first; it != UserStreams.end(); ++it)
        CloseUserStream(**it);
    UserStreams.erase(first, UserStreams.end());
}

int NbSoundEngine::OpenStream(const std::string& name)
{
    if (!Layer)
        return -1;
    NbAudioStream* stream = Layer->OpenFileStream(name);
    if (stream == nullptr)
        return -1;
    auto record = std::make_unique<NbSoundStream>();
    record->Stream = stream;
    record->Name = name;
    record->Open = true;
    Streams.push_back(std::move(record));
    return static_cast<int>(Streams.size()) - 1;
}

NbSoundStream* NbSoundEngine::GetStream(int index)
{
    return ValidStream(index) ? Streams[index].get() : nullptr;
}

int NbSoundEngine::PlayStream(int index)
{
    if (!ValidStream(index))
        return -1;
    return Layer->PlayStream(Streams[index]->Stream);
}

void NbSoundEngine::StopStream(int index)
{
    if (ValidStream(index))
        Layer->StopStream(Streams[index]->Stream);
}

void NbSoundEngine::CloseStream(int index)
{
    if (!ValidStream(index))
        return;
    Layer->CloseStream(Streams[index]->Stream);
    Streams[index]->Stream = nullptr;
    Streams[index]->Open = false;
}

void NbSoundEngine::SetStreamVolumePan(int index, int channel, float volume, float pan)
{
    if (!ValidStream(index))
        return;
    ApplyVolumePan(channel, volume, pan);
}

void NbSoundEngine::FreeStreams()
{
    for (std::unique_ptr<NbSoundStream>& record : Streams) {
        if (record->Open && Layer)
            Layer->CloseStream(record->Stream);
        record.reset();
    }
    Streams.clear();
}

void NbSoundEngine::Shutdown()
{
    if (Layer)
        Layer->StopAll();
    FreeSamples();
    CloseUserStreams();
    FreeStreams();
}
