// Drawing order of a frame's entities, and the mask tests it rests on, on small synthetic
// masks.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"
#include "tests/world/synthetic_images.h"

namespace {

// Blue marks the part of an object that covers what stands behind it.
constexpr NbRgba Covering { 128, 128, 255, 255 };
constexpr NbRgba Footprint { 128, 128, 0, 255 };

class DrawOrder : public EngineTest {
protected:
    std::vector<std::unique_ptr<NbTexture>> Masks;
    std::vector<std::unique_ptr<NbEntity>> Made;

    NbTexture* Mask(int32_t width, int32_t height, NbRgba fill)
    {
        Masks.push_back(MakeImage(width, height, fill));
        return Masks.back().get();
    }
    // An object (or a tile) named `name` on a layer; the y of its feet is y + hotSpotY.
    NbEntity& Make(
        const std::string& name, int32_t layer, bool tile = false, int32_t y = 0, int32_t z = 0)
    {
        Made.push_back(std::make_unique<NbEntity>());
        NbEntity& entity = *Made.back();
        entity.Name = name;
        entity.Id = static_cast<int32_t>(Made.size());
        entity.Layer = layer;
        entity.IsTile = tile ? 1 : 0;
        entity.Y = y;
        entity.Z = z;
        return entity;
    }
    std::vector<std::string> Ordered(std::vector<NbEntity*> visible)
    {
        Game.VisibleEntities = std::move(visible);
        Game.SortForDrawing();
        std::vector<std::string> names;
        for (const NbEntity* entity : Game.VisibleEntities)
            names.push_back(entity->Name);
        return names;
    }
    std::vector<NbEntity*> All() const
    {
        std::vector<NbEntity*> all;
        for (const auto& entity : Made)
            all.push_back(entity.get());
        return all;
    }
    // Gives `front` a 16 x 16 mask whose lower half covers, and `back` an opaque 16 x 16
    // footprint, placed so that the covering half lies on the footprint when `covers`.
    void Overlap(NbEntity& front, NbEntity& back, bool covers)
    {
        NbTexture* cover = Mask(16, 16, Footprint);
        Paint(*cover, 0, 8, 16, 16, Covering);
        front.MaskImage = cover;
        back.MaskImage = Mask(16, 16, Footprint);
        back.X = covers ? front.X : front.X + 100;
        back.Y = front.Y + 4;
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(DrawOrder, LayersAndKeysGiveTheDrawingOrder)
{
    Make("tile0 z2", 0, true, 0, 2);
    Make("tile0 z1 order5", 0, true, 0, 1).DrawOrder = 5;
    Make("tile0 z1 order3", 0, true, 0, 1).DrawOrder = 3;
    Make("object0 z-5", 0, false, 0, -5); // layer-0 objects come after every layer-0 tile
    Make("object1 feet 120", 1, false, 120);
    Make("object1 feet 130", 1, false, 50).HotSpotY = 80;
    Make("object1 feet 100", 1, false, 100, 99); // z plays no part among objects
    Make("tile1", 1, true, 500);
    Make("object2 feet 300", 2, false, 300);
    Make("tile2", 2, true);
    Make("object2 feet 10", 2, false, 10);
    Make("object3 z9", 3, false, 0, 9);
    Make("tile3", 3, true, 0, 50);
    Make("object3 z-1", 3, false, 500, -1);
    Make("object4", 4);
    Make("object-1", -1);
    Make("tile7", 7, true);
    EXPECT_EQ(Ordered(All()),
        (Names { "tile0 z1 order3", "tile0 z1 order5", "tile0 z2", "object0 z-5", "tile1",
            "object1 feet 100", "object1 feet 120", "object1 feet 130", "tile2", "object2 feet 10",
            "object2 feet 300", "tile3", "object3 z-1", "object3 z9" }));
}

TEST_F(DrawOrder, EntitiesEqualInEveryKeyKeepTheOrderTheyCameIn)
{
    NbEntity& a = Make("a", 1, false, 10);
    NbEntity& b = Make("b", 1, false, 10);
    NbEntity& c = Make("c", 0);
    NbEntity& d = Make("d", 0);
    EXPECT_EQ(Ordered({ &b, &d, &a, &c }), (Names { "d", "c", "b", "a" }));
}

// Keys spread over the whole range of their types, with many ties, against the order the
// keys describe, worked out entity by entity with plain comparisons.
TEST_F(DrawOrder, KeysOverTheirWholeRangeOrderAsNumbers)
{
    constexpr int32_t Low = std::numeric_limits<int32_t>::min();
    constexpr int32_t High = std::numeric_limits<int32_t>::max();
    const int32_t layers[] = { 0, 1, 2, 3, -1, 4, Low, High };
    const int32_t values[]
        = { Low, Low + 1, -65536, -256, -1, 0, 1, 255, 256, 65536, High - 1, High };
    std::mt19937 random(7);
    const auto pick = [&random](const auto& pool) {
        return pool[std::uniform_int_distribution<size_t>(0, std::size(pool) - 1)(random)];
    };
    for (int i = 0; i < 600; ++i) {
        NbEntity& entity
            = Make("e" + std::to_string(i), pick(layers), i % 3 == 0, pick(values), pick(values));
        entity.DrawOrder = pick(values);
        entity.HotSpotY = pick(values);
    }
    std::vector<NbEntity*> arrival = All();
    std::shuffle(arrival.begin(), arrival.end(), random);

    const auto foot = [](const NbEntity* e) { return int64_t(e->Y) + e->HotSpotY; };
    const auto byZOrder = [](const NbEntity* a, const NbEntity* b) {
        return std::tie(a->Z, a->DrawOrder) < std::tie(b->Z, b->DrawOrder);
    };
    Names expected;
    const auto append = [&](int32_t layer, bool tiles, auto... orders) {
        std::vector<const NbEntity*> some;
        for (const NbEntity* entity : arrival)
            if (entity->Layer == layer && (entity->IsTile != 0) == tiles)
                some.push_back(entity);
        // The last order given is the first key.
        (std::stable_sort(some.begin(), some.end(), orders), ...);
        for (const NbEntity* entity : some)
            expected.push_back(entity->Name);
    };
    const auto byFoot = [&foot](const NbEntity* a, const NbEntity* b) { return foot(a) < foot(b); };
    const auto byZ = [](const NbEntity* a, const NbEntity* b) { return a->Z < b->Z; };
    append(0, true, byZOrder);
    append(0, false, byZOrder);
    append(1, true, byZOrder);
    append(1, false, byZOrder, byFoot);
    append(2, true, byZOrder);
    append(2, false, byZOrder, byFoot);
    append(3, true, byZOrder);
    append(3, false, byZOrder, byFoot, byZ);
    EXPECT_EQ(Ordered(arrival), expected);
}

TEST_F(DrawOrder, AnObjectThatCoversALaterOneHasItDrawnFirst)
{
    struct Case {
        const char* Name;
        bool Covers;
        uint8_t HiddenFront, HiddenBack;
        Names Expected;
    };
    const Case cases[] = {
        { "no cover: by the feet", false, 0, 0, { "front", "back" } },
        { "cover: the one behind first", true, 0, 0, { "back", "front" } },
        { "a hidden object covers nothing", true, 1, 0, { "front", "back" } },
        { "a hidden object is not pulled", true, 0, 1, { "front", "back" } },
    };
    for (const Case& c : cases) {
        Made.clear();
        NbEntity& front = Make("front", 1, false, 100); // feet at 100
        NbEntity& back = Make("back", 1, false, 0);
        Overlap(front, back, c.Covers);
        back.HotSpotY = 16; // feet at 120
        front.Hidden = c.HiddenFront;
        back.Hidden = c.HiddenBack;
        EXPECT_EQ(Ordered({ &front, &back }), c.Expected) << c.Name;
    }
}

TEST_F(DrawOrder, ALayerOneTileHidesTheObjectsItCovers)
{
    for (bool covers : { false, true }) {
        Made.clear();
        NbEntity& wall = Make("wall", 1, true, 200);
        NbEntity& other = Make("other tile", 1, true, 0, 5);
        NbEntity& behind = Make("behind", 1, false, 0);
        NbEntity& free = Make("free", 1, false, 10);
        Overlap(wall, behind, covers);
        const Names expected = covers ? Names { "behind", "wall", "other tile", "free" }
                                      : Names { "wall", "other tile", "free", "behind" };
        EXPECT_EQ(Ordered({ &free, &behind, &other, &wall }), expected) << covers;
    }
}

// Each object of a chain covers the next one down. The first pulls the second, which
// pulls the third, and so on four calls deep; the fifth stays where its feet put it.
TEST_F(DrawOrder, PullsNestAtMostFourCallsDeep)
{
    std::vector<NbEntity*> chain;
    for (int i = 1; i <= 6; ++i) {
        NbEntity& entity = Make("e" + std::to_string(i), 1, false, 10 * i);
        entity.X = 100 * i; // apart, so each covers only the next
        chain.push_back(&entity);
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        NbTexture* mask = Mask(116, 16, Footprint);
        if (i + 1 < chain.size())
            Paint(*mask, 100, 0, 116, 16, Covering); // over the next one's footprint
        chain[i]->MaskImage = mask;
        chain[i]->Y = 0;
        chain[i]->HotSpotY = 10 * static_cast<int32_t>(i);
    }
    EXPECT_EQ(Ordered(chain), (Names { "e5", "e4", "e3", "e2", "e1", "e6" }));
}

TEST_F(DrawOrder, PixelCollideAsksWhetherTheFirstCoversTheSecond)
{
    NbEntity& a = Make("a", 1);
    NbEntity& b = Make("b", 1);
    struct Case {
        const char* Name;
        NbRgba AFill, BFill;
        int32_t BX;
        int Box, AOverB, BOverA;
    };
    const Case cases[] = {
        { "a covers b", Covering, Footprint, 4, 1, -1, 1 },
        { "both cover each other", Covering, Covering, 4, 1, -1, -1 },
        { "cover on a footprint below 255", Covering, { 0, 0, 0, 254 }, 4, 1, 1, 1 },
        { "boxes touch", Covering, Footprint, 7, 1, -1, 1 },
        { "boxes apart", Covering, Footprint, 8, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        a.MaskImage = Mask(8, 8, c.AFill);
        b.MaskImage = Mask(8, 8, c.BFill);
        b.X = c.BX;
        EXPECT_EQ(NbGame::BoxOverlap(&a, &b), c.Box) << c.Name;
        EXPECT_EQ(NbGame::PixelCollide(&a, &b), c.AOverB) << c.Name;
        EXPECT_EQ(NbGame::PixelCollide(&b, &a), c.BOverA) << c.Name;
    }
    b.MaskImage = nullptr;
    EXPECT_EQ(NbGame::BoxOverlap(&a, &b), 0);
    EXPECT_EQ(NbGame::PixelCollide(&a, &b), 0);
    EXPECT_EQ(NbGame::BoxOverlap(nullptr, &a), 0);
    EXPECT_EQ(NbGame::PixelCollide(&a, nullptr), 0);
    // Masks without pixels still give the box answer.
    b.MaskImage = Mask(8, 8, Footprint);
    b.MaskImage->Pixels.reset();
    b.X = 4;
    EXPECT_EQ(NbGame::PixelCollide(&a, &b), 1);
}

// Texture areas larger than the image must not lead the test outside the pixels.
TEST_F(DrawOrder, PixelCollideReadsOnlyPixelsTheMasksHold)
{
    NbEntity& a = Make("a", 1);
    NbEntity& b = Make("b", 1);
    a.MaskImage = Mask(4, 4, Covering);
    b.MaskImage = Mask(4, 4, Footprint);
    b.X = b.Y = 3;
    for (NbTexture::Rect& rect : a.MaskImage->Rects)
        rect = NbTexture::Rect { -100, -100, 1000, 1000 };
    for (NbTexture::Rect& rect : b.MaskImage->Rects)
        rect = NbTexture::Rect { -100, -100, 1000, 1000 };
    EXPECT_EQ(NbGame::PixelCollide(&a, &b), -1); // at (3, 3) only
    Paint(*a.MaskImage, 3, 3, 4, 4, Footprint);
    EXPECT_EQ(NbGame::PixelCollide(&a, &b), 1);
}
