// Quad geometry shared by the renderer's drawing files: sizes around a centre, and corners
// placed on the CPU for the batch. Internal to the renderer.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "render/sprite_batch.h"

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

// Where a quad's corners go, as GL's matrices would put them: translated to (x, y, z),
// turned by `rotation` degrees about z (clockwise on the screen), scaled along the turned
// axes. The products are formed in the order GL forms them.
struct NbQuadPlacement {
    float M0 = 1, M1 = 0, M4 = 0, M5 = 1; // the 2 x 2 part, column-major as GL keeps it
    float X = 0, Y = 0, Z = 0;

    NbQuadPlacement(
        float x, float y, float z, float rotation = 0.0f, float scaleX = 1.0f, float scaleY = 1.0f)
        : X(x)
        , Y(y)
        , Z(z)
    {
        if (rotation != 0.0f) {
            const float radians = static_cast<float>(rotation * std::numbers::pi / 180.0);
            const float sine = std::sin(radians), cosine = std::cos(radians);
            M0 = cosine;
            M1 = sine;
            M4 = -sine;
            M5 = cosine;
        }
        if (scaleX != 1.0f || scaleY != 1.0f) {
            M0 *= scaleX;
            M1 *= scaleX;
            M4 *= scaleY;
            M5 *= scaleY;
        }
    }
    void Place(NbBatchVertex& vertex, float u, float v) const
    {
        vertex.X = M0 * u + M4 * v + X;
        vertex.Y = M1 * u + M5 * v + Y;
        vertex.Z = Z;
    }
};
