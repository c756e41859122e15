// Reads an ".ani" library from arbitrary bytes, then plays every sequence it holds for a
// few steps of different lengths: reading must stay within the bytes, and playing whatever
// a file describes must keep positions, times and indices in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <wx/mstream.h>

#include "world/anim_library.h"
#include "world/animate_entity.h"
#include "world/world_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NbBasicWorldContext context;
    GetAnimLibraryCache().Clear();
    {
        NbAnimateEntity entity;
        wxMemoryInputStream in(data, size);
        entity.AttachAnimLibrary(&in, "fuzz.ani", false);
        if (entity.Library == nullptr)
            std::abort();
        const float steps[] = { 0.016f, 0.5f, 0.0f, 3.0f, 0.25f, 1000.0f };
        int played = 0;
        for (const std::string& name : entity.Library->SequenceNames()) {
            if (++played > 32)
                break;
            if (!entity.SetSequence(name))
                continue;
            const NbAnimSequence* sequence = entity.CurrentSequence;
            for (float step : steps) {
                entity.Tick(step);
                // Whatever a handler may do, a playing sequence's index stays within it
                // (one past the end only for a single sequence at its end).
                if (entity.CurrentSequence == sequence
                    && entity.FrameIndex > sequence->Frames.size())
                    std::abort();
                (void)entity.GetPosX();
                (void)entity.GetPosY();
            }
        }
    }
    GetAnimLibraryCache().Clear();
    return 0;
}
