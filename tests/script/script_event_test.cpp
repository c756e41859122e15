// Event delivery, posted events, timers, and scripts that change the registrations (or
// destroy scripts) while a delivery or the timer pass walks them.
#include <stdexcept>

#include "script/script_event.h"
#include "tests/script/script_test_support.h"

namespace {

constexpr int32_t kKind = 40; // a kind no engine code raises

class ScriptEventTest : public ScriptTest {
protected:
    // Clearing Scripts destroys every script the fixture owns first. Only after that do the global
    // timer, handler and posted-event counts have to be zero, which catches registrations a test
    // left behind.
    ~ScriptEventTest() override
    {
        // Every registration leaves with its script.
        Scripts.clear();
        EXPECT_EQ(CountScriptTimers(), 0u);
        EXPECT_EQ(CountEventHandlers(kKind), 0u);
        EXPECT_EQ(CountPostedEvents(), 0u);
    }

    // Loads the "events" script and keeps it alive until the fixture ends. The name is recorded so
    // Calls can show which script ran.
    NbScript* Make(const std::string& name, NbScriptOwner* owner = nullptr)
    {
        Scripts.push_back(Load("events", owner));
        Names[Scripts.back().get()] = name;
        return Scripts.back().get();
    }

    // The calls recorded so far as script name and handler id: "A1", "B10", ...
    std::vector<std::string> Calls() const
    {
        // Scripts are looked up by pointer; a call from a script without a recorded name shows as
        // "?". In these tests h1 to h3 record ids 1 to 3, tick records 10 and tock records 11.
        std::vector<std::string> calls;
        for (const auto& call : TestNatives().Calls) {
            const auto found = Names.find(call.Script);
            calls.push_back((found == Names.end() ? std::string("?") : found->second)
                + std::to_string(call.Id));
        }
        return calls;
    }

    // Fires an event of the test kind. A target of 0 reaches every script. A limit of -1 turns off
    // the distance test on that axis, as the distance cases show.
    void Fire(uint32_t target = 0, int32_t parameter = 0, uint32_t other = 0, int32_t maxDx = -1,
        int32_t maxDy = -1)
    {
        FireEvent({ .Kind = kKind,
            .Target = target,
            .Parameter = parameter,
            .Other = other,
            .MaxDx = maxDx,
            .MaxDy = maxDy });
    }

    // Scripts owns the scripts made by Make. Names also holds scripts that tests release and
    // delete by hand, so a pointer may outlive its script as a map key.
    std::vector<std::unique_ptr<NbScript>> Scripts;
    std::map<const NbScript*, std::string> Names;
};

using Strings = std::vector<std::string>;

TEST_F(ScriptEventTest, AHandlerGetsTheEventsValuesInOrder)
{
    NbScript* a = Make("A");
    // The first registration of a script answers index 0.
    ASSERT_EQ(a->AddCommandEvent(NBEVENT_ONKEYDOWN, "h1", 0, 0), 0);
    FireEvent({ .Kind = NBEVENT_ONKEYDOWN, .Parameter = 65, .Other = 9, .Value1 = 1, .Value3 = 1 });
    ASSERT_EQ(TestNatives().Calls.size(), 1u);
    // The handler receives Other, Parameter, Value1, Value2 and Value3 in that order. Value2 was
    // not set, so it arrives as 0.
    EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { 9, 65, 1, 0, 1 }));
    // A handler hears only its own kind: the key-up event reaches nobody.
    FireEvent({ .Kind = NBEVENT_ONKEYUP, .Parameter = 65, .Other = 9, .Value1 = 1, .Value3 = 1 });
    EXPECT_EQ(TestNatives().Calls.size(), 1u);
    a->RemoveEvent(NBEVENT_ONKEYDOWN, "h1");
    FireEvent({ .Kind = NBEVENT_ONKEYDOWN, .Parameter = 65, .Other = 9, .Value1 = 1, .Value3 = 1 });
    // After RemoveEvent and one delivery of its kind, the removed handler is gone from the kind's
    // set.
    EXPECT_EQ(CountEventHandlers(NBEVENT_ONKEYDOWN), 0u);
}

TEST_F(ScriptEventTest, RegistrationAnswersItsIndexOrMinusOneForAMissingPublic)
{
    NbScript* a = Make("A");
    // A missing public answers -1 and takes no index, so the next registration still gets the next
    // free slot. Timers and handlers share one numbering: h1 is 0, tick is 1 and h2 is 2.
    EXPECT_EQ(a->AddCommandEvent(kKind, "h1", 0, 0), 0);
    EXPECT_EQ(a->AddCommandEvent(kKind, "nosuch", 0, 0), -1);
    EXPECT_EQ(a->StartTimer(100, false, "tick"), 1);
    // Public names are matched with case: "H1" is not "h1".
    EXPECT_EQ(a->StartTimer(100, false, "H1"), -1);
    EXPECT_EQ(a->AddCommandEvent(kKind, "h2", 0, 0), 2);
    EXPECT_EQ(a->GetRegistrations().size(), 3u);
    EXPECT_EQ(CountEventHandlers(kKind), 2u);
    EXPECT_EQ(CountScriptTimers(), 1u);
}

TEST_F(ScriptEventTest, DeliveryWalksHandlersInRegistrationOrderAndStopsAtNonZero)
{
    NbScript* a = Make("A");
    NbScript* b = Make("B");
    b->AddCommandEvent(kKind, "h3", 0, 0);
    a->AddCommandEvent(kKind, "h2", 0, 0);
    a->AddCommandEvent(kKind, "h1", 0, 0);
    b->AddCommandEvent(kKind, "h1", 0, 0);
    Fire();
    // The order follows the registrations across scripts, not the order in which the scripts were
    // made.
    EXPECT_EQ(Calls(), (Strings { "B3", "A2", "A1", "B1" }));

    TestNatives().Calls.clear();
    // Handler id 2 now answers non-zero, so the delivery ends right after A2; A1 and B1 are not
    // called.
    TestNatives().Answers[2] = 1;
    Fire();
    EXPECT_EQ(Calls(), (Strings { "B3", "A2" }));
}

TEST_F(ScriptEventTest, FiltersTakeAMessageWhenEitherOneMatches)
{
    struct Case {
        uint32_t EntityFilter;
        int32_t ParameterFilter;
        uint32_t Other;
        int32_t Parameter;
        bool Called;
    };
    // Each filter matches when it equals its value, and a handler is called when either filter
    // matches. Both filters at 0 therefore take every message. For example {100, 3, 9, 3}: entity
    // 100 is not other 9, but parameter filter 3 equals parameter 3, so the handler is called.
    const Case cases[] = {
        { 0, 0, 55, 9, true }, // no filter: every message
        { 100, 0, 100, 5, true },
        { 100, 0, 101, 5, false },
        { 100, 0, 101, 0, true }, // the clear parameter filter matches parameter 0
        { 0, 3, 55, 3, true },
        { 0, 3, 55, 4, false },
        { 0, 3, 0, 4, true }, // the clear entity filter matches an event without other
        { 100, 3, 100, 9, true },
        { 100, 3, 9, 3, true },
        { 100, 3, 9, 9, false },
    };
    for (const Case& c : cases) {
        // Each case gets a fresh script, which is destroyed at the end of the iteration together
        // with its registration, so the cases do not add up.
        auto script = Load("events");
        script->AddCommandEvent(kKind, "h1", c.EntityFilter, c.ParameterFilter);
        TestNatives().Calls.clear();
        Fire(0, c.Parameter, c.Other);
        EXPECT_EQ(TestNatives().Calls.size(), c.Called ? 1u : 0u)
            << c.EntityFilter << "/" << c.ParameterFilter << " other " << c.Other << " parameter "
            << c.Parameter;
    }
}

TEST_F(ScriptEventTest, ATargetLimitsDeliveryToItsOwnersScripts)
{
    TestOwner first(100), second(200);
    NbScript* a = Make("A", &first);
    NbScript* b = Make("B", &second);
    NbScript* c = Make("C");
    NbScript* d = Make("D", &second);
    for (NbScript* script : { a, b, c, d })
        script->AddCommandEvent(kKind, "h1", 0, 0);
    // Target 200 reaches only the scripts whose owner has handle 200. Target 300 matches no owner,
    // and target 0 reaches all scripts, C without an owner as well.
    Fire(200);
    EXPECT_EQ(Calls(), (Strings { "B1", "D1" }));
    TestNatives().Calls.clear();
    Fire(300);
    EXPECT_TRUE(Calls().empty());
    Fire(0);
    EXPECT_EQ(Calls(), (Strings { "A1", "B1", "C1", "D1" }));
}

TEST_F(ScriptEventTest, TheDistanceTestIsSignedAndOnlyBetweenEntities)
{
    TestOwner owner(100);
    TestOwner engine(1); // owns a script but has no position
    Environment.Positions[100] = { 1000, 1000 };
    struct Case {
        const char* What;
        std::pair<int32_t, int32_t> Other;
        int32_t MaxDx, MaxDy;
        bool Called;
    };
    // Only an offset past the limit in the positive direction rejects. 500 - 1000 is -500, which
    // is not above 100, so the handler is called. 1150 - 1000 is 150, which is above 100, so it is
    // not. An offset equal to the limit passes.
    const Case cases[] = {
        { "far to the left", { 500, 1000 }, 100, 100, true },
        { "far above", { 1000, 200 }, 100, 100, true },
        { "150 to the right", { 1150, 1000 }, 100, 100, false },
        { "150 below", { 1000, 1150 }, 100, 100, false },
        { "at the limits", { 1100, 1100 }, 100, 100, true },
        { "no x limit", { 5000, 1000 }, -1, 100, true },
        { "no y limit", { 1000, 5000 }, 100, -1, true },
        { "far right and below, no limits", { 5000, 5000 }, -1, -1, true },
    };
    for (const Case& c : cases) {
        // The owner has handle 100, placed at (1000, 1000), so each case measures from there to
        // entity 200.
        auto script = Load("events", &owner);
        script->AddCommandEvent(kKind, "h1", 0, 0);
        Environment.Positions[200] = c.Other;
        TestNatives().Calls.clear();
        Fire(0, 0, 200, c.MaxDx, c.MaxDy);
        EXPECT_EQ(TestNatives().Calls.size(), c.Called ? 1u : 0u) << c.What;
    }

    // No test when either side is no entity: an other without a position, the engine's
    // level script, or a script without owner.
    auto entityScript = Load("events", &owner);
    auto levelScript = Load("events", &engine);
    auto pauseScript = Load("events");
    for (NbScript* script : { entityScript.get(), levelScript.get(), pauseScript.get() })
        script->AddCommandEvent(kKind, "h1", 0, 0);
    Environment.Positions[200] = { 5000, 5000 };
    TestNatives().Calls.clear();
    // Other 999 has no position, so all three scripts are called. Entity 200 is 4000 away with
    // limit 10, so the entity script is skipped and only the other two are called: 3 + 2 calls.
    Fire(0, 0, 999, 10, 10);
    Fire(0, 0, 200, 10, 10);
    EXPECT_EQ(TestNatives().Calls.size(), 3u + 2u);
}

TEST_F(ScriptEventTest, TheGameStateDecidesWhichHandlersRun)
{
    TestOwner active(100), deleted(200), engine(1);
    deleted.Active = false;
    NbScript* a = Make("A", &active);
    NbScript* b = Make("B", &deleted);
    NbScript* level = Make("L", &engine);
    NbScript* pause = Make("P");
    for (NbScript* script : { a, b, level, pause })
        script->AddCommandEvent(kKind, "h1", 0, 0);
    // The pause script is told apart by identity: only the script set as Environment.Pause runs
    // while paused.
    Environment.Pause = pause;
    struct Case {
        bool Paused, Running;
        Strings Expected;
    };
    // Running and not paused: every active script runs. Paused: only the pause script runs,
    // whether running or not. Neither paused nor running: nothing runs.
    const Case cases[] = {
        { false, true, { "A1", "L1", "P1" } }, // the inactive owner's handler is skipped
        { true, true, { "P1" } },
        { true, false, { "P1" } },
        { false, false, {} },
    };
    for (const Case& c : cases) {
        Environment.Paused = c.Paused;
        Environment.Running = c.Running;
        TestNatives().Calls.clear();
        Fire();
        EXPECT_EQ(Calls(), c.Expected) << c.Paused << c.Running;
    }
}

TEST_F(ScriptEventTest, ADeliveryEndsWhenAHandlerPausesOrResumes)
{
    TestOwner other(300);
    NbScript* a = Make("A");
    NbScript* b = Make("B", &other);
    NbScript* pause = Make("P");
    Environment.Pause = pause;
    a->AddCommandEvent(kKind, "h1", 0, 0);
    pause->AddCommandEvent(kKind, "h2", 0, 0);
    b->AddCommandEvent(kKind, "h3", 0, 0);
    // OnRecord runs inside the handler call. A1 pauses the game, so P2 and B3 are never reached in
    // that delivery, even though P is the pause script.
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Id == 1)
            Environment.Paused = true;
        if (call.Id == 2)
            Environment.Paused = false;
    };
    Fire();
    EXPECT_EQ(Calls(), (Strings { "A1" }));

    // Paused: the pause script resumes; the delivery ends there.
    TestNatives().Calls.clear();
    Fire();
    // Paused: A1 is skipped and P2 runs. Its resume ends the delivery before B3.
    EXPECT_EQ(Calls(), (Strings { "P2" }));
    EXPECT_FALSE(Environment.Paused);

    // A change is noticed after a handler that the target test skipped, too.
    TestNatives().Calls.clear();
    TestNatives().OnRecord = [&](const RecordedCall&) { Environment.Paused = true; };
    // Target 300 skips A and P. B3 runs, and its pause does not affect handlers already skipped.
    FireEvent({ .Kind = kKind, .Target = 300 });
    EXPECT_EQ(Calls(), (Strings { "B3" }));
}

TEST_F(ScriptEventTest, PostedEventsFromAPostedDeliveryComeAfterItAndFiredOnesInside)
{
    NbScript* a = Make("A");
    a->AddCommandEvent(kKind, "h1", 0, 0);
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        // Args[1] is the event's Parameter, as the key-down test shows.
        const cell parameter = call.Args[1];
        if (parameter == 1) {
            // Inside a posted delivery, posts wait in the queue, which now holds 2 and 4, while
            // the fired event 3 is delivered at once.
            PostEvent({ .Kind = kKind, .Parameter = 2 });
            FireEvent({ .Kind = kKind, .Parameter = 3 });
            PostEvent({ .Kind = kKind, .Parameter = 4 });
            EXPECT_EQ(CountPostedEvents(), 2u);
        }
        if (parameter == 2)
            PostEvent({ .Kind = kKind, .Parameter = 5 });
    };
    // Outside any delivery the post is delivered before PostEvent returns, together with
    // everything it queued.
    PostEvent({ .Kind = kKind, .Parameter = 1 });
    std::vector<cell> order;
    for (const auto& call : TestNatives().Calls)
        order.push_back(call.Args[1]);
    // 3 comes first because it was fired. 2 and 4 follow in the order they were posted. 5 was
    // posted during 2, so it goes to the end of the queue behind 4.
    EXPECT_EQ(order, (std::vector<cell> { 1, 3, 2, 4, 5 }));
    EXPECT_EQ(CountPostedEvents(), 0u);
}

TEST_F(ScriptEventTest, APostedEventStopsAtNonZeroAndHonoursItsTarget)
{
    TestOwner owner(100);
    NbScript* a = Make("A", &owner);
    NbScript* b = Make("B");
    a->AddCommandEvent(kKind, "h1", 0, 0);
    a->AddCommandEvent(kKind, "h2", 0, 0);
    b->AddCommandEvent(kKind, "h3", 0, 0);
    // A1 answers non-zero, so A2 is not called. B has no owner and is outside target 100, so h3 is
    // never reached either.
    TestNatives().Answers[1] = 1;
    PostEvent({ .Kind = kKind, .Target = 100 });
    EXPECT_EQ(Calls(), (Strings { "A1" }));
}

TEST_F(ScriptEventTest, TheDeliveryDepthRecoversWhenAHandlerThrows)
{
    NbScript* a = Make("A");
    a->AddCommandEvent(kKind, "h1", 0, 0);
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Args[1] == 1)
            throw std::runtime_error("out of the handler");
    };
    // The handler's exception leaves PostEvent unchanged.
    EXPECT_THROW(PostEvent({ .Kind = kKind, .Parameter = 1 }), std::runtime_error);
    // Not stuck "inside a posted delivery": the next post is delivered at once.
    PostEvent({ .Kind = kKind, .Parameter = 2 });
    // Two calls means event 2 was delivered at once rather than queued behind a delivery that
    // never finished.
    EXPECT_EQ(TestNatives().Calls.size(), 2u);
    EXPECT_EQ(CountPostedEvents(), 0u);
}

TEST_F(ScriptEventTest, RemoveEventFlagsTheMatchingHandlersAndTimersOnly)
{
    NbScript* a = Make("A");
    // RemoveEvent compares its number with a handler's kind and with a timer's interval alike,
    // together with the public's name. Registrations 0 and 2 match; the others differ in interval,
    // kind or name.
    a->StartTimer(500, false, "tick"); // 0: matches
    a->StartTimer(200, false, "tick"); // 1
    a->AddCommandEvent(500, "tick", 0, 0); // 2: matches
    a->AddCommandEvent(500, "h1", 0, 0); // 3
    a->StartTimer(500, false, "tock"); // 4
    NbScript* b = Make("B");
    // B's timer has the same interval and name but belongs to another script, so A's RemoveEvent
    // leaves it alone.
    b->StartTimer(500, false, "tick"); // another script's
    a->RemoveEvent(500, "tick");
    std::vector<bool> deleted;
    for (const auto& registration : a->GetRegistrations())
        deleted.push_back(registration->Deleted);
    EXPECT_EQ(deleted, (std::vector<bool> { true, false, true, false, false }));
    EXPECT_FALSE(b->GetRegistrations()[0]->Deleted);
    // Deleted handlers leave their kind's set when a delivery meets them.
    EXPECT_EQ(CountEventHandlers(500), 2u);
    // The delivery skips the flagged "tick" handler and drops it from the set, so only h1 is
    // called and one handler is left.
    FireEvent({ .Kind = 500 });
    EXPECT_EQ(CountEventHandlers(500), 1u);
    EXPECT_EQ(Calls(), (Strings { "A1" }));
}

TEST_F(ScriptEventTest, CallUserEventReachesEveryMatchingHandlerOfItsScript)
{
    TestOwner owner(100), far(200);
    Environment.Positions[100] = { 0, 0 };
    Environment.Positions[200] = { 9000, 9000 };
    NbScript* a = Make("A", &owner);
    NbScript* b = Make("B");
    a->AddCommandEvent(kKind, "h1", 0, 0);
    a->AddCommandEvent(kKind, "h2", 0, 7);
    a->AddCommandEvent(kKind + 1, "h3", 0, 0);
    a->AddCommandEvent(kKind, "h3", 0, 0);
    b->AddCommandEvent(kKind, "h1", 0, 0);
    // Ids 1 to 3 answer non-zero, which would end an ordinary delivery after the first handler.
    TestNatives().Answers = { { 1, 1 }, { 2, 1 }, { 3, 1 } };
    // No stop at non-zero, no other script, the filters apply (h2 filters parameter 7).
    a->CallUserEvent(kKind, 0, 5, 200, 1, 2, 3);
    // h2's parameter filter 7 rejects parameter 5, and the kKind + 1 registration of h3 is another
    // kind. B's h1 is never reached, because only A's handlers are visited.
    EXPECT_EQ(Calls(), (Strings { "A1", "A3" }));
    EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { 200, 5, 1, 2, 3 }));
    TestNatives().Calls.clear();
    a->CallUserEvent(kKind, 0, 7, 200, 0, 0, 0);
    EXPECT_EQ(Calls(), (Strings { "A1", "A2", "A3" }));

    // The game state still rules: paused, only the pause script runs.
    TestNatives().Calls.clear();
    // No pause script is set, so while paused A's handlers are skipped too.
    Environment.Paused = true;
    a->CallUserEvent(kKind, 0, 7, 200, 0, 0, 0);
    EXPECT_TRUE(Calls().empty());
}

// Timers.

TEST_F(ScriptEventTest, ARepeatingTimerFiresWithTheAccumulatedTime)
{
    NbScript* a = Make("A");
    ASSERT_EQ(a->StartTimer(100, false, "tick"), 0);
    std::vector<size_t> firedAfter;
    for (int pass = 1; pass <= 8; ++pass) {
        // Each pass adds 30 ms. The timer fires once its time reaches 100: 30, 60, 90, then 120 on
        // pass 4. The time then starts again from 0, so the second firing, on pass 8, also reports
        // 120 and carries no remainder over.
        StepScriptTimers(30);
        firedAfter.push_back(TestNatives().Calls.size());
    }
    EXPECT_EQ(firedAfter, (std::vector<size_t> { 0, 0, 0, 1, 1, 1, 1, 2 }));
    EXPECT_EQ(TestNatives().Calls[0].Args[0], 120);
    EXPECT_EQ(TestNatives().Calls[1].Args[0], 120);
}

TEST_F(ScriptEventTest, TimersFollowThePausedAndRunningRules)
{
    TestOwner owner(100);
    NbScript* a = Make("A", &owner);
    NbScript* pause = Make("P");
    Environment.Pause = pause;
    a->StartTimer(100, true, "tick"); // one-shot
    a->StartTimer(100, false, "tock"); // repeating
    pause->StartTimer(50, false, "tick");
    const auto oneShot = a->GetRegistrations()[0];
    // A timer's ParameterFilter holds the owner's handle as it was at registration.
    EXPECT_EQ(oneShot->ParameterFilter, 100); // the owner at registration

    Environment.Paused = true;
    // The pause script's 50 ms timer fires at 60 on pass 2 and again at 60 on pass 4. A's timers
    // gather 150 ms but are held back while paused.
    for (int pass = 0; pass < 5; ++pass)
        StepScriptTimers(30);
    // While paused only the pause script's timer ran; the one-shot came due and waits.
    EXPECT_EQ(Calls(), (Strings { "P10", "P10" }));
    EXPECT_FALSE(oneShot->Deleted);
    EXPECT_FALSE(oneShot->Stopped);
    EXPECT_TRUE(IsInScriptTimerSet(*oneShot));
    // The pause script's timer is removed, so only A's timers can fire once the game resumes.
    pause->RemoveEvent(50, "tick");

    // Both kept their time and fire once with all of it; the one-shot then goes.
    TestNatives().Calls.clear();
    Environment.Paused = false;
    // 150 ms gathered while paused plus 30 is 180 ms for both of A's timers. Each fires once with
    // all of it, and the one-shot is then flagged and leaves the timer set.
    StepScriptTimers(30);
    EXPECT_EQ(Calls(), (Strings { "A10", "A11" }));
    EXPECT_EQ(TestNatives().Calls.at(0).Args.at(0), 180);
    EXPECT_EQ(TestNatives().Calls.at(1).Args.at(0), 180);
    EXPECT_TRUE(oneShot->Deleted);
    EXPECT_FALSE(IsInScriptTimerSet(*oneShot));
    TestNatives().Calls.clear();
    // The repeating timer starts again from 0 and reaches 120 only on the fourth pass.
    for (int pass = 0; pass < 4; ++pass)
        StepScriptTimers(30);
    EXPECT_EQ(Calls(), (Strings { "A11" })) << "the one-shot fired once";

    // Between levels nothing runs, and the time still adds up.
    TestNatives().Calls.clear();
    // Not running: four passes gather 4 x 30 = 120 ms without firing. The 0 ms pass after running
    // resumes fires with all of it.
    Environment.Running = false;
    for (int pass = 0; pass < 4; ++pass)
        StepScriptTimers(30);
    EXPECT_TRUE(Calls().empty());
    Environment.Running = true;
    StepScriptTimers(0);
    EXPECT_EQ(Calls(), (Strings { "A11" }));
    EXPECT_EQ(TestNatives().Calls.at(0).Args.at(0), 120);
}

TEST_F(ScriptEventTest, AOneShotTimerFiresOnceThenIsDeleted)
{
    NbScript* a = Make("A");
    // Interval 7 in steps of 5: 5 ms, then 10 ms, which fires. The one-shot is then deleted, and
    // the remaining three passes call nothing.
    a->StartTimer(7, true, "tick");
    for (int pass = 0; pass < 5; ++pass)
        StepScriptTimers(5);
    EXPECT_EQ(Calls(), (Strings { "A10" }));
    EXPECT_EQ(TestNatives().Calls[0].Args[0], 10);
    EXPECT_TRUE(a->GetRegistrations()[0]->Deleted);
    EXPECT_EQ(CountScriptTimers(), 0u);
}

TEST_F(ScriptEventTest, IntervalZeroNeverFiresAndANegativeIntervalFiresEveryPass)
{
    NbScript* a = Make("A");
    // An interval of 0 never fires, yet the timer stays in the set. A negative interval fires on
    // every pass.
    a->StartTimer(0, false, "tick");
    a->StartTimer(-5, false, "tock");
    for (int pass = 0; pass < 3; ++pass)
        StepScriptTimers(20);
    EXPECT_EQ(Calls(), (Strings { "A11", "A11", "A11" }));
    EXPECT_TRUE(IsInScriptTimerSet(*a->GetRegistrations()[0]));
}

TEST_F(ScriptEventTest, StopAndStartControlATimer)
{
    NbScript* a = Make("A");
    a->StartTimer(100, false, "tick");
    const auto timer = a->GetRegistrations()[0];
    StepScriptTimers(60);
    // Stop takes the timer out of the set, so the pass after it neither fires the timer nor adds
    // to its time.
    timer->Stop();
    EXPECT_FALSE(IsInScriptTimerSet(*timer));
    StepScriptTimers(60);
    EXPECT_TRUE(Calls().empty());
    // A restart begins from nothing.
    EXPECT_TRUE(timer->Start(100, false));
    StepScriptTimers(60);
    EXPECT_TRUE(Calls().empty());
    StepScriptTimers(60);
    // The restart began from 0, so the timer fires at 60 + 60 = 120, not at the 180 that counting
    // the time before the stop would give.
    EXPECT_EQ(TestNatives().Calls.at(0).Args[0], 120);
    // A deleted timer cannot be started again, and a command handler is no timer.
    a->RemoveEvent(100, "tick");
    timer->Stop();
    timer->Start(100, false);
    EXPECT_FALSE(IsInScriptTimerSet(*timer));
    a->AddCommandEvent(kKind, "h1", 0, 0);
    // Start on a command handler neither enters the timer set nor makes it running.
    a->GetRegistrations()[1]->Start(100, false);
    EXPECT_FALSE(IsInScriptTimerSet(*a->GetRegistrations()[1]));
    EXPECT_FALSE(a->GetRegistrations()[1]->IsRunning());
}

TEST_F(ScriptEventTest, TheTimerPassAsksItsAdmissionAndDropsStoppedTimers)
{
    NbScript* a = Make("A");
    NbScript* b = Make("B");
    a->StartTimer(10, false, "tick");
    b->StartTimer(10, false, "tick");
    a->StartTimer(10, false, "tock");
    // Registration 1 is B's tick, because the registrations of both scripts are numbered in one
    // sequence. The flag is set by hand to match what RemoveEvent leaves. The registration that
    // fires below is A's tick.
    a->GetRegistrations()[1]->Deleted = true; // as RemoveEvent leaves it
    EXPECT_EQ(CountScriptTimers(), 3u);
    // Remove drops B's timer without firing it, and the flagged timer is dropped as well. Step
    // fires A's tick, so one timer is left.
    StepScriptTimers(10, [&](const NbScriptEvent& timer) {
        return timer.Script == b ? NbTimerAdmission::Remove : NbTimerAdmission::Step;
    });
    EXPECT_EQ(Calls(), (Strings { "A10" }));
    EXPECT_EQ(CountScriptTimers(), 1u);
    TestNatives().Calls.clear();
    // Skip neither fires a timer nor takes it out of the set.
    StepScriptTimers(10, [](const NbScriptEvent&) { return NbTimerAdmission::Skip; });
    EXPECT_TRUE(Calls().empty());
}

// Changes made by handlers while a walk is under way (run under ASan).

TEST_F(ScriptEventTest, HandlersRegisteredOrRemovedDuringADeliveryAreNotVisitedByIt)
{
    NbScript* a = Make("A");
    NbScript* b = Make("B");
    a->AddCommandEvent(kKind, "h1", 0, 0);
    b->AddCommandEvent(kKind, "h2", 0, 0);
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        // The size check limits the change to the first call. A3, added during the delivery, and
        // B2, removed during it, are both not visited by it.
        if (call.Id == 1 && TestNatives().Calls.size() == 1) {
            a->AddCommandEvent(kKind, "h3", 0, 0);
            b->RemoveEvent(kKind, "h2");
        }
    };
    Fire();
    EXPECT_EQ(Calls(), (Strings { "A1" }));
    TestNatives().Calls.clear();
    Fire();
    // The next delivery sees the set as it was changed: A3 now runs and B2 does not.
    EXPECT_EQ(Calls(), (Strings { "A1", "A3" }));
}

TEST_F(ScriptEventTest, AHandlerMayDestroyItsOwnScriptOrAnotherDuringADelivery)
{
    // These two scripts are released from their owning pointers because the handler deletes them.
    NbScript* a = Load("events").release();
    NbScript* b = Load("events").release();
    NbScript* c = Make("C");
    Names[a] = "A";
    Names[b] = "B";
    a->AddCommandEvent(kKind, "h1", 0, 0);
    b->AddCommandEvent(kKind, "h2", 0, 0);
    a->AddCommandEvent(kKind, "h3", 0, 0);
    c->AddCommandEvent(kKind, "h2", 0, 0);
    b->AddCommandEvent(kKind, "h3", 0, 0);
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Script == a) {
            delete b; // another script, not running: freed at once
            delete a; // its own: freed when this handler returns
        }
    };
    Fire();
    // A's and B's later handlers are not visited; C's still are.
    EXPECT_EQ(Calls(), (Strings { "A1", "C2" }));
    // Only C's handler is left, so every handler of the destroyed scripts has left its kind's set.
    EXPECT_EQ(CountEventHandlers(kKind), 1u);
}

TEST_F(ScriptEventTest, AHandlerMayReplaceItsOwnScriptDuringADelivery)
{
    TestOwner owner(100);
    struct Holder {
        NbScript* Script = nullptr;
    } holder;
    holder.Script = Load("events", &owner).release();
    Names[holder.Script] = "old";
    holder.Script->AddCommandEvent(kKind, "h1", 0, 0);
    holder.Script->AddCommandEvent(kKind, "h2", 0, 0);
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Id != 1 || Names[call.Script] != "old")
            return;
        // What an entity does when it is given a new script.
        delete holder.Script;
        holder.Script = Load("events", &owner).release();
        Names[holder.Script] = "new";
        // The new script's h3 is registered during the delivery and is not visited by it. The old
        // script's h2 left with the old script.
        holder.Script->AddCommandEvent(kKind, "h3", 0, 0);
    };
    Fire();
    EXPECT_EQ(Calls(), (Strings { "old1" }));
    TestNatives().Calls.clear();
    Fire();
    EXPECT_EQ(Calls(), (Strings { "new3" }));
    // The fixture does not own the replacement, so the test frees it.
    delete holder.Script;
}

TEST_F(ScriptEventTest, CallUserEventSurvivesAHandlerThatDestroysTheScript)
{
    NbScript* a = Load("events").release();
    Names[a] = "A";
    a->AddCommandEvent(kKind, "h1", 0, 0);
    a->AddCommandEvent(kKind, "h2", 0, 0);
    // Every handler deletes its script, but the walk stops after the first. A2 is never called,
    // and both registrations are removed.
    TestNatives().OnRecord = [&](const RecordedCall& call) { delete call.Script; };
    a->CallUserEvent(kKind, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Calls(), (Strings { "A1" }));
    EXPECT_EQ(CountEventHandlers(kKind), 0u);
}

TEST_F(ScriptEventTest, ATimerMayDestroyScriptsAndStartTimersDuringThePass)
{
    NbScript* a = Load("events").release();
    NbScript* b = Load("events").release();
    NbScript* c = Make("C");
    Names[a] = "A";
    Names[b] = "B";
    a->StartTimer(10, false, "tick");
    b->StartTimer(10, false, "tick");
    c->StartTimer(10, false, "tick");
    a->StartTimer(10, false, "tock");
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Script == a) {
            // The timer C starts here waits for the next pass. B's tick and A's tock are never
            // stepped, because both scripts are gone.
            c->StartTimer(10, false, "tock"); // not stepped in this pass
            delete b;
            delete a;
        }
    };
    StepScriptTimers(10);
    EXPECT_EQ(Calls(), (Strings { "A10", "C10" }));
    TestNatives().Calls.clear();
    StepScriptTimers(10);
    // In the next pass only C's timers are left, and both fire: tick, then the new tock.
    EXPECT_EQ(Calls(), (Strings { "C10", "C11" }));
}

TEST_F(ScriptEventTest, ADetachedScriptTakesNoNewRegistrations)
{
    NbScript* a = Load("events").release();
    a->AddCommandEvent(kKind, "h1", 0, 0);
    std::vector<int32_t> answers;
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        // The deleted script is still in memory until its handler returns, but it is detached and
        // refuses new handlers and timers with -1.
        delete call.Script;
        answers.push_back(call.Script->AddCommandEvent(kKind, "h2", 0, 0));
        answers.push_back(call.Script->StartTimer(10, false, "tick"));
    };
    Fire();
    EXPECT_EQ(answers, (std::vector<int32_t> { -1, -1 }));
}

} // namespace
