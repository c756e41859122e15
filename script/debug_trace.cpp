// The debug hook: fills a script's debug tables from its debug information and, while
// "EnableTraceScriptDebug" is set, appends source-file and line-step records to the trace
// log. Scripts without debug information decline at initialisation and cost nothing after.
#include "script/debug_trace.h"

#include <cstdio>
#include <string>

#include "core/app_core.h"
#include "script/script.h"

namespace {

// The run's log, shared by every script; created by its first record.
std::FILE* TraceLog = nullptr;

void WriteTraceRecord(const std::string& record)
{
    if (!HasAppCore() || !GetAppCore().TraceScriptDebug)
        return;
    if (!TraceLog)
        TraceLog = std::fopen("GorvashLog.txt", "wb");
    if (!TraceLog)
        return; // the records are lost; play goes on
    std::fwrite(record.data(), 1, record.size(), TraceLog);
    // A trace is read after something went wrong: each record reaches the file at once.
    std::fflush(TraceLog);
}

// Symbol kinds and classes of the debug information.
constexpr int kSymbolVariable = 1;
constexpr int kSymbolArrayReference = 4;
constexpr int kSymbolFunction = 9;
constexpr int kClassLocal = 1;

} // namespace

int ScriptDebugHook(AMX* amx)
{
    NbScript* script = NbScript::FromAmx(amx);
    return script ? script->DebugTrace(amx) : AMX_ERR_DEBUG;
}

void CloseScriptTraceLog()
{
    if (TraceLog) {
        std::fclose(TraceLog);
        TraceLog = nullptr;
    }
}

int NbScript::DebugTrace(AMX* amx)
{
    uint16_t flags = 0;
    amx_Flags(amx, &flags);
    if (!(flags & AMX_FLAG_DEBUG))
        return AMX_ERR_DEBUG;
    const std::string name = amx->dbgname ? amx->dbgname : "";
    switch (amx->dbgcode) {
    case AMX_DBG_INIT:
        break;
    case AMX_DBG_FILE: {
        SourceFiles[amx->curfile] = name;
        WriteTraceRecord("Load Script Source " + FileName + " " + std::to_string(amx->curfile) + " "
            + name + "\r\n");
        break;
    }
    case AMX_DBG_LINE: {
        if (amx->flags & AMX_FLAG_BROWSE)
            break;
        const std::string record = "Step to line " + FileName + " " + std::to_string(amx->curfile)
            + " " + std::to_string(amx->curline) + "\r\n";
        if (HasAppCore())
            GetAppCore().TraceLine = record;
        WriteTraceRecord(record);
        break;
    }
    case AMX_DBG_SYMBOL: {
        const int kind = amx->dbgparam & 0xFF;
        const int symbolClass = amx->dbgparam >> 8;
        if (kind >= kSymbolVariable && kind <= kSymbolArrayReference) {
            if (symbolClass == kClassLocal) {
                // Locals are filed by absolute stack address; the sum wraps rather than
                // overflowing on a damaged file.
                amx->dbgaddr = static_cast<cell>(
                    static_cast<ucell>(amx->dbgaddr) + static_cast<ucell>(amx->frm));
                LocalSymbols[amx->dbgaddr] = name;
            } else {
                GlobalSymbols[amx->dbgaddr] = name;
            }
        } else if (kind == kSymbolFunction) {
            FunctionNames[amx->dbgaddr] = name;
        }
        break;
    }
    case AMX_DBG_CLRSYM:
    case AMX_DBG_CALL:
    case AMX_DBG_RETURN:
    case AMX_DBG_TERMINATE:
    case AMX_DBG_SRANGE:
    case AMX_DBG_SYMTAG:
        break;
    default:
        return AMX_ERR_DEBUG;
    }
    return AMX_ERR_NONE;
}
