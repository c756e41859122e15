// The termination request as long work sees it: one flag, a byte to wake whoever waits on
// it, and a probe that runs now and then, never on every look.
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/termination.h"

namespace {
using namespace std::chrono_literals;

int g_probes = 0;
bool g_probeRequests = false;
void CountingProbe()
{
    ++g_probes;
    if (g_probeRequests)
        NbRequestTermination();
}

class Termination : public testing::Test {
protected:
    void SetUp() override
    {
        g_probes = 0;
        g_probeRequests = false;
        NbSetTerminationProbe(CountingProbe);
        // The probe has not run for a while before each test.
        std::this_thread::sleep_for(150ms);
    }
    void TearDown() override
    {
        NbSetTerminationProbe(nullptr);
        NbSetTerminationWakeUp(-1);
        NbClearTerminationRequest();
    }
};

TEST_F(Termination, TheProbeRunsAtMostEveryTenthOfASecondAndItsRequestCounts)
{
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; ++i)
        EXPECT_FALSE(NbCheckTermination());
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(g_probes, 1);
    EXPECT_LE(g_probes, 1 + took / 100ms) << "looks in quick succession share one probe";
    std::this_thread::sleep_for(150ms);
    g_probeRequests = true;
    EXPECT_TRUE(NbCheckTermination());
    EXPECT_EQ(g_probes, 2);
    EXPECT_TRUE(NbTerminationRequested());
    // Once requested, the answer needs no probe.
    EXPECT_TRUE(NbCheckTermination());
    EXPECT_EQ(g_probes, 2);
}

TEST_F(Termination, EachRequestWakesTheDescriptorAndTheRequestStays)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    NbSetTerminationWakeUp(ends[1]);
    EXPECT_FALSE(NbTerminationRequested());
    NbRequestTermination();
    NbRequestTermination();
    char bytes[4] = {};
    EXPECT_EQ(read(ends[0], bytes, sizeof bytes), 2);
    EXPECT_TRUE(NbTerminationRequested());
    EXPECT_TRUE(NbCheckTermination());
    NbSetTerminationWakeUp(-1);
    close(ends[0]);
    close(ends[1]);
}

// The age decides when a script run is cut: it may lag the real time by under a
// millisecond, never run ahead of it, or a run would be cut before its second was up.
TEST_F(Termination, TheRequestsAgeIsNeverAheadOfTheTimeSinceIt)
{
    EXPECT_EQ(NbTerminationRequestAgeMs(), -1);
    const auto before = std::chrono::steady_clock::now();
    NbRequestTermination();
    // Long enough to cross many millisecond boundaries at every phase of the clock.
    while (std::chrono::steady_clock::now() - before < 50ms) {
        const int64_t age = NbTerminationRequestAgeMs();
        const auto elapsed = std::chrono::steady_clock::now() - before;
        ASSERT_LE(std::chrono::milliseconds(age), elapsed);
    }
    NbRequestTermination();
    EXPECT_GE(NbTerminationRequestAgeMs(), 49) << "a later request keeps the first one's time";
}

} // namespace
