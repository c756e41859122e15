// Selectors: named sets of entities.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbSelectorNatives[] = {
    NB_NATIVE_END,
};
