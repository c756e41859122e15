// The entity lookup and identity natives over a small level: finding by name and by id,
// "self" from an entity, the level and the pause script, identity, names, counter groups
// and the program-wide numbers.
#include "tests/natives/entity_natives_fixture.h"

namespace {

// Fixture over a level of two tiles (ids 10 and 11) and five entities (ids 20 to 24); the
// reference fields point into entities that the engine's maps hold by unique_ptr, so they stay
// valid for the whole test.
class EntityLookupNativesTest : public EntityNativesTest {
protected:
    // Members are initialised in declaration order, and these initialisers follow it. "GUARD"
    // differs from "Guard" only in case and has the higher id, so a case-blind search has to
    // choose between them. The torch is animated, so its class clears the tile flag that the plain
    // sign keeps.
    EntityLookupNativesTest()
        : Sign(AddTile(10, "Sign"))
        , Torch(AddTile(11, "Torch", NbEntityKindAnimate))
        , Hero(AddEntity(20, "Hero", NbEntityKindAnimate))
        , Guard(AddEntity(21, "Guard"))
        , SecondGuard(AddEntity(22, "GUARD"))
        , NamedSelf(AddEntity(23, "Self"))
        , Ghost(AddEntity(24, "Ghost"))
    {
        // Ghost stays filed in the entity map and the spatial index but is inactive: the search by
        // name passes over it, while the search by id and the identity natives still find it.
        Ghost.Active = 0;
    }

    NbEntity& Sign;
    NbEntity& Torch;
    NbEntity& Hero;
    NbEntity& Guard;
    NbEntity& SecondGuard;
    NbEntity& NamedSelf;
    NbEntity& Ghost;
};

TEST_F(EntityLookupNativesTest, GetEntityFindsTheFirstActiveEntityOfANameInAnyCase)
{
    struct Case {
        EntityText Name;
        const NbEntity* Found;
    };
    // A null Found stands for the answer 0, the handle of nothing.
    const Case cases[] = {
        { TextEmpty, nullptr },
        { TextHero, &Hero },
        { TextHeroUpper, &Hero },
        { TextGuard, &Guard }, // two share the name: the lower id comes first
        { TextSign, nullptr }, // tiles are not found by name
        { TextGhost, nullptr }, // deleted, not yet destroyed
        { TextNobody, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Call(*Script, "doGetEntity", c.Name), c.Found ? Handle(*c.Found) : 0);
    }
}

TEST_F(EntityLookupNativesTest, SelfInAnyCaseIsTheOwnerWithoutASearch)
{
    struct Case {
        const char* Caller;
        NbScriptOwner* Owner;
        cell Self;
    };
    // Each row loads a fresh script under its owner; the pause script has none, so "self" answers
    // 0.
    const Case cases[] = {
        { "entity", &Hero, Handle(Hero) },
        // The level script's owner is the engine, whose handle names no entity.
        { "level", &Engine, static_cast<cell>(NbEntityRegistry::EngineHandle) },
        { "pause", nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caller);
        auto script = Load("entitynatives", c.Owner);
        EXPECT_EQ(Call(*script, "doGetSelf"), c.Self);
        // The entity named "Self" is never what "self" finds.
        for (EntityText self : { TextSelf, TextSelfUpper, TextSelfTitle })
            EXPECT_EQ(Call(*script, "doGetEntity", self), c.Self);
    }
    // The entity named "Self" exists with a real handle, so the answers above show that "self" was
    // never looked up by name.
    EXPECT_NE(Handle(NamedSelf), 0);
}

TEST_F(EntityLookupNativesTest, GetEntityByIdFindsEntitiesActiveOrNotThenTiles)
{
    struct Case {
        cell Id;
        const NbEntity* Found;
    };
    // Ids 0 and -20 name nothing; the inactive 24 is still found; 10 and 11 are found among the
    // tiles once no entity has them.
    const Case cases[] = {
        { 0, nullptr },
        { 20, &Hero },
        { 24, &Ghost },
        { 10, &Sign },
        { 11, &Torch },
        { 99, nullptr },
        { -20, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        EXPECT_EQ(Call(*Script, "doGetEntityByID", c.Id), c.Found ? Handle(*c.Found) : 0);
    }
}

TEST_F(EntityLookupNativesTest, IdentityAnswersForEntitiesTilesAndHandlesOfNothing)
{
    struct Case {
        const char* What;
        cell Handle;
        cell Id;
        cell IsEntity;
    };
    // The plain tile keeps its tile flag and is no entity; the animated tile's class cleared it,
    // so it counts as one. Handles that name nothing answer id 0.
    const Case cases[] = {
        { "entity", Handle(Guard), 21, 1 },
        { "inactive entity", Handle(Ghost), 24, 1 },
        { "plain tile", Handle(Sign), 10, 0 },
        { "animated tile", Handle(Torch), 11, 1 },
        { "none", 0, 0, 0 },
        { "the engine", static_cast<cell>(NbEntityRegistry::EngineHandle), 0, 0 },
        { "gone", GoneHandle(), 0, 0 },
        { "forged", 0x7fff1234, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Call(*Script, "doGetEntityID", c.Handle), c.Id);
        EXPECT_EQ(Call(*Script, "doIsEntity", c.Handle), c.IsEntity);
    }
}

TEST_F(EntityLookupNativesTest, SetNameKeepsCaseAndBlanksAndGetNameWritesItUnpacked)
{
    EXPECT_EQ(Call(*Script, "doSetName", Handle(Guard), TextBlanks), 0);
    EXPECT_EQ(Guard.Name, "  Mixed Case  ");
    const std::string expected = "  Mixed Case  ";
    // GetName answers the length: two blanks, ten characters of "Mixed Case" and two blanks make
    // 14.
    EXPECT_EQ(Call(*Script, "doGetName", Handle(Guard)), cell(expected.size()));
    ASSERT_EQ(TestNatives().Calls.size(), 1u);
    // The script hands GetName's array to its recording native; Args[0] comes before it, so
    // character i sits at Args[1 + i].
    const std::vector<cell>& cells = TestNatives().Calls[0].Args;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cells[1 + i], cell(expected[i])) << i;
    EXPECT_EQ(cells[1 + expected.size()], 0) << "one zero cell ends the text";
    EXPECT_EQ(cells[2 + expected.size()], -1) << "nothing after it is written";

    // Two entities may share a name; an empty name writes one zero cell.
    EXPECT_EQ(Call(*Script, "doSetName", Handle(Hero), TextBlanks), 0);
    EXPECT_EQ(Hero.Name, Guard.Name);
    Call(*Script, "doSetName", Handle(Hero), TextEmpty);
    // Only the GetName call records, so clearing here makes Calls[0] this call rather than the
    // first GetName above.
    TestNatives().Calls.clear();
    EXPECT_EQ(Call(*Script, "doGetName", Handle(Hero)), 0);
    EXPECT_EQ(TestNatives().Calls[0].Args[1], 0);
    EXPECT_EQ(TestNatives().Calls[0].Args[2], -1);
}

TEST_F(EntityLookupNativesTest, NamesOfNoEntityAreNeitherReadNorWritten)
{
    // 0, the engine's handle, a destroyed entity's handle and an arbitrary number all name no
    // entity.
    for (const cell handle : { cell(0), static_cast<cell>(NbEntityRegistry::EngineHandle),
             GoneHandle(), cell(0x12345678) }) {
        SCOPED_TRACE(handle);
        TestNatives().Calls.clear();
        EXPECT_EQ(Call(*Script, "doGetName", handle), 0);
        EXPECT_EQ(TestNatives().Calls[0].Args[1], -1) << "the array is untouched";
        EXPECT_EQ(Call(*Script, "doSetName", handle, TextHero), 0);
    }
    // None of the SetName calls reached an entity, so Guard keeps its name.
    EXPECT_EQ(Guard.Name, "Guard");
}

TEST_F(EntityLookupNativesTest, GetNameIsCutWhereTheScriptsMemoryEnds)
{
    Guard.Name = std::string(64, 'x');
    AMX* amx = Script->GetAmx();
    // -1 shows whether the hook ran at all; any real answer replaces it.
    cell answered = -1;
    cell* cells = nullptr;
    // Called directly while a public of the script runs (inside its test_record), with the
    // address of the last two cells below the heap, which is empty: beyond them lies
    // memory the script does not own.
    TestNatives().OnRecord = [&](const RecordedCall&) {
        // params[0] is the byte size of the two arguments; the last one is the address of the two
        // cells that end below the heap, so only one character and the zero fit of Guard's 64.
        const cell params[]
            = { 2 * sizeof(cell), Handle(Guard), amx->hea - 2 * cell(sizeof(cell)) };
        ASSERT_EQ(amx_GetAddr(amx, params[2], &cells), AMX_ERR_NONE);
        answered = Native("GetName")(amx, params);
    };
    // Hero's GetName reaches the recording native, which runs the hook; the checks are about the
    // hook's own call for Guard.
    Call(*Script, "doGetName", Handle(Hero));
    EXPECT_EQ(answered, 1);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0], 'x');
    EXPECT_EQ(cells[1], 0);
}

TEST_F(EntityLookupNativesTest, CounterGroupsMoveOneEntityAtATime)
{
    // Index 5 has never been used, so it counts 0; atZero is the count of group 0 before Hero
    // moves.
    const cell before = Call(*Script, "doGetCounterValue", 5);
    EXPECT_EQ(before, 0) << "an index never used counts 0";
    const cell atZero = Call(*Script, "doGetCounterValue", 0);
    EXPECT_EQ(Call(*Script, "doSetCounterIndex", Handle(Hero), 5), 0);
    EXPECT_EQ(Call(*Script, "doSetCounterIndex", Handle(Hero), 5), 0);
    EXPECT_EQ(Call(*Script, "doGetCounterValue", 5), 1) << "the same index twice moves once";
    // Hero moved from group 0 to 5, so group 0 lost exactly one.
    EXPECT_EQ(Call(*Script, "doGetCounterValue", 0), atZero - 1);
    EXPECT_EQ(Call(*Script, "doGetCounterIndex", Handle(Hero)), 5);

    // Negative indices are groups like any other.
    Call(*Script, "doSetCounterIndex", Handle(Guard), -3);
    EXPECT_EQ(Call(*Script, "doGetCounterValue", -3), 1);
    // Handles of nothing neither move an entity nor count one, so group 5 keeps Hero alone.
    for (const cell nothing : { cell(0), GoneHandle() }) {
        EXPECT_EQ(Call(*Script, "doSetCounterIndex", nothing, 5), 0);
        EXPECT_EQ(Call(*Script, "doGetCounterIndex", nothing), 0);
    }
    EXPECT_EQ(Call(*Script, "doGetCounterValue", 5), 1);
}

TEST_F(EntityLookupNativesTest, NewIdValuesCountOnAcrossLevels)
{
    // Each call answers one more than the last, for example 7 and then 8.
    const cell first = Call(*Script, "doGetNewIDValue");
    EXPECT_EQ(Call(*Script, "doGetNewIDValue"), first + 1);
    // Clearing the level does not reset the count: a script of the next level goes on at first +
    // 2.
    Engine.ClearLevel();
    auto other = Load("entitynatives");
    EXPECT_EQ(Call(*other, "doGetNewIDValue"), first + 2);
}

TEST_F(EntityLookupNativesTest, NoLookupAnnouncesAChange)
{
    // Changed and Modified are zeroed here, and Redraw in the fixture, so any announcement made by
    // the calls below would show.
    Hero.Changed = 0;
    Engine.Modified = 0;
    Call(*Script, "doGetEntity", TextHero);
    Call(*Script, "doSetName", Handle(Hero), TextGuard);
    Call(*Script, "doSetCounterIndex", Handle(Hero), 2);
    Call(*Script, "doGetEntityByID", 20);
    EXPECT_EQ(Game.Redraw, 0);
    EXPECT_EQ(Engine.Modified, 0);
    EXPECT_EQ(Hero.Changed, 0);
}

} // namespace
