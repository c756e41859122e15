// The index of a level's objects by place: a fixed grid of 128-pixel cells in seven
// groups that serve different queries (drawing, picking, collision, area scans), and the
// queries themselves. It holds pointers only and owns nothing.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

class NbEntity;
struct NbArea;

// A rectangle of world pixels: it covers X .. X + Width - 1 and Y .. Y + Height - 1, so a
// rectangle with a width or height below 1 covers nothing.
struct NbRect {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// What each group files; an object can be in several at once.
enum NbSpatialGroup : int32_t {
    NbSpatialGroupWorld = 0, // world-positioned objects: what the view shows
    NbSpatialGroupCollision = 1, // objects with an image and a mask: collision queries
    NbSpatialGroupMask2 = 2, // as group 1; no query reads it
    NbSpatialGroupMask3 = 3, // as group 1; the green mask read
    NbSpatialGroupSelectable = 4, // selectable objects
    NbSpatialGroupEntities = 5, // entities, never tiles: picking, area scans, iteration
    NbSpatialGroupScreen = 6, // screen-positioned objects (interface texts)
};

class NbSpatialIndex {
public:
    static constexpr int32_t GroupCount = 7;
    static constexpr int32_t GridSize = 80;
    static constexpr int32_t CellSize = 128;
    // Grid column or row of a pixel coordinate: divided by the cell size rounding toward
    // zero, then clamped into the grid, so any position can be filed and queried.
    static int32_t GridIndex(int64_t pixel);

    NbSpatialIndex();
    NbSpatialIndex(const NbSpatialIndex&) = delete;
    NbSpatialIndex& operator=(const NbSpatialIndex&) = delete;

    // ---- filing
    // Files the entity in every cell its image covers (edges included; one cell without an
    // image) of every group whose rule it meets. An entity already filed is first taken
    // out of where it was filed, so inserting twice is harmless and inserting after a
    // change refiles it.
    void Insert(NbEntity& entity);
    // Takes the entity out of exactly the cells it was filed in, whatever it looks like
    // now. Reads nothing of the entity (it may be half destroyed); an entity that is not
    // filed changes nothing.
    void Remove(const NbEntity& entity);
    // Makes a change of what filing reads (position, position type, layer, images) with
    // the entity taken out before and filed again after, so that no cell keeps it where it
    // no longer is.
    template <typename Change> void Refile(NbEntity& entity, Change&& change)
    {
        Remove(entity);
        change();
        Insert(entity);
    }
    // Empties every cell; unless `clearOnly`, then files the level's tiles (into groups
    // 1-3 with both images, then 6 or 0) and its entities (1-3 with both images, 4 when
    // selectable, always 5, then 6 or 0).
    void Rebuild(bool clearOnly, std::span<NbEntity* const> tiles = {},
        std::span<NbEntity* const> entities = {});

    // ---- queries. Output arrays are only appended to; inactive entities are never
    // returned. Where several entities are gathered they come in ascending id order, so
    // results do not depend on how the cells store them (entities sharing an id, which a
    // level never has, come in the order met). A group number outside 0 to 6 finds
    // nothing.

    // The entities of a group in the cells under `rect` that are screen-positioned, or
    // whose bounding rectangle (3 x 3 without an image) overlaps `rect`, each once. True
    // when at least one was appended.
    bool CollectInRect(int32_t group, const NbRect& rect, std::vector<NbEntity*>& out) const;
    // Every active entity of a group, each once. True when at least one was appended.
    bool CollectGroup(int32_t group, std::vector<NbEntity*>& out) const;
    // As CollectInRect over an area in 64-bit coordinates: areas that scripts compute
    // from a centre and a size may reach past what 32 bits hold. The cells visited are
    // those under the area's corners, clamped to the grid, however large the area.
    bool CollectInArea(int32_t group, const NbArea& area, std::vector<NbEntity*>& out) const;
    // The topmost world-positioned entity (greater z first, then greater id) whose image
    // pixel under (x, y) is not fully transparent; null when none. The point is in 64 bits:
    // a view at the edge of the world shows points past it, where images still reach.
    NbEntity* PickAt(int64_t x, int64_t y) const;
    // The first object the entity's mask (its solid pixels, alpha 255) meets among the
    // collision objects on its layer 1; null when none or when it takes no part.
    NbEntity* FindCollision(const NbEntity& entity) const;
    // As FindCollision with the entity's mask placed at `rect` instead of at its position,
    // on any layer, hidden obstacles skipped. The rectangle is clipped to the mask.
    NbEntity* FindCollisionInRect(const NbRect& rect, const NbEntity& entity) const;
    // The push vector under the entity's hot spot: red (x) and green (y) mask channels
    // with 128 as no push, the strongest push in each direction winning.
    void GetMapVector(const NbEntity& entity, int32_t& red, int32_t& green) const;

    // The rest of the family; nothing in the engine calls these.
    // The active, selectable entity of the group's cell at the point whose bounding
    // rectangle (1 x 1 without an image) holds it, greatest z first, the lowest id winning
    // ties; no pixel test.
    NbEntity* FindSelectableAt(int32_t group, int32_t x, int32_t y) const;
    // Whether an active entity of group 0 in the cells the entity's image covers has a
    // bounding rectangle (3 x 3 without an image) that overlaps `rect`.
    bool AnyOverlapInExtent(const NbEntity& entity, const NbRect& rect) const;
    // The green mask channel under the entity's hot spot among group 3 (fifth area), and
    // the red channel among group 1 (third area, hidden objects skipped), by the push
    // vector's rules; 128 when nothing applies.
    uint8_t ReadMaskGreen(const NbEntity& entity) const;
    uint8_t ReadMaskRed(const NbEntity& entity) const;

    // ---- what the index holds, for tests and benchmarks
    bool Holds(int32_t group, int32_t column, int32_t row, const NbEntity* entity) const;
    // Cells (over all groups) that refer to the address; the entity may be gone.
    int32_t CountCellsHolding(const NbEntity* entity) const;
    bool IsFiled(const NbEntity* entity) const { return Filed.contains(entity); }
    size_t FiledCount() const { return Filed.size(); }

private:
    // Where an entity was filed: which groups and the inclusive ranges of its cells.
    struct Footprint {
        uint8_t Groups = 0;
        uint8_t Column0 = 0;
        uint8_t Column1 = 0;
        uint8_t Row0 = 0;
        uint8_t Row1 = 0;
    };
    // A cell holds each entity once, in no particular order, with the first column and row
    // it was filed in: a query over several cells takes an entity only in the first of
    // them it meets, so nothing is gathered twice.
    struct Entry {
        NbEntity* Entity = nullptr;
        uint8_t Column0 = 0;
        uint8_t Row0 = 0;
    };
    using Cell = std::vector<Entry>;

    static bool ValidGroup(int32_t group) { return group >= 0 && group < GroupCount; }
    Cell& CellAt(int32_t group, int32_t column, int32_t row)
    {
        return Cells[(group * GridSize + column) * GridSize + row];
    }
    const Cell& CellAt(int32_t group, int32_t column, int32_t row) const
    {
        return Cells[(group * GridSize + column) * GridSize + row];
    }
    void File(NbEntity& entity, uint8_t groups);
    // Gathers the active entities of a group (under `area`, or all of them when it is
    // null), sorts them into id order and appends them; true when anything was gathered.
    bool Gather(int32_t group, const NbArea* area, std::vector<NbEntity*>& out) const;
    // The first obstacle that `entity`'s mask, its pixel (0, 0) at the corner of
    // `placed`, meets among group 1 under `placed`.
    NbEntity* FirstObstacle(
        const NbEntity& entity, const NbArea& placed, bool layerOneOnly, bool skipHidden) const;
    // The channel (0 red, 1 green) under the hot spot among a group's masks.
    uint8_t ReadMaskChannel(const NbEntity& entity, int32_t group, int32_t area, int32_t channel,
        bool skipHidden) const;

    std::vector<Cell> Cells;
    // Entries per column of each group, so that whole-group walks skip empty columns.
    std::vector<int32_t> ColumnEntries;
    std::unordered_map<const NbEntity*, Footprint> Filed;
    // Gathering space reused from query to query (the queries run on one thread and never
    // re-enter the index while gathering).
    mutable std::vector<NbEntity*> Gathered;
    mutable std::vector<uint64_t> GatheredOrder;
    mutable std::vector<uint64_t> SortSpace;
};

// The one index of the process.
NbSpatialIndex& GetSpatialIndex();
