// The camera.
#include "world/camera.h"

#include "world/entity.h"
#include "world/world_context.h"

namespace {

// Camera sums wrap like the 32-bit arithmetic they stand for, without overflowing.
int32_t Sum(int32_t a, int32_t b)
{
    // Adds as unsigned, where overflow wraps modulo 2^32, then converts back; INT32_MAX plus 1
    // gives INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

NbCamera::~NbCamera() = default;

int32_t NbCamera::GetPosX() const
{
    const int32_t own = Sum(X, OffsetX);
    // While following, X and Y act as a further offset from the entity. Attaching zeroes them, so
    // they add nothing until a Move call changes them.
    return Followed != nullptr ? Sum(Followed->GetPosX(), own) : own;
}

int32_t NbCamera::GetPosY() const
{
    const int32_t own = Sum(Y, OffsetY);
    return Followed != nullptr ? Sum(Followed->GetPosY(), own) : own;
}

int32_t NbCamera::GetPosZ() const
{
    return Followed != nullptr ? Sum(Followed->GetPosZ(), Z) : Z;
}

void NbCamera::SetPosX(int32_t value)
{
    // Ignored while following, because the reported position comes from the entity.
    if (Followed != nullptr)
        return;
    X = value;
    OffsetX = 0;
}

void NbCamera::SetPosY(int32_t value)
{
    if (Followed != nullptr)
        return;
    Y = value;
    OffsetY = 0;
}

void NbCamera::SetPosZ(int32_t value)
{
    if (Followed != nullptr)
        return;
    Z = value;
}

bool NbCamera::MoveRefused() const
{
    // Moves are refused only while following during a running level. Outside one, they shift X/Y/Z
    // relative to the followed entity.
    return Followed != nullptr && GetWorldContext().LevelRunning();
}

void NbCamera::MoveX(int32_t delta)
{
    if (!MoveRefused())
        X = Sum(X, delta);
}

void NbCamera::MoveY(int32_t delta)
{
    if (!MoveRefused())
        Y = Sum(Y, delta);
}

void NbCamera::MoveZ(int32_t delta)
{
    if (!MoveRefused())
        Z = Sum(Z, delta);
}

void NbCamera::SetFollowedEntity(NbEntity* entity)
{
    // The followed entity's reported position becomes the camera's own. The offsets are left as
    // they are, so they still add to it.
    if (Followed != nullptr) {
        X = Followed->GetPosX();
        Y = Followed->GetPosY();
        Z = Followed->GetPosZ();
    }
    Followed = entity;
    if (Followed != nullptr) {
        // Attaching clears the camera's own values and offsets, so it reports the entity's exact
        // position until Follow sets offsets.
        X = 0;
        Y = 0;
        Z = 0;
        OffsetX = 0;
        OffsetY = 0;
    }
}

void NbCamera::PlaceAt(int32_t x, int32_t y, int32_t z)
{
    // Detaching must come first, since SetFollowedEntity would otherwise overwrite the values set
    // here with the entity's position.
    SetFollowedEntity(nullptr);
    X = x;
    Y = y;
    Z = z;
}

void NbCamera::Follow(NbEntity* entity, int32_t offsetX, int32_t offsetY)
{
    SetFollowedEntity(entity);
    // Set after attaching, because attaching clears the offsets. With a null entity, they add to
    // the kept position.
    OffsetX = offsetX;
    OffsetY = offsetY;
}
