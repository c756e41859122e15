// The output without a device: nothing pulls unless the owner does (tests, benchmarks).
#pragma once

#include <mutex>

#include "platform/audio/audio_output.h"

class NbNullAudioOutput final : public NbAudioOutput {
public:
    bool Start(NbAudioMixer&) override { return true; }
    void Lock() override { Mutex.lock(); }
    void Unlock() override { Mutex.unlock(); }
    std::string DriverName() const override { return "null"; }

private:
    std::recursive_mutex Mutex;
};
