// Choosing the output back end.
#include "platform/audio/audio_output.h"

#include "platform/audio/null_audio_output.h"
#include "platform/audio/sdl_audio_output.h"

std::unique_ptr<NbAudioOutput> CreateAudioOutput(NbAudioBackend backend)
{
    switch (backend) {
    case NbAudioBackend::Sdl:
        return std::make_unique<NbSdlAudioOutput>();
    case NbAudioBackend::Null:
        return std::make_unique<NbNullAudioOutput>();
    }
    // Reached only for a value outside the enumerators; NbAudioSystem::Open turns this null into a
    // null system.
    return nullptr;
}
