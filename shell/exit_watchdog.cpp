// The thread that ends the program when an orderly close does not finish in time.
#include "shell/exit_watchdog.h"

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

// Waits up to `timeout` (-1: for ever) for a byte; 0 when none came.
char NextByte(int descriptor, int timeout)
{
    pollfd waiting { descriptor, POLLIN, 0 };
    for (;;) {
        const int ready = poll(&waiting, 1, timeout);
        if (ready == 0)
            return 0;
        if (ready < 0)
            continue; // interrupted by a signal
        char byte = 0;
        if (read(descriptor, &byte, 1) == 1)
            return byte;
    }
}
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
    if (NextByte(ReadEnd, -1) == Finished)
        return;
    const auto deadline = std::chrono::steady_clock::now() + Grace;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const char byte = left.count() > 0 ? NextByte(ReadEnd, static_cast<int>(left.count())) : 0;
        if (byte == Finished)
            return;
        if (byte == 0)
            break;
    }
    const std::string line = "nbengine: the program did not close within "
        + std::to_string(Grace.count()) + " seconds of the termination request; it ends now\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    if (Restore)
        Restore();
    _exit(EXIT_FAILURE);
}
