// The renderer operations the world model calls, in one place.
#pragma once

#include <cstdint>

class NbImage;

namespace NbRendererCalls {

int32_t CreateTexture(NbImage& image, bool bilinear, bool compress);
int32_t CreateSubTexture(
    int32_t parent, int32_t x, int32_t y, int32_t width, int32_t height, bool alphaTest);
void DeleteTexture(int32_t index);
void SetTextureFilter(int32_t index, bool bilinear);
int32_t NextPowerOfTwo(int32_t value);

} // namespace NbRendererCalls
