// Level natives: naming the level that follows and asking for the switch to it, which the
// game loop makes at the end of its pass.
#pragma once

#include "platform/amx/amx.h"

cell NbScript_SetNextLevel(AMX* amx, const cell* params);
cell NbScript_LoadLevel(AMX* amx, const cell* params);
