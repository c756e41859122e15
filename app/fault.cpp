// Fault code names.
#include "app/fault.h"

const char* NbFaultName(int code)
{
    switch (code) {
    case NbFaultAccessViolation: return "Access violation";
    case NbFaultDivideByZero: return "Divide by zero";
    case NbFaultIllegalInstruction: return "Illegal instruction";
    case NbFaultTerminationRequest: return "Termination request";
    case NbFaultAbnormalTermination: return "Abnormal termination";
    // Any code outside the five enumerators, negative ones included, lands here, so every code
    // gets a non-null string.
    default: return "Unknown fault";
    }
}
