// The watchdog of the orderly close, each case in a forked copy of the test: a close that
// does not finish in time ends the process, display mode put back, with a line on standard
// error, also while other signals keep reaching its thread; one that finishes, or no
// request at all, leaves the process alone; and a file being written is never cut, nor its
// time counted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "core/termination.h"
#include "shell/exit_watchdog.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace {
using namespace std::chrono_literals;

// Where the forked copy's restore leaves its mark: a file, opened before the fork.
int RestoreMark = -1;
void MarkRestored() noexcept
{
    const char mark = 'R';
    ssize_t ignored = write(RestoreMark, &mark, 1);
    (void)ignored;
}

void Ignore(int) { }

// From now on SIGUSR1 reaches only the watchdog's thread (made before), every 300 ms.
void InterruptTheWatchdogOften()
{
    struct sigaction action = {};
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    std::thread([] {
        for (;;) {
            kill(getpid(), SIGUSR1);
            std::this_thread::sleep_for(300ms);
        }
    }).detach();
}

TEST(ExitWatchdog, EndsAProcessWhoseCloseDoesNotFinishInTime)
{
    // The watchdog gives the close two seconds.
    const struct {
        const char* Name;
        bool Requested;
        bool Interrupted; // another signal comes to the watchdog's thread every 300 ms
        std::chrono::seconds Busy; // before the watchdog is stopped (the close has finished)
        int ExitCode;
        bool Restored;
    } cases[] = {
        { "a close that hangs", true, false, 30s, 1, true },
        { "a close that hangs, other signals coming", true, true, 30s, 1, true },
        { "a close that finishes", true, false, 0s, 7, false },
        { "no request", false, false, 0s, 7, false },
        { "no request, busy for longer", false, false, 3s, 7, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        NbTempDir dir;
        const std::string errors = (dir / "stderr").string();
        RestoreMark = open((dir / "restored").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(RestoreMark, 0);
        const auto started = std::chrono::steady_clock::now();
        const NbForkedEnd end = NbRunForked([&] {
            if (!std::freopen(errors.c_str(), "w", stderr))
                return 3;
            NbClearTerminationRequest();
            {
                NbExitWatchdog watchdog(2s, &MarkRestored);
                if (c.Interrupted)
                    InterruptTheWatchdogOften();
                if (c.Requested)
                    NbRequestTermination();
                std::this_thread::sleep_for(c.Busy);
            }
            return 7;
        });
        close(RestoreMark);
        EXPECT_EQ(end.KilledBy, 0);
        EXPECT_EQ(end.ExitCode, c.ExitCode);
        EXPECT_EQ(NbTempDir::Read(dir / "restored"), c.Restored ? "R" : "");
        const std::string said = NbTempDir::Read(dir / "stderr");
        if (c.Restored) {
            EXPECT_EQ(said,
                "nbengine: the program did not close within 2 seconds of the termination "
                "request; it ends now\n");
            EXPECT_LT(std::chrono::steady_clock::now() - started, 15s) << "ended in time";
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST(ExitWatchdog, NeverCutsAFileWriteNorCountsItsTime)
{
    // The close of a two-second grace writes a file from its first second to its fourth:
    // the deadline moves on to the fifth.
    const struct {
        const char* Name;
        std::chrono::milliseconds After; // the rest of the close, after the write
        int ExitCode;
        bool Restored;
    } cases[] = {
        { "the close finishes after the write", 200ms, 7, false },
        { "the close hangs after the write", 30s, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        NbTempDir dir;
        RestoreMark = open((dir / "restored").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(RestoreMark, 0);
        const auto started = std::chrono::steady_clock::now();
        const NbForkedEnd end = NbRunForked([&] {
            if (!std::freopen((dir / "stderr").c_str(), "w", stderr))
                return 3;
            NbClearTerminationRequest();
            {
                NbExitWatchdog watchdog(2s, &MarkRestored);
                NbRequestTermination();
                std::this_thread::sleep_for(1s);
                NbBeginFileWrite();
                std::this_thread::sleep_for(3s);
                NbEndFileWrite();
                dir.Write("written", "whole");
                std::this_thread::sleep_for(c.After);
            }
            return 7;
        });
        close(RestoreMark);
        EXPECT_EQ(end.KilledBy, 0);
        EXPECT_EQ(end.ExitCode, c.ExitCode);
        EXPECT_EQ(NbTempDir::Read(dir / "written"), "whole") << "the write was cut";
        EXPECT_EQ(NbTempDir::Read(dir / "restored"), c.Restored ? "R" : "");
        if (c.Restored) {
            EXPECT_LT(std::chrono::steady_clock::now() - started, 15s) << "ended in time";
        }
    }
}

} // namespace
