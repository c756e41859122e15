// Event and script natives: a script's own handlers and timers, events it raises for
// other scripts, and giving an entity a new script.
#pragma once

#include "platform/amx/amx.h"

cell NbScript_StartTimer(AMX* amx, const cell* params);
cell NbScript_AddCommandEvent(AMX* amx, const cell* params);
cell NbScript_RemoveEvent(AMX* amx, const cell* params);
cell NbScript_PostUserEvent(AMX* amx, const cell* params);
cell NbScript_CallUserEvent(AMX* amx, const cell* params);
cell NbScript_SetEntityScript(AMX* amx, const cell* params);
cell NbScript_UserLogTrace(AMX* amx, const cell* params);
