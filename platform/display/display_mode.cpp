// The full-screen mode trial and the recording stand-in.
#include "platform/display/display_mode.h"

// Tries depths in order 32, 24, 16 at the given size with the rate left open; the first depth that
// passes is the only one whose rates are tried, 85 down to 60. For example, a switcher that takes
// only 24 bits at 60 Hz sees tests of 32/0, 24/0, then 24 at 85 through 60, and one apply of
// 640x480x24@60.
NbFullScreenOutcome NbSwitchToFullScreenMode(NbDisplayModeSwitcher& switcher, int width, int height)
{
    for (int depth : NbFullScreenDepths) {
        NbDisplayMode mode { width, height, depth, 0 };
        if (!switcher.TestMode(mode))
            continue;
        for (int rate : NbFullScreenRates) {
            mode.RefreshRate = rate;
            if (!switcher.TestMode(mode))
                continue;
            // The first rate that passes ends the trial, whether the switch succeeds or not.
            if (switcher.ApplyMode(mode))
                return { NbFullScreenResult::ModeSwitched, mode };
            return { NbFullScreenResult::ModeKept, mode };
        }
        // The first fitting depth had no passing rate; the lower depths are not tried, and the
        // mode reported carries rate 0.
        return { NbFullScreenResult::ModeKept, NbDisplayMode { width, height, depth, 0 } };
    }
    // Depth and rate are both 0 when no depth passed.
    return { NbFullScreenResult::NoModeFits, NbDisplayMode { width, height, 0, 0 } };
}

NbRecordingDisplayModes::NbRecordingDisplayModes(Rule accepts)
    : Accepts(std::move(accepts))
{
}

bool NbRecordingDisplayModes::TestMode(const NbDisplayMode& mode)
{
    Calls.push_back({ CallKind::Test, mode });
    return !Accepts || Accepts(mode);
}

bool NbRecordingDisplayModes::ApplyMode(const NbDisplayMode& mode)
{
    Calls.push_back({ CallKind::Apply, mode });
    // A refused apply is still recorded but leaves Current and Switched as they were.
    if (Accepts && !Accepts(mode))
        return false;
    Current = mode;
    Switched = true;
    return true;
}

void NbRecordingDisplayModes::Restore()
{
    // Only an accepted apply makes Restore record anything; the recorded mode is the last one
    // applied, and Current goes back to all zeros.
    if (!Switched)
        return;
    Calls.push_back({ CallKind::Restore, Current });
    Current = NbDisplayMode {};
    Switched = false;
}

std::unique_ptr<NbDisplayModeSwitcher> NbOpenDisplayModes(const char* displayName)
{
    if (auto xrandr = NbOpenXRandRDisplayModes(displayName))
        return xrandr;
    return std::make_unique<NbRecordingDisplayModes>();
}
