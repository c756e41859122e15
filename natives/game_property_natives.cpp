// Game properties: named, typed values that live across levels.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbGamePropertyNatives[] = {
    NB_NATIVE_END,
};
