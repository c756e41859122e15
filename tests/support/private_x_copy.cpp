// One display test run again on a private X server.
#include "tests/support/private_x_copy.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/x_server.h"

namespace {
const char* const CopyVariable = "NB_TEST_ON_PRIVATE_X";
}

bool NbRunningOnPrivateX()
{
    if (std::getenv(CopyVariable) != nullptr)
        return true;
    NbPrivateXServer server;
    if (!server.Ok()) {
        ADD_FAILURE() << "no private X server (Xvfb) could be started";
        return false;
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    NbChildOptions options;
    options.Args = { std::filesystem::read_symlink("/proc/self/exe").string(),
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name() };
    options.Environment = { { "DISPLAY", server.Name() }, { CopyVariable, "1" } };
    NbChildProcess copy(options);
    // A bound for a loaded machine, not a timing: the copy's own waits are shorter.
    if (!copy.Wait(std::chrono::seconds(100))) {
        ADD_FAILURE() << "the copy on the private X server did not end\n"
                      << copy.Stdout() << copy.Stderr();
        return false;
    }
    // A filter that matched nothing would pass too: the copy must have run this one test.
    const bool passed = copy.KilledBy == 0 && copy.ExitCode == 0
        && copy.Stdout().find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << "the copy on the private X server failed (exit " << copy.ExitCode
                        << ", signal " << copy.KilledBy << "):\n"
                        << copy.Stdout() << copy.Stderr();
    return false;
}
