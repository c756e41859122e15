// Every native family's table, each ending with NB_NATIVE_END. A family's table sits at
// the end of its own `<family>_natives.cpp`; the installer passes them all.
#pragma once

#include "platform/amx/amx.h"

extern const AMX_NATIVE_INFO NbEventNatives[];
extern const AMX_NATIVE_INFO NbEntityLookupNatives[];
extern const AMX_NATIVE_INFO NbEntityAttributeNatives[];
extern const AMX_NATIVE_INFO NbEntityCreationNatives[];
extern const AMX_NATIVE_INFO NbEntityPropertyNatives[];
extern const AMX_NATIVE_INFO NbGamePropertyNatives[];
extern const AMX_NATIVE_INFO NbPositionNatives[];
extern const AMX_NATIVE_INFO NbGeometryNatives[];
extern const AMX_NATIVE_INFO NbSelectorNatives[];
extern const AMX_NATIVE_INFO NbAreaNatives[];
extern const AMX_NATIVE_INFO NbDrawingNatives[];
extern const AMX_NATIVE_INFO NbStringNatives[];
extern const AMX_NATIVE_INFO NbLevelNatives[];
extern const AMX_NATIVE_INFO NbSoundNatives[];
extern const AMX_NATIVE_INFO NbAnimationNatives[];
