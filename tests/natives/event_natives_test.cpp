// The event and script natives, called by a compiled script through the engine's table.
#include "core/fault.h"
#include "script/script_event.h"
#include "tests/natives/natives_fixture.h"

namespace {

// The event kind every handler in these tests registers for.
constexpr int32_t kKind = 40;

class EventNativesTest : public NativesTest {
protected:
};

TEST_F(EventNativesTest, EveryNativeTheScriptDeclaresIsBound)
{
    auto script = Load("eventnatives");
    // Loading binds each native the script declares through the engine's table; the public
    // answering 100 shows it ran through.
    EXPECT_EQ(Call(*script, "logtrace"), 100);
}

TEST_F(EventNativesTest, StartTimerStartsATimerOfTheCallingScript)
{
    TestOwner owner(321);
    // The owner's id 321 becomes the parameter filter of each timer this script starts.
    auto script = Load("eventnatives", &owner);
    EXPECT_EQ(Call(*script, "timer", 100, 0), 0);
    // The answers 0 and 1 follow the order of the registrations.
    EXPECT_EQ(Call(*script, "timer", 50, 7), 1); // any non-zero flag is one-shot
    const auto& timers = script->GetRegistrations();
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_TRUE(timers[0]->IsTimer);
    EXPECT_EQ(timers[0]->OneShot, 0);
    EXPECT_EQ(timers[1]->OneShot, 1);
    EXPECT_EQ(timers[1]->ParameterFilter, 321);
    EXPECT_TRUE(IsInScriptTimerSet(*timers[0]));
    // Four steps of 30 ms: the 50 ms one-shot fires at the first step past it (60) and the 100 ms
    // timer at 120; the recorded argument is that time.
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
    // A handler with the filters 77 on Other and 5 on Parameter; an event that meets either one
    // reaches it.
    EXPECT_EQ(Call(*script, "handler", kKind, 77, 5), 0);
    FireEvent({ .Kind = kKind,
        .Parameter = 9,
        .Other = 78,
        .Value1 = 1,
        .Value2 = 2,
        .Value3 = 3 }); // neither filter matches
    FireEvent(
        { .Kind = kKind, .Parameter = 9, .Other = 77, .Value1 = 1, .Value2 = 2, .Value3 = 3 });
    FireEvent(
        { .Kind = kKind, .Parameter = 5, .Other = 78, .Value1 = 4, .Value2 = 5, .Value3 = 6 });
    ASSERT_EQ(TestNatives().Calls.size(), 2u);
    // The handler receives Other, Parameter, then the three values.
    EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { 77, 9, 1, 2, 3 }));
    EXPECT_EQ(TestNatives().Calls[1].Args, (std::vector<cell> { 78, 5, 4, 5, 6 }));
}

TEST_F(EventNativesTest, AMissingPublicRegistersNothing)
{
    auto script = Load("eventnatives");
    // Naming a public the script lacks answers -11 and neither registers a handler nor starts a
    // timer.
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
    // Removing 500 flags both of this script's registrations for 500 but not its 200 timer, and
    // never another script's registrations.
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
    // Owner 100, the sender, is at the origin; 200 is about 71 pixels away, 300 is 500 pixels
    // away.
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
    // The level script's sender is the engine (id 1), the pause script's is nothing (0); without a
    // sender's position both handlers are called.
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
    // The first handler call answers 1, so the target's second handler is skipped; the bystander
    // has no part in a targeted event.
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
    // Answers[2] makes the handler raise the fault in FaultCode; the fault is reported once, and
    // the calling public still answers its own 100.
    TestNatives().Answers[2] = 1; // the handler raises a fault
    TestNatives().FaultCode = NbFaultIllegalInstruction;
    EXPECT_EQ(Call(*script, "call", kKind, 0, 0, -1, -1), 100);
    ASSERT_EQ(Core.Messages.size(), 1u);
    EXPECT_EQ(Core.Messages[0].Text, "Fatal Script Error: Illegal instruction at Call");
}

TEST_F(EventNativesTest, AMachineOfNoLiveScriptGetsTheFailureValues)
{
    AMX stranger;
    // params[0] is 32 bytes, eight argument cells; with stp at 64 they lie within the machine's
    // stack, so the only reason to fail is that no loaded script owns the machine.
    const cell params[] = { 8 * 4, kKind, 0, 0, 0, 0, 0, -1, -1 };
    stranger.stp = 64; // the arguments lie within what the machine's stack could hold
    struct Case {
        const char* Name;
        cell Failure;
    };
    const Case cases[] = {
        { "StartTimer", -1 },
        { "AddCommandEvent", -1 },
        { "RemoveEvent", 0 },
        { "PostUserEvent", 0 },
        { "CallUserEvent", 0 },
        { "UserLogTrace", 0 },
    };
    for (const Case& c : cases) {
        const AMX_NATIVE native = Native(c.Name);
        ASSERT_NE(native, nullptr) << c.Name;
        EXPECT_EQ(native(&stranger, params), c.Failure) << c.Name;
    }
    // No failing native posted an event.
    EXPECT_EQ(CountPostedEvents(), 0u);
}

} // namespace
