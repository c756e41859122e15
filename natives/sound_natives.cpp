// Sounds and background music.
#include "natives/native_call.h"
#include "natives/native_families.h"

const AMX_NATIVE_INFO NbSoundNatives[] = {
    NB_NATIVE_END,
};
