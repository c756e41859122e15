// The host's look into long runs: every way a run can go round comes back to the poll
// function, its answer ends the run and the runs around it, and short runs never see it.
#include "tests/platform/amx/amx_test_support.h"

#include <functional>

namespace {

// What the poll function answers from its `StopFrom`-th call on, and how often it ran.
struct PollState {
    int Calls = 0;
    int StopFrom = 1 << 30;
};
PollState g_poll;

int Poll()
{
    ++g_poll.Calls;
    return g_poll.Calls >= g_poll.StopFrom ? AMX_ERR_INTERRUPT : AMX_ERR_NONE;
}

class HostPoll : public testing::Test {
protected:
    void SetUp() override
    {
        g_poll = PollState {};
        amx_SetPoll(Poll);
    }
    void TearDown() override { amx_SetPoll(nullptr); }
};

// A script whose main starts at the label "main"; `natives` are numbered in order, and each
// public starts at the label of its name.
std::vector<uint8_t> Image(const std::function<void(TestAssembler&)>& build,
    std::vector<std::string> natives = {}, const std::vector<std::string>& publics = {})
{
    TestAssembler a;
    a.Label("main");
    build(a);
    TestImage image;
    image.code = a.Code();
    image.main = a.Address("main");
    image.natives = std::move(natives);
    for (const std::string& name : publics)
        image.publics.emplace_back(name, a.Address(name));
    return image.Build();
}

// Loops made of instructions that go back: none of them ever ends by itself.
const struct {
    const char* Name;
    std::function<void(TestAssembler&)> Build;
} Endless[] = {
    { "jump", [](TestAssembler& a) { a.Op(NB_OP_JUMP, { "main" }); } },
    { "conditional jump",
        [](TestAssembler& a) { a.Op(NB_OP_CONST_PRI, { 1 }).Op(NB_OP_JNZ, { "main" }); } },
    { "jump through PRI",
        [](TestAssembler& a) { a.Op(NB_OP_CONST_PRI, { "main" }).Op(NB_OP_JUMP_PRI); } },
    { "switch",
        [](TestAssembler& a) {
            a.Op(NB_OP_CONST_PRI, { 7 }).Op(NB_OP_SWITCH, { "cases" });
            a.Label("cases").Op(NB_OP_CASETBL, { 1, "main", 7, "main" });
        } },
    { "relative jump", [](TestAssembler& a) { a.Op(NB_OP_JREL, { -8 }); } },
    { "signed comparison",
        [](TestAssembler& a) {
            a.Op(NB_OP_ZERO_PRI).Op(NB_OP_CONST_ALT, { 1 }).Op(NB_OP_JSLESS, { "main" });
        } },
    { "call without end",
        [](TestAssembler& a) {
            a.Op(NB_OP_CALL, { "body" }).Op(NB_OP_JUMP, { "main" });
            a.Label("body").Op(NB_OP_PROC).Op(NB_OP_RET);
        } },
};

TEST_F(HostPoll, EveryWayRoundComesBackToTheHostAndItsAnswerEndsTheRun)
{
    for (const auto& loop : Endless) {
        for (const bool metered : { false, true }) {
            SCOPED_TRACE(std::string(loop.Name) + (metered ? ", metered" : ""));
            LoadedMachine machine(Image(loop.Build));
            ASSERT_EQ(machine.Init, AMX_ERR_NONE);
            if (metered) {
                ASSERT_EQ(amx_SetStepBudget(&machine.Amx, int64_t(1) << 40), AMX_ERR_NONE);
            }
            g_poll = PollState { .Calls = 0, .StopFrom = 3 };
            const RegisterSnapshot before(machine.Amx);
            EXPECT_EQ(machine.Run(""), AMX_ERR_INTERRUPT);
            EXPECT_EQ(g_poll.Calls, 3);
            EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
        }
    }
}

// A native that runs the public "spin" nested, and keeps what it answered.
int g_nested_error = -1;
cell RunSpin(AMX* amx, const cell*)
{
    int index = -1;
    amx_FindPublic(amx, "spin", &index);
    cell result = 0;
    g_nested_error = amx_Exec(amx, &result, index, 0);
    return 0;
}

TEST_F(HostPoll, ARunEndedInsideANativeEndsTheRunsAroundItAtTheirNextTurn)
{
    // main calls the native, which runs "spin"; once back, main would spin as well.
    const std::vector<uint8_t> bytes = Image(
        [](TestAssembler& a) {
            a.Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_SYSREQ_C, { 0 }).Op(NB_OP_STACK, { 4 });
            a.Label("again").Op(NB_OP_JUMP, { "again" });
            a.Label("spin").Op(NB_OP_PROC).Label("round").Op(NB_OP_JUMP, { "round" });
        },
        { "run_spin" }, { "spin" });
    const AMX_NATIVE_INFO natives[] = { { "run_spin", RunSpin }, { nullptr, nullptr } };
    LoadedMachine machine(bytes, { natives });
    ASSERT_EQ(machine.Register, AMX_ERR_NONE);

    g_poll = PollState { .Calls = 0, .StopFrom = 1 };
    const RegisterSnapshot before(machine.Amx);
    EXPECT_EQ(machine.Run(""), AMX_ERR_INTERRUPT);
    EXPECT_EQ(g_nested_error, AMX_ERR_INTERRUPT);
    // One look inside the nested run after its turns, one at main's first turn after it.
    EXPECT_EQ(g_poll.Calls, 2);
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);

    // Once the host answers 0 again, runs go on as before.
    g_poll = PollState { .Calls = 0, .StopFrom = 1 << 30 };
    const std::vector<uint8_t> counting = Image([](TestAssembler& b) {
        b.Op(NB_OP_CONST_PRI, { 3 * AMX_POLL_INTERVAL });
        b.Label("loop").Op(NB_OP_ADD_C, { -1 }).Op(NB_OP_JNZ, { "loop" }).Op(NB_OP_HALT, { 0 });
    });
    LoadedMachine more(counting);
    EXPECT_EQ(more.Run(""), AMX_ERR_NONE);
    EXPECT_EQ(g_poll.Calls, 2);
}

// A native that runs the public "visit" twice, as the iteration natives walk two entities;
// "visit" calls it again: a tree of runs as deep as nesting goes, without end.
int g_walks = 0;
cell WalkTwice(AMX* amx, const cell*)
{
    // A machine that never stops the tree would keep the test for ever: this many is a
    // failure already.
    if (++g_walks > 64 * AMX_POLL_INTERVAL)
        return 0;
    int index = -1;
    amx_FindPublic(amx, "visit", &index);
    for (int i = 0; i < 2; ++i) {
        cell result = 0;
        amx_Exec(amx, &result, index, 0);
    }
    return 0;
}

TEST_F(HostPoll, OnceTheHostHasEndedARunNativesStartNoMoreRuns)
{
    const std::vector<uint8_t> bytes = Image(
        [](TestAssembler& a) {
            a.Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_SYSREQ_C, { 0 }).Op(NB_OP_STACK, { 4 });
            a.Label("again").Op(NB_OP_JUMP, { "again" });
            a.Label("visit").Op(NB_OP_PROC).Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_SYSREQ_C, { 0 });
            a.Op(NB_OP_STACK, { 4 }).Op(NB_OP_RETN);
        },
        { "walk" }, { "visit" });
    const AMX_NATIVE_INFO natives[] = { { "walk", WalkTwice }, { nullptr, nullptr } };
    LoadedMachine machine(bytes, { natives });
    ASSERT_EQ(machine.Register, AMX_ERR_NONE);
    const RegisterSnapshot before(machine.Amx);
    // The second run the host starts begins afresh, with its nested runs.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        g_walks = 0;
        g_poll = PollState { .Calls = 0, .StopFrom = 1 };
        EXPECT_EQ(machine.Run(""), AMX_ERR_INTERRUPT);
        EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
        // About one interval of finished runs before the first look, then the way back up.
        EXPECT_GT(g_walks, AMX_POLL_INTERVAL / 4);
        EXPECT_LT(g_walks, 4 * AMX_POLL_INTERVAL);
    }
}

TEST_F(HostPoll, RunsShorterThanTheIntervalNeverLookEvenOneAfterAnother)
{
    // Turns a little more than half the interval: two runs together pass it.
    const std::vector<uint8_t> bytes = Image([](TestAssembler& a) {
        a.Op(NB_OP_CONST_PRI, { AMX_POLL_INTERVAL / 2 + 100 });
        a.Label("loop").Op(NB_OP_ADD_C, { -1 }).Op(NB_OP_JNZ, { "loop" }).Op(NB_OP_HALT, { 0 });
    });
    LoadedMachine machine(bytes);
    g_poll = PollState { .Calls = 0, .StopFrom = 1 };
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(machine.Run(""), AMX_ERR_NONE) << "run " << run;
    EXPECT_EQ(g_poll.Calls, 0);

    // Jumps forward go round nothing: any number of them costs no turn.
    LoadedMachine forward(Image([](TestAssembler& a) {
        for (int i = 0; i < 3 * AMX_POLL_INTERVAL; ++i) {
            const std::string next = "next" + std::to_string(i);
            a.Op(NB_OP_CONST_PRI, { 1 }).Op(NB_OP_JNZ, { next.c_str() }).Label(next);
            a.Op(NB_OP_JUMP, { ("after" + std::to_string(i)).c_str() });
            a.Label("after" + std::to_string(i));
        }
        a.Op(NB_OP_HALT, { 0 });
    }));
    EXPECT_EQ(forward.Run(""), AMX_ERR_NONE);
    EXPECT_EQ(g_poll.Calls, 0);
}

} // namespace
