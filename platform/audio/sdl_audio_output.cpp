// SDL2 audio output: SDL's audio thread pulls from the mixer while holding the device lock.
#include "platform/audio/sdl_audio_output.h"

#include <algorithm>

#include <SDL.h>

#include "platform/audio/audio_format.h"
#include "platform/audio/audio_mixer.h"

namespace {
// About 23 ms a buffer: short enough that a sound starts promptly after a script asks.
constexpr Uint16 BufferFrames = 1024;
} // namespace

NbSdlAudioOutput::~NbSdlAudioOutput()
{
    if (Device != 0) {
        // Waits for the audio thread to finish its current buffer.
        SDL_CloseAudioDevice(Device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool NbSdlAudioOutput::Start(NbAudioMixer& mixer)
{
    if (Device != 0)
        return true;
    Mixer = &mixer;
    // The program handles its own signals; SDL must not install handlers of its own when
    // it starts the event subsystem that audio depends on.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (OpenWithCurrentDriver())
        return true;
    // No usable device (a machine without a sound card, CI): SDL's dummy driver consumes
    // the mix in real time, so the game behaves as it would with sound.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return OpenWithCurrentDriver();
}

bool NbSdlAudioOutput::OpenWithCurrentDriver()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec wanted {};
    wanted.freq = NbAudioMixRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = BufferFrames;
    wanted.callback = &NbSdlAudioOutput::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained {};
    // No changes allowed: SDL converts to whatever the device really takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Device = device;
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void NbSdlAudioOutput::Fill(void* self, uint8_t* stream, int length)
{
    auto* output = static_cast<NbSdlAudioOutput*>(self);
    float* stereo = reinterpret_cast<float*>(stream);
    const size_t frames = static_cast<size_t>(length) / (2 * sizeof(float));
    output->Mixer->Mix(stereo, frames);
    // Many loud voices can sum past full scale; clip here rather than wrap in the device.
    for (size_t i = 0; i < 2 * frames; ++i)
        stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
}

void NbSdlAudioOutput::Lock()
{
    if (Device != 0)
        SDL_LockAudioDevice(Device);
}

void NbSdlAudioOutput::Unlock()
{
    if (Device != 0)
        SDL_UnlockAudioDevice(Device);
}

std::string NbSdlAudioOutput::DriverName() const
{
    const char* name = Device != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}
