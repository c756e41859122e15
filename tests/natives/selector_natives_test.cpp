// The selector natives called by a compiled script: exact names, ids in and out, members
// of deleted and destroyed entities, and a walk whose public changes the selector.
#include "engine/game.h"
#include "tests/natives/natives_fixture.h"
#include "world/entity.h"

namespace {

class SelectorNativesTest : public NativesTest {
protected:
    NbEntity& Make(int32_t id) { return *Engine.CreateEntityOfType(0, nullptr, id); }
    static cell H(const NbEntity& entity) { return static_cast<cell>(entity.GetHandle()); }

    std::vector<cell> Visited() const
    {
        std::vector<cell> handles;
        for (const RecordedCall& call : TestNatives().Calls)
            if (call.Id == 3)
                handles.push_back(call.Args.at(0));
        return handles;
    }

    NbGame Game;
    NbEngine& Engine = Game.Engine;
};

TEST_F(SelectorNativesTest, MembersAreIdsUnderExactNames)
{
    NbEntity& a = Make(10);
    NbEntity& b = Make(11);
    auto script = Load("selectors");
    EXPECT_EQ(Call(*script, "add", H(a)), 10);
    EXPECT_EQ(Call(*script, "add", H(a)), 10);
    EXPECT_EQ(Call(*script, "add", 0), 10);
    EXPECT_EQ(Call(*script, "count"), 1);
    EXPECT_EQ(Call(*script, "count_capital"), 0);
    EXPECT_EQ(Engine.GetSelector("enemies"), (NbSelector { 10 }));

    Call(*script, "add", H(b));
    EXPECT_EQ(Call(*script, "find", H(b)), 1);
    EXPECT_EQ(Call(*script, "find", 0), 0);
    // A handle is no id: it removes nothing unless it happens to be one.
    ASSERT_NE(H(b), 11);
    Call(*script, "remove", H(b));
    EXPECT_EQ(Call(*script, "count"), 2);
    Call(*script, "remove", 11);
    EXPECT_EQ(Call(*script, "count"), 1);
    EXPECT_EQ(Call(*script, "find", H(b)), 0);

    // Looking up a new name makes it, empty.
    EXPECT_EQ(Engine.Selectors.count("fresh"), 0u);
    EXPECT_EQ(Call(*script, "find_new", H(a)), 0);
    EXPECT_EQ(Engine.Selectors.count("fresh"), 1u);
    EXPECT_EQ(Call(*script, "count_new"), 0);
    Call(*script, "iterate_new");
    EXPECT_EQ(Engine.Selectors.count("unseen"), 1u);
    Call(*script, "remove", 10);
    Call(*script, "remove", 10);
    EXPECT_EQ(Engine.Selectors.count("enemies"), 1u) << "an empty selector stays";
}

TEST_F(SelectorNativesTest, TheWalkVisitsLiveActiveMembersInIdOrder)
{
    NbEntity& a = Make(30);
    NbEntity& b = Make(10);
    NbEntity& deleted = Make(20);
    auto script = Load("selectors");
    for (NbEntity* entity : { &a, &b, &deleted })
        Call(*script, "add", H(*entity));
    Engine.Add2Selector("enemies", 99); // an id no entity bears
    deleted.Active = 0;

    EXPECT_EQ(Call(*script, "iterate"), 10) << "whatever the public answers";
    EXPECT_EQ(Visited(), (std::vector<cell> { H(b), H(a) }));
    EXPECT_EQ(Call(*script, "count"), 4) << "passed over, not removed";
    EXPECT_EQ(Call(*script, "find", H(deleted)), 1);

    TestNatives().Calls.clear();
    EXPECT_EQ(Call(*script, "iterate_missing"), 10);
    EXPECT_TRUE(Visited().empty());

    // Destroying the entity takes it out of every selector.
    Engine.Entities.erase(20);
    EXPECT_EQ(Call(*script, "count"), 3);
}

TEST_F(SelectorNativesTest, APublicThatChangesTheSelectorDuringTheWalk)
{
    std::vector<NbEntity*> members;
    for (int32_t id = 1; id <= 6; ++id)
        members.push_back(&Make(id * 10));
    NbEntity& late = Make(15);
    auto script = Load("selectors");
    for (NbEntity* member : members)
        Call(*script, "add", H(*member));

    // The visit of the first member removes the third, destroys the fourth, empties and
    // refills the selector's front and adds a member between those not yet visited.
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Args.at(0) != H(*members[0]))
            return;
        Engine.RemoveFromSelector("enemies", 30);
        Engine.Entities.erase(40);
        Engine.RemoveFromSelector("enemies", 10);
        Engine.Add2Selector("enemies", 10);
        Engine.Add2Selector("enemies", late.Id);
        Engine.Add2Selector("enemies", 55);
    };
    EXPECT_EQ(Call(*script, "iterate"), 10);
    EXPECT_EQ(Visited(),
        (std::vector<cell> { H(*members[0]), H(*members[1]), H(*members[4]), H(*members[5]) }))
        << "removed and destroyed members are not visited, added ones wait";
    EXPECT_EQ(Engine.GetSelector("enemies"), (NbSelector { 10, 15, 20, 50, 55, 60 }));
}

TEST_F(SelectorNativesTest, AScriptDestroyedByItsOwnWalkCallsNothingMore)
{
    NbScript* script = Load("selectors").release();
    for (int32_t id : { 10, 20, 30 })
        Call(*script, "add", H(Make(id)));
    // The first visit destroys the walking script: it is detached at once and freed when
    // its outermost call returns, so the walk must not call into it again.
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Id == 3 && script) {
            delete script;
            script = nullptr;
        }
    };
    NbScript* running = script;
    running->CallPublic(running->FindPublic("iterate"), 0, 0, 0, 0, 0);
    EXPECT_EQ(Visited().size(), 1u);
    EXPECT_EQ(script, nullptr);
}

TEST_F(SelectorNativesTest, SelectorsOutliveTheLevelButNotItsEntities)
{
    auto script = Load("selectors");
    Call(*script, "add", H(Make(10)));
    Engine.ClearLevel();
    EXPECT_EQ(Engine.Selectors.count("enemies"), 1u);
    EXPECT_EQ(Call(*script, "count"), 0);
}

} // namespace
