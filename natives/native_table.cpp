// The native table. A family adds its rows at their places in the fixed order scripts'
// tables were built with (each row's place is noted), so that the table reads the same
// as the list of names; tests check every row's name and order against that list.
#include "natives/native_table.h"

#include "script/native_table.h"
#include "natives/event_natives.h"
#include "natives/level_natives.h"

const AMX_NATIVE_INFO NbScriptNatives[] = {
    { "SetNextLevel", NbScript_SetNextLevel }, // 17
    { "StartTimer", NbScript_StartTimer }, // 28
    { "AddCommandEvent", NbScript_AddCommandEvent }, // 29
    { "RemoveEvent", NbScript_RemoveEvent }, // 30
    { "PostUserEvent", NbScript_PostUserEvent }, // 31
    { "CallUserEvent", NbScript_CallUserEvent }, // 32
    { "UserLogTrace", NbScript_UserLogTrace }, // 97
    { "SetEntityScript", NbScript_SetEntityScript }, // 135
    { "LoadLevel", NbScript_LoadLevel }, // 176
    { nullptr, nullptr },
};

void InstallScriptNatives()
{
    SetScriptNativeTables({ NbScriptNatives });
}
