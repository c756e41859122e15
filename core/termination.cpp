// The termination request: one lock-free flag, a wake-up byte, and a probe run now and then;
// and the time spent writing files, which the last resort of a close does not count.
#include "core/termination.h"

#include <atomic>
#include <cerrno>
#include <chrono>

#include <time.h>
#include <unistd.h>

namespace {
constexpr int64_t NotRequested = -1;

std::atomic<bool> Requested { false };
// When the first request came, in nanoseconds of the monotonic clock: whole milliseconds
// on both ends would make an age of 1,000 out of 999.1 real ones.
std::atomic<int64_t> RequestedAtNs { NotRequested };
std::atomic<int> WakeUp { -1 };
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free
        && std::atomic<int64_t>::is_always_lock_free,
    "set from signal handlers");

// clock_gettime, unlike the C++ clocks, is async-signal-safe; CLOCK_MONOTONIC is the clock
// steady_clock reads here.
int64_t MonotonicNs() noexcept
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// When the file write in progress began, and the time of the writes done.
constexpr int64_t NotWriting = -1;
std::atomic<int64_t> WriteStartedAtNs { NotWriting };
std::atomic<int64_t> WrittenNs { 0 };

void (*Probe)() = nullptr;
std::chrono::steady_clock::time_point LastProbe;
constexpr auto ProbeEvery = std::chrono::milliseconds(100);
} // namespace

void NbRequestTermination() noexcept
{
    int64_t none = NotRequested;
    RequestedAtNs.compare_exchange_strong(none, MonotonicNs());
    Requested.store(true);
    const int descriptor = WakeUp.load();
    if (descriptor >= 0) {
        const int savedErrno = errno;
        const char request = 'T';
        ssize_t ignored = write(descriptor, &request, 1);
        (void)ignored;
        errno = savedErrno;
    }
}

bool NbTerminationRequested() noexcept
{
    return Requested.load(std::memory_order_relaxed);
}

int64_t NbTerminationRequestAgeMs() noexcept
{
    const int64_t at = RequestedAtNs.load();
    return at == NotRequested ? -1 : (MonotonicNs() - at) / 1000000;
}

bool NbCheckTermination()
{
    if (NbTerminationRequested())
        return true;
    if (Probe != nullptr) {
        const auto now = std::chrono::steady_clock::now();
        if (now - LastProbe >= ProbeEvery) {
            LastProbe = now;
            Probe();
        }
    }
    return NbTerminationRequested();
}

void NbSetTerminationProbe(void (*probe)())
{
    Probe = probe;
}

void NbSetTerminationWakeUp(int descriptor) noexcept
{
    WakeUp.store(descriptor);
}

void NbBeginFileWrite() noexcept
{
    WriteStartedAtNs.store(MonotonicNs());
}

void NbEndFileWrite() noexcept
{
    // Added before the start is cleared: a reader between the two counts the write twice,
    // which errs on the side of the save, never once less.
    WrittenNs.fetch_add(MonotonicNs() - WriteStartedAtNs.load());
    WriteStartedAtNs.store(NotWriting);
}

bool NbFileWriteInProgress() noexcept
{
    return WriteStartedAtNs.load() != NotWriting;
}

int64_t NbFileWriteTimeNs() noexcept
{
    // The start is read first, for the same reason.
    const int64_t started = WriteStartedAtNs.load();
    const int64_t done = WrittenNs.load();
    return started == NotWriting ? done : done + (MonotonicNs() - started);
}

void NbClearTerminationRequest() noexcept
{
    Requested.store(false);
    RequestedAtNs.store(NotRequested);
}
