// Which output the audio layer plays through; chosen once, when the layer starts.
#pragma once

enum class NbAudioBackend {
    // SDL2 audio on the default device; SDL's dummy driver when there is no device.
    Sdl,
    // No device and no thread: mixed audio only leaves the layer when someone pulls it.
    Null,
};
