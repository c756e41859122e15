// The engine's natives as the script host registers them: every family's table, after
// the machine's float and core natives. Natives bind by name, so the families' order
// does not matter; no name is in two families.
#pragma once

#include <span>
#include <vector>

#include "platform/amx/amx.h"

struct NbNativeFamily {
    const char* Name; // the family's file is natives/<Name>_natives.cpp
    const AMX_NATIVE_INFO* Rows; // ends with an entry whose name is null
};

// Every family of the engine's natives.
std::span<const NbNativeFamily> GetNativeFamilies();
// Their tables, as the script host registers them.
std::vector<const AMX_NATIVE_INFO*> GetNativeTables();

// Makes the engine's natives the program's tables for every script loaded from now on (a
// step of start-up).
void InstallScriptNatives();
