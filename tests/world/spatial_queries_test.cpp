// The spatial queries on small synthetic images and masks.
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/world/synthetic_images.h"
#include "world/entity.h"
#include "world/mask_geometry.h"
#include "world/spatial_index.h"
#include "world/world_context.h"

namespace {

// Entities filed in a private index; everything is taken out again before it goes.
struct QueryFixture : ::testing::Test {
    NbBasicWorldContext Context;
    NbSpatialIndex Index;
    std::vector<std::unique_ptr<NbTexture>> Images;
    std::vector<std::unique_ptr<NbEntity>> Entities;

    // The body runs before any member is destroyed, so every entity is taken out of Index while
    // Index, the entities and their textures still exist.
    ~QueryFixture() override
    {
        for (auto& entity : Entities)
            Index.Remove(*entity);
    }

    // The fixture owns the texture for its lifetime, and the raw pointer returned is what Image
    // and MaskImage hold.
    NbTexture* Keep(std::unique_ptr<NbTexture> image)
    {
        Images.push_back(std::move(image));
        return Images.back().get();
    }
    // An entity (not a tile) at (x, y) with the given id, not yet filed.
    NbEntity& Make(
        int32_t id, int32_t x, int32_t y, NbTexture* image = nullptr, NbTexture* mask = nullptr)
    {
        // Each entity is held through a unique_ptr, so the references handed out stay valid as the
        // vector grows.
        Entities.push_back(std::make_unique<NbEntity>());
        NbEntity& entity = *Entities.back();
        entity.Id = id;
        entity.X = x;
        entity.Y = y;
        entity.IsTile = 0;
        entity.Image = image;
        entity.MaskImage = mask;
        return entity;
    }
    // Make plus Insert. A field changed after Add takes effect only after another Insert, which is
    // why several tests insert again.
    NbEntity& Add(
        int32_t id, int32_t x, int32_t y, NbTexture* image = nullptr, NbTexture* mask = nullptr)
    {
        NbEntity& entity = Make(id, x, y, image, mask);
        Index.Insert(entity);
        return entity;
    }
    // Returns the ids in the order CollectInRect yields them and ignores its return value; nothing
    // found gives an empty list.
    std::vector<int32_t> IdsIn(int32_t group, NbRect rect) const
    {
        std::vector<NbEntity*> found;
        Index.CollectInRect(group, rect, found);
        std::vector<int32_t> ids;
        for (NbEntity* entity : found)
            ids.push_back(entity->Id);
        return ids;
    }
};

using Ids = std::vector<int32_t>;

} // namespace

using SpatialCollect = QueryFixture;
TEST_F(SpatialCollect, RectangleCollectionTestsBoundsOrSmallSquareWithoutImage)
{
    Add(1, -10, 0, Keep(MakeImageWithoutPixels(20, 20))); // reaches x = 9
    Add(2, 10, 10); // no image: 3 x 3, reaching (12, 12)
    Add(3, 5000, 5000).PosType = 1; // screen-positioned: taken whenever its cell is visited
    // Add filed the entity before PosType changed; inserting again refiles it as
    // screen-positioned.
    Index.Insert(*Entities.back());
    struct Case {
        NbRect Rect;
        Ids Expected;
    };
    // Tracing the cases: entity 1 covers x from -10 to 9. Entity 3 at 5000 sits in cell 39 (5000 /
    // 128 = 39), which spans 4992..5119, so 4993 and 5100 visit it; 5200 falls in cell 40.
    const Case cases[] = {
        { { -100, 0, 95, 10 }, { 1 } }, // reaches x = -6, inside entity 1
        { { -100, 0, 90, 10 }, {} }, // reaches x = -11
        { { 9, 19, 1, 1 }, { 1 } }, // entity 1's last pixel
        { { 10, 10, 1, 1 }, { 2 } }, { { 12, 12, 1, 1 }, { 2 } }, { { 13, 13, 1, 1 }, {} },
        { { 0, 0, 0, 0 }, {} }, // an empty rectangle overlaps nothing
        { { 5100, 5100, 1, 1 }, { 3 } },
        { { 4993, 4993, 1, 1 }, { 3 } }, // same cell, rectangle outside its position
        { { 5200, 5000, 1, 1 }, {} }, // next cell
        { { -50, -50, 6000, 6000 }, { 1, 2, 3 } },
        { { 20, 20, -5, 10 }, {} }, // negative sizes visit no cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdsIn(NbSpatialGroupEntities, c.Rect), c.Expected)
            << c.Rect.X << "," << c.Rect.Y << " " << c.Rect.Width << "x" << c.Rect.Height;
}

TEST_F(SpatialCollect, ResultsComeOnceEachInIdOrderAndOnlyActive)
{
    NbTexture* big = Keep(MakeImageWithoutPixels(400, 400)); // spans 16 cells
    for (int32_t id : { 30, 5, 17, 12 })
        Add(id, 100, 100, big);
    Entities[3]->Active = 0; // id 12
    std::vector<NbEntity*> found { nullptr }; // appended after what is there
    // The 400-pixel images span 100..500, cells 0..3 each way, so each entity lies in 16 cells.
    // Still, each entity comes back once, sorted by id, with the inactive id 12 left out, and the
    // results go after the entry already in `found`.
    EXPECT_TRUE(Index.CollectInRect(NbSpatialGroupWorld, NbRect { 0, 0, 1000, 1000 }, found));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], nullptr);
    EXPECT_EQ((Ids { found[1]->Id, found[2]->Id, found[3]->Id }), (Ids { 5, 17, 30 }));

    found.clear();
    // Collecting a whole group also skips the inactive entity, leaving 3 of the 4.
    EXPECT_TRUE(Index.CollectGroup(NbSpatialGroupWorld, found));
    EXPECT_EQ(found.size(), 3u);

    for (auto& entity : Entities)
        entity->Active = 0;
    found.clear();
    // With nothing active both calls return false and add nothing.
    EXPECT_FALSE(Index.CollectInRect(NbSpatialGroupWorld, NbRect { 0, 0, 1000, 1000 }, found));
    EXPECT_FALSE(Index.CollectGroup(NbSpatialGroupWorld, found));
    EXPECT_TRUE(found.empty());
}

TEST_F(SpatialCollect, ManyResultsComeInIdOrderWhateverTheIds)
{
    // Ids that differ in every byte, negative ones included, spread over many cells.
    std::vector<int32_t> ids;
    // The state is stirred with shifts of 13, 17 and 5, so the ids vary in every byte; the right
    // shift by i % 24 then gives ids of many sizes.
    uint32_t state = 2463534242u;
    for (int32_t i = 0; i < 300; ++i) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // The first three ids are fixed at INT32_MIN, INT32_MAX and 0, so the extremes of the
        // signed order are always checked.
        const int32_t id = i < 3 ? (i == 0  ? INT32_MIN
                                   : i == 1 ? INT32_MAX
                                            : 0)
                                 : static_cast<int32_t>(state) >> (i % 24);
        ids.push_back(id);
        Add(id, (i * 37) % 2000, (i * 91) % 1500);
    }
    std::vector<NbEntity*> found;
    EXPECT_TRUE(Index.CollectInRect(NbSpatialGroupWorld, NbRect { 0, 0, 2000, 1500 }, found));
    ASSERT_EQ(found.size(), ids.size());
    // The sort is a signed ascending one, so INT32_MIN must come first in `found` as well.
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(found[i]->Id, ids[i]) << i;
}

// Collecting a group ignores positions. All 50 screen entities come back in id order 100..149,
// wherever they lie, and entity 7 of the world group is not among them.
TEST_F(SpatialCollect, GroupCollectionTakesTheWholeGroupOnly)
{
    for (int32_t i = 0; i < 50; ++i) {
        NbEntity& text = Make(100 + i, i * 300, -i * 7);
        text.PosType = 1;
        Index.Insert(text);
    }
    Add(7, 0, 0);
    std::vector<NbEntity*> found;
    EXPECT_TRUE(Index.CollectGroup(NbSpatialGroupScreen, found));
    ASSERT_EQ(found.size(), 50u);
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i]->Id, 100 + static_cast<int32_t>(i));
    found.clear();
    // No selectable entity is filed, so the selectable group yields false.
    EXPECT_FALSE(Index.CollectGroup(NbSpatialGroupSelectable, found));
}

TEST_F(SpatialCollect, GroupNumbersOutsideTheIndexFindNothing)
{
    Add(1, 0, 0);
    std::vector<NbEntity*> found;
    // Each number, 7 included, yields false or null for every query, and nothing is added to
    // `found`.
    for (int32_t group : { -1, 7, 100, INT32_MIN, INT32_MAX }) {
        EXPECT_FALSE(Index.CollectInRect(group, NbRect { 0, 0, 10, 10 }, found)) << group;
        EXPECT_FALSE(Index.CollectGroup(group, found)) << group;
        EXPECT_EQ(Index.FindSelectableAt(group, 0, 0), nullptr);
    }
    EXPECT_TRUE(found.empty());
}

// A script can hand rectangles whose edges lie beyond 32 bits once added up.
TEST_F(SpatialCollect, RectangleEdgesAreSummedWithoutWrapping)
{
    // With no image, entity 1 is a 3 x 3 square reaching INT32_MAX.
    Add(1, INT32_MAX - 2, INT32_MAX - 2);
    Add(2, 0, 0);
    EXPECT_EQ(
        IdsIn(NbSpatialGroupWorld, NbRect { INT32_MAX - 5, INT32_MAX - 5, 100, 100 }), Ids { 1 });
    // Starting from INT32_MIN, the edge sums to -1, which stops short of entity 2 at 0.
    EXPECT_EQ(
        IdsIn(NbSpatialGroupWorld, NbRect { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX }), Ids {});
    EXPECT_EQ(IdsIn(NbSpatialGroupWorld, NbRect { 10, 10, INT32_MAX, INT32_MAX }), Ids { 1 });
    // -5 + INT32_MAX ends at INT32_MAX - 6, which covers entity 2 but not entity 1 at INT32_MAX -
    // 2.
    EXPECT_EQ(IdsIn(NbSpatialGroupWorld, NbRect { -5, -5, INT32_MAX, INT32_MAX }), Ids { 2 });
}

// Areas made from a centre and a size of scripts span more than 32 bits hold; the walk
// stays within the grid however large they are.
TEST_F(SpatialCollect, AreasBeyondThirtyTwoBitsFindWhatTheyCover)
{
    Add(1, INT32_MAX - 2, 0);
    Add(2, INT32_MIN, 0);
    Add(3, 0, 0);
    Add(4, 100, 100).PosType = 1;
    Index.Insert(*Entities.back());
    // Twice INT32_MAX fits only in the 64-bit fields of NbArea.
    const int64_t huge = int64_t { INT32_MAX } * 2;
    struct Case {
        NbArea Area;
        Ids Expected;
    };
    // Tracing the cases: starting at 3 misses entity 3, whose 3 x 3 square at 0 ends at 2, while
    // entity 4 is screen-positioned in cell 0, which the area visits. A right edge of INT32_MIN +
    // 1 still covers entity 2 at INT32_MIN.
    const Case cases[] = {
        { NbArea { -huge, -huge, huge, huge }, { 1, 2, 3, 4 } },
        { NbArea { 3, -huge, huge, huge }, { 1, 4 } }, // entity 4: screen, in a visited cell
        { NbArea { int64_t { INT32_MAX }, 0, huge, 1 }, { 1 } },
        { NbArea { -huge, 0, int64_t { INT32_MIN } + 1, 1 }, { 2, 4 } },
        // Empty: the corner cell is visited, but its world entities do not overlap.
        { NbArea { 5, 5, 5, 5 }, { 4 } }, { NbArea { 5, 5, 4, 9 }, {} }, // reversed: no cell at all
    };
    for (const Case& c : cases) {
        std::vector<NbEntity*> found;
        // The world results come first and the screen results are added after them, so each
        // expected list gives world ids before the screen id 4.
        Index.CollectInArea(NbSpatialGroupWorld, c.Area, found);
        std::vector<NbEntity*> screen;
        Index.CollectInArea(NbSpatialGroupScreen, c.Area, screen);
        found.insert(found.end(), screen.begin(), screen.end());
        Ids ids;
        for (NbEntity* entity : found)
            ids.push_back(entity->Id);
        EXPECT_EQ(ids, c.Expected)
            << c.Area.Left << "," << c.Area.Top << " .. " << c.Area.Right << "," << c.Area.Bottom;
    }
}

using SpatialPick = QueryFixture;
TEST_F(SpatialPick, PickPassesThroughTransparentPixelsToTheNextEntityBelow)
{
    NbTexture* opaque = Keep(MakeImage(8, 8, { 255, 255, 255, 255 }));
    NbTexture* holed = Keep(MakeImage(8, 8, { 255, 255, 255, 255 }));
    // Paint's end corner is exclusive, so pixels (2..3, 2..3) of the upper entity become fully
    // transparent.
    Paint(*holed, 2, 2, 4, 4, { 255, 255, 255, 0 });
    Add(1, 0, 0, opaque).Z = 1;
    Add(2, 0, 0, holed).Z = 5;
    // Picking takes the greatest Z among entities whose pixel at the point is not transparent.
    EXPECT_EQ(Index.PickAt(1, 1)->Id, 2);
    EXPECT_EQ(Index.PickAt(3, 3)->Id, 1); // through the hole
    // Each 8 x 8 image covers pixels 0..7, so (8, 8) lies outside both.
    EXPECT_EQ(Index.PickAt(8, 8), nullptr); // just outside both
}

TEST_F(SpatialPick, PickOrdersByZThenIdWithoutOverflow)
{
    NbTexture* opaque = Keep(MakeImage(4, 4, { 0, 0, 0, 255 }));
    struct Case {
        int32_t ZLow, ZHigh; // z of ids 1 and 2
        int32_t Picked;
    };
    // Ties in Z go to the greater id, and comparing INT32_MAX with -2 must not wrap into a wrong
    // order.
    const Case cases[] = {
        { 0, 0, 2 }, // equal z: the greater id
        { 3, 1, 1 },
        { INT32_MAX, -2, 1 }, // a subtracting comparison would wrap here
        { INT32_MIN, INT32_MAX, 2 },
        { INT32_MAX, INT32_MIN, 1 },
    };
    for (const Case& c : cases) {
        // The entities of earlier cases stay in Entities after being removed; the fixture
        // destructor removes them again.
        NbEntity& low = Add(1, 0, 0, opaque);
        NbEntity& high = Add(2, 0, 0, opaque);
        low.Z = c.ZLow;
        high.Z = c.ZHigh;
        EXPECT_EQ(Index.PickAt(2, 2)->Id, c.Picked) << c.ZLow << " " << c.ZHigh;
        Index.Remove(low);
        Index.Remove(high);
    }
}

// Screen entities, tiles, images without pixels and inactive entities are never picked; once a
// pickable entity exists, it is picked even with Z -50.
TEST_F(SpatialPick, ScreenEntitiesTilesAndImagesWithoutPixelsAreNeverPicked)
{
    NbTexture* opaque = Keep(MakeImage(4, 4, { 0, 0, 0, 255 }));
    Add(1, 0, 0, opaque).PosType = 1;
    Index.Insert(*Entities.back());
    NbEntity& tile = Make(2, 0, 0, opaque);
    tile.IsTile = 1;
    Index.Insert(tile);
    Add(3, 0, 0, Keep(MakeImageWithoutPixels(4, 4)));
    NbEntity& inactive = Add(4, 0, 0, opaque);
    inactive.Active = 0;
    EXPECT_EQ(Index.PickAt(1, 1), nullptr);
    Add(5, 0, 0, opaque).Z = -50;
    EXPECT_EQ(Index.PickAt(1, 1)->Id, 5);
}

namespace {

// A moving entity with an 8 x 8 solid mask on layer 1 and obstacles around it.
struct CollisionFixture : QueryFixture {
    // Members are set up in declaration order, so Solid and Image8 exist before Mover is added
    // with them. Mover covers pixels 100..107 on both axes.
    NbTexture* Solid = Keep(MakeImage(8, 8, SolidMask));
    NbTexture* Image8 = Keep(MakeImageWithoutPixels(8, 8));
    NbEntity& Mover = Add(1, 100, 100, Image8, Solid);

    // An obstacle with an 8 x 8 mask free everywhere but one blocking pixel at (u, v).
    NbEntity& Obstacle(int32_t id, int32_t x, int32_t y, int32_t u = -1, int32_t v = -1)
    {
        NbTexture* mask = Keep(MakeImage(8, 8, FreeMask));
        // A negative u leaves the mask free everywhere; otherwise Paint with end corner (u + 1, v
        // + 1) sets that single pixel.
        if (u >= 0)
            Paint(*mask, u, v, u + 1, v + 1, ObstacleMask);
        return Add(id, x, y, Image8, mask);
    }
};

} // namespace

using SpatialCollision = CollisionFixture;
TEST_F(SpatialCollision, MaskPixelsDecideUnlessTheBoundingBoxRuleApplies)
{
    struct Case {
        const char* Name;
        int32_t X, Y, U, V; // obstacle position and its blocking pixel (-1: none)
        uint8_t BoundingBox;
        bool Hits;
    };
    // The two masks overlap from 104 to 107. Pixel (5, 5) of the obstacle lies at 109, past the
    // overlap, and pixel (0, 0) at 107 meets the mover's last pixel. A box at (106, 95) spans
    // 106..113 by 95..102 and touches the mover, while one at 108 starts just past it.
    const Case cases[] = {
        { "blocking pixel under the solid mask", 104, 104, 0, 0, 0, true },
        { "blocking pixel outside the overlap", 104, 104, 5, 5, 0, false },
        { "corner pixel meets corner pixel", 107, 107, 0, 0, 0, true },
        { "red 128 everywhere never collides", 100, 100, -1, -1, 0, false },
        { "bounding box hits without pixels", 106, 95, -1, -1, 1, true },
        { "bounding box beside the area", 108, 100, -1, -1, 1, false },
    };
    for (const Case& c : cases) {
        NbEntity& obstacle = Obstacle(2, c.X, c.Y, c.U, c.V);
        obstacle.CollisonWithBoundingBox = c.BoundingBox;
        Index.Insert(obstacle);
        NbEntity* hit = Index.FindCollision(Mover);
        EXPECT_EQ(hit, c.Hits ? &obstacle : nullptr) << c.Name;
        Index.Remove(obstacle);
    }
}

TEST_F(SpatialCollision, OnlyCollisionObjectsOnLayerOneTakePart)
{
    struct Case {
        const char* Name;
        void (*Change)(NbEntity& mover, NbEntity& obstacle);
        bool Hits, HitsInRect;
    };
    // Per the cases, FindCollision needs both entities on layer 1 but counts hidden obstacles,
    // while FindCollisionInRect ignores layers but skips hidden ones. Missing detection, screen
    // position, inactivity and masks without pixels rule out both.
    const Case cases[] = {
        { "plain", [](NbEntity&, NbEntity&) {}, true, true },
        { "obstacle on layer 2", [](NbEntity&, NbEntity& o) { o.Layer = 2; }, false, true },
        { "mover on layer 2", [](NbEntity& m, NbEntity&) { m.Layer = 2; }, false, true },
        { "obstacle hidden", [](NbEntity&, NbEntity& o) { o.Hidden = 1; }, true, false },
        { "obstacle without detection", [](NbEntity&, NbEntity& o) { o.CollisonDetection = 0; },
            false, false },
        { "mover without detection", [](NbEntity& m, NbEntity&) { m.CollisonDetection = 0; }, false,
            false },
        { "obstacle on screen", [](NbEntity&, NbEntity& o) { o.PosType = 1; }, false, false },
        { "obstacle inactive", [](NbEntity&, NbEntity& o) { o.Active = 0; }, false, false },
        { "obstacle mask without pixels",
            [](NbEntity&, NbEntity& o) { o.MaskImage->Pixels.reset(); }, false, false },
        { "mover mask without pixels", [](NbEntity& m, NbEntity&) { m.MaskImage->Pixels.reset(); },
            false, false },
    };
    for (const Case& c : cases) {
        // A case may reset Solid's pixels, so they are restored before each case; each obstacle
        // gets a fresh mask from Obstacle.
        Solid->Pixels = std::move(MakeImage(8, 8, SolidMask)->Pixels);
        NbEntity& obstacle = Obstacle(2, 104, 104, 1, 1);
        // The changes of the previous case persist on Mover, so its layer and detection are reset
        // here.
        Mover.Layer = 1;
        Mover.CollisonDetection = 1;
        c.Change(Mover, obstacle);
        Index.Insert(obstacle);
        EXPECT_EQ(Index.FindCollision(Mover), c.Hits ? &obstacle : nullptr) << c.Name;
        EXPECT_EQ(Index.FindCollisionInRect(NbRect { 100, 100, 8, 8 }, Mover),
            c.HitsInRect ? &obstacle : nullptr)
            << c.Name;
        Index.Remove(obstacle);
    }
}

TEST_F(SpatialCollision, TheMoverNeverCollidesWithItselfAndObstaclesComeInIdOrder)
{
    // The mover's own mask blocks everywhere: only others count.
    Paint(*Solid, 0, 0, 8, 8, { 0, 128, 0, 255 });
    EXPECT_EQ(Index.FindCollision(Mover), nullptr);
    NbEntity& later = Obstacle(9, 100, 100, 3, 3);
    NbEntity& earlier = Obstacle(4, 100, 100, 6, 6);
    (void)later;
    // Both obstacles block under the mover's mask; the lower id wins even though it was added
    // later.
    EXPECT_EQ(Index.FindCollision(Mover), &earlier);
}

TEST_F(SpatialCollision, ASolidMaskNeedsFullAlpha)
{
    // An alpha of 254 does not make the mover's mask solid anywhere, so the blocking pixel at
    // (104, 104) is not met.
    Paint(*Solid, 0, 0, 8, 8, { 128, 128, 0, 254 });
    Obstacle(2, 100, 100, 4, 4);
    EXPECT_EQ(Index.FindCollision(Mover), nullptr);
    // Making only pixel (4, 4) solid lines it up with the obstacle's blocking pixel at (104, 104).
    Paint(*Solid, 4, 4, 5, 5, SolidMask);
    EXPECT_EQ(Index.FindCollision(Mover)->Id, 2);
}

// The given rectangle stands for the mover's mask placed there. Beyond the mask's own
// pixels there is nothing solid, so a rectangle larger than the mask reads no further.
TEST_F(SpatialCollision, ARectangleLargerThanTheMaskReadsOnlyTheMask)
{
    NbTexture* tiny = Keep(MakeImage(2, 2, SolidMask));
    NbEntity& small = Add(3, 0, 0, Keep(MakeImageWithoutPixels(2, 2)), tiny);
    NbEntity& far = Obstacle(4, 1040, 1040, 0, 0); // blocks at (1040, 1040)
    // The 2 x 2 mask placed at 1000 covers 1000..1001 only, far from the blocking pixel at 1040;
    // placed at 1039 it reaches 1040.
    EXPECT_EQ(Index.FindCollisionInRect(NbRect { 1000, 1000, 64, 64 }, small), nullptr);
    EXPECT_EQ(Index.FindCollisionInRect(NbRect { 1039, 1039, 64, 64 }, small), &far);
    far.CollisonWithBoundingBox = 1; // the bounding-box rule still uses the whole rectangle
    EXPECT_EQ(Index.FindCollisionInRect(NbRect { 1000, 1000, 64, 64 }, small), &far);
    // An edge far past 32 bits finds nothing and must not wrap back to small coordinates.
    EXPECT_EQ(
        Index.FindCollisionInRect(NbRect { INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, 9 }, small),
        nullptr);
}

// Texture areas other than the whole image must not lead a test outside the pixels.
TEST_F(SpatialCollision, AreasLargerThanTheImageStayInsideItsPixels)
{
    NbEntity& obstacle = Obstacle(2, 100, 100, 7, 7);
    // The areas reach past the 8 x 8 pixels on every side, and the mover's area does as well.
    for (NbTexture::Rect& rect : obstacle.MaskImage->Rects)
        rect = NbTexture::Rect { -4, -4, 4000, 4000 };
    for (NbTexture::Rect& rect : Solid->Rects)
        rect = NbTexture::Rect { 0, 0, 4000, 4000 };
    EXPECT_EQ(Index.FindCollision(Mover), &obstacle);
    Paint(*obstacle.MaskImage, 7, 7, 8, 8, FreeMask);
    EXPECT_EQ(Index.FindCollision(Mover), nullptr);
    int32_t red = 0, green = 0;
    Mover.HotSpotX = 5; // inside the obstacle's area, beyond its pixels
    Index.GetMapVector(Mover, red, green);
    // 128 in both channels means no push.
    EXPECT_EQ(red, 128);
    EXPECT_EQ(green, 128);
}

using SpatialMapVector = CollisionFixture;
TEST_F(SpatialMapVector, PushVectorExamples)
{
    struct Pixel {
        uint8_t Red, Green;
    };
    struct Case {
        const char* Name;
        std::vector<Pixel> Under; // mask pixels under the hot spot, in id order
        int32_t Red, Green;
    };
    // Per the cases, 128 is neutral and red 255 reads as 128. Of two values on the same side of
    // 128, the one further from it stays (150 and 170 give 170; 20 and 60 give 20); of values on
    // opposite sides, the later in id order stays.
    const Case cases[] = {
        { "nothing under the hot spot", {}, 128, 128 },
        { "red 255 counts as 128", { { 255, 90 } }, 128, 90 },
        { "red 200 then 40 ends at 40", { { 200, 128 }, { 40, 128 } }, 40, 128 },
        { "red 40 then 200 ends at 200", { { 40, 128 }, { 200, 128 } }, 200, 128 },
        { "the stronger push in one direction wins", { { 150, 20 }, { 170, 60 } }, 170, 20 },
        { "green 255 is a push", { { 128, 255 } }, 128, 255 },
    };
    Mover.HotSpotX = 3;
    Mover.HotSpotY = 5; // the hot spot is at (103, 105)
    for (const Case& c : cases) {
        std::vector<NbEntity*> under;
        int32_t id = 10;
        for (const Pixel& p : c.Under) {
            NbTexture* mask = Keep(MakeImage(4, 4, FreeMask));
            Paint(*mask, 1, 1, 2, 2, { p.Red, p.Green, 0, 255 });
            // Each 4 x 4 mask at (102, 104) has its painted pixel (1, 1) at (103, 105), exactly
            // under the hot spot. Ids rise from 10 in the listed order.
            under.push_back(&Add(id++, 102, 104, Image8, mask));
        }
        int32_t red = 0, green = 0;
        Index.GetMapVector(Mover, red, green);
        EXPECT_EQ(red, c.Red) << c.Name;
        EXPECT_EQ(green, c.Green) << c.Name;
        for (NbEntity* entity : under)
            Index.Remove(*entity);
    }
}

TEST_F(SpatialMapVector, ObjectsOutOfPlayGiveNoPush)
{
    struct Case {
        const char* Name;
        void (*Change)(NbEntity&);
    };
    const Case cases[] = {
        { "bounding-box object", [](NbEntity& o) { o.CollisonWithBoundingBox = 1; } },
        { "no collision detection", [](NbEntity& o) { o.CollisonDetection = 0; } },
        { "screen-positioned", [](NbEntity& o) { o.PosType = 1; } },
        { "inactive", [](NbEntity& o) { o.Active = 0; } },
        { "tile", [](NbEntity& o) { o.IsTile = 1; } }, // not in the entity group
        { "hot spot beside it", [](NbEntity& o) { o.X = 104; } },
    };
    // The hot spot sits at (103, 100), over each object's 30, 30 mask unless the change moves it
    // or removes it from play.
    Mover.HotSpotX = 3;
    for (const Case& c : cases) {
        NbTexture* mask = Keep(MakeImage(8, 8, { 30, 30, 0, 255 }));
        // Made but not filed, so that each change takes effect before the only Insert.
        NbEntity& object = Make(2, 100, 100, Image8, mask);
        c.Change(object);
        Index.Insert(object);
        int32_t red = 0, green = 0;
        Index.GetMapVector(Mover, red, green);
        EXPECT_EQ(red, 128) << c.Name;
        EXPECT_EQ(green, 128) << c.Name;
        Index.Remove(object);
    }
}

using SpatialFamily = CollisionFixture;
TEST_F(SpatialFamily, SingleChannelReadsFollowThePushRules)
{
    NbTexture* mask = Keep(MakeImage(8, 8, { 255, 200, 0, 255 }));
    NbEntity& object = Add(2, 100, 100, Image8, mask);
    // The hot spot is at (101, 100), over the object's mask.
    Mover.HotSpotX = 1;
    EXPECT_EQ(Index.ReadMaskGreen(Mover), 200);
    EXPECT_EQ(Index.ReadMaskRed(Mover), 128); // red 255 is taken as 128
    Paint(*mask, 0, 0, 8, 8, { 60, 70, 0, 255 });
    EXPECT_EQ(Index.ReadMaskGreen(Mover), 70);
    EXPECT_EQ(Index.ReadMaskRed(Mover), 60);
    object.Hidden = 1; // the red read skips hidden objects, the green one does not
    EXPECT_EQ(Index.ReadMaskRed(Mover), 128);
    EXPECT_EQ(Index.ReadMaskGreen(Mover), 70);
    NbEntity& box = Add(3, 100, 100, Image8, Keep(MakeImage(8, 8, FreeMask)));
    // Added after object 2, in id order, so its bounding-box rule sets green back to the neutral
    // 128.
    box.CollisonWithBoundingBox = 1; // resets what came before it
    EXPECT_EQ(Index.ReadMaskGreen(Mover), 128);
}

TEST_F(SpatialFamily, SelectableAtAPointTakesTheGreatestZWithoutPixelTests)
{
    NbTexture* empty = Keep(MakeImage(8, 8, { 0, 0, 0, 0 }));
    // Fully transparent images still make a and b selectable over their whole 8 x 8 bounds, since
    // no pixel is tested.
    NbEntity& a = Add(5, 0, 0, empty);
    NbEntity& b = Add(6, 0, 0, empty);
    // Without an image, selection looks at exactly the pixel at (20, 20), not the 3 x 3 square
    // that rectangle collection uses.
    NbEntity& dot = Add(7, 20, 20); // no image: a single pixel
    for (NbEntity* entity : { &a, &b, &dot }) {
        entity->Selectable = 1;
        Index.Insert(*entity);
    }
    // With equal Z the first one found, a (id 5), wins over b.
    EXPECT_EQ(Index.FindSelectableAt(NbSpatialGroupSelectable, 3, 3), &a); // tie: first found
    b.Z = 1;
    EXPECT_EQ(Index.FindSelectableAt(NbSpatialGroupSelectable, 3, 3), &b);
    EXPECT_EQ(Index.FindSelectableAt(NbSpatialGroupSelectable, 20, 20), &dot);
    EXPECT_EQ(Index.FindSelectableAt(NbSpatialGroupSelectable, 21, 20), nullptr);
    // a stays in the selectable group without being filed again; its cleared flag alone takes it
    // out of the result.
    b.Active = 0;
    a.Selectable = 0;
    EXPECT_EQ(Index.FindSelectableAt(NbSpatialGroupSelectable, 3, 3), nullptr);
}

TEST_F(SpatialFamily, OverlapInExtentLooksInTheEntitysCellsOfTheWorldGroup)
{
    // Never filed, so the probe cannot find itself. Its 8 x 8 image at 1000 lies in cell (7, 7)
    // only.
    NbEntity& probe = Make(50, 1000, 1000, Image8); // cell (7, 7) only
    // The mover at (100, 100) is in cell (0, 0), which the probe does not cover.
    EXPECT_FALSE(Index.AnyOverlapInExtent(probe, NbRect { 0, 0, 2000, 2000 }));
    Add(51, 1010, 1010);
    // Entity 51, without an image, covers 1010..1012, so a rectangle starting at 1012 touches it
    // and one at 1013 does not.
    EXPECT_TRUE(Index.AnyOverlapInExtent(probe, NbRect { 1012, 1012, 5, 5 }));
    EXPECT_FALSE(Index.AnyOverlapInExtent(probe, NbRect { 1013, 1013, 5, 5 }));
}
