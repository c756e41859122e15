// Distances, visibility and line and triangle tests.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbGeometryNatives[] = {
    NB_NATIVE_END,
};
