// The render pass: one frame of the level's visible entities in drawing order, with the
// frame events around it, objects in front of the followed entity made see-through, and
// the fade overlay.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include <wx/colour.h>
#include <wx/window.h>

#include "core/app_core.h"
#include "engine/game.h"
#include "render/renderer.h"
#include "script/script_event.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/entity_registry.h"
#include "world/interface_entity.h"
#include "world/mask_geometry.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

// The texture areas the ordering tests read.
constexpr int CoverArea = 0; // the followed entity's or a later object's footprint
constexpr int BoxArea = 1;
constexpr int CoveringArea = 3;

constexpr int32_t Blue = 2;
constexpr int32_t Alpha = 3;

// Objects pull what they cover at most this many calls deep.
constexpr int PullDepthLimit = 4;

// The margin around the view outside play, so that the editor shows what lies at its edge.
constexpr int32_t EditorMargin = 50;

bool HasMaskPixels(const NbEntity* entity)
{
    return entity != nullptr && HasPixels(entity->MaskImage);
}

NbArea MaskArea(const NbEntity& entity, int area)
{
    const NbTexture::Rect& rect = entity.MaskImage->Rects[area];
    return NbArea::Sized(static_cast<int64_t>(entity.GetPosX()) + rect.X,
        static_cast<int64_t>(entity.GetPosY()) + rect.Y, rect.Width, rect.Height);
}

int64_t FootY(const NbEntity& entity)
{
    return static_cast<int64_t>(entity.GetPosY()) + entity.HotSpotY;
}

// The sort keys, in increasing order. The sorts are stable: entities equal in every key
// keep the order the index gave them (world objects by id, then screen objects by id).
// Each key is read once an entity into three unsigned words, most significant first, and
// the records are sorted by a stable radix sort on the bytes in which they differ: a
// comparison sort would fetch both entities at every comparison.
uint32_t SignedWord(int32_t value)
{
    return static_cast<uint32_t>(value) ^ 0x80000000u;
}

NbDrawSortRecord ByLayerZDrawOrder(NbEntity* entity)
{
    return { { SignedWord(entity->Layer), SignedWord(entity->Z), SignedWord(entity->DrawOrder) },
        entity };
}

NbDrawSortRecord ByLayerFoot(NbEntity* entity)
{
    const uint64_t foot = static_cast<uint64_t>(FootY(*entity)) ^ (uint64_t { 1 } << 63);
    return { { SignedWord(entity->Layer), static_cast<uint32_t>(foot >> 32),
                 static_cast<uint32_t>(foot) },
        entity };
}

NbDrawSortRecord ByLayerZ(NbEntity* entity)
{
    return { { SignedWord(entity->Layer), SignedWord(entity->Z), 0 }, entity };
}

// Sorts `entities` stably by the key `keyOf` gives, through the records' storage.
template <class KeyOf>
void StableSortBy(std::vector<NbEntity*>& entities, KeyOf keyOf,
    std::vector<NbDrawSortRecord>& records, std::vector<NbDrawSortRecord>& space)
{
    if (entities.size() < 2)
        return;
    records.clear();
    uint32_t common[3] = { ~0u, ~0u, ~0u }, seen[3] = { 0, 0, 0 };
    for (NbEntity* entity : entities) {
        records.push_back(keyOf(entity));
        for (int word = 0; word < 3; ++word) {
            common[word] &= records.back().Key[word];
            seen[word] |= records.back().Key[word];
        }
    }
    space.resize(records.size());
    // Least significant byte first; a byte that every record shares changes no order.
    for (int word = 2; word >= 0; --word) {
        const uint32_t differing = common[word] ^ seen[word];
        for (int shift = 0; shift < 32; shift += 8) {
            if (((differing >> shift) & 0xFF) == 0)
                continue;
            size_t start[257] = {};
            for (const NbDrawSortRecord& record : records)
                ++start[((record.Key[word] >> shift) & 0xFF) + 1];
            for (int digit = 1; digit <= 256; ++digit)
                start[digit] += start[digit - 1];
            for (const NbDrawSortRecord& record : records)
                space[start[(record.Key[word] >> shift) & 0xFF]++] = record;
            records.swap(space);
        }
    }
    for (size_t i = 0; i < records.size(); ++i)
        entities[i] = records[i].Entity;
}

// Whether `b` may be pulled in front of by another object: a visible layer-1 object with
// mask pixels.
bool Pullable(const NbEntity& entity)
{
    return entity.Layer == 1 && entity.Hidden == 0 && HasMaskPixels(&entity);
}

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void FireEntityEvent(int32_t kind, const NbEntity& entity)
{
    const uint32_t handle = entity.GetHandle();
    FireEvent({ .Kind = kind,
        .Target = handle,
        .Parameter = static_cast<int32_t>(handle),
        .Other = handle });
}

void FireFrameEvent(int32_t kind)
{
    FireEvent({ .Kind = kind });
}

// Event handlers run inside the pass and could make an entity go; every entity is checked
// against the registry before it is used again.
bool StillLive(const NbEntity* entity, uint32_t handle)
{
    return GetEntityRegistry().Resolve(handle) == entity;
}

} // namespace

int NbGame::BoxOverlap(const NbEntity* a, const NbEntity* b)
{
    if (a == nullptr || b == nullptr || a->MaskImage == nullptr || b->MaskImage == nullptr)
        return 0;
    return MaskArea(*a, BoxArea).Overlaps(MaskArea(*b, BoxArea)) ? 1 : 0;
}

int NbGame::PixelCollide(const NbEntity* a, const NbEntity* b)
{
    const int overlap = BoxOverlap(a, b);
    if (overlap == 0 || !HasMaskPixels(a) || !HasMaskPixels(b))
        return overlap;
    const NbImage& aMask = *a->MaskImage;
    const NbImage& bMask = *b->MaskImage;
    const int64_t ax = a->GetPosX(), ay = a->GetPosY();
    const int64_t bx = b->GetPosX(), by = b->GetPosY();
    // Both masks are read relative to their entity's position, and only where they have
    // pixels.
    const NbArea scan = MaskArea(*b, CoverArea)
                            .Intersect(MaskArea(*a, CoveringArea))
                            .Intersect(PixelArea(aMask, ax, ay))
                            .Intersect(PixelArea(bMask, bx, by));
    for (int64_t y = scan.Top; y < scan.Bottom; ++y) {
        const uint8_t* covering
            = aMask.Pixels.get() + 4 * ((y - ay) * aMask.TextureWidth + (scan.Left - ax));
        const uint8_t* footprint
            = bMask.Pixels.get() + 4 * ((y - by) * bMask.TextureWidth + (scan.Left - bx));
        for (int64_t i = 0; i < scan.Right - scan.Left; ++i)
            if (covering[4 * i + Blue] != 0 && footprint[4 * i + Alpha] == 255)
                return -1;
    }
    return overlap;
}

void NbGame::PullOverlapping(std::vector<NbEntity*>& list, NbEntity* entity)
{
    if (PullOverlapping(list, entity, 1) > 0)
        std::erase(list, nullptr);
}

int NbGame::PullOverlapping(std::vector<NbEntity*>& list, NbEntity* entity, int depth)
{
    // What `entity` covers is drawn before it: each such object is taken out of the list
    // (its entry cleared, so a long list is not moved up for every object taken) and
    // appended to the frame, after what it covers in turn (up to the depth limit).
    int pulled = 0;
    size_t i = 0;
    while (i < list.size()) {
        NbEntity* other = list[i];
        if (other == nullptr || !Pullable(*other) || PixelCollide(entity, other) != -1) {
            ++i;
            continue;
        }
        list[i] = nullptr;
        ++pulled;
        if (depth < PullDepthLimit) {
            const int below = PullOverlapping(list, other, depth + 1);
            pulled += below;
            if (below > 0)
                i = 0;
        }
        VisibleEntities.push_back(other);
    }
    return pulled;
}

void NbGame::SortForDrawing()
{
    std::vector<NbEntity*>& visible = VisibleEntities;
    std::erase(visible, nullptr);
    StableSortBy(visible, ByLayerZDrawOrder, SortRecords, SortSpace);

    // The lists are kept from frame to frame, so a frame allocates nothing here.
    std::vector<NbEntity*>& floor = FloorEntities;
    std::vector<NbEntity*>& raisedTiles = RaisedTiles;
    std::vector<NbEntity*>& objects = Objects;
    floor.clear();
    raisedTiles.clear();
    objects.clear();
    for (NbEntity* entity : visible) {
        if (entity->IsTile != 0)
            (entity->Layer == 0 ? floor : raisedTiles).push_back(entity);
        else if (entity->Layer != 0)
            objects.push_back(entity);
    }
    for (NbEntity* entity : visible)
        if (entity->IsTile == 0 && entity->Layer == 0)
            floor.push_back(entity);
    StableSortBy(objects, ByLayerFoot, SortRecords, SortSpace);

    visible.swap(floor);
    // Layer 1, the play layer: tiles by z, each after the objects it covers, then the
    // objects by the y of their feet, each after what it covers.
    // Objects taken out of `objects` leave an empty entry until the layer is done.
    for (NbEntity*& tile : raisedTiles) {
        if (tile->Layer != 1)
            continue;
        if (tile->Hidden == 0 && HasMaskPixels(tile))
            PullOverlapping(objects, tile, 1);
        visible.push_back(tile);
        tile = nullptr;
    }
    for (NbEntity*& object : objects) {
        if (object == nullptr || object->Layer != 1)
            continue;
        NbEntity* const taken = object;
        object = nullptr;
        if (taken->Hidden == 0 && HasMaskPixels(taken))
            PullOverlapping(objects, taken, 1);
        visible.push_back(taken);
    }
    std::erase(objects, nullptr);
    // Layer 2: tiles, then objects by their feet. Layer 3: tiles, then objects by z.
    for (NbEntity* tile : raisedTiles)
        if (tile != nullptr && tile->Layer == 2)
            visible.push_back(tile);
    for (NbEntity* object : objects)
        if (object->Layer == 2)
            visible.push_back(object);
    for (NbEntity* tile : raisedTiles)
        if (tile != nullptr && tile->Layer == 3)
            visible.push_back(tile);
    StableSortBy(objects, ByLayerZ, SortRecords, SortSpace);
    for (NbEntity* object : objects)
        if (object->Layer == 3)
            visible.push_back(object);
    // Entities on any other layer are not drawn.
}

namespace {

// Where a frame looks: the canvas size, the world position of its top-left corner and the
// world area whose entities are collected. All in 64 bits: at the edge of the 32-bit world
// the view reaches past it, and an area moved back inside would collect what lies beyond
// the view's other side.
struct FrameView {
    int32_t Width = 0;
    int32_t Height = 0;
    int64_t OriginX = 0;
    int64_t OriginY = 0;
    NbArea Collected {};
    bool Running = false;
};

// Read after the frame's begin event: its handlers may move the camera.
FrameView ViewOf(const NbGame& game, wxSize canvasSize)
{
    FrameView view;
    view.Width = canvasSize.GetWidth();
    view.Height = canvasSize.GetHeight();
    // The camera's position is the centre of the view.
    if (game.ActiveCamera != nullptr) {
        view.OriginX = static_cast<int64_t>(game.ActiveCamera->GetPosX()) - view.Width / 2;
        view.OriginY = static_cast<int64_t>(game.ActiveCamera->GetPosY()) - view.Height / 2;
    }
    view.Running = game.Engine.Running != 0;
    const int32_t margin = view.Running ? 0 : EditorMargin;
    view.Collected = NbArea::Sized(view.OriginX - margin, view.OriginY - margin,
        int64_t { view.Width } + 2 * margin, int64_t { view.Height } + 2 * margin);
    return view;
}

// Fills the game's visible list with the world entities in view and every screen entity;
// false when there are none of either.
bool CollectVisible(NbGame& game, const FrameView& view)
{
    game.VisibleEntities.clear();
    NbSpatialIndex& index = GetSpatialIndex();
    const bool worldFound
        = index.CollectInArea(NbSpatialGroupWorld, view.Collected, game.VisibleEntities);
    const bool screenFound = index.CollectGroup(NbSpatialGroupScreen, game.VisibleEntities);
    return worldFound || screenFound;
}

struct ScreenPoint {
    int32_t X, Y;
};

// Screen positions count from the right or bottom edge when negative; anything else is a
// world position.
ScreenPoint ScreenPositionOf(const NbEntity& entity, const FrameView& view)
{
    int64_t x, y;
    if (entity.PosType == 1) {
        x = entity.X < 0 ? static_cast<int64_t>(entity.X) + view.Width : entity.X;
        y = entity.Y < 0 ? static_cast<int64_t>(entity.Y) + view.Height : entity.Y;
        if (entity.Kind == NbEntityKindInterface) {
            if (const auto* animated = dynamic_cast<const NbAnimateEntity*>(&entity)) {
                x += static_cast<int64_t>(animated->GetShiftX());
                y += static_cast<int64_t>(animated->GetShiftY());
            }
        }
    } else {
        x = entity.GetPosX() - view.OriginX;
        y = entity.GetPosY() - view.OriginY;
    }
    return { ClampToInt32(x), ClampToInt32(y) };
}

// The handles of the frame's list, taken before any handler runs: an entity that goes
// meanwhile is skipped. Until a handler is about to run nothing can make an entity go, so
// they are taken only then; a frame without handlers never takes them and never asks the
// registry. Once taken, the registry is asked only after some entity has gone.
class PassHandles {
public:
    explicit PassHandles(const std::vector<NbEntity*>& list)
        : List(list)
        , Count(list.size())
    {
    }
    // How many entries the pass walks: the list as it was when the pass began.
    size_t Size() const { return Count; }
    // Until then every entry of the list is a live entity.
    bool HandlerMayHaveRun() const { return Taken; }
    // Called before any handler runs. The entries are copied with their handles: a handler
    // that destroys an entity takes it out of the game's list, and every entry after it
    // would move up a place under the pass.
    void Take()
    {
        if (Taken)
            return;
        Taken = true;
        Entities = List;
        Handles.reserve(Entities.size());
        for (const NbEntity* entity : Entities)
            Handles.push_back(entity->GetHandle());
        Removals = GetEntityRegistry().Removals();
    }
    // Entry `i` as the pass began; name its fields only once Live(i) says it still exists.
    NbEntity* Entity(size_t i) const { return Taken ? Entities[i] : List[i]; }
    // Whether entry `i` is still the entity it was when the pass began.
    bool Live(size_t i) const
    {
        if (!Taken || GetEntityRegistry().Removals() == Removals)
            return true;
        return StillLive(Entities[i], Handles[i]);
    }

private:
    const std::vector<NbEntity*>& List;
    const size_t Count;
    bool Taken = false;
    std::vector<NbEntity*> Entities;
    std::vector<uint32_t> Handles;
    uint64_t Removals = 0;
};

// The before-render event, once an entity: false when its handler made the entity go.
bool FireBeforeRender(const NbEntity* entity, PassHandles& handles, bool& fired)
{
    if (entity->EventOnRender == 0 || fired)
        return true;
    fired = true;
    handles.Take();
    const uint32_t handle = entity->GetHandle();
    FireEntityEvent(NBEVENT_ONBEFORERENDER, *entity);
    return StillLive(entity, handle);
}

void DrawEntitySprite(
    NbGame& game, NbRenderer& renderer, NbEntity& entity, ScreenPoint at, bool& followedDrawn)
{
    float opacity = entity.GetTransparency();
    bool seeThrough = false;
    NbEntity* followed
        = game.ActiveCamera != nullptr ? game.ActiveCamera->GetFollowedEntity() : nullptr;
    // Only what is drawn after the followed entity stands in front of it.
    if (followedDrawn && entity.TransparentForCamera != 0 && followed != nullptr
        && NbGame::PixelCollide(&entity, followed) == -1) {
        opacity = game.GameTransparency;
        renderer.ForcedBlendMode = NbBlendAlpha;
        entity.Changed = 1;
        seeThrough = true;
    }
    const NbColour colour = entity.GetColour();
    renderer.DrawSprite(entity.GetTextureHandle(),
        { .X = at.X,
            .Y = at.Y,
            .Z = entity.Layer,
            .Rotation = entity.GetRotate(),
            .Red = colour.Red,
            .Green = colour.Green,
            .Blue = colour.Blue,
            .Opacity = opacity,
            .ScaleX = entity.GetScaleX(),
            .ScaleY = entity.GetScaleY(),
            .FlipX = entity.GetFlipX(),
            .FlipY = entity.GetFlipY() });
    entity.Changed = seeThrough ? 1 : 0;
    // A mode a script forces holds for the next sprite only.
    renderer.ForcedBlendMode = NbBlendPerTexture;
    if (game.ActiveCamera != nullptr && game.ActiveCamera->GetFollowedEntity() == &entity)
        followedDrawn = true;
}

void DrawEntityText(
    NbGame& game, NbRenderer& renderer, const NbInterfaceEntity& text, ScreenPoint at)
{
    const NbColour colour = text.GetColour();
    renderer.DrawText(text.GetFontTexture(), at.X, at.Y, text.Layer,
        game.Localisation.TranslateMarkers(text.Text), text.LetterSpacing,
        wxColour(colour.Red, colour.Green, colour.Blue), text.GetTransparency(), text.Alignment);
}

// Entry `i` of the ordered list: its sprite, then its text, between its render events.
void DrawEntity(NbGame& game, NbRenderer& renderer, size_t i, PassHandles& handles,
    const FrameView& view, bool showHidden, bool& followedDrawn)
{
    if (!handles.Live(i))
        return;
    NbEntity* entity = handles.Entity(i);
    bool fired = false;
    const bool visible = entity->Hidden == 0 || showHidden;
    const ScreenPoint at = ScreenPositionOf(*entity, view);
    if (entity->Image != nullptr && visible) {
        if (!FireBeforeRender(entity, handles, fired))
            return;
        DrawEntitySprite(game, renderer, *entity, at, followedDrawn);
    }
    auto* text = entity->Kind == NbEntityKindInterface ? dynamic_cast<NbInterfaceEntity*>(entity)
                                                       : nullptr;
    if (text != nullptr && visible && !text->Text.empty()) {
        if (!FireBeforeRender(entity, handles, fired))
            return;
        DrawEntityText(game, renderer, *text, at);
    }
    if (fired)
        FireEntityEvent(NBEVENT_ONAFTERRENDER, *entity);
}

// Asks for the cache lines of an entity that the pass reads, a few entries ahead: the list
// visits entities all over the heap in drawing order, and each would otherwise stall the
// pass on memory twice (its first fields and its drawing attributes lie apart).
void PrefetchForDrawing(const NbEntity* entity)
{
    __builtin_prefetch(entity);
    __builtin_prefetch(&entity->Image);
    __builtin_prefetch(&entity->Transparency);
    __builtin_prefetch(reinterpret_cast<const char*>(entity) + sizeof(NbEntity) - 1);
}

void DrawVisible(NbGame& game, NbRenderer& renderer, const FrameView& view)
{
    constexpr size_t PrefetchAhead = 8;
    PassHandles handles(game.VisibleEntities);
    const bool showHidden = !view.Running && HasAppCore() && GetAppCore().EditorMode != 0;
    bool followedDrawn = false;
    for (size_t i = 0; i < handles.Size(); ++i) {
        // Only entities known to be live are touched, even just to name their fields.
        if (!handles.HandlerMayHaveRun() && i + PrefetchAhead < game.VisibleEntities.size())
            PrefetchForDrawing(game.VisibleEntities[i + PrefetchAhead]);
        DrawEntity(game, renderer, i, handles, view, showHidden, followedDrawn);
    }
}

} // namespace

void NbGame::RenderFrame()
{
    wxWindow* canvas = HasAppCore() ? GetAppCore().CanvasWindow() : nullptr;
    NbRenderer* renderer = Engine.LevelRenderer();
    if (canvas == nullptr || !canvas->IsShown() || renderer == nullptr)
        return;
    Redraw = 0;
    const wxSize canvasSize = canvas->GetClientSize();

    FireFrameEvent(NBEVENT_ONBEGINFRAME);
    const FrameView view = ViewOf(*this, canvasSize);
    if (!CollectVisible(*this, view))
        return;
    SortForDrawing();
    DrawVisible(*this, *renderer, view);
    if (FadeOn != 0)
        renderer->FillScreen(*wxBLACK, FadeLevel);
    FireFrameEvent(NBEVENT_ONENDFRAME);
}
