// The entity and game property natives called by compiled scripts: cells in and out
// (float bits, entity handles, string arrays), handles that name no entity, the walk over
// an entity's entity lists, and the two stores kept apart.
#include <bit>

#include "engine/game.h"
#include "tests/natives/natives_fixture.h"
#include "world/entity.h"
#include "world/property.h"

namespace {

// Entities are made in the fixture's own game, which each test gets afresh; scripts reach them by
// handle while the property stores keep their ids.
class PropertyNativesTest : public NativesTest {
protected:
    // Creates an entity of type 0 with the given id in Engine; every test entity is made this way,
    // so erasing that id from Engine.Entities destroys it.
    NbEntity& Make(int32_t id) { return *Game.Engine.CreateEntityOfType(0, nullptr, id); }
    static cell H(const NbEntity& entity) { return static_cast<cell>(entity.GetHandle()); }
    // Reinterprets the float's bits as a cell, with no numeric conversion, since the natives take
    // and answer floats as raw cells.
    static cell Bits(float value) { return std::bit_cast<cell>(value); }

    // Keeps, in call order, the argument lists of the recorded calls with this id and drops all
    // others.
    std::vector<std::vector<cell>> Recorded(cell id) const
    {
        std::vector<std::vector<cell>> calls;
        for (const RecordedCall& call : TestNatives().Calls)
            if (call.Id == id)
                calls.push_back(call.Args);
        return calls;
    }

    NbGame Game;
    // Must be declared after Game: members are built in declaration order, so this reference would
    // otherwise bind to a game not yet constructed.
    NbEngine& Engine = Game.Engine;
};

TEST_F(PropertyNativesTest, IntsFollowTheIndexRuleThroughTheNatives)
{
    NbEntity& e = Make(10);
    auto script = Load("entityprops");
    Engine.Modified = 0;
    EXPECT_EQ(Call(*script, "set_int", H(e), 7, 5), 10);
    EXPECT_EQ(Engine.Modified, 1);
    EXPECT_EQ(Call(*script, "count", H(e)), 1) << "index 5 on a new name appends";
    EXPECT_EQ(Call(*script, "get_save", H(e)), 1);
    // Traced from [7]: index -1 appends 8, index -2 appends 9, and index 0 overwrites the first
    // value, leaving [1, 8, 9].
    Call(*script, "set_int", H(e), 8, -1);
    Call(*script, "set_int", H(e), 9, -2);
    Call(*script, "set_int", H(e), 1, 0);
    EXPECT_EQ(e.Properties.GetCount("hp"), 3u);
    const struct {
        cell Index, Value;
    } reads[] = { { 0, 1 }, { 1, 8 }, { 2, 9 }, { 3, 0 }, { -1, 0 } };
    for (const auto& read : reads)
        EXPECT_EQ(Call(*script, "get_int", H(e), read.Index), read.Value) << read.Index;

    Engine.Modified = 0;
    EXPECT_EQ(Call(*script, "set_save", H(e), 0), 10);
    EXPECT_EQ(Call(*script, "get_save", H(e)), 0);
    EXPECT_EQ(Engine.Modified, 0) << "the save flag is no change of the level";
    // Any non-zero flag reads back as 1.
    EXPECT_EQ(Call(*script, "set_save", H(e), 5), 10);
    EXPECT_EQ(Call(*script, "get_save", H(e)), 1);
}

TEST_F(PropertyNativesTest, FloatsReadBackBitForBitAndOtherKindsReadZero)
{
    NbEntity& e = Make(10);
    auto script = Load("entityprops");
    const uint32_t patterns[]
        = { 0x3FC00000u, 0x3DCCCCCDu, 0x7F7FFFFFu, 0x00000001u, 0x80000000u, 0xFF800000u };
    // The patterns go in as raw cells and must come back unchanged, so no value is rounded on the
    // way through.
    for (uint32_t bits : patterns)
        Call(*script, "add_float", H(e), static_cast<cell>(bits));
    for (size_t i = 0; i < std::size(patterns); ++i)
        EXPECT_EQ(static_cast<uint32_t>(Call(*script, "get_float", H(e), static_cast<cell>(i))),
            patterns[i])
            << i;
    EXPECT_EQ(Call(*script, "get_float", H(e), -1), 0);

    Call(*script, "set_int", H(e), 3, -1);
    Call(*script, "set_float", H(e), Bits(2.5f), -1);
    Engine.Modified = 0;
    // "hp" is an Int property: a float write of it stores nothing, but still counts as a change.
    e.SetPropertyFloat("hp", 1.0, 0);
    EXPECT_EQ(Engine.Modified, 1);
    // The Int property still answers no float, so its float read is the bits of 0.0.
    EXPECT_EQ(Call(*script, "get_float_of_int", H(e)), Bits(0.0f));
    EXPECT_EQ(Call(*script, "get_int", H(e), 0), 3);
}

TEST_F(PropertyNativesTest, StringsAreCopiedIntoTheArrayWithTheirLength)
{
    NbEntity& e = Make(10);
    auto script = Load("entityprops");
    // A missing property answers length 0; its array is the first expected row.
    EXPECT_EQ(Call(*script, "get_string", H(e), 0), 0);
    Call(*script, "set_string", H(e), -1);
    Call(*script, "add_string", H(e));
    EXPECT_EQ(Call(*script, "get_string", H(e), 0), 3);
    EXPECT_EQ(Call(*script, "get_string", H(e), 1), 2);
    // Index 9 is past the two values, so it is read as missing.
    EXPECT_EQ(Call(*script, "get_string", H(e), 9), 0);
    // Each row is the script's array after the read, with the answered length as its last cell;
    // the 7s are the array's fill, so cells past the terminator are left as they were.
    const std::vector<std::vector<cell>> expected = {
        { 0, 7, 7, 7, 7, 0 }, // a missing property: one zero cell
        { 'a', 'b', 'c', 0, 7, 3 },
        { 'd', 'e', 0, 7, 7, 2 },
        { 0, 7, 7, 7, 7, 0 },
    };
    EXPECT_EQ(Recorded(1), expected);
}

TEST_F(PropertyNativesTest, EntityValuesAreIdsResolvedInTheLevel)
{
    NbEntity& holder = Make(10);
    NbEntity& friendly = Make(11);
    NbEntity& doomed = Make(12);
    const cell doomedHandle = H(doomed);
    auto script = Load("entityprops");
    // Handle 0 stores an empty reference, which is why index 0 later counts as valid.
    Call(*script, "add_entity", H(holder), 0);
    Call(*script, "add_entity", H(holder), H(friendly));
    Call(*script, "add_entity", H(holder), doomedHandle);
    Call(*script, "add_entity", H(holder), H(friendly));
    EXPECT_EQ(holder.Properties.GetInt("team", 1), 11) << "the id is stored, not the handle";

    EXPECT_EQ(Call(*script, "get_entity", H(holder), 1), H(friendly));
    // The search stops at the first match, so the second copy at index 3 is never reached.
    EXPECT_EQ(Call(*script, "entity_index", H(holder), H(friendly)), 1) << "the first of two";
    EXPECT_EQ(Call(*script, "entity_index", H(holder), 0), -1) << "even though 0 is held";
    EXPECT_EQ(Call(*script, "entity_index", H(holder), H(holder)), -1);
    // A value is invalid only when it holds an id that names no entity; empty references and
    // indexes out of range both answer 1.
    EXPECT_EQ(Call(*script, "is_valid", H(holder), 0), 1) << "no reference";
    EXPECT_EQ(Call(*script, "is_valid", H(holder), 2), 1);
    EXPECT_EQ(Call(*script, "is_valid", H(holder), 9), 1) << "out of range";

    // Destroys doomed: its id 12 stays in the list, but now resolves to nothing.
    Engine.Entities.erase(12);
    EXPECT_EQ(Call(*script, "get_entity", H(holder), 2), 0);
    EXPECT_EQ(Call(*script, "is_valid", H(holder), 2), 0);
    EXPECT_EQ(Call(*script, "entity_index", H(holder), doomedHandle), -1)
        << "a gone handle is no entity";
    Call(*script, "set_entity", H(holder), doomedHandle, 0);
    EXPECT_EQ(holder.Properties.GetInt("team", 0), 0) << "a gone handle stores 0";

    Call(*script, "set_int", H(holder), 11, -1);
    EXPECT_EQ(Call(*script, "is_valid_int", H(holder)), 0) << "a non-zero Int names no entity";
}

TEST_F(PropertyNativesTest, DeletingAndUnknownHandles)
{
    NbEntity& e = Make(10);
    auto script = Load("entityprops");
    Call(*script, "add_int", H(e), 4);
    Engine.Modified = 0;
    // Index -1 takes away a single value, which is still a change of the level.
    Call(*script, "delete", H(e), -1);
    EXPECT_EQ(Call(*script, "count", H(e)), 1);
    EXPECT_EQ(Engine.Modified, 1);
    Call(*script, "delete", H(e), 0);
    EXPECT_EQ(Call(*script, "count", H(e)), 0);
    // Once no value is left, the save flag reads 0.
    EXPECT_EQ(Call(*script, "get_save", H(e)), 0);
    Engine.Modified = 0;
    Call(*script, "delete", H(e), 0);
    EXPECT_EQ(Engine.Modified, 0) << "no property, no change";

    // 0, a forged handle and the handle of an entity that is gone change nothing.
    const cell gone = H(Make(20));
    Engine.Entities.erase(20);
    Engine.Modified = 0;
    // 0x7FFF0000 is a forged handle that names no entity.
    for (const cell handle : { cell(0), cell(0x7FFF0000), gone }) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(Call(*script, "set_int", handle, 1, -1), 10);
        EXPECT_EQ(Call(*script, "get_string", handle, 0), 0);
        EXPECT_EQ(Call(*script, "entity_index", handle, H(e)), -1);
        EXPECT_EQ(Call(*script, "is_valid", handle, 0), 0);
    }
    EXPECT_EQ(Engine.Modified, 0);
    EXPECT_EQ(Recorded(1).back(), (std::vector<cell> { 7, 7, 7, 7, 7, 0 }))
        << "the array is left alone";
}

TEST_F(PropertyNativesTest, TheWalkCallsThePublicWithTheEntityAndEachListName)
{
    NbEntity& e = Make(10);
    e.AddPropertyEntity("team", nullptr);
    e.AddPropertyInt("hp", 3);
    e.AddPropertyEntity("z", nullptr);
    auto script = Load("entityprops");
    // The walk answers -1 whatever it visits.
    EXPECT_EQ(Call(*script, "iterate", H(e)), -1);
    // Each visit passes the entity's handle, the list name's length, and its first and last
    // characters ("team" is 4, 't', 'm'); the Int "hp" is not visited.
    const std::vector<std::vector<cell>> expected = {
        { H(e), 4, 't', 'm' },
        { H(e), 1, 'z', 'z' },
    };
    EXPECT_EQ(Recorded(2), expected);
    EXPECT_TRUE(MessageTexts().empty());

    NbEntity& bare = Make(11);
    bare.AddPropertyInt("hp", 1);
    EXPECT_EQ(Call(*script, "iterate", H(bare)), -1);
    EXPECT_EQ(Recorded(2).size(), 2u) << "no entity list, no call";
}

TEST_F(PropertyNativesTest, AListDeletedDuringTheWalkIsPassedOver)
{
    NbEntity& e = Make(10);
    e.AddPropertyEntity("a", nullptr);
    e.AddPropertyEntity("b", nullptr); // "a"'s visit deletes it
    e.AddPropertyEntity("c", nullptr);
    auto script = Load("entityprops");
    // The visit of "a" deletes "b", so the walk goes on to "c" and never calls for "b".
    EXPECT_EQ(Call(*script, "iterate", H(e)), -1);
    ASSERT_EQ(Recorded(2).size(), 2u);
    EXPECT_EQ(Recorded(2)[0][2], 'a');
    EXPECT_EQ(Recorded(2)[1][2], 'c');
    EXPECT_EQ(e.FindProperty("b"), nullptr);

    // A list that changed kind meanwhile is passed over too.
    e.AddPropertyEntity("b", nullptr);
    TestNatives().Calls.clear();
    // At the visit of "a", "c" becomes an Int property, so the walk must pass over it even though
    // it was an entity list when the walk began.
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Id == 2 && call.Args[2] == 'a') {
            e.Properties.Erase("c");
            e.AddPropertyInt("c", 1);
        }
    };
    Call(*script, "iterate", H(e));
    ASSERT_EQ(Recorded(2).size(), 1u) << "b was deleted again by the visit of a";
    EXPECT_EQ(Recorded(2)[0][2], 'a');
    // Each name is put on the script's heap for its visit; heap top back at heap low shows that
    // every allotment was released, including those of names passed over.
    EXPECT_EQ(script->GetAmx()->hea, script->GetAmx()->hlw) << "every name given back";
}

TEST_F(PropertyNativesTest, TheWalkReportsAMissingPublicOrEntity)
{
    NbEntity& e = Make(10);
    e.AddPropertyEntity("team", nullptr);
    auto script = Load("entityprops");
    // The public is looked up before the entity: the missing public is reported both for a real
    // handle and for 0.
    EXPECT_EQ(Call(*script, "iterate_missing", H(e)), -1);
    EXPECT_EQ(Call(*script, "iterate_missing", 0), -1);
    // Only with a public that exists does handle 0 get the entity message.
    EXPECT_EQ(Call(*script, "iterate", 0), -1);
    EXPECT_EQ(Call(*script, "iterate_format", H(e)), -1);
    const std::vector<std::string> expected = {
        "IterateEntityPropertyEntity: nosuch function not found.",
        "IterateEntityPropertyEntity: nosuch function not found.",
        "IterateEntityPropertyEntity: Entity not found.",
        "IterateEntityPropertyEntity: %s%n%s function not found.", // text, not a format
    };
    EXPECT_EQ(MessageTexts(), expected);
    EXPECT_TRUE(Recorded(2).empty());
}

TEST_F(PropertyNativesTest, AWalkWithoutHeapRoomForTheNameEndsQuietly)
{
    NbEntity& e = Make(10);
    e.AddPropertyEntity(std::string(200, 'n'), nullptr);
    auto script = Load("entityprops");
    AMX* amx = script->GetAmx();
    // Take all but a few cells of the room between heap and stack for the public's run.
    cell address = 0;
    cell* host = nullptr;
    // Heap top and stack pointer are byte addresses, so the gap divided by four is the number of
    // free cells.
    const int free = (amx->stk - amx->hea) / 4;
    // Leaves 120 cells, fewer than the 200-character name needs once it is copied one character
    // per cell.
    ASSERT_EQ(amx_Allot(amx, free - 120, &address, &host), AMX_ERR_NONE);
    // Call checks that no machine error is left, so the walk gives up on that name without failing
    // the run, and the public is never called.
    EXPECT_EQ(Call(*script, "iterate", H(e)), -1);
    EXPECT_TRUE(Recorded(2).empty());
    // Gives the room back so the script's heap ends where it began.
    amx_Release(amx, address);
}

TEST_F(PropertyNativesTest, GamePropertiesThroughTheNatives)
{
    NbEntity& hero = Make(10);
    auto script = Load("gameprops");
    Engine.Modified = 0;
    // Index 3 on a new name appends, as with entity properties, so index 0 reads 5.
    EXPECT_EQ(Call(*script, "set_int", 5, 3), 10);
    EXPECT_EQ(Call(*script, "count"), 1);
    EXPECT_EQ(Call(*script, "get_save"), 1);
    EXPECT_EQ(Call(*script, "get_int", 0), 5);
    EXPECT_EQ(Call(*script, "get_int", -1), 0);
    Call(*script, "add_float", Bits(0.1f));
    EXPECT_EQ(Call(*script, "get_float", 0), Bits(0.1f));
    Call(*script, "set_string", 4);
    EXPECT_EQ(Call(*script, "get_string", 0), 3);
    EXPECT_EQ(Call(*script, "get_string", 1), 0);
    Call(*script, "add_entity", H(hero));
    EXPECT_EQ(Call(*script, "get_entity", 0), H(hero));
    Call(*script, "set_save", 0);
    EXPECT_EQ(Call(*script, "get_save"), 0);
    // The hero's own store holds nothing, though the game store holds the hero: the two stores are
    // kept apart.
    EXPECT_EQ(Call(*script, "entity_store", H(hero)), 0) << "two stores";
    Call(*script, "delete", 0);
    EXPECT_EQ(Call(*script, "count"), 0);
    EXPECT_EQ(Engine.Modified, 0) << "game properties never modify the level";

    // The id outlives the entity; the handle does not.
    Engine.Entities.erase(10);
    // A gone entity answers handle 0, while the raw id is still 10.
    EXPECT_EQ(Call(*script, "get_entity", 0), 0);
    EXPECT_EQ(Call(*script, "get_entity_id", 0), 10);
    // Only the two string reads made with an array are recorded: index 0 of length 3, then index
    // 1, a missing value.
    const std::vector<std::vector<cell>> strings = {
        { 'a', 'b', 'c', 0, 7, 3 },
        { 0, 7, 7, 7, 7, 0 }, // a missing value still writes the zero cell
    };
    EXPECT_EQ(Recorded(1), strings);
}

} // namespace
