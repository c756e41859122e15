// The read operations of the spatial index: rectangle and group collection, picking by
// image alpha, mask-pixel collision and the push vector read from mask colours.
#include <algorithm>

#include "world/entity.h"
#include "world/mask_geometry.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

constexpr int32_t Red = 0;
constexpr int32_t Green = 1;
constexpr int32_t Alpha = 3;
// In a mask, 128 in red and green means "no push", and red 128 means free space.
constexpr int32_t Neutral = 128;

// Which of a texture's five areas each test reads.
constexpr int32_t MovingArea = 0;
constexpr int32_t PushArea = 1;
constexpr int32_t ObstacleArea = 2;
constexpr int32_t GreenReadArea = 4;

// The entity's bounding rectangle: its image at its position, or a small square without
// an image.
NbArea BoundsOf(const NbEntity& entity, int64_t sizeWithoutImage)
{
    if (entity.Image == nullptr)
        return NbArea::Sized(
            entity.GetPosX(), entity.GetPosY(), sizeWithoutImage, sizeWithoutImage);
    return NbArea::Sized(
        entity.GetPosX(), entity.GetPosY(), entity.Image->Width, entity.Image->Height);
}

// One of the mask's areas moved by the entity's position.
NbArea MaskArea(const NbEntity& entity, int32_t area)
{
    const NbTexture::Rect& rect = entity.MaskImage->Rects[area];
    return NbArea::Sized(static_cast<int64_t>(entity.GetPosX()) + rect.X,
        static_cast<int64_t>(entity.GetPosY()) + rect.Y, rect.Width, rect.Height);
}

NbArea AreaOf(const NbRect& rect)
{
    return NbArea::Sized(rect.X, rect.Y, rect.Width, rect.Height);
}

NbArea HotSpotPoint(const NbEntity& entity)
{
    return NbArea::Sized(static_cast<int64_t>(entity.GetPosX()) + entity.HotSpotX,
        static_cast<int64_t>(entity.GetPosY()) + entity.HotSpotY, 1, 1);
}

// Id order: the id in the upper half of a 64-bit key, ordered as a signed number.
uint64_t IdKey(const NbEntity& entity)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(entity.Id) ^ 0x80000000u) << 32;
}

// Sorts keys whose lower halves already ascend: a stable radix sort on the bytes of the
// upper halves in which the keys differ (a level's ids differ in two bytes or so), which
// beats comparison sorting on the hundred or so entities of a view.
void SortKeys(std::vector<uint64_t>& keys, std::vector<uint64_t>& space)
{
    if (keys.size() < 32) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    uint64_t common = ~uint64_t { 0 }, seen = 0;
    for (uint64_t key : keys) {
        common &= key;
        seen |= key;
    }
    const uint64_t differing = common ^ seen;
    space.resize(keys.size());
    for (int shift = 32; shift < 64; shift += 8) {
        if (((differing >> shift) & 0xFF) == 0)
            continue;
        size_t start[257] = {};
        for (uint64_t key : keys)
            ++start[((key >> shift) & 0xFF) + 1];
        for (int digit = 1; digit <= 256; ++digit)
            start[digit] += start[digit - 1];
        for (uint64_t key : keys)
            space[start[(key >> shift) & 0xFF]++] = key;
        keys.swap(space);
    }
}

// The handle breaks ties between entities that share an id.
bool IdOrder(const NbEntity* a, const NbEntity* b)
{
    if (a->Id != b->Id)
        return a->Id < b->Id;
    return a->GetHandle() < b->GetHandle();
}

// The push rule: a value moves the result when it pushes further in its own direction.
void TakeStrongerPush(int32_t& result, int32_t value)
{
    if (value > Neutral && value > result)
        result = value;
    if (value < Neutral && value < result)
        result = value;
}

// Whether some pixel of `scan` is solid in the moving mask (alpha 255) and not free in the
// obstacle's (red other than 128). Each mask's pixel (0, 0) lies at its area's corner;
// `scan` must lie inside both masks' pixels.
bool MasksMeet(const NbImage& moving, const NbArea& movingArea, const NbImage& obstacle,
    const NbArea& obstacleArea, const NbArea& scan)
{
    const int64_t columns = scan.Right - scan.Left;
    for (int64_t y = scan.Top; y < scan.Bottom; ++y) {
        const uint8_t* solid = moving.Pixels.get()
            + 4 * ((y - movingArea.Top) * moving.TextureWidth + (scan.Left - movingArea.Left));
        const uint8_t* blocked = obstacle.Pixels.get()
            + 4
                * ((y - obstacleArea.Top) * obstacle.TextureWidth
                    + (scan.Left - obstacleArea.Left));
        for (int64_t i = 0; i < columns; ++i)
            if (solid[4 * i + Alpha] == 255 && blocked[4 * i + Red] != Neutral)
                return true;
    }
    return false;
}

} // namespace

bool NbSpatialIndex::Gather(int32_t group, const NbArea* area, std::vector<NbEntity*>& out) const
{
    if (!ValidGroup(group))
        return false;
    int32_t column0 = 0, column1 = GridSize - 1, row0 = 0, row1 = GridSize - 1;
    if (area != nullptr) {
        // The cells under the rectangle's corners, the far edge included.
        column0 = GridIndex(area->Left);
        column1 = GridIndex(area->Right);
        row0 = GridIndex(area->Top);
        row1 = GridIndex(area->Bottom);
    }
    Gathered.clear();
    GatheredOrder.clear();
    for (int32_t column = column0; column <= column1; ++column) {
        if (ColumnEntries[group * GridSize + column] == 0)
            continue;
        for (int32_t row = row0; row <= row1; ++row) {
            const Cell& cell = CellAt(group, column, row);
            for (size_t k = 0; k < cell.size(); ++k) {
                // The entities of a cell lie all over the heap: ask for the fields read
                // below a few entries ahead, so that their fetches overlap.
                constexpr size_t Ahead = 8;
                if (k + Ahead < cell.size()) {
                    __builtin_prefetch(cell[k + Ahead].Entity);
                    __builtin_prefetch(&cell[k + Ahead].Entity->Image);
                }
                const Entry& entry = cell[k];
                // An entity spans a block of cells: take it in the first one visited.
                if (std::max<int32_t>(entry.Column0, column0) != column
                    || std::max<int32_t>(entry.Row0, row0) != row)
                    continue;
                NbEntity* entity = entry.Entity;
                if (entity->Active == 0)
                    continue;
                // Screen-positioned objects are not in world coordinates: every rectangle
                // query that visits their cell takes them.
                if (area != nullptr && entity->PosType != 1
                    && !BoundsOf(*entity, 3).Overlaps(*area))
                    continue;
                GatheredOrder.push_back(IdKey(*entity) | Gathered.size());
                Gathered.push_back(entity);
            }
        }
    }
    // Id order keeps results independent of how the cells store their entries; entities
    // that share an id (none should) stay in the order they were met. Sorting plain keys
    // that carry the gathering position is much quicker than sorting entity pointers.
    SortKeys(GatheredOrder, SortSpace);
    for (uint64_t key : GatheredOrder)
        out.push_back(Gathered[key & 0xFFFFFFFFu]);
    return !Gathered.empty();
}

bool NbSpatialIndex::CollectInRect(
    int32_t group, const NbRect& rect, std::vector<NbEntity*>& out) const
{
    // A rectangle whose far edge lies before its near edge visits no cell at all, not
    // even the screen-positioned objects of its corner's cell.
    if (rect.Width < 0 || rect.Height < 0)
        return false;
    const NbArea area = AreaOf(rect);
    return Gather(group, &area, out);
}

bool NbSpatialIndex::CollectInArea(
    int32_t group, const NbArea& area, std::vector<NbEntity*>& out) const
{
    if (area.Right < area.Left || area.Bottom < area.Top)
        return false;
    return Gather(group, &area, out);
}

bool NbSpatialIndex::CollectGroup(int32_t group, std::vector<NbEntity*>& out) const
{
    return Gather(group, nullptr, out);
}

NbEntity* NbSpatialIndex::PickAt(int64_t x, int64_t y) const
{
    std::vector<NbEntity*> found;
    const NbArea point = NbArea::Sized(x, y, 1, 1);
    Gather(NbSpatialGroupEntities, &point, found);
    // Nearest first: greater z, then greater id.
    std::sort(found.begin(), found.end(), [](const NbEntity* a, const NbEntity* b) {
        const int32_t za = a->GetPosZ(), zb = b->GetPosZ();
        if (za != zb)
            return za > zb;
        return IdOrder(b, a);
    });
    for (NbEntity* entity : found) {
        if (entity->PosType != 0 || !HasPixels(entity->Image))
            continue;
        const uint8_t* pixel
            = ImagePixel(*entity->Image, x - entity->GetPosX(), y - entity->GetPosY());
        if (pixel != nullptr && pixel[Alpha] != 0)
            return entity;
    }
    return nullptr;
}

NbEntity* NbSpatialIndex::FirstObstacle(
    const NbEntity& entity, const NbArea& placed, bool layerOneOnly, bool skipHidden) const
{
    const NbImage& mask = *entity.MaskImage;
    std::vector<NbEntity*> found;
    Gather(NbSpatialGroupCollision, &placed, found);
    // Beyond the mask's own pixels the moving entity has no solid part.
    const NbArea solid = placed.Intersect(PixelArea(mask, placed.Left, placed.Top));
    for (NbEntity* other : found) {
        if (other == &entity || other->CollisonDetection == 0 || other->PosType != 0
            || !HasPixels(other->MaskImage))
            continue;
        if (layerOneOnly && other->Layer != 1)
            continue;
        if (skipHidden && other->Hidden != 0)
            continue;
        if (other->CollisonWithBoundingBox != 0)
            return other;
        const NbArea area = MaskArea(*other, ObstacleArea);
        const NbArea scan
            = solid.Intersect(area).Intersect(PixelArea(*other->MaskImage, area.Left, area.Top));
        if (!scan.Empty() && MasksMeet(mask, placed, *other->MaskImage, area, scan))
            return other;
    }
    return nullptr;
}

NbEntity* NbSpatialIndex::FindCollision(const NbEntity& entity) const
{
    if (entity.Layer != 1 || entity.CollisonDetection == 0 || !HasPixels(entity.MaskImage))
        return nullptr;
    return FirstObstacle(entity, MaskArea(entity, MovingArea), true, false);
}

NbEntity* NbSpatialIndex::FindCollisionInRect(const NbRect& rect, const NbEntity& entity) const
{
    if (entity.CollisonDetection == 0 || !HasPixels(entity.MaskImage))
        return nullptr;
    return FirstObstacle(entity, AreaOf(rect), false, true);
}

void NbSpatialIndex::GetMapVector(const NbEntity& entity, int32_t& red, int32_t& green) const
{
    red = Neutral;
    green = Neutral;
    const NbArea point = HotSpotPoint(entity);
    std::vector<NbEntity*> found;
    Gather(NbSpatialGroupEntities, &point, found);
    for (NbEntity* other : found) {
        if (other->CollisonDetection == 0 || !HasPixels(other->MaskImage) || other->PosType != 0
            || other->CollisonWithBoundingBox != 0)
            continue;
        const NbArea area = MaskArea(*other, PushArea);
        if (!area.Contains(point.Left, point.Top))
            continue;
        const uint8_t* pixel
            = ImagePixel(*other->MaskImage, point.Left - area.Left, point.Top - area.Top);
        if (pixel == nullptr)
            continue;
        // Red 255 is no push: masks paint it where only the footprint matters.
        TakeStrongerPush(red, pixel[Red] == 255 ? Neutral : pixel[Red]);
        TakeStrongerPush(green, pixel[Green]);
    }
}

NbEntity* NbSpatialIndex::FindSelectableAt(int32_t group, int32_t x, int32_t y) const
{
    if (!ValidGroup(group))
        return nullptr;
    std::vector<NbEntity*> cell;
    for (const Entry& entry : CellAt(group, GridIndex(x), GridIndex(y)))
        cell.push_back(entry.Entity);
    std::sort(cell.begin(), cell.end(), IdOrder);
    NbEntity* best = nullptr;
    for (NbEntity* entity : cell) {
        if (entity->Active == 0 || entity->Selectable == 0 || !BoundsOf(*entity, 1).Contains(x, y))
            continue;
        if (best == nullptr || entity->GetPosZ() > best->GetPosZ())
            best = entity;
    }
    return best;
}

bool NbSpatialIndex::AnyOverlapInExtent(const NbEntity& entity, const NbRect& rect) const
{
    const NbArea query = AreaOf(rect);
    const int64_t x = entity.GetPosX();
    const int64_t y = entity.GetPosY();
    const int64_t width = entity.Image ? std::max(entity.Image->Width, 0) : 0;
    const int64_t height = entity.Image ? std::max(entity.Image->Height, 0) : 0;
    for (int32_t column = GridIndex(x); column <= GridIndex(x + width); ++column)
        for (int32_t row = GridIndex(y); row <= GridIndex(y + height); ++row)
            for (const Entry& entry : CellAt(NbSpatialGroupWorld, column, row))
                if (entry.Entity->Active != 0 && BoundsOf(*entry.Entity, 3).Overlaps(query))
                    return true;
    return false;
}

uint8_t NbSpatialIndex::ReadMaskChannel(const NbEntity& entity, int32_t group, int32_t areaIndex,
    int32_t channel, bool skipHidden) const
{
    int32_t result = Neutral;
    const NbArea point = HotSpotPoint(entity);
    std::vector<NbEntity*> found;
    Gather(group, &point, found);
    for (NbEntity* other : found) {
        if (other->CollisonDetection == 0 || other->PosType != 0 || !HasPixels(other->MaskImage))
            continue;
        if (skipHidden && other->Hidden != 0)
            continue;
        if (other->CollisonWithBoundingBox != 0) {
            result = Neutral;
            continue;
        }
        const NbArea area = MaskArea(*other, areaIndex);
        if (!area.Contains(point.Left, point.Top))
            continue;
        const uint8_t* pixel
            = ImagePixel(*other->MaskImage, point.Left - area.Left, point.Top - area.Top);
        if (pixel == nullptr)
            continue;
        int32_t value = pixel[channel];
        if (channel == Red && value == 255)
            value = Neutral;
        TakeStrongerPush(result, value);
    }
    return static_cast<uint8_t>(result);
}

uint8_t NbSpatialIndex::ReadMaskGreen(const NbEntity& entity) const
{
    return ReadMaskChannel(entity, NbSpatialGroupMask3, GreenReadArea, Green, false);
}

uint8_t NbSpatialIndex::ReadMaskRed(const NbEntity& entity) const
{
    return ReadMaskChannel(entity, NbSpatialGroupCollision, ObstacleArea, Red, true);
}
