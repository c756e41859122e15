// Fault code names and the running-script-code mark.
#include "core/fault.h"

#include <atomic>

namespace {
// The innermost marked name, one value shared by every thread; null while nothing is marked.
std::atomic<const char*> RunningScriptCode { nullptr };
static_assert(std::atomic<const char*>::is_always_lock_free, "read from signal handlers");
} // namespace

const char* NbFaultName(int code)
{
    switch (code) {
    case NbFaultAccessViolation:
        return "Access violation";
    case NbFaultDivideByZero:
        return "Divide by zero";
    case NbFaultIllegalInstruction:
        return "Illegal instruction";
    case NbFaultTerminationRequest:
        return "Termination request";
    case NbFaultAbnormalTermination:
        return "Abnormal termination";
    default:
        return "Unknown fault";
    }
}

// exchange puts the new name in and returns the previous one in one atomic step; the destructor
// stores that one back, so marks must end in the reverse order they began, as scoped objects do.
NbRunningScriptCode::NbRunningScriptCode(const char* name) noexcept
    : Outer(RunningScriptCode.exchange(name))
{
}

NbRunningScriptCode::~NbRunningScriptCode()
{
    RunningScriptCode.store(Outer);
}

const char* NbRunningScriptCode::Current() noexcept
{
    return RunningScriptCode.load();
}
