// Mixing the voices into stereo float frames.
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_stream.h"

namespace {

uint8_t ClampByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

// Pan 0 gives 255 / 127.5 = 2, capped at 1; pan 128 gives 127 / 127.5, about 0.996; pan 255 gives
// 0. Both gains stay near 1 around the centre, so a centred voice plays at almost full level on
// each side.
float PanLeftGain(int pan)
{
    return std::min(1.0f, static_cast<float>(255 - std::clamp(pan, 0, 255)) / 127.5f);
}

// Mirror of PanLeftGain: 0 at pan 0, rising to 1 at pan 128 and staying there.
float PanRightGain(int pan)
{
    return std::min(1.0f, static_cast<float>(std::clamp(pan, 0, 255)) / 127.5f);
}

// Picks the lowest index whose voice is not playing. A paused voice still counts as playing, so it
// is never taken.
int NbAudioMixer::FreeVoice() const
{
    for (int i = 0; i < NbAudioVoiceCount; ++i) {
        if (!Voices[i].Playing)
            return i;
    }
    return -1;
}

NbAudioMixer::Voice* NbAudioMixer::At(int voice)
{
    return voice >= 0 && voice < NbAudioVoiceCount ? &Voices[voice] : nullptr;
}

const NbAudioMixer::Voice* NbAudioMixer::At(int voice) const
{
    return voice >= 0 && voice < NbAudioVoiceCount ? &Voices[voice] : nullptr;
}

// Only the address of sample is kept, so the sample must outlive the voice or be passed to Forget
// first. A fresh Voice replaces everything the slot held. Returns -1 when all NbAudioVoiceCount
// voices are taken.
int NbAudioMixer::StartSample(const NbAudioSample& sample, bool paused)
{
    const int index = FreeVoice();
    if (index < 0)
        return -1;
    Voice fresh;
    fresh.Sample = &sample;
    fresh.Paused = paused;
    fresh.Playing = true;
    Voices[index] = fresh;
    return index;
}

// Same slot rules as StartSample, with the stream's address kept instead.
int NbAudioMixer::StartStream(NbAudioStream& stream, bool paused)
{
    const int index = FreeVoice();
    if (index < 0)
        return -1;
    Voice fresh;
    fresh.Stream = &stream;
    fresh.Paused = paused;
    fresh.Playing = true;
    Voices[index] = fresh;
    return index;
}

// Out-of-range voices are ignored, and volume is clamped to 0 .. 255, so 300 becomes 255.
void NbAudioMixer::SetVolume(int voice, int volume)
{
    if (Voice* v = At(voice))
        v->Volume = ClampByte(volume);
}

void NbAudioMixer::SetPan(int voice, int pan)
{
    if (Voice* v = At(voice))
        v->Pan = ClampByte(pan);
}

void NbAudioMixer::SetLoop(int voice, NbAudioLoop loop)
{
    if (Voice* v = At(voice))
        v->Loop = loop == NbAudioLoop::Normal;
}

void NbAudioMixer::SetPaused(int voice, bool paused)
{
    if (Voice* v = At(voice))
        v->Paused = paused;
}

// Reaches stopped voices too; starting a voice resets the flag anyway.
void NbAudioMixer::SetPausedAll(bool paused)
{
    for (Voice& v : Voices)
        v.Paused = paused;
}

// Only the Playing flag drops. The sample or stream pointer stays, so CurrentSample still reports
// it.
void NbAudioMixer::Stop(int voice)
{
    if (Voice* v = At(voice))
        v->Playing = false;
}

void NbAudioMixer::StopAll()
{
    for (Voice& v : Voices)
        v.Playing = false;
}

const NbAudioSample* NbAudioMixer::CurrentSample(int voice) const
{
    const Voice* v = At(voice);
    return v ? v->Sample : nullptr;
}

bool NbAudioMixer::IsPlaying(int voice) const
{
    const Voice* v = At(voice);
    return v && v->Playing;
}

bool NbAudioMixer::IsPaused(int voice) const
{
    const Voice* v = At(voice);
    return v && v->Paused;
}

bool NbAudioMixer::IsLooping(int voice) const
{
    const Voice* v = At(voice);
    return v && v->Loop;
}

int NbAudioMixer::Volume(int voice) const
{
    const Voice* v = At(voice);
    return v ? v->Volume : 0;
}

int NbAudioMixer::Pan(int voice) const
{
    const Voice* v = At(voice);
    return v ? v->Pan : 0;
}

// Returns the first playing voice fed by this stream, or -1. A stopped voice that still holds the
// pointer is not counted.
int NbAudioMixer::StreamVoice(const NbAudioStream& stream) const
{
    for (int i = 0; i < NbAudioVoiceCount; ++i) {
        if (Voices[i].Playing && Voices[i].Stream == &stream)
            return i;
    }
    return -1;
}

// Clears every voice that points at sample, playing or not, so no voice keeps a dangling pointer
// once the caller frees the sample.
void NbAudioMixer::Forget(const NbAudioSample& sample)
{
    for (Voice& v : Voices) {
        if (v.Sample == &sample) {
            v.Playing = false;
            v.Sample = nullptr;
        }
    }
}

void NbAudioMixer::Forget(const NbAudioStream& stream)
{
    for (Voice& v : Voices) {
        if (v.Stream == &stream) {
            v.Playing = false;
            v.Stream = nullptr;
        }
    }
}

void NbAudioMixer::SetMasterVolume(int volume)
{
    Master = ClampByte(volume);
}

// stereo holds 2 x frames interleaved left/right floats. It is zeroed, then each voice is added
// in, with no clamping of the sum. For example, master 255, volume 128 and pan 0 give a left gain
// of about 0.502 and a right gain of 0.
void NbAudioMixer::Mix(float* stereo, size_t frames)
{
    std::memset(stereo, 0, frames * 2 * sizeof(float));
    const float master = static_cast<float>(Master) / 255.0f;
    for (Voice& v : Voices) {
        if (!v.Playing || v.Paused)
            continue;
        const float gain = master * static_cast<float>(v.Volume) / 255.0f;
        const float left = gain * PanLeftGain(v.Pan);
        const float right = gain * PanRightGain(v.Pan);
        // A voice with neither a sample nor a stream is stopped here.
        if (v.Sample)
            MixSample(v, stereo, frames, left, right);
        else if (v.Stream)
            MixStream(v, stereo, frames, left, right);
        else
            v.Playing = false;
    }
}

// Loops so that a looping voice can wrap inside one buffer. With length 100, position 90 and 32
// frames, it mixes 10 frames, wraps to 0, then mixes 22. Without Loop it stops after the 10, and
// the rest of the buffer stays silent.
void NbAudioMixer::MixSample(Voice& v, float* stereo, size_t frames, float left, float right)
{
    const NbAudioSample& sample = *v.Sample;
    const size_t length = sample.Frames();
    const int16_t* data = sample.Data.data();
    // 16-bit values scaled to -1 .. 1 with the gains, in one multiplication.
    left *= 1.0f / 32768.0f;
    right *= 1.0f / 32768.0f;
    size_t done = 0;
    while (done < frames) {
        // Catches an empty sample, or a position already at the end, before any frame is read.
        if (v.Position >= length) {
            v.Playing = false;
            return;
        }
        const size_t n = std::min(frames - done, length - v.Position);
        float* out = stereo + 2 * done;
        // Stereo data sends one channel to each side; mono data sends the same value to both, each
        // with its own gain.
        if (sample.Channels == 2) {
            const int16_t* in = data + 2 * v.Position;
            for (size_t i = 0; i < n; ++i) {
                out[2 * i] += static_cast<float>(in[2 * i]) * left;
                out[2 * i + 1] += static_cast<float>(in[2 * i + 1]) * right;
            }
        } else {
            const int16_t* in = data + v.Position;
            for (size_t i = 0; i < n; ++i) {
                out[2 * i] += static_cast<float>(in[i]) * left;
                out[2 * i + 1] += static_cast<float>(in[i]) * right;
            }
        }
        v.Position += n;
        done += n;
        // A voice is free as soon as its last frame is out, so the next sound can take it.
        if (v.Position >= length) {
            if (!v.Loop) {
                v.Playing = false;
                return;
            }
            v.Position = 0;
        }
    }
}

// Pulls at most 256 frames at a time into a stack buffer of stereo floats and adds them with the
// gains. Render's return value is taken as the number of frames it filled. A short count ends the
// voice, and the unfilled tail stays silent.
void NbAudioMixer::MixStream(Voice& v, float* stereo, size_t frames, float left, float right)
{
    constexpr size_t Chunk = 256;
    float scratch[2 * Chunk];
    size_t done = 0;
    while (done < frames) {
        const size_t want = std::min(Chunk, frames - done);
        const size_t got = v.Stream->Render(scratch, want);
        float* out = stereo + 2 * done;
        for (size_t i = 0; i < got; ++i) {
            out[2 * i] += scratch[2 * i] * left;
            out[2 * i + 1] += scratch[2 * i + 1] * right;
        }
        done += got;
        if (got < want) {
            v.Playing = false;
            return;
        }
    }
}
