// The engine's fault codes and the one exception type that carries them. Faults are
// detected by our own checks (the script machine, natives), never raised from signals.
#pragma once

#include <exception>

enum NbFaultCode : int {
    NbFaultAccessViolation = 0,
    NbFaultDivideByZero = 1,
    NbFaultIllegalInstruction = 2,
    NbFaultTerminationRequest = 3,
    NbFaultAbnormalTermination = 4,
};

// The words a fault message uses for a code ("Access violation", ...); "Unknown fault"
// for a code outside 0-4.
const char* NbFaultName(int code);

class NbFault : public std::exception {
public:
    explicit NbFault(int code)
        : Code(code)
    {
    }
    const char* what() const noexcept override { return NbFaultName(Code); }
    int Code;
};

// What script code runs now, so that a real crash can name it in its fault text. The
// script host marks each native and public it enters for the length of the call; nested
// marks put the outer one back. The name must stay valid while it is marked (native names
// are literals, public names live in the loaded script). Signal handlers read it, so it is
// one lock-free pointer.
class NbRunningScriptCode {
public:
    explicit NbRunningScriptCode(const char* name) noexcept;
    ~NbRunningScriptCode();
    NbRunningScriptCode(const NbRunningScriptCode&) = delete;
    NbRunningScriptCode& operator=(const NbRunningScriptCode&) = delete;

    // The innermost marked name; null when no script code runs.
    static const char* Current() noexcept;

private:
    const char* Outer;
};
