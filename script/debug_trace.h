// The debug hook every script's machine gets, and the trace log it writes
// ("GorvashLog.txt" in the working directory, while "EnableTraceScriptDebug" is set).
#pragma once

#include "platform/amx/amx.h"

// Hands the notification to the NbScript that runs the machine; 21 for a machine that
// belongs to no live script.
int ScriptDebugHook(AMX* amx);

// The log is created (emptied) by the first record of a run and stays open; shut-down and
// tests close it, and the next record then starts the file afresh.
void CloseScriptTraceLog();
