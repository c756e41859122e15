// The order in which the full-screen trial tests depths and rates, and what it switches to.
#include <gtest/gtest.h>

#include "platform/display/display_mode.h"

namespace {
using Call = NbRecordingDisplayModes::Call;
using Kind = NbRecordingDisplayModes::CallKind;

// A rate of 0 is the form used when only the width, height and depth are probed.
Call Tested(int w, int h, int depth, int rate = 0)
{
    return { Kind::Test, { w, h, depth, rate } };
}
Call Applied(int w, int h, int depth, int rate)
{
    return { Kind::Apply, { w, h, depth, rate } };
}

// One scenario: the size asked for, the rule that decides which modes the recorder accepts, and
// the result, mode and exact call sequence expected.
struct TrialCase {
    const char* Name;
    int Width, Height;
    NbRecordingDisplayModes::Rule Accepts;
    NbFullScreenResult Result;
    NbDisplayMode Mode;
    std::vector<Call> Calls;
};

TEST(FullScreenTrial, TestsDepthsThenRatesBestFirstAndSwitchesToTheFirstThatFits)
{
    // Depths are tried as 32, 24 and 16 at rate 0 until one is accepted, then rates 85, 80, 75,
    // 70, 65 and 60 at that depth, and the first accepted rate is applied. A nullptr rule accepts
    // every mode. No accepted depth gives NoModeFits with depth and rate 0; an accepted depth with
    // no rate gives ModeKept at rate 0 and no Apply call.
    const TrialCase cases[] = {
        { "every mode fits", 800, 600, nullptr, NbFullScreenResult::ModeSwitched,
            { 800, 600, 32, 85 },
            { Tested(800, 600, 32), Tested(800, 600, 32, 85), Applied(800, 600, 32, 85) } },
        { "24 bits but not 32, at 75 Hz at most", 1024, 768,
            [](const NbDisplayMode& m) { return m.BitsPerPixel == 24 && m.RefreshRate <= 75; },
            NbFullScreenResult::ModeSwitched, { 1024, 768, 24, 75 },
            { Tested(1024, 768, 32), Tested(1024, 768, 24), Tested(1024, 768, 24, 85),
                Tested(1024, 768, 24, 80), Tested(1024, 768, 24, 75),
                Applied(1024, 768, 24, 75) } },
        { "no mode of that size", 1000, 700, [](const NbDisplayMode&) { return false; },
            NbFullScreenResult::NoModeFits, { 1000, 700, 0, 0 },
            { Tested(1000, 700, 32), Tested(1000, 700, 24), Tested(1000, 700, 16) } },
        { "16 bits fit but no rate does", 640, 480,
            [](const NbDisplayMode& m) { return m.BitsPerPixel == 16 && m.RefreshRate == 0; },
            NbFullScreenResult::ModeKept, { 640, 480, 16, 0 },
            { Tested(640, 480, 32), Tested(640, 480, 24), Tested(640, 480, 16),
                Tested(640, 480, 16, 85), Tested(640, 480, 16, 80), Tested(640, 480, 16, 75),
                Tested(640, 480, 16, 70), Tested(640, 480, 16, 65), Tested(640, 480, 16, 60) } },
        { "only 60 Hz, the last rate tried", 800, 600,
            [](const NbDisplayMode& m) { return m.RefreshRate == 0 || m.RefreshRate == 60; },
            NbFullScreenResult::ModeSwitched, { 800, 600, 32, 60 },
            { Tested(800, 600, 32), Tested(800, 600, 32, 85), Tested(800, 600, 32, 80),
                Tested(800, 600, 32, 75), Tested(800, 600, 32, 70), Tested(800, 600, 32, 65),
                Tested(800, 600, 32, 60), Applied(800, 600, 32, 60) } },
    };
    for (const TrialCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The recorder answers each Test with the case's rule and logs every call into Calls.
        NbRecordingDisplayModes modes(c.Accepts);
        NbFullScreenOutcome outcome = NbSwitchToFullScreenMode(modes, c.Width, c.Height);
        EXPECT_EQ(outcome.Result, c.Result);
        EXPECT_EQ(outcome.Mode, c.Mode);
        EXPECT_EQ(modes.Calls, c.Calls);
        // Changed is true only when the trial ended in an Apply.
        EXPECT_EQ(modes.Changed(), c.Result == NbFullScreenResult::ModeSwitched);
    }
}

TEST(FullScreenTrial, RestorePutsBackOnlyWhatWasChangedAndOnlyOnce)
{
    // Restore before any change records nothing.
    NbRecordingDisplayModes untouched;
    untouched.Restore();
    EXPECT_TRUE(untouched.Calls.empty());

    NbRecordingDisplayModes modes;
    NbSwitchToFullScreenMode(modes, 800, 600);
    modes.Restore();
    modes.Restore();
    // The switch records Test, Test and Apply, then one Restore; the second Restore adds no call.
    ASSERT_EQ(modes.Calls.size(), 4u);
    EXPECT_EQ(modes.Calls.back().Kind, Kind::Restore);
    EXPECT_FALSE(modes.Changed());
}
} // namespace
