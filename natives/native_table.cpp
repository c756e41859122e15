// The installer: every family's table, registered for every script from start-up on.
#include "natives/native_table.h"

#include <iterator>

#include "natives/native_families.h"
#include "script/native_table.h"

namespace {

// Fifteen families, each name matching its table's file. A family left out here is neither listed
// by GetNativeFamilies nor registered by InstallScriptNatives.
const NbNativeFamily Families[] = {
    { "event", NbEventNatives },
    { "entity_lookup", NbEntityLookupNatives },
    { "entity_attribute", NbEntityAttributeNatives },
    { "entity_creation", NbEntityCreationNatives },
    { "entity_property", NbEntityPropertyNatives },
    { "game_property", NbGamePropertyNatives },
    { "position", NbPositionNatives },
    { "geometry", NbGeometryNatives },
    { "selector", NbSelectorNatives },
    { "area", NbAreaNatives },
    { "drawing", NbDrawingNatives },
    { "string", NbStringNatives },
    { "level", NbLevelNatives },
    { "sound", NbSoundNatives },
    { "animation", NbAnimationNatives },
};

} // namespace

std::span<const NbNativeFamily> GetNativeFamilies()
{
    // The span views this static array, so it stays valid for the whole program.
    return Families;
}

std::vector<const AMX_NATIVE_INFO*> GetNativeTables()
{
    std::vector<const AMX_NATIVE_INFO*> tables;
    // One pointer per family, in the array's order; each table keeps its own end row, so
    // registration can walk it to the null name.
    for (const NbNativeFamily& family : Families)
        tables.push_back(family.Rows);
    return tables;
}

void InstallScriptNatives()
{
    SetScriptNativeTables(GetNativeTables());
}
