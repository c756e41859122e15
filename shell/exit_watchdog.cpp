// The thread that ends the program when an orderly close does not finish in time.
#include "shell/exit_watchdog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "core/termination.h"

namespace {
// What the pipe carries: a termination request (written by NbRequestTermination), or the
// end of the orderly close.
constexpr char Finished = 'F';

// Waits up to `timeout` (-1: for ever) for a byte; 0 when none came, also when a signal
// cut the wait short (the caller works out what is left of its time).
char NextByte(int descriptor, std::chrono::milliseconds timeout)
{
    pollfd waiting { descriptor, POLLIN, 0 };
    if (poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0)
        return 0;
    char byte = 0;
    return read(descriptor, &byte, 1) == 1 ? byte : 0;
}

// While a file is being written the deadline moves on with the clock and the time left
// stays as it was; each wait is at least this long, so that a close with no time left does
// not spin while its save runs.
constexpr std::chrono::milliseconds WhileWriting(100);
} // namespace

NbExitWatchdog::NbExitWatchdog(std::chrono::seconds grace, void (*restore)() noexcept)
    : Grace(grace)
    , Restore(restore)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    ReadEnd = ends[0];
    WriteEnd = ends[1];
    Thread = std::thread([this] { Watch(); });
    NbSetTerminationWakeUp(WriteEnd);
}

NbExitWatchdog::~NbExitWatchdog()
{
    NbSetTerminationWakeUp(-1);
    if (Thread.joinable()) {
        ssize_t ignored = write(WriteEnd, &Finished, 1);
        (void)ignored;
        Thread.join();
    }
    if (ReadEnd >= 0)
        close(ReadEnd);
    if (WriteEnd >= 0)
        close(WriteEnd);
}

void NbExitWatchdog::Watch()
{
    char byte = 0;
    while (byte == 0)
        byte = NextByte(ReadEnd, std::chrono::milliseconds(-1));
    if (byte == Finished)
        return;
    const auto requested = std::chrono::steady_clock::now();
    const int64_t writtenBefore = NbFileWriteTimeNs();
    for (;;) {
        // The grace is the close's own time: what a file write takes (a busy disk under the
        // final save of "Game.cnf") is added to it, and it never runs out during a write.
        const auto deadline
            = requested + Grace + std::chrono::nanoseconds(NbFileWriteTimeNs() - writtenBefore);
        auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (NbFileWriteInProgress())
            left = std::max(left, WhileWriting);
        else if (left.count() <= 0)
            break;
        // Each wait is for the time left, worked out afresh: another signal to this thread
        // ends a wait early and must not start the grace again.
        if (NextByte(ReadEnd, left) == Finished)
            return;
    }
    const std::string line = "nbengine: the program did not close within "
        + std::to_string(Grace.count()) + " seconds of the termination request; it ends now\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    if (Restore)
        Restore();
    _exit(EXIT_FAILURE);
}
