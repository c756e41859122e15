// Positions, sub-pixel shifts, the camera and screen/world conversions.
#include <algorithm>
#include <array>
#include <limits>

#include "engine/engine.h"
#include "engine/game.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "natives/native_support.h"
#include "natives/native_view.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/spatial_index.h"

namespace {

// Conversions work in 64 bits and answer the nearest value a cell holds, as the render pass
// places what it draws: at the edges of the world a wrapped answer would put the world's
// other edge on the screen, or a point of the screen at the world's other edge.
int32_t NearestCell(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The script variables that reference arguments name, all resolved before any is read or
// written: a call with one bad reference touches none of them.
template <size_t N> bool ResolveRefs(const NbNativeCall& call, std::array<cell*, N>& targets)
{
    for (size_t i = 0; i < N; ++i) {
        targets[i] = nullptr;
        if (amx_GetAddr(call.Amx, call.Int(static_cast<int>(i) + 1), &targets[i]) != AMX_ERR_NONE
            || targets[i] == nullptr)
            return false;
    }
    return true;
}

} // namespace

NB_NATIVE(SetPos, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    const int32_t x = call.Int(2), y = call.Int(3), z = call.Int(4);
    // The index files an entity by its reported position; the animated setters drop the
    // shift of their axis, so the entity then reports exactly (x, y).
    GetSpatialIndex().Refile(*entity, [&] {
        entity->SetPosX(x);
        entity->SetPosY(y);
        entity->SetPosZ(z);
    });
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE(GetPosX, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->GetPosX() : call.Failure;
}

NB_NATIVE(GetPosY, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->GetPosY() : call.Failure;
}

NB_NATIVE(GetPosZ, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->GetPosZ() : call.Failure;
}

// Only animated and interface entities have a shift; the others answer 0.0 (bits 0).
NB_NATIVE(GetShiftX, 0)
{
    const NbAnimateEntity* entity = call.Animate(1);
    return entity ? NbFloatResult(entity->GetShiftX()) : call.Failure;
}

NB_NATIVE(GetShiftY, 0)
{
    const NbAnimateEntity* entity = call.Animate(1);
    return entity ? NbFloatResult(entity->GetShiftY()) : call.Failure;
}

// The stored position stays; the reported one, trunc(x + shift), moves, and with it the
// cells the entity is filed in.
NB_NATIVE(SetShiftX, 0)
{
    NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return call.Failure;
    GetSpatialIndex().Refile(*entity, [&] { entity->SetShiftX(call.Float(2)); });
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE(SetShiftY, 0)
{
    NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return call.Failure;
    GetSpatialIndex().Refile(*entity, [&] { entity->SetShiftY(call.Float(2)); });
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE_UNFRAMED(GetCameraPosX, 0)
{
    const NbCamera* camera = NbActiveCamera(call.Game());
    return camera ? camera->GetPosX() : call.Failure;
}

NB_NATIVE_UNFRAMED(GetCameraPosY, 0)
{
    const NbCamera* camera = NbActiveCamera(call.Game());
    return camera ? camera->GetPosY() : call.Failure;
}

NB_NATIVE_UNFRAMED(GetCameraPosZ, 0)
{
    const NbCamera* camera = NbActiveCamera(call.Game());
    return camera ? camera->GetPosZ() : call.Failure;
}

NB_NATIVE_UNFRAMED(SetActCameraPos, 0)
{
    NbGame* game = call.Game();
    if (!game)
        return call.Failure;
    game->PlaceActiveCamera(call.Int(1), call.Int(2), call.Int(3));
    return 0;
}

// A handle that names no live entity detaches the camera, as 0 does.
NB_NATIVE_UNFRAMED(SetActCameraEntity, 0)
{
    NbGame* game = call.Game();
    if (!game)
        return call.Failure;
    game->FollowWithActiveCamera(call.Entity(1), call.Int(2), call.Int(3));
    return 0;
}

NB_NATIVE(ConvertWorldToScreen, -1)
{
    std::array<cell*, 3> refs;
    if (!ResolveRefs(call, refs))
        return call.Failure;
    const int64_t wx = *refs[0], wy = *refs[1], wz = *refs[2];
    const NbViewSize view = NbScriptViewSize();
    const NbCamera* camera = NbActiveCamera(call.Game());
    if (!camera)
        return call.Failure;
    const NbViewOrigin origin = NbCameraViewOrigin(*camera, view);
    const int32_t x = NearestCell(wx - origin.X), y = NearestCell(wy - origin.Y),
                  z = NearestCell(wz - camera->GetPosZ());
    *refs[0] = x;
    *refs[1] = y;
    *refs[2] = z;
    return -1;
}

NB_NATIVE(ConvertScreenToWorld, -1)
{
    std::array<cell*, 2> refs;
    if (!ResolveRefs(call, refs))
        return call.Failure;
    const int64_t sx = *refs[0], sy = *refs[1];
    const NbViewSize view = NbScriptViewSize();
    const NbCamera* camera = NbActiveCamera(call.Game());
    if (!camera)
        return call.Failure;
    const NbViewOrigin origin = NbCameraViewOrigin(*camera, view);
    const int32_t x = NearestCell(origin.X + sx), y = NearestCell(origin.Y + sy);
    *refs[0] = x;
    *refs[1] = y;
    return -1;
}

const AMX_NATIVE_INFO NbPositionNatives[] = {
    NB_NATIVE_ROW(SetPos),
    NB_NATIVE_ROW(GetPosX),
    NB_NATIVE_ROW(GetPosY),
    NB_NATIVE_ROW(GetPosZ),
    NB_NATIVE_ROW(GetCameraPosX),
    NB_NATIVE_ROW(GetCameraPosY),
    NB_NATIVE_ROW(GetCameraPosZ),
    NB_NATIVE_ROW(SetActCameraPos),
    NB_NATIVE_ROW(SetActCameraEntity),
    NB_NATIVE_ROW(ConvertWorldToScreen),
    NB_NATIVE_ROW(ConvertScreenToWorld),
    NB_NATIVE_ROW(GetShiftX),
    NB_NATIVE_ROW(GetShiftY),
    NB_NATIVE_ROW(SetShiftX),
    NB_NATIVE_ROW(SetShiftY),
    NB_NATIVE_END,
};
