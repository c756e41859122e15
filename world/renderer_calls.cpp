// The renderer operations the world model calls. Until the renderer is in the build no
// renderer texture is made: every texture draws nothing (-1).
#include "world/renderer_calls.h"

namespace NbRendererCalls {

int32_t CreateTexture(NbImage&, bool, bool)
{
    return -1;
}

int32_t CreateSubTexture(int32_t, int32_t, int32_t, int32_t, int32_t, bool)
{
    return -1;
}

void DeleteTexture(int32_t) { }

void SetTextureFilter(int32_t, bool) { }

int32_t NextPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

} // namespace NbRendererCalls
