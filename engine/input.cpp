// Keys as game-pad buttons, direction keys and key events for the scripts; while no level
// runs, the editing mode's nudging, picking and dragging.
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/game.h"
#include "script/script_event.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

constexpr int KeyArrowLeft = 316;
constexpr int KeyArrowUp = 317;
constexpr int KeyArrowRight = 318;
constexpr int KeyArrowDown = 319;
constexpr int KeyF5 = 346;
constexpr int KeyF6 = 347;
constexpr int KeyF7 = 348;
constexpr int KeyF8 = 349;
constexpr int KeyF12 = 353;
constexpr int PadButtons = 10;

uint8_t* ArrowFlag(NbEngine& engine, int keyCode)
{
    switch (keyCode) {
    case KeyArrowLeft:
        return &engine.KeyLeft;
    case KeyArrowUp:
        return &engine.KeyUp;
    case KeyArrowRight:
        return &engine.KeyRight;
    case KeyArrowDown:
        return &engine.KeyDown;
    default:
        return nullptr;
    }
}

void FireKeyEvent(int32_t kind, const NbKeyPress& key)
{
    FireEvent({ .Kind = kind,
        .Parameter = key.KeyCode,
        .Value1 = key.Shift ? 1 : 0,
        .Value2 = key.Control ? 1 : 0,
        .Value3 = key.Alt ? 1 : 0 });
}

int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Topmost: greater z first, then greater id.
bool Above(const NbEntity& a, const NbEntity* b)
{
    return b == nullptr || a.Z > b->Z || (a.Z == b->Z && a.Id > b->Id);
}

bool ImageHolds(const NbEntity& entity, int32_t x, int32_t y)
{
    if (entity.Image == nullptr)
        return false;
    const int64_t left = entity.GetPosX();
    const int64_t top = entity.GetPosY();
    return x >= left && x < left + entity.Image->Width && y >= top
        && y < top + entity.Image->Height;
}

} // namespace

NbKeyResult NbEngine::OnGamePadDown(const NbKeyPress& key)
{
    if (Running == 0) {
        NudgeFollowedEntity(key.KeyCode);
        return NbKeyResult::Skipped;
    }
    if (uint8_t* arrow = ArrowFlag(*this, key.KeyCode)) {
        TakePress();
        *arrow = 1;
        return NbKeyResult::Consumed;
    }
    if (key.KeyCode == KeyF12)
        return NbKeyResult::Skipped;
    TakePress();
    // A held key repeats its key event but presses its buttons once; a key bound to several
    // slots presses each, lower slot first. Handlers may rebind keys meanwhile.
    for (int32_t n = 1; n <= PadButtons; ++n) {
        if (Game == nullptr || static_cast<size_t>(n) > Game->PadKeys.size())
            break;
        if (Game->PadKeys[n - 1] == key.KeyCode && ButtonDown[n - 1] == 0) {
            ButtonDown[n - 1] = 1;
            FireEvent({ .Kind = NBEVENT_ONBUTTONDOWN, .Parameter = n });
        }
    }
    FireKeyEvent(NBEVENT_ONKEYDOWN, key);
    return NbKeyResult::Skipped;
}

NbKeyResult NbEngine::OnGamePadUp(const NbKeyPress& key)
{
    // Outside play the event is left as it came (handled).
    if (Running == 0)
        return NbKeyResult::Consumed;
    if (uint8_t* arrow = ArrowFlag(*this, key.KeyCode)) {
        TakePress();
        *arrow = 0;
        return NbKeyResult::Consumed;
    }
    if (key.KeyCode == KeyF12)
        return NbKeyResult::Skipped;
    for (int32_t n = 1; n <= PadButtons; ++n) {
        if (Game == nullptr || static_cast<size_t>(n) > Game->PadKeys.size())
            break;
        if (Game->PadKeys[n - 1] == key.KeyCode && ButtonDown[n - 1] != 0) {
            ButtonDown[n - 1] = 0;
            FireEvent({ .Kind = NBEVENT_ONBUTTONUP, .Parameter = n });
        }
    }
    FireKeyEvent(NBEVENT_ONKEYUP, key);
    return NbKeyResult::Skipped;
}

void NbEngine::OnJoyButtonDown()
{
    // The toolkit's event may come before or after the loop's poll sees the button, so the
    // poll alone cuts the countdowns, right before the button's handlers run.
    AnyInput = 1;
}

void NbEngine::TakePress()
{
    AnyInput = 1;
    TimeOutLeft = FadeInLeft = FadeOutLeft = 0;
}

void NbEngine::NudgeFollowedEntity(int keyCode)
{
    if (Game == nullptr || Game->ActiveCamera == nullptr)
        return;
    NbEntity* entity = Game->ActiveCamera->GetFollowedEntity();
    if (entity == nullptr)
        return;
    int32_t dx = 0;
    int32_t dy = 0;
    switch (keyCode) {
    case KeyF5:
        dx = -1;
        break;
    case KeyF6:
        dx = 1;
        break;
    case KeyF7:
        dy = -1;
        break;
    case KeyF8:
        dy = 1;
        break;
    default:
        return;
    }
    NbSpatialIndex& index = GetSpatialIndex();
    index.Remove(*entity);
    if (dx != 0)
        entity->SetPosX(WrappingAdd(entity->GetPosX(), dx));
    else
        entity->SetPosY(WrappingAdd(entity->GetPosY(), dy));
    index.Insert(*entity);
}

void NbEngine::OnLeftDown(int x, int y, int width, int height)
{
    Pick(x, y, width, height, true);
}

void NbEngine::PickAndFollow(int x, int y, int width, int height)
{
    Pick(x, y, width, height, false);
}

void NbEngine::Pick(int x, int y, int width, int height, bool leaveFirst)
{
    if (Running != 0)
        return;
    NbCamera* camera = Game != nullptr ? Game->ActiveCamera : nullptr;
    // The same view origin as drawing: the camera's position at the canvas's centre, in 64
    // bits, so that a click past the edge of the world finds what is drawn there.
    const int64_t worldX = int64_t(x) + (camera != nullptr ? camera->GetPosX() : 0) - width / 2;
    const int64_t worldY = int64_t(y) + (camera != nullptr ? camera->GetPosY() : 0) - height / 2;
    NbEntity* picked = GetSpatialIndex().PickAt(worldX, worldY);
    // Nothing under the point changes nothing.
    if (picked == nullptr)
        return;
    if (camera != nullptr) {
        if (leaveFirst)
            camera->SetFollowedEntity(nullptr);
        camera->SetFollowedEntity(picked);
    }
    SelectedEntities.clear();
    SelectedEntities[picked->Id] = picked;
    if (Game != nullptr)
        Game->Redraw = 1;
}

void NbEngine::DragSelection(int dx, int dy)
{
    if (Running != 0)
        return;
    NbSpatialIndex& index = GetSpatialIndex();
    for (const auto& [id, entity] : SelectedEntities) {
        index.Remove(*entity);
        entity->X = WrappingAdd(entity->X, dx);
        entity->Y = WrappingAdd(entity->Y, dy);
        index.Insert(*entity);
        Modified = 1;
        if (Game != nullptr)
            Game->Redraw = 1;
    }
}

NbEntity* NbEngine::FindTopmostAt(int32_t x, int32_t y) const
{
    NbEntity* topmost = nullptr;
    for (const auto& [id, entity] : Entities)
        if (entity && ImageHolds(*entity, x, y) && Above(*entity, topmost))
            topmost = entity.get();
    return topmost;
}

NbEntity* NbEngine::FindTopmostInIndex(int32_t x, int32_t y) const
{
    std::vector<NbEntity*> found;
    GetSpatialIndex().CollectInRect(NbSpatialGroupWorld, NbRect { x, y, 1, 1 }, found);
    NbEntity* topmost = nullptr;
    for (NbEntity* entity : found)
        if (ImageHolds(*entity, x, y) && Above(*entity, topmost))
            topmost = entity;
    return topmost;
}
