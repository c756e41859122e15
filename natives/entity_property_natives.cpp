// An entity's named, typed user properties.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbEntityPropertyNatives[] = {
    NB_NATIVE_END,
};
