// The position natives called by a compiled script: positions and shifts with the spatial
// index kept in step, the camera placed and following, and references written only when
// all of them resolve.
#include <array>
#include <bit>
#include <limits>
#include <memory>

#include "engine/engine.h"
#include "tests/natives/level_natives_fixture.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity_registry.h"

namespace {

constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();

class PositionNativesTest : public LevelNativesTest {
protected:
    std::array<cell, 3> Camera()
    {
        TestNatives().Calls.clear();
        Call(*Script, "camera");
        const auto& calls = TestNatives().Calls;
        if (calls.size() != 1 || calls[0].Args.size() != 3) {
            ADD_FAILURE() << "the camera was not recorded";
            return {};
        }
        return { calls[0].Args[0], calls[0].Args[1], calls[0].Args[2] };
    }
    // Whether the entity is filed in exactly the one cell under (x, y) of the entity group.
    static bool FiledOnlyAt(const NbEntity& entity, int32_t x, int32_t y)
    {
        const NbSpatialIndex& index = GetSpatialIndex();
        return index.Holds(NbSpatialGroupEntities, NbSpatialIndex::GridIndex(x),
                   NbSpatialIndex::GridIndex(y), &entity)
            && index.CountCellsHolding(&entity) == 2; // its cell of the world group too
    }

    std::unique_ptr<NbScript> Script = Load("positionnatives");
};

TEST_F(PositionNativesTest, ShiftsMoveTheReportedPositionAndItsCellsOnly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float Shift;
        int32_t X, Y; // reported, from a stored position (10, 300)
    };
    const Case cases[] = {
        { 0.75f, 10, 300 },
        { 1.5f, 11, 301 },
        { -0.5f, 9, 299 },
        { -1.5f, 8, 298 },
        { 300.0f, 310, 600 }, // other cells
        { 3e9f, IntMax, IntMax },
        { -3e9f, IntMin, IntMin },
        { inf, IntMax, IntMax },
        { nan, 10, 300 }, // no number moves nothing
        { 0.0f, 10, 300 },
    };
    for (const int kind : { 1, 2 }) {
        NbAnimateEntity& entity = Add<NbAnimateEntity>(kind, 10, 300);
        const cell handle = HandleOf(entity);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", shift " << c.Shift);
            Game.Redraw = 0;
            const cell shift = std::bit_cast<cell>(c.Shift);
            EXPECT_EQ(Call(*Script, "set_shift_x", handle, shift), 10);
            EXPECT_EQ(Call(*Script, "set_shift_y", handle, shift), 10);
            EXPECT_EQ(Game.Redraw, 1);
            EXPECT_EQ(Call(*Script, "shift_x", handle), shift);
            EXPECT_EQ(Call(*Script, "shift_y", handle), shift);
            EXPECT_EQ(Call(*Script, "pos_x", handle), c.X);
            EXPECT_EQ(Call(*Script, "pos_y", handle), c.Y);
            EXPECT_EQ(entity.X, 10);
            EXPECT_EQ(entity.Y, 300);
            EXPECT_TRUE(FiledOnlyAt(entity, c.X, c.Y));
        }
    }
}

TEST_F(PositionNativesTest, PlainAndAreaEntitiesHaveNoShift)
{
    for (const int kind : { 0, 3 }) {
        NbEntity& entity = Add(kind, 10, 20);
        EXPECT_EQ(Call(*Script, "set_shift_x", HandleOf(entity), std::bit_cast<cell>(5.0f)), 10);
        EXPECT_EQ(Call(*Script, "shift_x", HandleOf(entity)), 0);
        EXPECT_EQ(Call(*Script, "pos_x", HandleOf(entity)), 10);
        EXPECT_EQ(Game.Redraw, 0) << kind;
    }
}

TEST_F(PositionNativesTest, SetPosDropsTheShiftAndRefilesTheEntity)
{
    NbAnimateEntity& entity = Add<NbAnimateEntity>(1, 10, 20, 3);
    entity.ShiftX = 0.6f;
    entity.ShiftY = -0.4f;
    const cell handle = HandleOf(entity);
    EXPECT_EQ(Call(*Script, "set_pos", handle, 1000, 2000, 7), 10);
    EXPECT_EQ(Game.Redraw, 1);
    EXPECT_EQ(Call(*Script, "shift_x", handle), 0);
    EXPECT_EQ(Call(*Script, "shift_y", handle), 0);
    EXPECT_EQ(Call(*Script, "pos_x", handle), 1000);
    EXPECT_EQ(Call(*Script, "pos_y", handle), 2000);
    EXPECT_EQ(Call(*Script, "pos_z", handle), 7);
    EXPECT_TRUE(FiledOnlyAt(entity, 1000, 2000));

    NbEntity& plain = Add(0, 0, 0);
    EXPECT_EQ(Call(*Script, "set_pos", HandleOf(plain), -5, -6, -7), 10);
    EXPECT_EQ(Call(*Script, "pos_x", HandleOf(plain)), -5);
    EXPECT_EQ(Call(*Script, "pos_y", HandleOf(plain)), -6);
    EXPECT_EQ(Call(*Script, "pos_z", HandleOf(plain)), -7);
}

TEST_F(PositionNativesTest, HandlesThatNameNoEntityTouchNothing)
{
    uint32_t gone;
    {
        NbEntity entity;
        gone = entity.GetHandle();
    }
    for (const cell handle :
        { cell(0), cell(NbEntityRegistry::EngineHandle), cell(gone), cell(-7) }) {
        SCOPED_TRACE(handle);
        Game.Redraw = 0;
        EXPECT_EQ(Call(*Script, "set_pos", handle, 1, 2, 3), 10);
        EXPECT_EQ(Call(*Script, "set_shift_x", handle, std::bit_cast<cell>(1.0f)), 10);
        for (const char* getter : { "pos_x", "pos_y", "pos_z", "shift_x", "shift_y" })
            EXPECT_EQ(Call(*Script, getter, handle), 0) << getter;
        EXPECT_EQ(Game.Redraw, 0);
    }
    EXPECT_EQ(GetSpatialIndex().FiledCount(), 0u);
}

// A script's camera work: follow with offsets, track the entity's moves, place the camera
// (the offsets stay), follow again and let go (the view stays).
TEST_F(PositionNativesTest, TheCameraFollowsPlacesAndLetsGoAsScriptsAsk)
{
    NbEntity& hero = Add(1, 300, 400, 2);
    NbEntity& other = Add(0, 0, 0);
    const cell handle = HandleOf(hero);
    using Position = std::array<cell, 3>;

    EXPECT_EQ(Call(*Script, "follow", handle, 5, -5), 10);
    EXPECT_EQ(Camera(), (Position { 305, 395, 2 }));
    EXPECT_EQ(Game.Redraw, 1);
    EXPECT_EQ(Engine.SelectedEntities.size(), 1u);
    EXPECT_EQ(Engine.SelectedEntities.count(hero.Id), 1u);

    Call(*Script, "set_pos", handle, 310, 420, 4);
    EXPECT_EQ(Camera(), (Position { 315, 415, 4 }));

    Game.Redraw = 0;
    EXPECT_EQ(Call(*Script, "place_camera", 100, 200, 0), 10);
    EXPECT_EQ(Camera(), (Position { 105, 195, 0 }));
    EXPECT_EQ(Game.ActiveCamera->GetFollowedEntity(), nullptr);
    EXPECT_EQ(Game.Redraw, 1);

    // Following another entity makes it the only selected one.
    Call(*Script, "follow", HandleOf(other), 0, 0);
    EXPECT_EQ(Engine.SelectedEntities.count(other.Id), 1u);
    Call(*Script, "follow", handle, 0, 0);
    EXPECT_EQ(Engine.SelectedEntities.size(), 1u);
    EXPECT_EQ(Camera(), (Position { 310, 420, 4 }));

    // Letting go keeps the view, moved by the new offsets.
    EXPECT_EQ(Call(*Script, "follow", 0, 10, 20), 10);
    EXPECT_EQ(Camera(), (Position { 320, 440, 4 }));
    EXPECT_TRUE(Engine.SelectedEntities.empty());
    Call(*Script, "set_pos", handle, 0, 0, 0);
    EXPECT_EQ(Camera(), (Position { 320, 440, 4 }));
}

// The game loop destroys a deleted entity that the camera follows: the camera keeps the
// entity's last position and the selection lets it go; nothing reads the entity again.
TEST_F(PositionNativesTest, AFollowedEntityThatIsDestroyedLeavesTheCameraWhereItLooked)
{
    NbEntity& hero = Add(1, 300, 400, 2);
    Call(*Script, "follow", HandleOf(hero), 5, 6);
    const int32_t id = hero.Id;
    Engine.Entities.erase(id);
    EXPECT_EQ(Camera(), (std::array<cell, 3> { 305, 406, 2 }));
    EXPECT_TRUE(Engine.SelectedEntities.empty());
    EXPECT_EQ(Game.ActiveCamera->GetFollowedEntity(), nullptr);
}

TEST_F(PositionNativesTest, WithoutACameraTheCameraNativesAnswerZeroAndConversionsWriteNothing)
{
    Game.ActiveCamera = nullptr;
    EXPECT_EQ(Camera(), (std::array<cell, 3> { 0, 0, 0 }));
    EXPECT_EQ(Call(*Script, "place_camera", 1, 2, 3), 10);
    EXPECT_EQ(Call(*Script, "follow", 0, 1, 2), 10);
    TestNatives().Calls.clear();
    Call(*Script, "to_world", 7, 8);
    ASSERT_EQ(TestNatives().Calls.size(), 1u);
    EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { 7, 8, -1 }));
}

// Every reference is resolved before any is read or written: one bad address leaves the
// others as they were. The natives are called with hand-made cells from inside a running
// public (a native reads no argument while no script runs).
TEST_F(PositionNativesTest, ConversionsWriteNoReferenceWhenOneDoesNotResolve)
{
    Game.ActiveCamera->PlaceAt(1000, 2000, 30);
    AMX* amx = Script->GetAmx();
    cell address = 0;
    cell* cells = nullptr;
    ASSERT_EQ(amx_Allot(amx, 3, &address, &cells), AMX_ERR_NONE);
    const cell good[3]
        = { address, address + cell(sizeof(cell)), address + 2 * cell(sizeof(cell)) };
    const auto reset = [&] {
        cells[0] = 11;
        cells[1] = 22;
        cells[2] = 33;
    };
    const auto unchanged = [&] { return cells[0] == 11 && cells[1] == 22 && cells[2] == 33; };
    TestNatives().OnRecord = [&](const RecordedCall&) {
        for (const cell bad : { cell(-4), cell(0x7FFFFFF0), cell(address + 2) }) {
            for (int badIndex = 0; badIndex < 3; ++badIndex) {
                SCOPED_TRACE(testing::Message() << "bad " << bad << " at " << badIndex);
                reset();
                cell params[4] = { 3 * sizeof(cell), good[0], good[1], good[2] };
                params[1 + badIndex] = bad;
                EXPECT_EQ(Native("ConvertWorldToScreen")(amx, params), -1);
                EXPECT_TRUE(unchanged());
                if (badIndex == 2)
                    continue;
                cell toWorld[3] = { 2 * sizeof(cell), good[0], good[1] };
                toWorld[1 + badIndex] = bad;
                EXPECT_EQ(Native("ConvertScreenToWorld")(amx, toWorld), -1);
                EXPECT_TRUE(unchanged());
            }
        }
        // With all three good, all three are written: no canvas, so the view is 0 x 0.
        reset();
        cell params[4] = { 3 * sizeof(cell), good[0], good[1], good[2] };
        EXPECT_EQ(Native("ConvertWorldToScreen")(amx, params), -1);
        EXPECT_EQ(cells[0], 11 - 1000);
        EXPECT_EQ(cells[1], 22 - 2000);
        EXPECT_EQ(cells[2], 33 - 30);
    };
    Call(*Script, "probe");
    EXPECT_EQ(TestNatives().Calls.size(), 1u);
    amx_Release(amx, address);
}

} // namespace
