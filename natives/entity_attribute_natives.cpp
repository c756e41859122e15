// Entity attributes: flips, colour, transparency, hot spot, scale, rotation, filter, layer, flags.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbEntityAttributeNatives[] = {
    NB_NATIVE_END,
};
