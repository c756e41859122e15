// The engine's own native table, `NbScriptNatives`: every native family's functions under
// the names scripts declare them by (platform/amx/include/nbengine.inc), in the table's
// fixed order, ended by an entry whose name is null.
#pragma once

#include "platform/amx/amx.h"

extern const AMX_NATIVE_INFO NbScriptNatives[];

// Makes NbScriptNatives the program's table for every script loaded from now on (a step
// of start-up).
void InstallScriptNatives();
