// Quad geometry shared by the renderer's drawing files. Internal to the renderer.
#pragma once

#include <cstdint>

// A quad of w x h drawn around its centre: left = -ceil(w / 2), right = floor(w / 2),
// top and bottom likewise, so translating by (x - Left, y - Top) puts its top-left
// corner on (x, y) and it covers exactly w x h pixels. Negative sizes floor both halves.
struct NbQuad {
    int32_t Left, Right, Top, Bottom;
};

inline int64_t NbFloorHalf(int64_t value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

inline NbQuad NbQuadAround(int32_t width, int32_t height)
{
    return { static_cast<int32_t>(NbFloorHalf(-int64_t(width))),
        static_cast<int32_t>(NbFloorHalf(width)),
        static_cast<int32_t>(NbFloorHalf(-int64_t(height))),
        static_cast<int32_t>(NbFloorHalf(height)) };
}
