// Native arguments, calling script, strings and references in script memory, fault texts.
#include "script/native_frame.h"

#include <algorithm>
#include <vector>

#include "core/app_core.h"
#include "core/latin1_text.h"
#include "script/script.h"

NbNativeArgs::NbNativeArgs(AMX* amx, const cell* params)
    : Params(params)
    , Passed(0)
{
    if (!params)
        return;
    // The count cell comes from the script: never believe more cells than the stack holds
    // between the arguments and its top.
    const int64_t claimed = params[0] / 4;
    // The count cell is the argument bytes, so it is divided by 4, and the stack's cells between
    // `stk` and `stp` less the count cell itself bound it: a claim of 12 bytes with 12 bytes on
    // the stack gives min(3, 2) = 2 arguments.
    const int64_t present = amx ? (int64_t(amx->stp) - amx->stk) / 4 - 1 : 0;
    // A negative count cell clamps to 0, so every index then reads as 0.
    Passed = static_cast<int>(std::clamp<int64_t>(std::min(claimed, present), 0, INT32_MAX));
}

NbScript* NbNativeScript(AMX* amx)
{
    return NbScript::FromAmx(amx);
}

uint32_t NbNativeSelf(AMX* amx)
{
    const NbScript* script = NbScript::FromAmx(amx);
    // No live script behind the machine gives 0, the same as an owner-less script.
    return script ? script->GetOwnerHandle() : 0;
}

void NbShowNativeFault(const char* functionName, int code)
{
    std::string text;
    // Only codes from NbFaultAccessViolation to NbFaultAbnormalTermination get a fault text.
    if (code >= NbFaultAccessViolation && code <= NbFaultAbnormalTermination)
        text = std::string("Fatal Script Error: ") + NbFaultName(code) + " at " + functionName;
    if (HasAppCore())
        GetAppCore().ShowMessage(NbFromLatin1(text), "Message", wxOK | wxCENTRE);
}

std::string NbScript_GetStringParam(AMX* amx, cell address)
{
    static constexpr const char* kName = "NbScript_GetStringParam";
    NbRunningScriptCode mark(kName);
    try {
        cell* source = nullptr;
        if (amx_GetAddr(amx, address, &source) != AMX_ERR_NONE || !source)
            return {};
        int length = 0;
        // A failed or zero length returns empty before any copy is made.
        if (amx_StrLen(amx, source, &length) != AMX_ERR_NONE || length <= 0)
            return {};
        // One extra byte takes the terminator amx_GetString writes; the resize below drops it.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        if (amx_GetString(amx, text.data(), source, 0, text.size()) != AMX_ERR_NONE)
            return {};
        text.resize(static_cast<size_t>(length));
        return text;
    } catch (const NbFault& fault) {
        NbShowNativeFault(kName, fault.Code);
        return {};
    }
}

int32_t NbSetStringResult(AMX* amx, cell address, std::string_view text)
{
    // How many cells from `address` on lie in the script's memory, up to what the text needs.
    const size_t wanted = text.size() + 1;
    size_t fit = 0;
    cell* start = nullptr;
    // Each cell is resolved on its own until one fails or its address passes INT32_MAX, so the
    // text stops at the end of script memory.
    while (fit < wanted) {
        cell* at = nullptr;
        const int64_t where = int64_t(address) + int64_t(fit) * 4;
        if (where > INT32_MAX || amx_GetAddr(amx, static_cast<cell>(where), &at) != AMX_ERR_NONE)
            break;
        if (fit == 0)
            start = at;
        ++fit;
    }
    if (fit == 0)
        return 0;
    // The last cell that fits holds the zero: "abc" wants 4 cells, and if only 3 resolve then "ab"
    // is written and 2 is returned.
    const size_t characters = fit - 1;
    const std::string cut(text.substr(0, characters));
    amx_SetString(amx, start, cut.c_str(), 0, 0);
    return static_cast<int32_t>(characters);
}

bool NbSetReferenceCell(AMX* amx, cell address, cell value)
{
    cell* target = nullptr;
    if (amx_GetAddr(amx, address, &target) != AMX_ERR_NONE || !target)
        return false;
    *target = value;
    return true;
}
