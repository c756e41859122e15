// Collisions in an area, and walking the entities of the level or of an area.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbAreaNatives[] = {
    NB_NATIVE_END,
};
