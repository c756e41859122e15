// The termination request: one lock-free flag, a wake-up byte, and a probe run now and then.
#include "core/termination.h"

#include <atomic>
#include <cerrno>
#include <chrono>

#include <unistd.h>

namespace {
std::atomic<bool> Requested { false };
std::atomic<int> WakeUp { -1 };
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
    "set from signal handlers");

void (*Probe)() = nullptr;
std::chrono::steady_clock::time_point LastProbe;
constexpr auto ProbeEvery = std::chrono::milliseconds(100);
} // namespace

void NbRequestTermination() noexcept
{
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

void NbClearTerminationRequest() noexcept
{
    Requested.store(false);
}
