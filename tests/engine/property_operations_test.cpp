// One table of property operations, run against an entity's properties and against the
// game's: both stores answer alike, and only entity writes mark the level modified.
#include <bit>
#include <functional>
#include <memory>

#include "tests/engine/engine_fixture.h"
#include "world/property.h"

namespace {

// The property operations of one owner, under one set of names.
class PropertyOwner {
public:
    virtual ~PropertyOwner() = default;
    virtual const char* Label() const = 0;
    virtual NbProperty* Find(const std::string& name) = 0;
    virtual void SetInt(const std::string& name, int32_t value, int32_t index) = 0;
    virtual void AddInt(const std::string& name, int32_t value) = 0;
    virtual void SetFloat(const std::string& name, double value, int32_t index) = 0;
    virtual void SetString(const std::string& name, const std::string& value, int32_t index) = 0;
    virtual void AddString(const std::string& name, const std::string& value) = 0;
    virtual void SetEntity(const std::string& name, const NbEntity* entity, int32_t index) = 0;
    virtual void AddEntity(const std::string& name, const NbEntity* entity) = 0;
    virtual int32_t GetInt(const std::string& name, int32_t index) = 0;
    virtual double GetFloat(const std::string& name, int32_t index) = 0;
    virtual std::string GetString(const std::string& name, int32_t index) = 0;
    virtual NbEntity* GetEntity(const std::string& name, int32_t index) = 0;
    virtual uint32_t GetCount(const std::string& name) = 0;
    virtual void Delete(const std::string& name, int32_t index) = 0;
};

// Forwards every operation to the entity's own property calls; the reference means the entity must
// outlive this owner, which RunRows ensures by building a fresh owner for each row.
class EntityOwner : public PropertyOwner {
public:
    explicit EntityOwner(NbEntity& entity)
        : Entity(entity)
    {
    }
    const char* Label() const override { return "entity"; }
    // May return null when the name has no property; rows that dereference it first create the
    // property or assert it exists.
    NbProperty* Find(const std::string& name) override { return Entity.FindProperty(name); }
    void SetInt(const std::string& n, int32_t v, int32_t i) override
    {
        Entity.SetPropertyInt(n, v, i);
    }
    void AddInt(const std::string& n, int32_t v) override { Entity.AddPropertyInt(n, v); }
    void SetFloat(const std::string& n, double v, int32_t i) override
    {
        Entity.SetPropertyFloat(n, v, i);
    }
    void SetString(const std::string& n, const std::string& v, int32_t i) override
    {
        Entity.SetPropertyString(n, v, i);
    }
    void AddString(const std::string& n, const std::string& v) override
    {
        Entity.AddPropertyString(n, v);
    }
    void SetEntity(const std::string& n, const NbEntity* e, int32_t i) override
    {
        Entity.SetPropertyEntity(n, e, i);
    }
    void AddEntity(const std::string& n, const NbEntity* e) override
    {
        Entity.AddPropertyEntity(n, e);
    }
    int32_t GetInt(const std::string& n, int32_t i) override { return Entity.GetPropertyInt(n, i); }
    double GetFloat(const std::string& n, int32_t i) override
    {
        return Entity.GetPropertyFloat(n, i);
    }
    std::string GetString(const std::string& n, int32_t i) override
    {
        return Entity.GetPropertyString(n, i);
    }
    NbEntity* GetEntity(const std::string& n, int32_t i) override
    {
        return Entity.GetPropertyEntity(n, i);
    }
    uint32_t GetCount(const std::string& n) override { return Entity.GetPropertyCount(n); }
    void Delete(const std::string& n, int32_t i) override { Entity.DeleteProperty(n, i); }

private:
    // Set from holderEntity in the fixture, so each row's owner refers to that row's newly created
    // holder entity.
    NbEntity& Entity;
};

// Forwards to the game's property store, which the expectations in these tests treat as separate
// from any entity and unaffected by ClearLevel.
class GameOwner : public PropertyOwner {
public:
    explicit GameOwner(NbGame& game)
        : Game(game)
    {
    }
    const char* Label() const override { return "game"; }
    NbProperty* Find(const std::string& name) override { return Game.FindGameProperty(name); }
    void SetInt(const std::string& n, int32_t v, int32_t i) override
    {
        Game.SetGamePropertyInt(n, v, i);
    }
    void AddInt(const std::string& n, int32_t v) override { Game.AddGamePropertyInt(n, v); }
    void SetFloat(const std::string& n, double v, int32_t i) override
    {
        Game.SetGamePropertyFloat(n, v, i);
    }
    void SetString(const std::string& n, const std::string& v, int32_t i) override
    {
        Game.SetGamePropertyString(n, v, i);
    }
    void AddString(const std::string& n, const std::string& v) override
    {
        Game.AddGamePropertyString(n, v);
    }
    void SetEntity(const std::string& n, const NbEntity* e, int32_t i) override
    {
        Game.SetGamePropertyEntity(n, e, i);
    }
    void AddEntity(const std::string& n, const NbEntity* e) override
    {
        Game.AddGamePropertyEntity(n, e);
    }
    int32_t GetInt(const std::string& n, int32_t i) override
    {
        return Game.GetGamePropertyInt(n, i);
    }
    double GetFloat(const std::string& n, int32_t i) override
    {
        return Game.GetGamePropertyFloat(n, i);
    }
    std::string GetString(const std::string& n, int32_t i) override
    {
        return Game.GetGamePropertyString(n, i);
    }
    NbEntity* GetEntity(const std::string& n, int32_t i) override
    {
        return Game.GetGamePropertyEntity(n, i);
    }
    uint32_t GetCount(const std::string& n) override { return Game.GetGamePropertyCount(n); }
    void Delete(const std::string& n, int32_t i) override { Game.DeleteGameProperty(n, i); }

private:
    NbGame& Game;
};

// What a row may use beside the owner: two entities of the level, the second of which a
// row may destroy.
struct Level {
    // Held so DestroyOther and Other can reach the entity map.
    NbEngine& Engine;
    // Created with id 2, which is why FriendId is 2 and Int reads of a list holding it are
    // expected to give 2.
    NbEntity* Friend;
    int32_t FriendId;
    // Id 3 is the entity RunRows creates as other; rows look it up through Other rather than
    // holding a pointer that DestroyOther would leave dangling.
    int32_t OtherId;
    // Erases the entity from the map directly, so any property holding its id still holds it and
    // Other returns null afterward.
    void DestroyOther() { Engine.Entities.erase(OtherId); }
    // Looks the id up on each call, so it gives the entity before DestroyOther and null after.
    NbEntity* Other() const { return Engine.FindEntity(OtherId); }
};

struct Row {
    // Passed to SCOPED_TRACE with the owner's label so a failure names both the row and the store.
    const char* Name;
    // Prepares the owner's properties; the modified flag is cleared after it.
    std::function<void(PropertyOwner&, Level&)> Given;
    // The operation under test.
    std::function<void(PropertyOwner&, Level&)> When;
    // Checks what the owner then answers.
    std::function<void(PropertyOwner&, Level&)> Then;
    // Whether the operation marks the level modified when the owner is an entity (the
    // game's properties never do).
    bool EntityModifies;
};

// The Given step for rows that start with no properties at all.
void Nothing(PropertyOwner&, Level&) { }

const std::vector<Row>& Rows()
{
    // Built once on first call and shared by both table tests; the lambdas capture nothing, so
    // reuse across rows and owners carries no state.
    static const std::vector<Row> rows = {
        { "a set on a new name appends whatever the index", Nothing,
            [](PropertyOwner& o, Level&) { o.SetInt("hp", 7, 5); },
            [](PropertyOwner& o, Level&) {
                EXPECT_EQ(o.GetCount("hp"), 1u);
                EXPECT_EQ(o.GetInt("hp", 0), 7);
                // ASSERT returns from this lambda only, so the lines after it are skipped instead
                // of dereferencing null.
                ASSERT_NE(o.Find("hp"), nullptr);
                EXPECT_TRUE(o.Find("hp")->Save) << "a setter makes a saved property";
                // Only "hp" was written, so a count of zero for "HP" shows lookups do not ignore
                // case.
                EXPECT_EQ(o.GetCount("HP"), 0u) << "names are exact";
            },
            true },
        { "indices -1, -2 and the count append; one below the count replaces",
            [](PropertyOwner& o, Level&) {
                o.AddInt("hp", 1);
                o.AddInt("hp", 2);
            },
            [](PropertyOwner& o, Level&) {
                // The list starts as [1, 2], so index -1 appends 10, giving [1, 2, 10].
                o.SetInt("hp", 10, -1);
                // Index -2 also appends, giving [1, 2, 10, 20].
                o.SetInt("hp", 20, -2);
                // 4 equals the count, so this appends too, giving [1, 2, 10, 20, 30].
                o.SetInt("hp", 30, 4);
                // 1 is below the count 5, so it replaces the 2, giving the expected { 1, 99, 10,
                // 20, 30 }.
                o.SetInt("hp", 99, 1);
            },
            [](PropertyOwner& o, Level&) {
                EXPECT_EQ(o.GetCount("hp"), 5u);
                const int32_t expected[] = { 1, 99, 10, 20, 30 };
                for (int32_t i = 0; i < 5; ++i)
                    EXPECT_EQ(o.GetInt("hp", i), expected[i]) << i;
                EXPECT_EQ(o.GetInt("hp", -1), 0) << "a negative index reads the default";
                EXPECT_EQ(o.GetInt("hp", 5), 0) << "the count reads the default";
            },
            true },
        { "a write of another kind stores nothing and reads default",
            [](PropertyOwner& o, Level&) { o.SetInt("hp", 3, -1); },
            [](PropertyOwner& o, Level& l) {
                // Each write in this step targets an Int property with another kind; the row still
                // expects an entity owner to mark the level modified, even though nothing is
                // stored.
                o.SetFloat("hp", 2.5, 0);
                o.SetString("hp", "x", -1);
                o.AddString("hp", "y");
                o.SetEntity("hp", l.Friend, 0);
                o.AddEntity("hp", l.Friend);
            },
            [](PropertyOwner& o, Level&) {
                EXPECT_EQ(o.GetCount("hp"), 1u);
                EXPECT_EQ(o.GetInt("hp", 0), 3);
                EXPECT_EQ(o.GetFloat("hp", 0), 0.0);
                EXPECT_EQ(o.GetString("hp", 0), "");
                EXPECT_EQ(o.GetEntity("hp", 0), nullptr);
                // The property keeps its Int type code after every mismatched write.
                EXPECT_EQ(o.Find("hp")->TypeCode(), NbPropertyTypeInt);
            },
            true },
        { "an Int read of an entity list gives the id, 0 for none", Nothing,
            [](PropertyOwner& o, Level& l) {
                o.AddEntity("team", l.Friend);
                // A null entity is stored as an element, so the list has two entries and reads of
                // index 1 give 0 and null.
                o.AddEntity("team", nullptr);
            },
            [](PropertyOwner& o, Level& l) {
                EXPECT_EQ(o.GetInt("team", 0), l.FriendId);
                EXPECT_EQ(o.GetInt("team", 1), 0);
                EXPECT_EQ(o.GetEntity("team", 0), l.Friend);
                EXPECT_EQ(o.GetEntity("team", 1), nullptr);
                EXPECT_EQ(o.GetFloat("team", 0), 0.0);
            },
            true },
        { "a reference to a destroyed entity reads none but keeps its id",
            [](PropertyOwner& o, Level& l) { o.AddEntity("team", l.Other()); },
            [](PropertyOwner&, Level& l) { l.DestroyOther(); },
            [](PropertyOwner& o, Level& l) {
                EXPECT_EQ(o.GetEntity("team", 0), nullptr);
                // The stored id survives the destruction even though the entity read gives null.
                EXPECT_EQ(o.GetInt("team", 0), l.OtherId);
            },
            false },
        { "floats keep every bit of a widened single", Nothing,
            [](PropertyOwner& o, Level&) {
                // Each bit pattern is turned into a float, widened to double and appended; the
                // check narrows the reads back and compares raw bits, so a change to any single
                // bit in storage fails the row.
                for (uint32_t bits : { 0x3DCCCCCDu, 0x7F7FFFFFu, 0x00000001u, 0x80000000u,
                         0xFF800000u, 0x7FC00001u })
                    o.SetFloat("f", static_cast<double>(std::bit_cast<float>(bits)), -1);
            },
            [](PropertyOwner& o, Level&) {
                const uint32_t expected[] = { 0x3DCCCCCDu, 0x7F7FFFFFu, 0x00000001u, 0x80000000u,
                    0xFF800000u, 0x7FC00001u };
                for (int32_t i = 0; i < 6; ++i)
                    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(o.GetFloat("f", i))),
                        expected[i])
                        << i;
            },
            true },
        { "deleting the last value removes the property; a set makes it again",
            [](PropertyOwner& o, Level&) { o.AddString("s", "only"); },
            [](PropertyOwner& o, Level&) {
                // The flag is cleared before deleting so the Then step can show that a property
                // created afresh starts saved again rather than inheriting the old flag.
                o.Find("s")->Save = false;
                o.Delete("s", 0);
            },
            [](PropertyOwner& o, Level&) {
                EXPECT_EQ(o.Find("s"), nullptr);
                EXPECT_EQ(o.GetCount("s"), 0u);
                // The name no longer exists, so index 3 appends at 0, as with the first row's
                // index 5.
                o.SetString("s", "again", 3);
                ASSERT_NE(o.Find("s"), nullptr);
                EXPECT_TRUE(o.Find("s")->Save);
                EXPECT_EQ(o.GetString("s", 0), "again");
            },
            true },
        { "deleting at -1 or the count removes nothing but the property exists",
            [](PropertyOwner& o, Level&) { o.AddInt("hp", 1); },
            [](PropertyOwner& o, Level&) {
                // Neither -1 nor the count 1 names an element, so nothing is removed, yet the row
                // still expects an entity owner to mark the level modified.
                o.Delete("hp", -1);
                o.Delete("hp", 1);
            },
            [](PropertyOwner& o, Level&) { EXPECT_EQ(o.GetCount("hp"), 1u); }, true },
        { "deleting a missing name changes nothing",
            [](PropertyOwner& o, Level&) { o.AddInt("hp", 1); },
            [](PropertyOwner& o, Level&) { o.Delete("Hp", 0); },
            [](PropertyOwner& o, Level&) { EXPECT_EQ(o.GetCount("hp"), 1u); }, false },
        { "the save flag is no change of the level",
            [](PropertyOwner& o, Level&) { o.AddInt("hp", 1); },
            [](PropertyOwner& o, Level&) { o.Find("hp")->Save = false; },
            [](PropertyOwner& o, Level&) { EXPECT_FALSE(o.Find("hp")->Save); }, false },
        { "reads of a missing name give the defaults and create nothing", Nothing,
            [](PropertyOwner& o, Level&) {
                EXPECT_EQ(o.GetInt("none", 0), 0);
                EXPECT_EQ(o.GetFloat("none", 0), 0.0);
                EXPECT_EQ(o.GetString("none", 0), "");
                EXPECT_EQ(o.GetEntity("none", 0), nullptr);
            },
            [](PropertyOwner& o, Level&) { EXPECT_EQ(o.Find("none"), nullptr); }, false },
    };
    return rows;
}

class PropertyOperations : public EngineTest {
protected:
    // Runs every table row against a fresh level: clears entities and game properties, creates the
    // holder, other and friend entities, builds the owner, runs Given, resets the modified mark,
    // runs When, checks the mark, then runs Then; isEntity decides whether a row's EntityModifies
    // applies.
    void RunRows(const std::function<std::unique_ptr<PropertyOwner>()>& makeOwner, bool isEntity)
    {
        for (const Row& row : Rows()) {
            // Clearing both stores keeps one row's properties and entities from leaking into the
            // next.
            Engine.Entities.clear();
            Game.GameProperties.Clear();
            // The third argument is taken as the id: 1 for the holder, 3 for other and 2 for the
            // friend, which Level's ids rely on.
            NbEntity* holder = Engine.CreateEntityOfType(0, nullptr, 1);
            NbEntity* other = Engine.CreateEntityOfType(0, nullptr, 3);
            Level level { Engine, Engine.CreateEntityOfType(0, nullptr, 2), 2, 3 };
            // An ASSERT failure returns from RunRows, so any remaining rows are skipped for that
            // owner.
            ASSERT_NE(holder, nullptr);
            ASSERT_NE(other, nullptr);
            // Must be set before makeOwner runs, because the entity test's factory reads it to
            // bind the new holder.
            holderEntity = holder;
            std::unique_ptr<PropertyOwner> owner = makeOwner();
            SCOPED_TRACE(std::string(owner->Label()) + ": " + row.Name);
            row.Given(*owner, level);
            // Cleared after Given so only the When step's writes are counted.
            Engine.Modified = 0;
            row.When(*owner, level);
            // Exactly 1 is expected even for rows that write four times, so the check treats
            // Modified as a flag rather than a count.
            EXPECT_EQ(Engine.Modified, isEntity && row.EntityModifies ? 1 : 0);
            row.Then(*owner, level);
        }
    }
    // Holds the holder for the current row only; it is replaced on each pass of the loop.
    NbEntity* holderEntity = nullptr;
};

TEST_F(PropertyOperations, EntityPropertiesFollowTheTable)
{
    RunRows([this] { return std::make_unique<EntityOwner>(*holderEntity); }, true);
}

TEST_F(PropertyOperations, GamePropertiesFollowTheSameTableAndNeverModifyTheLevel)
{
    // With isEntity false, every row expects Modified to stay 0, whatever its EntityModifies says.
    RunRows([this] { return std::make_unique<GameOwner>(Game); }, false);
}

TEST_F(PropertyOperations, GamePropertiesOutliveTheLevelAndComeBackFromTheFile)
{
    Game.ResetGameSettings();
    NbEntity* hero = Engine.CreateEntityOfType(0, nullptr, 5);
    Game.SetGamePropertyInt("score", 42, -1);
    // The value is widened from a float so the reload can be compared after narrowing it back to
    // float.
    Game.SetGamePropertyFloat("speed", static_cast<double>(0.1f), -1);
    Game.AddGamePropertyEntity("hero", hero);
    Game.SetGamePropertyString("scratch", "gone next run", -1);
    // The property stays in memory for this run, as checked below, but is left out of the saved
    // file.
    Game.FindGameProperty("scratch")->Save = false;

    // Clearing the level removes entity 5 but not game properties.
    Engine.ClearLevel();
    EXPECT_EQ(Game.GetGamePropertyInt("score", 0), 42) << "a level clear leaves them";
    EXPECT_EQ(Game.GetGamePropertyEntity("hero", 0), nullptr) << "no entity 5 any more";
    EXPECT_EQ(Game.GetGamePropertyInt("hero", 0), 5);
    // The reference is stored as an id, so a new entity with id 5 is what the property now names.
    NbEntity* other = Engine.CreateEntityOfType(0, nullptr, 5);
    EXPECT_EQ(Game.GetGamePropertyEntity("hero", 0), other) << "the id names this level's entity";
    EXPECT_EQ(Game.GetGamePropertyString("scratch", 0), "gone next run");

    ASSERT_TRUE(Game.SaveSettings(NbGame::SettingsFileName));
    // A separate game with its own engine; the expectations below rely on its ResetGameSettings
    // bringing back what SaveSettings wrote.
    NbGame next;
    next.ResetGameSettings();
    EXPECT_EQ(next.GetGamePropertyInt("score", 0), 42);
    // Compared as floats because only the widened single was stored.
    EXPECT_EQ(static_cast<float>(next.GetGamePropertyFloat("speed", 0)), 0.1f);
    EXPECT_EQ(next.GetGamePropertyInt("hero", 0), 5);
    EXPECT_EQ(next.FindGameProperty("scratch"), nullptr) << "its save flag was clear";
    // Loading the saved properties is expected not to mark the new game's level modified.
    EXPECT_EQ(next.Engine.Modified, 0);
}

} // namespace
