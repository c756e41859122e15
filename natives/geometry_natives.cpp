// Distances, visibility and line and triangle tests. All float arithmetic is single
// precision, step by step, so scripts get the same bits on every machine; no native here
// looks at an entity's position type.
#include <algorithm>
#include <cmath>

#include "engine/game.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "natives/native_view.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/texture.h"

namespace {

struct Point {
    float X;
    float Y;
};

// Reported position plus hot spot, summed as 32-bit integers (wrapping as they do), then
// converted to float.
Point ReferencePoint(const NbEntity& entity)
{
    const auto sum = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    const int32_t x = sum(entity.GetPosX(), entity.HotSpotX);
    const int32_t y = sum(entity.GetPosY(), entity.HotSpotY);
    return { static_cast<float>(x), static_cast<float>(y) };
}

// The signed distance of p from the line through a and b, positive on one side; with a
// equal to b nothing is divided by zero and the answer is 0. The order of the operations
// is part of the answer's bits.
float LineSide(Point p, Point a, Point b)
{
    const float ex = a.X - b.X;
    const float ey = a.Y - b.Y;
    const float length = std::sqrt(ex * ex + ey * ey);
    const float k = length == 0.0f ? 1.0f : 1.0f / length;
    const float nx = ex * k;
    const float ny = k * ey;
    const float onP = p.X * -ny + p.Y * nx;
    const float onA = -a.X * -ny - a.Y * nx;
    return onP + onA;
}

float Distance(const NbEntity& a, const NbEntity& b, float verticalWeight)
{
    const Point pa = ReferencePoint(a);
    const Point pb = ReferencePoint(b);
    const float dx = pb.X - pa.X;
    const float dy = (pb.Y - pa.Y) * verticalWeight;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

NB_NATIVE(GetDistance, 0)
{
    const NbEntity* a = call.Entity(1);
    const NbEntity* b = call.Entity(2);
    if (!a || !b)
        return call.Failure;
    return NbFloatResult(Distance(*a, *b, 1.0f));
}

// The vertical difference counts double: distances as an isometric view shows them.
NB_NATIVE(GetIsoDistance, 0)
{
    const NbEntity* a = call.Entity(1);
    const NbEntity* b = call.Entity(2);
    if (!a || !b)
        return call.Failure;
    return NbFloatResult(Distance(*a, *b, 2.0f));
}

// Whether the entity's image (3 x 3 without one) at its reported position overlaps the
// visible area widened by the margins; in 64 bits, so huge margins do not wrap.
NB_NATIVE(IsVisibleOnScreen, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    const NbViewSize view = NbScriptViewSize();
    const NbCamera* camera = NbActiveCamera(call.Game());
    if (!camera)
        return call.Failure;
    const NbViewOrigin origin = NbCameraViewOrigin(*camera, view);
    const int64_t marginX = call.Int(2), marginY = call.Int(3);
    const int64_t areaLeft = origin.X - marginX, areaTop = origin.Y - marginY;
    const int64_t areaRight = areaLeft + view.Width + 2 * marginX - 1;
    const int64_t areaBottom = areaTop + view.Height + 2 * marginY - 1;
    const int64_t width = entity->Image ? entity->Image->Width : 3;
    const int64_t height = entity->Image ? entity->Image->Height : 3;
    const int64_t left = std::max<int64_t>(areaLeft, entity->GetPosX());
    const int64_t top = std::max<int64_t>(areaTop, entity->GetPosY());
    const int64_t right = std::min<int64_t>(areaRight, entity->GetPosX() + width - 1);
    const int64_t bottom = std::min<int64_t>(areaBottom, entity->GetPosY() + height - 1);
    return right - left + 1 > 0 && bottom - top + 1 > 0 ? 1 : 0;
}

NB_NATIVE_UNFRAMED(GetLineSide, 0)
{
    const Point p { call.Float(1), call.Float(2) };
    const Point a { call.Float(3), call.Float(4) };
    const Point b { call.Float(5), call.Float(6) };
    return NbFloatResult(LineSide(p, a, b));
}

// Inside the triangle or on its edges, whichever way round its corners go; a side that is
// no number fails both comparisons, so such a point is outside.
NB_NATIVE(IsVisible, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    const Point p = ReferencePoint(*entity);
    const Point c1 { call.Float(2), call.Float(3) };
    const Point c2 { call.Float(4), call.Float(5) };
    const Point c3 { call.Float(6), call.Float(7) };
    const float s1 = LineSide(p, c1, c2);
    const float s2 = LineSide(p, c2, c3);
    const float s3 = LineSide(p, c3, c1);
    const bool inside
        = (s1 >= 0.0f && s2 >= 0.0f && s3 >= 0.0f) || (s1 <= 0.0f && s2 <= 0.0f && s3 <= 0.0f);
    return inside ? 1 : 0;
}

const AMX_NATIVE_INFO NbGeometryNatives[] = {
    NB_NATIVE_ROW(GetDistance),
    NB_NATIVE_ROW(GetIsoDistance),
    NB_NATIVE_ROW(IsVisibleOnScreen),
    NB_NATIVE_ROW(IsVisible),
    NB_NATIVE_ROW(GetLineSide),
    NB_NATIVE_END,
};
