// Filing entities into the grid of the spatial index; the queries are in
// spatial_queries.cpp.
#include "world/spatial_index.h"

#include <algorithm>

#include "world/entity.h"
#include "world/texture.h"

namespace {

constexpr uint8_t GroupBit(int32_t group)
{
    return static_cast<uint8_t>(1u << group);
}

constexpr uint8_t MaskGroups = GroupBit(NbSpatialGroupCollision) | GroupBit(NbSpatialGroupMask2)
    | GroupBit(NbSpatialGroupMask3);

bool HasBothImages(const NbEntity& entity)
{
    return entity.Image != nullptr && entity.MaskImage != nullptr;
}

uint8_t PlacementGroup(const NbEntity& entity)
{
    return GroupBit(entity.PosType == 1 ? NbSpatialGroupScreen : NbSpatialGroupWorld);
}

} // namespace

int32_t NbSpatialIndex::GridIndex(int64_t pixel)
{
    // Truncating division: -127 .. 127 all land in cell 0, and the clamp does the rest.
    return static_cast<int32_t>(std::clamp<int64_t>(pixel / CellSize, 0, GridSize - 1));
}

NbSpatialIndex::NbSpatialIndex()
    : Cells(static_cast<size_t>(GroupCount) * GridSize * GridSize)
    , ColumnEntries(static_cast<size_t>(GroupCount) * GridSize)
{
}

NbSpatialIndex& GetSpatialIndex()
{
    // Never destroyed: entities destroyed during static destruction still take themselves
    // out of it.
    static NbSpatialIndex* index = new NbSpatialIndex;
    return *index;
}

void NbSpatialIndex::Insert(NbEntity& entity)
{
    uint8_t groups = PlacementGroup(entity);
    if (HasBothImages(entity))
        groups |= MaskGroups;
    if (entity.Selectable != 0)
        groups |= GroupBit(NbSpatialGroupSelectable);
    if (entity.IsTile == 0)
        groups |= GroupBit(NbSpatialGroupEntities);
    File(entity, groups);
}

void NbSpatialIndex::File(NbEntity& entity, uint8_t groups)
{
    // Whatever was filed before goes first, so the footprint always names every cell that
    // holds the entity and an entity is never twice in a cell.
    Remove(entity);

    // The right and bottom edges count: a 128-pixel image at 0 covers columns 0 and 1.
    // The layer plays no part: a row has a single cell, whatever layer an entity is on.
    const int64_t x = entity.GetPosX();
    const int64_t y = entity.GetPosY();
    const int64_t width = entity.Image ? std::max(entity.Image->Width, 0) : 0;
    const int64_t height = entity.Image ? std::max(entity.Image->Height, 0) : 0;
    Footprint footprint;
    footprint.Groups = groups;
    footprint.Column0 = static_cast<uint8_t>(GridIndex(x));
    footprint.Column1 = static_cast<uint8_t>(GridIndex(x + width));
    footprint.Row0 = static_cast<uint8_t>(GridIndex(y));
    footprint.Row1 = static_cast<uint8_t>(GridIndex(y + height));

    for (int32_t group = 0; group < GroupCount; ++group) {
        if ((groups & GroupBit(group)) == 0)
            continue;
        for (int32_t column = footprint.Column0; column <= footprint.Column1; ++column) {
            for (int32_t row = footprint.Row0; row <= footprint.Row1; ++row)
                CellAt(group, column, row)
                    .push_back(Entry { &entity, footprint.Column0, footprint.Row0 });
            ColumnEntries[group * GridSize + column] += footprint.Row1 - footprint.Row0 + 1;
        }
    }
    Filed.emplace(&entity, footprint);
}

void NbSpatialIndex::Remove(const NbEntity& entity)
{
    auto found = Filed.find(&entity);
    if (found == Filed.end())
        return;
    const Footprint footprint = found->second;
    Filed.erase(found);
    for (int32_t group = 0; group < GroupCount; ++group) {
        if ((footprint.Groups & GroupBit(group)) == 0)
            continue;
        for (int32_t column = footprint.Column0; column <= footprint.Column1; ++column)
            for (int32_t row = footprint.Row0; row <= footprint.Row1; ++row) {
                Cell& cell = CellAt(group, column, row);
                auto entry = std::find_if(cell.begin(), cell.end(),
                    [&entity](const Entry& e) { return e.Entity == &entity; });
                if (entry != cell.end()) {
                    *entry = cell.back();
                    cell.pop_back();
                    --ColumnEntries[group * GridSize + column];
                }
            }
    }
}

void NbSpatialIndex::Rebuild(
    bool clearOnly, std::span<NbEntity* const> tiles, std::span<NbEntity* const> entities)
{
    // Emptied cells keep their capacity: the next level fills them again.
    for (Cell& cell : Cells)
        cell.clear();
    std::fill(ColumnEntries.begin(), ColumnEntries.end(), 0);
    Filed.clear();
    if (clearOnly)
        return;

    // Tiles never join the selectable or entity groups, whatever their flags say; every
    // entity of the level joins the entity group.
    for (NbEntity* tile : tiles) {
        if (tile == nullptr)
            continue;
        File(*tile,
            static_cast<uint8_t>((HasBothImages(*tile) ? MaskGroups : 0) | PlacementGroup(*tile)));
    }
    for (NbEntity* entity : entities) {
        if (entity == nullptr)
            continue;
        uint8_t groups = PlacementGroup(*entity) | GroupBit(NbSpatialGroupEntities);
        if (HasBothImages(*entity))
            groups |= MaskGroups;
        if (entity->Selectable != 0)
            groups |= GroupBit(NbSpatialGroupSelectable);
        File(*entity, groups);
    }
}

bool NbSpatialIndex::Holds(int32_t group, int32_t column, int32_t row, const NbEntity* entity) const
{
    if (!ValidGroup(group) || column < 0 || column >= GridSize || row < 0 || row >= GridSize)
        return false;
    const Cell& cell = CellAt(group, column, row);
    return std::any_of(
        cell.begin(), cell.end(), [entity](const Entry& e) { return e.Entity == entity; });
}

int32_t NbSpatialIndex::CountCellsHolding(const NbEntity* entity) const
{
    int32_t count = 0;
    for (const Cell& cell : Cells)
        count += static_cast<int32_t>(std::count_if(
            cell.begin(), cell.end(), [entity](const Entry& e) { return e.Entity == entity; }));
    return count;
}
