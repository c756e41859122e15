// Positions, sub-pixel shifts, the camera and screen/world conversions.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbPositionNatives[] = {
    NB_NATIVE_END,
};
