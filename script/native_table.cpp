// The program's native tables as installed by the layer that builds them.
#include "script/native_table.h"

namespace {

std::vector<const AMX_NATIVE_INFO*>& Tables()
{
    static auto* tables = new std::vector<const AMX_NATIVE_INFO*>;
    return *tables;
}

} // namespace

void SetScriptNativeTables(std::vector<const AMX_NATIVE_INFO*> tables)
{
    Tables() = std::move(tables);
}

const std::vector<const AMX_NATIVE_INFO*>& GetScriptNativeTables()
{
    return Tables();
}
