// Filing into the spatial index: covered cells, group rules, refiling and removal.
#include <climits>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "tests/world/synthetic_images.h"
#include "world/entity.h"
#include "world/spatial_index.h"
#include "world/world_context.h"

namespace {

// Cells per side of the grid; GroupsOf scans columns and rows from 0 to Grid - 1.
constexpr int32_t Grid = NbSpatialIndex::GridSize;

// Each test gets its own index and world context, plus two 64 x 64 solid-mask textures for Image
// and Mask.
struct SpatialIndexFixture : ::testing::Test {
    NbBasicWorldContext Context;
    NbSpatialIndex Index;
    std::unique_ptr<NbTexture> Image = MakeImage(64, 64, SolidMask);
    std::unique_ptr<NbTexture> Mask = MakeImage(64, 64, SolidMask);

    // The groups holding the entity in some cell.
    std::set<int32_t> GroupsOf(const NbEntity& entity) const
    {
        // Every cell of every group is scanned, so an entity filed in several cells of one group
        // still adds that group once.
        std::set<int32_t> groups;
        for (int32_t group = 0; group < NbSpatialIndex::GroupCount; ++group)
            for (int32_t column = 0; column < Grid; ++column)
                for (int32_t row = 0; row < Grid; ++row)
                    if (Index.Holds(group, column, row, &entity))
                        groups.insert(group);
        return groups;
    }
};

} // namespace

// Cells are 128 pixels wide. Pixel 127 stays in cell 0 and 128 starts cell 1; anything below 0
// clamps to cell 0, and anything past the last cell clamps to 79, the int64 extremes included.
TEST(SpatialGrid, PixelCoordinatesMapToClampedCells)
{
    struct Case {
        int64_t Pixel;
        int32_t Cell;
    };
    // 10239 / 128 = 79.99 gives 79 directly, while 10240 / 128 = 80 lies past the grid and is
    // clamped back to 79.
    const Case cases[] = {
        { 0, 0 },
        { 127, 0 },
        { 128, 1 },
        { -1, 0 },
        { -127, 0 },
        { -128, 0 },
        { -500, 0 },
        { 10239, 79 },
        { 10240, 79 },
        { 20000, 79 },
        { INT64_MIN, 0 },
        { INT64_MAX, 79 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NbSpatialIndex::GridIndex(c.Pixel), c.Cell) << c.Pixel;
}

using SpatialIndexCells = SpatialIndexFixture;
TEST_F(SpatialIndexCells, AnEntityIsFiledInExactlyTheCellsItsImageCoversEdgesIncluded)
{
    struct Case {
        int32_t X, Y, Width, Height; // no image when Width is 0
        int32_t Column0, Column1, Row0, Row1;
    };
    // Tracing two cases: x from 100 to 400 gives columns 0..3 because 400 / 128 = 3, while y from
    // -300 to 100 clamps to row 0; 127 + 1 = 128 puts the right edge in cell 1.
    const Case cases[] = {
        { -500, 0, 64, 64, 0, 0, 0, 0 }, // far left: the first column only
        { 20000, 0, 64, 64, 79, 79, 0, 0 }, // far right: the last column only
        { 0, 0, 128, 128, 0, 1, 0, 1 }, // the right and bottom edges count: four cells
        { 300, 300, 0, 0, 2, 2, 2, 2 }, // no image: the cell of its position
        { 127, 127, 1, 1, 0, 1, 0, 1 },
        { 100, -300, 300, 400, 0, 3, 0, 0 },
        { 10200, 10200, 64, 64, 79, 79, 79, 79 },
        { INT32_MAX, INT32_MIN, 64, 64, 79, 79, 0, 0 }, // position plus size must not wrap
        { INT32_MAX - 10, 0, 128, 0, 79, 79, 0, 0 },
    };
    for (const Case& c : cases) {
        std::unique_ptr<NbTexture> image;
        NbEntity entity;
        entity.X = c.X;
        entity.Y = c.Y;
        // With Width 0 the entity keeps a null Image and is filed at its position alone; 300 / 128
        // = 2 gives cell (2, 2).
        if (c.Width > 0) {
            image = MakeImageWithoutPixels(c.Width, c.Height);
            entity.Image = image.get();
        }
        Index.Insert(entity);
        // The expected count is the rectangle of columns times rows; for example, columns 0..3
        // with row 0 give 4 cells.
        const int32_t cells = (c.Column1 - c.Column0 + 1) * (c.Row1 - c.Row0 + 1);
        EXPECT_EQ(Index.CountCellsHolding(&entity), cells) << c.X << "," << c.Y;
        for (int32_t column = c.Column0; column <= c.Column1; ++column)
            for (int32_t row = c.Row0; row <= c.Row1; ++row)
                EXPECT_TRUE(Index.Holds(NbSpatialGroupWorld, column, row, &entity))
                    << c.X << "," << c.Y << " cell " << column << "," << row;
        // Each case's entity dies at the end of the loop body, so it is taken out first and
        // checked to be gone.
        Index.Remove(entity);
        EXPECT_EQ(Index.CountCellsHolding(&entity), 0);
    }
}

// The index reads the position through the virtual GetPosX, not through X: with X at 0 the entity
// is filed at 200, which is cell 1.
TEST_F(SpatialIndexCells, AnimatedShiftCountsThroughTheVirtualPosition)
{
    struct Shifted : NbEntity {
        int32_t GetPosX() const override { return X + 200; }
    } entity;
    Index.Insert(entity);
    EXPECT_TRUE(Index.Holds(NbSpatialGroupWorld, 1, 0, &entity));
    EXPECT_FALSE(Index.Holds(NbSpatialGroupWorld, 0, 0, &entity));
}

// Layer plays no part in filing. Even the extreme layers land in cell (2, 2) for position 300, and
// a rectangle query over that point finds them.
TEST_F(SpatialIndexCells, LayersOutsideTheUsualRangeAreFiledLikeAnyOther)
{
    for (int32_t layer : { -1000, -128, 127, 128, 300, INT32_MAX, INT32_MIN }) {
        NbEntity entity;
        entity.X = entity.Y = 300;
        entity.Layer = layer;
        Index.Insert(entity);
        EXPECT_TRUE(Index.Holds(NbSpatialGroupWorld, 2, 2, &entity)) << layer;
        std::vector<NbEntity*> found;
        // CollectInRect returns true when it collects at least one entity.
        EXPECT_TRUE(Index.CollectInRect(NbSpatialGroupWorld, NbRect { 300, 300, 1, 1 }, found));
        Index.Remove(entity);
        EXPECT_EQ(Index.CountCellsHolding(&entity), 0) << layer;
    }
}

using SpatialIndexGroups = SpatialIndexFixture;
TEST_F(SpatialIndexGroups, InsertFilesByTheGroupRules)
{
    struct Case {
        const char* Name;
        bool WithImage, WithMask;
        uint8_t Selectable, IsTile;
        int32_t PosType;
        std::set<int32_t> Groups;
    };
    // As the cases show, every entity is in group 0, or in group 6 instead when PosType is 1.
    // Image and MaskImage together add groups 1, 2 and 3, Selectable adds 4, and IsTile 0 adds 5.
    // PosType 2 is filed like a world position.
    const Case cases[] = {
        { "both images, selectable entity", true, true, 1, 0, 0, { 0, 1, 2, 3, 4, 5 } },
        { "the same on screen", true, true, 1, 0, 1, { 1, 2, 3, 4, 5, 6 } },
        { "plain tile", true, false, 0, 1, 0, { 0 } },
        { "mask only", false, true, 0, 1, 0, { 0 } },
        { "screen tile, no images", false, false, 0, 1, 1, { 6 } },
        { "bitmap-font position type counts as world", false, false, 0, 0, 2, { 0, 5 } },
        { "selectable tile", false, false, 1, 1, 0, { 0, 4 } },
    };
    for (const Case& c : cases) {
        NbEntity entity;
        entity.Image = c.WithImage ? Image.get() : nullptr;
        entity.MaskImage = c.WithMask ? Mask.get() : nullptr;
        entity.Selectable = c.Selectable;
        entity.IsTile = c.IsTile;
        entity.PosType = c.PosType;
        Index.Insert(entity);
        EXPECT_EQ(GroupsOf(entity), c.Groups) << c.Name;
        Index.Remove(entity);
    }
}

// Rebuild files by list rather than by IsTile. An entry of the tiles list gets neither group 5 nor
// group 4, even though the tile is Selectable. An entry of the entities list gets group 5 even
// when IsTile is 1. The null entry in the tiles list is passed over.
TEST_F(SpatialIndexGroups, RebuildFilesTilesAndEntitiesByTheirListNotTheirFlags)
{
    NbEntity tile, screenTile, entity, flaggedAsTile;
    tile.Image = Image.get();
    tile.MaskImage = Mask.get();
    tile.Selectable = 1;
    tile.IsTile = 0; // a tile by the list it is in, whatever its flag says
    screenTile.PosType = 1;
    entity.Selectable = 1;
    entity.IsTile = 0;
    flaggedAsTile.IsTile = 1; // an entity of the level's entity map despite its flag
    NbEntity* tiles[] = { &tile, &screenTile, nullptr };
    NbEntity* entities[] = { &entity, &flaggedAsTile };

    Index.Rebuild(false, tiles, entities);
    EXPECT_EQ(GroupsOf(tile), (std::set<int32_t> { 0, 1, 2, 3 }));
    EXPECT_EQ(GroupsOf(screenTile), (std::set<int32_t> { 6 }));
    EXPECT_EQ(GroupsOf(entity), (std::set<int32_t> { 0, 4, 5 }));
    EXPECT_EQ(GroupsOf(flaggedAsTile), (std::set<int32_t> { 0, 5 }));

    // With true, the same lists leave the index empty: nothing counts as filed, no cell holds any
    // entity, and every group collection returns false.
    Index.Rebuild(true, tiles, entities);
    EXPECT_EQ(Index.FiledCount(), 0u);
    std::vector<NbEntity*> found;
    for (NbEntity* object : { &tile, &screenTile, &entity, &flaggedAsTile })
        EXPECT_EQ(Index.CountCellsHolding(object), 0);
    for (int32_t group = 0; group < NbSpatialIndex::GroupCount; ++group)
        EXPECT_FALSE(Index.CollectGroup(group, found)) << group;

    // The index is still usable after being emptied; a plain Insert files the entity again.
    Index.Insert(entity);
    EXPECT_TRUE(Index.CollectGroup(NbSpatialGroupSelectable, found));
    EXPECT_EQ(found, std::vector<NbEntity*> { &entity });
    Index.Remove(entity);
}

using SpatialIndexRefiling = SpatialIndexFixture;
TEST_F(SpatialIndexRefiling, InsertingTwiceAndRemovingOnceLeavesNoEntry)
{
    NbEntity entity;
    entity.IsTile = 0;
    entity.Image = Image.get();
    entity.MaskImage = Mask.get();
    entity.X = entity.Y = 100; // spans four cells in each of five groups
    Index.Insert(entity);
    Index.Insert(entity);
    // Twenty cells, not forty: the second Insert replaced the first filing. At 100 a 64-pixel
    // image reaches 164, so it covers columns 0..1 and rows 0..1, in groups 0, 1, 2, 3 and 5.
    EXPECT_EQ(Index.CountCellsHolding(&entity), 4 * 5);
    Index.Remove(entity);
    EXPECT_EQ(Index.CountCellsHolding(&entity), 0);
    EXPECT_FALSE(Index.IsFiled(&entity));
}

// Removing an entity that was never filed must leave other filings alone; `filed` keeps its two
// cells.
TEST_F(SpatialIndexRefiling, RemovingAnEntityNeverInsertedChangesNothing)
{
    NbEntity filed, stranger;
    filed.IsTile = 0; // groups 0 and 5
    Index.Insert(filed);
    Index.Remove(stranger);
    EXPECT_EQ(Index.CountCellsHolding(&filed), 2);
    EXPECT_EQ(Index.FiledCount(), 1u);
}

// Remove must clear the cells where the entity was filed, not the cells its current fields would
// give, so each change made between Insert and Remove must still end with zero cells.
TEST_F(SpatialIndexRefiling, RemovingAfterAChangeLeavesNoStaleCell)
{
    struct Case {
        const char* Name;
        void (*Change)(NbEntity&, NbTexture* image);
    };
    const Case cases[] = {
        { "moved", [](NbEntity& e, NbTexture*) { e.X = 5000, e.Y = -70; } },
        { "image dropped", [](NbEntity& e, NbTexture*) { e.Image = nullptr; } },
        { "image given", [](NbEntity& e, NbTexture* image) { e.Image = image; } },
        { "mask dropped", [](NbEntity& e, NbTexture*) { e.MaskImage = nullptr; } },
        { "to the screen", [](NbEntity& e, NbTexture*) { e.PosType = 1; } },
        { "selectable", [](NbEntity& e, NbTexture*) { e.Selectable = 1; } },
        { "now a tile", [](NbEntity& e, NbTexture*) { e.IsTile = 1; } },
        { "layer", [](NbEntity& e, NbTexture*) { e.Layer = 400; } },
    };
    // The 600 x 600 image gives the "image given" case a much larger footprint than the one the
    // entity was filed with.
    auto wide = MakeImageWithoutPixels(600, 600);
    for (const Case& c : cases) {
        NbEntity entity;
        entity.X = entity.Y = 200;
        entity.IsTile = 0;
        entity.Image = Image.get();
        entity.MaskImage = Mask.get();
        Index.Insert(entity);
        c.Change(entity, wide.get());
        Index.Remove(entity);
        EXPECT_EQ(Index.CountCellsHolding(&entity), 0) << c.Name;
    }
}

TEST_F(SpatialIndexRefiling, InsertingAfterAMoveRefilesAtTheNewPlaceOnly)
{
    NbEntity entity;
    entity.IsTile = 0;
    // With no image the entity sits in one cell per group; IsTile 0 puts it in groups 0 and 5.
    Index.Insert(entity);
    entity.X = 1000;
    entity.Y = 2000;
    // The second Insert drops cell (0, 0). 1000 / 128 = 7 and 2000 / 128 = 15 give cell (7, 15),
    // and the count stays at one cell per group.
    Index.Insert(entity);
    for (int32_t group : { NbSpatialGroupWorld, NbSpatialGroupEntities }) {
        EXPECT_FALSE(Index.Holds(group, 0, 0, &entity));
        EXPECT_TRUE(Index.Holds(group, 7, 15, &entity));
    }
    EXPECT_EQ(Index.CountCellsHolding(&entity), 2);
    std::vector<NbEntity*> found;
    EXPECT_TRUE(Index.CollectGroup(NbSpatialGroupEntities, found));
    EXPECT_EQ(found, std::vector<NbEntity*> { &entity });
}

TEST_F(SpatialIndexRefiling, RefilingAroundAChangeFilesTheEntityAsItIsAfterIt)
{
    auto wide = MakeImageWithoutPixels(600, 600);
    NbEntity entity;
    entity.IsTile = 0;
    entity.Image = wide.get();
    // At 0 the 600-pixel image reaches 600, so it covers cells 0..4 each way, 25 cells in each of
    // groups 0 and 5; with no mask, groups 1..3 are not used.
    Index.Insert(entity);
    EXPECT_EQ(Index.CountCellsHolding(&entity), 5 * 5 * 2);
    // Refile takes the entity out, runs the change, and files the entity again with the fields it
    // has afterwards.
    Index.Refile(entity, [&] {
        // Filing is out of date while the change is under way: nothing files it meanwhile.
        EXPECT_FALSE(Index.IsFiled(&entity));
        entity.Image = Image.get();
        entity.PosType = 1;
    });
    EXPECT_TRUE(Index.Holds(NbSpatialGroupScreen, 0, 0, &entity));
    EXPECT_TRUE(Index.Holds(NbSpatialGroupEntities, 0, 0, &entity));
    // After the change the 64-pixel image fits in cell (0, 0), and PosType 1 moves the entity from
    // group 0 to group 6, leaving two cells.
    EXPECT_EQ(Index.CountCellsHolding(&entity), 2);
    Index.Remove(entity);
}

// The entity's destructor takes it out of the process's index through the world context,
// from where it was filed, even after it changed without being refiled. Queries that
// visit its old and new cells afterwards must not meet it (ASan reports any read of it).
TEST(SpatialIndexDestruction, DestroyingAChangedEntityLeavesNoCellReferringToIt)
{
    NbBasicWorldContext context;
    // This is the shared index that the destructor removes from, unlike the private Index of the
    // fixture.
    NbSpatialIndex& index = GetSpatialIndex();
    auto image = MakeImageWithoutPixels(300, 300);
    auto mask = MakeImage(8, 8, SolidMask);
    auto entity = std::make_unique<NbEntity>();
    entity->IsTile = 0;
    entity->Image = image.get();
    entity->MaskImage = mask.get();
    index.Insert(*entity);
    // The address is kept only for comparison after destruction and is never dereferenced.
    const NbEntity* address = entity.get();
    EXPECT_GT(index.CountCellsHolding(address), 0);

    // These changes would place the entity in other cells and groups, and nothing refiles it
    // before it is destroyed.
    entity->X = 4000;
    entity->Image = nullptr;
    entity->MaskImage = nullptr;
    entity->PosType = 1;
    entity.reset();

    EXPECT_EQ(index.CountCellsHolding(address), 0);
    EXPECT_FALSE(index.IsFiled(address));
    std::vector<NbEntity*> found;
    for (int32_t group = 0; group < NbSpatialIndex::GroupCount; ++group)
        EXPECT_FALSE(index.CollectGroup(group, found));
    EXPECT_FALSE(index.CollectInRect(NbSpatialGroupWorld, NbRect { 0, 0, 5000, 5000 }, found));
}
