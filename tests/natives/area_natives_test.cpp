// The area and iteration natives called by a compiled script: the filters over a small
// population, area edges, a walk over a list fixed before its first call, areas of any
// size, and collisions at a rectangle.
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "core/fault.h"
#include "tests/natives/level_natives_fixture.h"
#include "tests/world/synthetic_images.h"
#include "world/area_entity.h"
#include "world/texture.h"

namespace {

using Handles = std::vector<cell>;

class AreaNativesTest : public LevelNativesTest {
protected:
    // A texture of the level (the engine owns it), with pixels of one colour.
    NbTexture* Texture(int32_t width, int32_t height, NbRgba fill = SolidMask)
    {
        auto texture = MakeImage(width, height, fill);
        texture->Id = 10000 + static_cast<int32_t>(Engine.Textures.size());
        NbTexture* made = texture.get();
        Engine.Textures[made->Id] = std::move(texture);
        return made;
    }
    // A 10 x 10 entity at (x, y).
    NbEntity& Square(int32_t x, int32_t y)
    {
        NbEntity& entity = Add(0, x, y);
        GetSpatialIndex().Remove(entity);
        entity.Image = Texture(10, 10);
        GetSpatialIndex().Insert(entity);
        return entity;
    }
    // The handles the walked public received, in order.
    static Handles Visited()
    {
        Handles handles;
        for (const RecordedCall& call : TestNatives().Calls)
            handles.push_back(call.Args.at(0));
        TestNatives().Calls.clear();
        return handles;
    }

    std::unique_ptr<NbScript> Script = Load("areanatives");
};

// A small population: kinds, position types, counters, properties, an inactive entity and
// a tile.
class IterationFilters : public AreaNativesTest {
protected:
    IterationFilters()
    {
        plain.CounterIndex = 0;
        animated.SetCounterIndex(5);
        animated.AddPropertyInt("tag", 1);
        worldText.SetCounterIndex(5);
        Refile(screenText, [&] { screenText.PosType = 1; });
        screenText.AddPropertyInt("tag", 2);
        area.AddPropertyString("tag", "x");
        inactive.Active = 0;
        inactive.AddPropertyInt("tag", 3);
        Refile(tile, [&] { tile.IsTile = 1; });
    }
    template <typename Change> static void Refile(NbEntity& entity, Change&& change)
    {
        GetSpatialIndex().Remove(entity);
        change();
        GetSpatialIndex().Insert(entity);
    }
    cell H(const NbEntity& entity) const { return HandleOf(entity); }
    NbEntity& AddArea(int32_t x, int32_t y)
    {
        auto made = std::make_unique<NbAreaEntity>();
        NbEntity& entity = *made;
        entity.Id = Engine.TakeNextId();
        entity.IsTile = 0;
        entity.X = x;
        entity.Y = y;
        Engine.Entities[entity.Id] = std::move(made);
        GetSpatialIndex().Insert(entity);
        return entity;
    }

    NbEntity& plain = Add(0, 10, 10);
    NbEntity& animated = Add(1, 20, 20);
    NbEntity& worldText = Add(2, 30, 30);
    NbEntity& screenText = Add(2, 40, 40);
    NbEntity& area = AddArea(50, 50);
    NbEntity& inactive = Add(1, 60, 60);
    NbEntity& tile = Add(0, 70, 70);
};

TEST_F(IterationFilters, EachFilterPassesWhatItNamesInIdOrder)
{
    struct Case {
        cell Kind, Counter, Property; // property: 0 "", 1 "tag", 2 "Tag", 3 "none"
        Handles Expected;
    };
    const Case cases[] = {
        { 0, -1, 0, { H(plain), H(animated), H(worldText), H(screenText), H(area) } },
        { 7, -1, 0, { H(plain), H(animated), H(worldText), H(screenText), H(area) } },
        { -1, -1, 0, { H(plain), H(animated), H(worldText), H(screenText), H(area) } },
        // Not plain, and in the world.
        { 1, -1, 0, { H(animated), H(worldText), H(area) } },
        // Interface entities wherever they are.
        { 2, -1, 0, { H(worldText), H(screenText) } },
        { 0, 5, 0, { H(animated), H(worldText) } },
        { 0, 0, 0, { H(plain), H(screenText), H(area) } },
        { 0, 9, 0, {} },
        { 0, -1, 1, { H(animated), H(screenText), H(area) } },
        { 0, -1, 2, {} }, // names keep their case
        { 0, -1, 3, {} },
        { 1, 5, 1, { H(animated) } },
        { 2, -1, 1, { H(screenText) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "kind " << c.Kind << ", counter " << c.Counter << ", property " << c.Property);
        const cell count = Call(*Script, "iterate", c.Kind, c.Counter, c.Property);
        EXPECT_EQ(Visited(), c.Expected);
        EXPECT_EQ(count, static_cast<cell>(c.Expected.size()));
        // The same filters over an area that holds the whole population.
        const cell inArea = Call(*Script, "iterate_area_filtered", c.Kind, c.Counter, c.Property);
        EXPECT_EQ(Visited(), c.Expected);
        EXPECT_EQ(inArea, static_cast<cell>(c.Expected.size()));
    }
}

TEST_F(IterationFilters, APublicTheScriptLacksIsNeverCalled)
{
    EXPECT_EQ(Call(*Script, "iterate_missing"), 0);
    EXPECT_TRUE(Visited().empty());
}

// The list is fixed before the first call; what a call deletes or destroys meanwhile is
// passed over when its turn comes, and not counted.
TEST_F(IterationFilters, EntitiesDeletedOrDestroyedByAnEarlierCallArePassedOver)
{
    for (const bool destroy : { false, true }) {
        SCOPED_TRACE(destroy ? "destroyed" : "deleted");
        bool done = false;
        TestNatives().OnRecord = [&](const RecordedCall& call) {
            if (call.Args.at(0) != H(plain) || done)
                return;
            done = true;
            if (destroy)
                Engine.Entities.erase(worldText.Id);
            else
                animated.Active = 0;
        };
        const cell count = Call(*Script, "iterate", 0, -1, 0);
        if (destroy)
            EXPECT_EQ(Visited(), (Handles { H(plain), H(screenText), H(area) }));
        else
            EXPECT_EQ(Visited(), (Handles { H(plain), H(worldText), H(screenText), H(area) }));
        EXPECT_EQ(count, destroy ? 3 : 4);
    }
}

// A fault inside the public ends the walk: shown in the native's name, and the calls that
// ended are counted.
TEST_F(IterationFilters, AFaultInThePublicEndsTheWalkWithTheCallsMadeSoFar)
{
    TestNatives().FaultCode = NbFaultDivideByZero;
    EXPECT_EQ(Call(*Script, "iterate_fault"), 1);
    EXPECT_EQ(Visited().size(), 2u);
    EXPECT_EQ(MessageTexts(),
        (std::vector<std::string> {
            "Fatal Script Error: Divide by zero at NbScript_IterateEntities" }));
}

TEST_F(AreaNativesTest, AreasCoverTheirCentreLessHalfTheSizeOnwards)
{
    const NbEntity& in = Square(245, 200);
    const NbEntity& right = Square(250, 200);
    const NbEntity& below = Square(200, 225);
    const NbEntity& above = Square(200, 165); // reaches y 174
    struct Case {
        cell Width, Height;
        Handles Expected;
    };
    // Centre (200, 200): x from 150, y from 175.
    const Case cases[] = {
        { 100, 50, { HandleOf(in) } }, // x 150 .. 249, y 175 .. 224
        { 101, 50, { HandleOf(in), HandleOf(right) } }, // the same left edge, reaching 250
        { 100, 51, { HandleOf(in), HandleOf(below) } }, // reaching y 225
        { 100, 52, { HandleOf(in), HandleOf(below), HandleOf(above) } }, // y 174 .. 225
        { 0, 50, {} },
        { 100, 0, {} },
        { -1, 50, {} },
        { 100, -50, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        EXPECT_EQ(Call(*Script, "iterate_area", 200, 200, c.Width, c.Height),
            static_cast<cell>(c.Expected.size()));
        EXPECT_EQ(Visited(), c.Expected);
        for (const NbEntity* entity : { &in, &right, &below, &above }) {
            const bool expected = std::find(c.Expected.begin(), c.Expected.end(), HandleOf(*entity))
                != c.Expected.end();
            EXPECT_EQ(Call(*Script, "inside", HandleOf(*entity), 200, 200, c.Width, c.Height),
                expected ? 1 : 0);
        }
        EXPECT_EQ(
            Call(*Script, "inside", 0, 200, 200, c.Width, c.Height), c.Expected.empty() ? 0 : 1);
    }
}

TEST_F(AreaNativesTest, InsideAreaAnswersForLiveActiveEntitiesOnly)
{
    NbEntity& one = Square(0, 0);
    NbEntity& far = Square(5000, 5000);
    EXPECT_EQ(Call(*Script, "inside", 0, 2000, 2000, 100, 100), 0); // an empty stretch
    EXPECT_EQ(Call(*Script, "inside", 0, 5, 5, 20, 20), 1);
    EXPECT_EQ(Call(*Script, "inside", HandleOf(far), 5, 5, 20, 20), 0);
    EXPECT_EQ(Call(*Script, "inside", HandleOf(one), 5, 5, 20, 20), 1);
    // A handle that names no entity asks about an entity that is not there.
    EXPECT_EQ(Call(*Script, "inside", -9, 5, 5, 20, 20), 0);
    one.Active = 0;
    EXPECT_EQ(Call(*Script, "inside", HandleOf(one), 5, 5, 20, 20), 0);
    EXPECT_EQ(Call(*Script, "inside", 0, 5, 5, 20, 20), 0);
}

// Sizes near the largest a cell holds: edges computed in 64 bits, the walk kept to the
// index's grid, so the answer comes at once and names what the area really covers.
TEST_F(AreaNativesTest, AreasOfAnySizeAnswerWhatTheyCover)
{
    const NbEntity& low = Square(INT_MIN, 0);
    const NbEntity& origin = Square(0, 0);
    const NbEntity& high = Square(INT_MAX - 5, 0);
    struct Case {
        cell Cx, Cy, Width, Height;
        Handles Expected;
    };
    const Case cases[] = {
        { 0, 0, INT_MAX, INT_MAX, { HandleOf(origin) } },
        // From INT_MIN - 2^30, reaching INT_MIN + 2^30: the low square only.
        { INT_MIN, 0, INT_MAX, INT_MAX, { HandleOf(low) } },
        // From 2^30 to INT_MAX + 2^30.
        { INT_MAX, 0, INT_MAX, INT_MAX, { HandleOf(high) } },
        { INT_MAX, INT_MAX, INT_MAX, INT_MAX, {} },
        { INT_MIN, INT_MIN, INT_MAX, INT_MAX, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cx << "," << c.Cy);
        EXPECT_EQ(Call(*Script, "iterate_area", c.Cx, c.Cy, c.Width, c.Height),
            static_cast<cell>(c.Expected.size()));
        EXPECT_EQ(Visited(), c.Expected);
        EXPECT_EQ(
            Call(*Script, "inside", 0, c.Cx, c.Cy, c.Width, c.Height), c.Expected.empty() ? 0 : 1);
    }
    EXPECT_EQ(Call(*Script, "collision", INT_MIN, INT_MIN, INT_MAX, INT_MAX, HandleOf(origin)), 0);
}

TEST_F(AreaNativesTest, CollisionsAtARectangleTakeTheImageSizeForMinusOne)
{
    NbEntity& mover = Add(1, 5000, 5000); // its own position plays no part
    GetSpatialIndex().Remove(mover);
    mover.Image = Texture(32, 48);
    mover.MaskImage = Texture(32, 48);
    GetSpatialIndex().Insert(mover);
    NbEntity& wall = Add(0, 100, 100);
    GetSpatialIndex().Remove(wall);
    wall.Image = Texture(10, 10);
    wall.MaskImage = Texture(10, 10, ObstacleMask);
    wall.CollisonWithBoundingBox = 1;
    GetSpatialIndex().Insert(wall);
    const cell handle = HandleOf(mover);
    struct Case {
        cell X, Y, Width, Height;
        cell Hit;
    };
    const Case cases[] = {
        { 68, 52, -1, 48, 0 }, // 32 x 48: reaches (99, 99)
        { 69, 53, -1, 5, HandleOf(wall) }, // reaches (100, 100)
        { 69, 53, 5, -1, HandleOf(wall) },
        { 69, 53, 32, 48, HandleOf(wall) },
        { 69, 53, 31, 48, 0 },
        { 110, 110, 32, 48, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(*Script, "collision", c.X, c.Y, c.Width, c.Height, handle), c.Hit)
            << c.X << "," << c.Y << " " << c.Width << " x " << c.Height;
    mover.CollisonDetection = 0;
    EXPECT_EQ(Call(*Script, "collision", 69, 53, 32, 48, handle), 0);
    EXPECT_EQ(Call(*Script, "collision", 69, 53, 32, 48, 0), 0);
}

} // namespace
