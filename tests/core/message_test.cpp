// The one message function: every box says its text on standard error too, and once the
// program is asked to end no box is shown at all.
#include <gtest/gtest.h>

#include "core/app_core.h"
#include "core/termination.h"
#include "tests/support/test_support.h"

namespace {

TEST(Messages, EveryBoxAlsoSaysItsTextOnStandardErrorAndNoneShowsOnceTheProgramEnds)
{
    NbTestAppCore core;
    core.Answer = wxYES;
    testing::internal::CaptureStderr();
    EXPECT_EQ(core.ShowMessage("Bad Levelfile version (9) !"), wxYES);
    EXPECT_EQ(core.ShowMessage("Level modified. Save?", "levels/a.level", wxYES_NO), wxYES);
    NbRequestTermination();
    EXPECT_EQ(core.ShowMessage("Fatal Script Error: Termination request at Call"), wxCANCEL);
    NbClearTerminationRequest();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Bad Levelfile version (9) !\n"
        "Level modified. Save?\n"
        "Fatal Script Error: Termination request at Call\n");
    ASSERT_EQ(core.Messages.size(), 2u) << "the last one was not shown";
    EXPECT_EQ(core.Messages[1].Caption, "levels/a.level");
}

} // namespace
