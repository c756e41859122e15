// Animation libraries and sequences of animated entities.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbAnimationNatives[] = {
    NB_NATIVE_END,
};
