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
    explicit NbFault(int code) : Code(code) {}
    const char* what() const noexcept override { return NbFaultName(Code); }
    int Code;
};
