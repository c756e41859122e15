// The camera: the view centre of the world. It stands at its own position or follows an
// entity, reporting that entity's position plus its own values and two offsets.
#pragma once

#include <cstdint>

class NbEntity;

class NbCamera {
public:
    NbCamera() = default;
    virtual ~NbCamera();
    NbCamera(const NbCamera&) = delete;
    NbCamera& operator=(const NbCamera&) = delete;

    // Following: the entity's position (its own getters, shift included) plus x (y) and
    // the offset; free: x (y) plus the offset. z has no offset.
    int32_t GetPosX() const;
    int32_t GetPosY() const;
    int32_t GetPosZ() const;
    // Ignored while following; otherwise set the value and clear that axis's offset.
    void SetPosX(int32_t value);
    void SetPosY(int32_t value);
    void SetPosZ(int32_t value);
    // Refused while the camera follows an entity in a running level.
    void MoveX(int32_t delta);
    void MoveY(int32_t delta);
    void MoveZ(int32_t delta);
    // Leaving an entity keeps its position as the camera's own (the offsets stay), so the
    // view does not jump; following one starts at its position with no offsets. Whoever
    // destroys the followed entity detaches it first.
    void SetFollowedEntity(NbEntity* entity);
    NbEntity* GetFollowedEntity() const { return Followed; }
    // Detaches (keeping the followed entity's position, as SetFollowedEntity does) and
    // stands at (x, y, z); the offsets stay, so the camera then reports the position plus
    // them.
    void PlaceAt(int32_t x, int32_t y, int32_t z);
    // Follows `entity` (none: detaches, keeping the view) with these offsets.
    void Follow(NbEntity* entity, int32_t offsetX, int32_t offsetY);

    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;

private:
    bool MoveRefused() const;

    NbEntity* Followed = nullptr;
};
