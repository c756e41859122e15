// The program's own native tables, which every script's machine registers after the
// machine's float and core natives. The script host sits below the natives, so the layer
// that builds them installs them here at start-up (InstallScriptNatives in
// script/natives/native_table.h); until then scripts bind only the machine's natives.
#pragma once

#include <vector>

#include "platform/amx/amx.h"

// Each table ends with an entry whose name is null; they are registered in this order.
void SetScriptNativeTables(std::vector<const AMX_NATIVE_INFO*> tables);
const std::vector<const AMX_NATIVE_INFO*>& GetScriptNativeTables();
