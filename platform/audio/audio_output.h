// Where mixed audio goes: the back end that pulls frames from the mixer and owns the audio
// lock. One is chosen when the layer starts.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"

class NbAudioMixer;

class NbAudioOutput {
public:
    virtual ~NbAudioOutput() = default;
    // Starts pulling from `mixer` (stereo float at the mix rate); false when no output
    // could be opened. Called once.
    virtual bool Start(NbAudioMixer& mixer) = 0;
    // The audio lock: while it is held the output does not mix. Recursive.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The driver that plays ("null", or SDL's name such as "pulseaudio" or "dummy").
    virtual std::string DriverName() const = 0;
};

std::unique_ptr<NbAudioOutput> CreateAudioOutput(NbAudioBackend backend);
