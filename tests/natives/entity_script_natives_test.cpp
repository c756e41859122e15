// The natives that reach an entity's script: SetEntityScript and CallUserEvent to a target,
// including scripts replaced while their own handlers run.
#include "script/script_event.h"
#include "tests/natives/natives_fixture.h"
#include "world/entity.h"
#include "world/world_context.h"

namespace {

constexpr int32_t kKind = 40;

class EntityScriptNativesTest : public NativesTest {
protected:
    cell Call(NbScript& script, const std::string& name, cell a1 = 0, cell a2 = 0)
    {
        return script.CallPublic(script.FindPublic(name), a1, a2, 0, 0, 0);
    }

    std::vector<cell> Ids() const
    {
        std::vector<cell> ids;
        for (const auto& call : TestNatives().Calls)
            ids.push_back(call.Id);
        return ids;
    }

    NbBasicWorldContext World;
};

TEST_F(EntityScriptNativesTest, SetEntityScriptLoadsTheScriptRunsItsMainAndAnswersIt)
{
    NbEntity entity;
    auto caller = Load("setscript");
    EXPECT_EQ(Call(*caller, "give", entity.GetHandle(), 1), 31);
    ASSERT_NE(entity.Script, nullptr);
    EXPECT_TRUE(entity.Script->IsLoaded());
    EXPECT_EQ(entity.Script->GetOwner(), &entity);
    EXPECT_EQ(entity.ScriptFileName, "child.amx");
    // main ran on the new script, which registered its handlers.
    ASSERT_EQ(TestNatives().Calls.size(), 1u);
    EXPECT_EQ(TestNatives().Calls[0].Script, entity.Script);
    EXPECT_EQ(CountEventHandlers(kKind), 2u);

    // Giving it again replaces the script and its registrations.
    EXPECT_EQ(Call(*caller, "give", entity.GetHandle(), 1), 31);
    EXPECT_EQ(CountEventHandlers(kKind), 2u);

    // The empty name leaves the entity without a script.
    EXPECT_EQ(Call(*caller, "give", entity.GetHandle(), 2), 0);
    EXPECT_EQ(entity.Script, nullptr);
    EXPECT_EQ(entity.ScriptFileName, "");
    EXPECT_EQ(CountEventHandlers(kKind), 0u);
}

TEST_F(EntityScriptNativesTest, AScriptThatDoesNotLoadStaysUnloadedAndAnswersZero)
{
    NbEntity entity;
    auto caller = Load("setscript");
    EXPECT_EQ(Call(*caller, "give", entity.GetHandle(), 3), 0);
    ASSERT_NE(entity.Script, nullptr);
    EXPECT_FALSE(entity.Script->IsLoaded());
    // Its main was asked for and refused, as on any script that is not loaded.
    EXPECT_EQ(entity.Script->GetLastError(), AMX_ERR_INIT);
    EXPECT_TRUE(TestNatives().Calls.empty());
}

TEST_F(EntityScriptNativesTest, AHandleThatNamesNoEntityChangesNothing)
{
    auto caller = Load("setscript");
    uint32_t gone;
    {
        NbEntity entity;
        gone = entity.GetHandle();
    }
    for (const cell handle : { cell(0), cell(1), static_cast<cell>(gone), cell(-5) })
        EXPECT_EQ(Call(*caller, "give", handle, 1), 0) << handle;
    EXPECT_TRUE(TestNatives().Calls.empty());
}

TEST_F(EntityScriptNativesTest, AHandlerMayGiveItsOwnEntityAndAnotherANewScript)
{
    NbEntity first, second;
    for (NbEntity* entity : { &first, &second }) {
        entity->SetScript("child.amx");
        entity->Script->RunPublic("");
    }
    TestNatives().Calls.clear();
    const NbScript* secondsOld = second.Script;
    // Every handler that gets parameter 99 gives `first` a new script: first its own
    // (while it runs), then another entity's.
    FireEvent({ .Kind = kKind, .Parameter = 99, .Value1 = static_cast<cell>(first.GetHandle()) });
    // first.h replaced its own script (its h2 and the new script's handlers are not
    // visited); second.h replaced first's again; second.h2 still ran.
    EXPECT_EQ(Ids(), (std::vector<cell> { 1, 20, 1, 20, 2 }));
    EXPECT_EQ(TestNatives().Calls.back().Script, secondsOld);
    EXPECT_EQ(CountEventHandlers(kKind), 4u);

    TestNatives().Calls.clear();
    FireEvent({ .Kind = kKind, .Parameter = 1 });
    // In registration order: second's handlers, then those of first's newest script.
    EXPECT_EQ(Ids(), (std::vector<cell> { 1, 2, 1, 2 }));
    EXPECT_EQ(TestNatives().Calls.front().Script, secondsOld);
    EXPECT_EQ(TestNatives().Calls.back().Script, first.Script);
}

TEST_F(EntityScriptNativesTest, CallUserEventWithATargetCallsEveryHandlerOfItsScript)
{
    NbEntity target, bystander, sender;
    for (NbEntity* entity : { &target, &bystander }) {
        entity->SetScript("child.amx");
        entity->Script->RunPublic("");
    }
    TestNatives().Calls.clear();
    NbScript* caller = Load("setscript").release();
    caller->SetOwner(&sender);
    TestNatives().Answers[1] = 1; // no stop at non-zero
    EXPECT_EQ(Call(*caller, "calluser", kKind, target.GetHandle()), 100);
    ASSERT_EQ(Ids(), (std::vector<cell> { 1, 2 }));
    for (const auto& call : TestNatives().Calls) {
        EXPECT_EQ(call.Script, target.Script);
        EXPECT_EQ(call.Args,
            (std::vector<cell> { static_cast<cell>(sender.GetHandle()), 5, 11, 22, 33 }));
    }

    struct Case {
        const char* What;
        bool Paused, Running;
        uint32_t Target;
    };
    NbEntity scriptless;
    const Case cases[] = {
        { "paused", true, true, target.GetHandle() },
        { "between levels", false, false, target.GetHandle() },
        { "no script", false, true, scriptless.GetHandle() },
        { "no entity", false, true, 12345678 },
    };
    for (const Case& c : cases) {
        Environment.Paused = c.Paused;
        Environment.Running = c.Running;
        TestNatives().Calls.clear();
        EXPECT_EQ(Call(*caller, "calluser", kKind, c.Target), 100) << c.What;
        EXPECT_TRUE(TestNatives().Calls.empty()) << c.What;
    }
    delete caller;
}

} // namespace
