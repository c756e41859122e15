// Finding entities: by name, by id, self; identity and counters.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbEntityLookupNatives[] = {
    NB_NATIVE_END,
};
