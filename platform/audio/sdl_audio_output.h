// Output through SDL2 audio: only SDL's audio subsystem, no signal handlers, and SDL's
// dummy driver (which keeps time without a sound card) when no device opens.
#pragma once

#include <cstdint>

#include "platform/audio/audio_output.h"

class NbSdlAudioOutput final : public NbAudioOutput {
public:
    NbSdlAudioOutput() = default;
    ~NbSdlAudioOutput() override;

    bool Start(NbAudioMixer& mixer) override;
    void Lock() override;
    void Unlock() override;
    std::string DriverName() const override;

private:
    bool OpenWithCurrentDriver();
    static void Fill(void* self, uint8_t* stream, int length);

    NbAudioMixer* Mixer = nullptr;
    uint32_t Device = 0;
};
