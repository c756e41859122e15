// Creating and deleting entities, and giving them textures.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbEntityCreationNatives[] = {
    NB_NATIVE_END,
};
