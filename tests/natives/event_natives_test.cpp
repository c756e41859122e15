// The event and script natives, called by a compiled script through the engine's table.
#include "core/fault.h"
#include "natives/event_natives.h"
#include "natives/native_table.h"
#include "script/script_event.h"
#include "tests/script/script_test_support.h"

namespace {

constexpr int32_t kKind = 40;

class EventNativesTest : public ScriptTest {
protected:
    EventNativesTest()
        : ScriptTest({ NbScriptNatives })
    {
    }

    // Runs one of the script's publics with up to five cells.
    static cell Call(NbScript& script, const std::string& name, cell a1 = 0, cell a2 = 0,
        cell a3 = 0, cell a4 = 0, cell a5 = 0)
    {
        const int32_t index = script.FindPublic(name);
        EXPECT_GE(index, 0) << name;
        const cell result = script.CallPublic(index, a1, a2, a3, a4, a5);
        EXPECT_EQ(script.GetLastError(), AMX_ERR_NONE) << name;
        return result;
    }
};

TEST_F(EventNativesTest, EveryNativeTheScriptDeclaresIsBound)
{
    auto script = Load("eventnatives");
    EXPECT_EQ(Call(*script, "logtrace"), 100);
}

TEST_F(EventNativesTest, StartTimerStartsATimerOfTheCallingScript)
{
    TestOwner owner(321);
    auto script = Load("eventnatives", &owner);
    EXPECT_EQ(Call(*script, "timer", 100, 0), 0);
    EXPECT_EQ(Call(*script, "timer", 50, 7), 1); // any non-zero flag is one-shot
    const auto& timers = script->GetRegistrations();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_TRUE(timers[0]->IsTimer);
    EXPECT_EQ(timers[0]->OneShot, 0);
    EXPECT_EQ(timers[1]->OneShot, 1);
    EXPECT_EQ(timers[1]->ParameterFilter, 321);
    EXPECT_TRUE(IsInScriptTimerSet(*timers[0]));
    for (int pass = 0; pass < 4; ++pass)
        StepScriptTimers(30);
    // The one-shot fired at 60 ms and is gone; the repeating one fired at 120.
    ASSERT_EQ(TestNatives().Calls.size(), 2u);
    EXPECT_EQ(TestNatives().Calls[0].Args, std::vector<cell> { 60 });
    EXPECT_EQ(TestNatives().Calls[1].Args, std::vector<cell> { 120 });
    EXPECT_TRUE(timers[1]->Deleted);
}

TEST_F(EventNativesTest, AddCommandEventRegistersAHandlerWithItsFilters)
{
    auto script = Load("eventnatives");
    EXPECT_EQ(Call(*script, "handler", kKind, 77, 5), 0);
    FireEvent(kKind, 0, 9, 78, 1, 2, 3, -1, -1); // neither filter matches
    FireEvent(kKind, 0, 9, 77, 1, 2, 3, -1, -1);
    FireEvent(kKind, 0, 5, 78, 4, 5, 6, -1, -1);
    ASSERT_EQ(TestNatives().Calls.size(), 2u);
    EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { 77, 9, 1, 2, 3 }));
    EXPECT_EQ(TestNatives().Calls[1].Args, (std::vector<cell> { 78, 5, 4, 5, 6 }));
}

TEST_F(EventNativesTest, AMissingPublicRegistersNothing)
{
    auto script = Load("eventnatives");
    EXPECT_EQ(Call(*script, "missing"), -11);
    EXPECT_TRUE(script->GetRegistrations().empty());
    EXPECT_EQ(CountScriptTimers(), 0u);
}

TEST_F(EventNativesTest, RemoveEventFlagsTheScriptsOwnRegistrations)
{
    auto script = Load("eventnatives");
    auto other = Load("eventnatives");
    Call(*script, "timer", 500, 0);
    Call(*script, "handler", 500, 0, 0);
    Call(*script, "timer", 200, 0);
    Call(*other, "timer", 500, 0);
    EXPECT_EQ(Call(*script, "remove", 500), 100);
    const auto& mine = script->GetRegistrations();
    EXPECT_TRUE(mine[0]->Deleted);
    EXPECT_TRUE(mine[1]->Deleted);
    EXPECT_FALSE(mine[2]->Deleted);
    EXPECT_FALSE(other->GetRegistrations()[0]->Deleted);
}

TEST_F(EventNativesTest, CallUserEventWithoutTargetFiresFromTheCallersOwner)
{
    TestOwner entity(100), engine(1), near(200), far(300);
    Environment.Positions = { { 100, { 0, 0 } }, { 200, { 50, 50 } }, { 300, { -500, 0 } } };
    auto fromEntity = Load("eventnatives", &entity);
    auto fromLevel = Load("eventnatives", &engine);
    auto fromPause = Load("eventnatives");
    auto nearScript = Load("eventnatives", &near);
    auto farScript = Load("eventnatives", &far);
    Call(*nearScript, "handler", kKind, 0, 0);
    Call(*farScript, "handler", kKind, 0, 0);

    // The distance test: the sender is 500 pixels right of the far script's owner.
    EXPECT_EQ(Call(*fromEntity, "call", kKind, 8, 0, 100, 100), 100);
    ASSERT_EQ(TestNatives().Calls.size(), 1u);
    EXPECT_EQ(TestNatives().Calls[0].Script, nearScript.get());
    EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { 100, 8, 11, 22, 33 }));

    struct Case {
        NbScript* From;
        cell Other;
    };
    for (const Case& c : { Case { fromLevel.get(), 1 }, Case { fromPause.get(), 0 } }) {
        TestNatives().Calls.clear();
        Call(*c.From, "call", kKind, 8, 0, 100, 100);
        ASSERT_EQ(TestNatives().Calls.size(), 2u);
        EXPECT_EQ(TestNatives().Calls[0].Args[0], c.Other);
    }
}

TEST_F(EventNativesTest, PostUserEventWithATargetStopsAtTheFirstNonZero)
{
    TestOwner target(100), sender(5);
    auto script = Load("eventnatives", &target);
    auto bystander = Load("eventnatives");
    auto from = Load("eventnatives", &sender);
    Call(*script, "handler", kKind, 0, 0);
    Call(*script, "handler", kKind, 0, 0);
    Call(*bystander, "handler", kKind, 0, 0);
    TestNatives().Answers[1] = 1;
    EXPECT_EQ(Call(*from, "post", kKind, 3, 100, -1, -1), 100);
    ASSERT_EQ(TestNatives().Calls.size(), 1u);
    EXPECT_EQ(TestNatives().Calls[0].Script, script.get());
    EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { 5, 3, 11, 22, 33 }));
}

TEST_F(EventNativesTest, AFaultInAHandlerIsReportedByItsCallAndTheNativeGoesOn)
{
    auto script = Load("eventnatives");
    Call(*script, "handler", kKind, 0, 0);
    TestNatives().Answers[2] = 1; // the handler raises a fault
    TestNatives().FaultCode = NbFaultIllegalInstruction;
    EXPECT_EQ(Call(*script, "call", kKind, 0, 0, -1, -1), 100);
    ASSERT_EQ(Core.Messages.size(), 1u);
    EXPECT_EQ(Core.Messages[0].Text, "Fatal Script Error: Illegal instruction at Call");
}

TEST_F(EventNativesTest, AMachineOfNoLiveScriptGetsTheFailureValues)
{
    AMX stranger;
    const cell params[] = { 8 * 4, kKind, 0, 0, 0, 0, 0, -1, -1 };
    stranger.stp = 64; // the arguments lie within what the machine's stack could hold
    struct Case {
        const char* Name;
        AMX_NATIVE Native;
        cell Failure;
    };
    const Case cases[] = {
        { "StartTimer", NbScript_StartTimer, -1 },
        { "AddCommandEvent", NbScript_AddCommandEvent, -1 },
        { "RemoveEvent", NbScript_RemoveEvent, 0 },
        { "PostUserEvent", NbScript_PostUserEvent, 0 },
        { "CallUserEvent", NbScript_CallUserEvent, 0 },
        { "UserLogTrace", NbScript_UserLogTrace, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Native(&stranger, params), c.Failure) << c.Name;
    EXPECT_EQ(CountPostedEvents(), 0u);
}

} // namespace
