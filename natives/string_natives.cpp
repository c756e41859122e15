// Script strings and raw string helpers.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbStringNatives[] = {
    NB_NATIVE_END,
};
