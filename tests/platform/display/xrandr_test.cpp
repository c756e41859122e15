// The XRandR back end against a real X server (a private Xvfb offered extra modes).
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/display/display_mode.h"
#include "tests/support/child_process.h"
#include "tests/support/x_server.h"

namespace {

TEST(XRandRDisplayModes, AServerWithoutRatesGetsTheRecordingStandIn)
{
    NbPrivateXServer server;
    ASSERT_TRUE(server.Ok());
    // On a bare server with no added modes, the XRandR opener returns nullptr, while
    // NbOpenDisplayModes falls back to NbRecordingDisplayModes.
    EXPECT_EQ(NbOpenXRandRDisplayModes(server.Name().c_str()), nullptr);
    auto modes = NbOpenDisplayModes(server.Name().c_str());
    ASSERT_NE(modes, nullptr);
    EXPECT_NE(dynamic_cast<NbRecordingDisplayModes*>(modes.get()), nullptr);
    // No X server at all: the stand-in too, never a failure.
    auto noServer = NbOpenDisplayModes(":999");
    EXPECT_NE(dynamic_cast<NbRecordingDisplayModes*>(noServer.get()), nullptr);
}

TEST(XRandRDisplayModes, SwitchesToTheBestOfferedRateAndRestores)
{
    NbPrivateXServer server;
    ASSERT_TRUE(server.Ok());
    // 800x600 is offered at 60 and 75 Hz; the desktop mode recorded here is what Restore must
    // bring back.
    ASSERT_TRUE(NbAddScreenModes(server.Name(), 800, 600, { 60, 75 }));
    const NbScreenMode desktop = NbCurrentScreenMode(server.Name());
    // The server's desktop is 1280 wide, so a later 800-wide reading can only come from the
    // switch.
    ASSERT_EQ(desktop.Width, 1280);

    auto modes = NbOpenXRandRDisplayModes(server.Name().c_str());
    ASSERT_NE(modes, nullptr);
    // 1000x700 is not offered, so nothing is switched and Changed stays false.
    EXPECT_EQ(NbSwitchToFullScreenMode(*modes, 1000, 700).Result, NbFullScreenResult::NoModeFits);
    EXPECT_FALSE(modes->Changed());

    NbFullScreenOutcome outcome = NbSwitchToFullScreenMode(*modes, 800, 600);
    EXPECT_EQ(outcome.Result, NbFullScreenResult::ModeSwitched);
    // Rates are tried from 85 down, so 75 is the first offered rate that fits; the server is then
    // asked directly which mode it shows.
    EXPECT_EQ(outcome.Mode, (NbDisplayMode { 800, 600, 32, 75 }));
    EXPECT_EQ(NbCurrentScreenMode(server.Name()), (NbScreenMode { 800, 600, 75 }));

    modes->Restore();
    EXPECT_EQ(NbCurrentScreenMode(server.Name()), desktop);
    EXPECT_FALSE(modes->Changed());
}

TEST(XRandRDisplayModes, ClosingTheLayerRestoresTheMode)
{
    NbPrivateXServer server;
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(NbAddScreenModes(server.Name(), 800, 600, { 60 }));
    const NbScreenMode desktop = NbCurrentScreenMode(server.Name());
    {
        auto modes = NbOpenXRandRDisplayModes(server.Name().c_str());
        ASSERT_NE(modes, nullptr);
        ASSERT_EQ(
            NbSwitchToFullScreenMode(*modes, 800, 600).Result, NbFullScreenResult::ModeSwitched);
    }
    // Leaving the scope destroys the layer, and that alone must restore the desktop mode.
    EXPECT_EQ(NbCurrentScreenMode(server.Name()), desktop);
}

TEST(XRandRDisplayModes, TheFaultPathRestoresWithoutXlib)
{
    NbPrivateXServer server;
    ASSERT_TRUE(server.Ok());
    ASSERT_TRUE(NbAddScreenModes(server.Name(), 800, 600, { 60 }));
    // The desktop mode is read in the parent before the child runs. In the child, exit code 3
    // means the switch failed and 4 means the server did not show 800 wide. _exit skips
    // destructors and atexit handlers, so only NbRestoreDisplayModeAfterFault can put the mode
    // back.
    const NbScreenMode desktop = NbCurrentScreenMode(server.Name());
    // A process that switches, then dies the way a fault ends it: only the signal-safe
    // restore runs, no destructor.
    EXPECT_EXIT(
        {
            auto modes = NbOpenXRandRDisplayModes(server.Name().c_str());
            if (!modes
                || NbSwitchToFullScreenMode(*modes, 800, 600).Result
                    != NbFullScreenResult::ModeSwitched)
                _exit(3);
            if (NbCurrentScreenMode(server.Name()).Width != 800)
                _exit(4);
            NbRestoreDisplayModeAfterFault();
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The server handles the request on its own time after the process has gone.
    EXPECT_TRUE(NbWaitUntil(
        [&] { return NbCurrentScreenMode(server.Name()) == desktop; }, std::chrono::seconds(5)));
}
} // namespace
