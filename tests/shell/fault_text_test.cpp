// What a fatal signal prints and does: the fault text naming the script code that ran,
// the clean-up, then the signal's own default action.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "core/fault.h"
#include "shell/signal_policy.h"

namespace {
TEST(FaultText, NamesTheFaultAndTheScriptCodeThatRan)
{
    const struct {
        int Signal;
        const char* Code;
        const char* Text;
    } cases[] = {
        { SIGSEGV, "SetPos", "Fatal Script Error: Access violation at SetPos\n" },
        { SIGFPE, "OnTimer", "Fatal Script Error: Divide by zero at OnTimer\n" },
        { SIGILL, nullptr, "Fatal Error! Illegal instruction\n" },
        { SIGABRT, nullptr, "Fatal Error! Abnormal termination\n" },
        { SIGTERM, "main", "Fatal Script Error: Termination request at main\n" },
        // A public's name comes from the script: nothing it holds reaches the terminal raw.
        { SIGSEGV, "a\x1b[2J\x7f\xffz", "Fatal Script Error: Access violation at a?[2J??z\n" },
    };
    for (const auto& c : cases) {
        char buffer[512];
        // The returned length bounds the text, so no terminating byte is relied on. As the last
        // case shows, each byte that is not plain printable text comes out as one '?'.
        const size_t length = NbFormatFaultText(c.Signal, c.Code, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, length), c.Text);
    }
    // A long name is cut, and the text never runs past the buffer.
    const std::string longName(5000, 'n');
    char small[24];
    // A 24-byte buffer is filled exactly to its size and never beyond it.
    EXPECT_EQ(NbFormatFaultText(SIGSEGV, longName.c_str(), small, sizeof small), sizeof small);
    char big[512];
    // With room to spare, the 5000-character name is still cut, keeping the text under 300 bytes.
    EXPECT_LT(NbFormatFaultText(SIGSEGV, longName.c_str(), big, sizeof big), 300u);
}

TEST(RunningScriptCode, MarksNestAndUnwind)
{
    // Current returns the innermost mark still in scope, and nullptr when there is none.
    EXPECT_EQ(NbRunningScriptCode::Current(), nullptr);
    {
        NbRunningScriptCode outer("main");
        EXPECT_STREQ(NbRunningScriptCode::Current(), "main");
        {
            NbRunningScriptCode inner("SetPos");
            EXPECT_STREQ(NbRunningScriptCode::Current(), "SetPos");
        }
        EXPECT_STREQ(NbRunningScriptCode::Current(), "main");
    }
    EXPECT_EQ(NbRunningScriptCode::Current(), nullptr);
}

// Uses only write, which may be called from inside a signal handler; "sizeof text - 1" leaves out
// the terminating NUL byte.
void CleanupForTest() noexcept
{
    const char text[] = "display restored\n";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    (void)ignored;
}

void FaultWhileScriptRuns(int how)
{
    // The policy is given an empty termination callback and this clean-up, and stays installed
    // while the fault happens.
    NbSignalPolicy policy([] {}, &CleanupForTest);
    NbRunningScriptCode native("SetPos");
    switch (how) {
    case 0: { // a real bad store, not a raised signal
        // volatile keeps the compiler from dropping the store to address 16, which must raise a
        // genuine SIGSEGV.
        volatile uintptr_t unmapped = 16;
        *reinterpret_cast<volatile int*>(unmapped) = 1;
        break;
    }
    case 1:
        std::abort();
    default:
        raise(SIGFPE);
    }
    // If the process survived, the death test would see exit code 0 instead of the expected
    // signal.
    _exit(0); // not reached
}

TEST(FatalSignalDeathTest, PrintsTheTextCleansUpThenDiesOfTheSignal)
{
    // The expected order is the fault text, then the clean-up's line, and then death by the same
    // signal.
    EXPECT_EXIT(FaultWhileScriptRuns(0), testing::KilledBySignal(SIGSEGV),
        "Fatal Script Error: Access violation at SetPos\ndisplay restored\n");
    EXPECT_EXIT(FaultWhileScriptRuns(1), testing::KilledBySignal(SIGABRT),
        "Fatal Script Error: Abnormal termination at SetPos\ndisplay restored\n");
    EXPECT_EXIT(FaultWhileScriptRuns(2), testing::KilledBySignal(SIGFPE),
        "Fatal Script Error: Divide by zero at SetPos\ndisplay restored\n");
}

void PreviousHandler(int)
{
    const char text[] = "previous handler\n";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    (void)ignored;
    // Exit code 7 shows that this handler, not the policy's, handled the signal.
    _exit(7);
}

TEST(FatalSignalDeathTest, ThePolicyPutsThePreviousHandlersBackWhenItGoes)
{
    // The policy is built and destroyed before raise, so SIGSEGV must reach PreviousHandler; the
    // anchored pattern allows only its line on standard error.
    EXPECT_EXIT(
        {
            signal(SIGSEGV, PreviousHandler);
            {
                NbSignalPolicy policy([] {}, &CleanupForTest);
            }
            raise(SIGSEGV);
        },
        testing::ExitedWithCode(7), "^previous handler\n$");
}
} // namespace
