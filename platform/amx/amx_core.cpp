// The core natives under their standard names: arguments of the calling function,
// strings, characters and small numeric helpers.
#include "platform/amx/amx_internal.h"

#include <chrono>
#include <climits>

namespace {

// Reads the cell at `address` when it lies inside memory (the frame cells of the caller
// follow no stricter rule), else raises error 5.
bool ReadFrameCell(AMX* amx, int64_t address, cell& value)
{
    if (address < 0 || address > amx->stp) {
        amx_RaiseError(amx, AMX_ERR_MEMACCESS);
        return false;
    }
    value = NbAmxLoad(amx->program->Memory(), static_cast<ucell>(address));
    return true;
}

// The script address of cell `index` of argument `arg` of the calling function, which
// variadic functions receive by address.
bool ArgumentCell(AMX* amx, cell arg, cell index, int64_t& address)
{
    cell base;
    if (!ReadFrameCell(amx, int64_t(amx->frm) + 12 + int64_t(arg) * 4, base))
        return false;
    address = int64_t(base) + int64_t(index) * 4;
    return true;
}

bool IsValidCell(AMX* amx, int64_t address)
{
    return address >= 0 && address <= UINT32_MAX
        && NbAmxIsValid(static_cast<ucell>(address), amx->hea, amx->stk, amx->stp);
}

// A script string argument as bytes; false when its address is not valid.
bool ReadString(AMX* amx, cell address, std::string& text)
{
    cell* source;
    int length;
    if (amx_GetAddr(amx, address, &source) != AMX_ERR_NONE
        || amx_StrLen(amx, source, &length) != AMX_ERR_NONE)
        return false;
    text.resize(static_cast<size_t>(length) + 1);
    amx_GetString(amx, text.data(), source, 0, text.size());
    text.resize(static_cast<size_t>(length));
    return true;
}

cell WriteString(AMX* amx, cell address, const std::string& text, int pack)
{
    cell* dest;
    if (amx_GetAddr(amx, address, &dest) != AMX_ERR_NONE
        || amx_SetString(amx, dest, text.c_str(), pack, 0) != AMX_ERR_NONE) {
        amx_RaiseError(amx, AMX_ERR_MEMACCESS);
        return 0;
    }
    return static_cast<cell>(text.size());
}

cell Numargs(AMX* amx, const cell*)
{
    cell bytes;
    if (!ReadFrameCell(amx, int64_t(amx->frm) + 8, bytes))
        return 0;
    return bytes / 4;
}

cell Getarg(AMX* amx, const cell* params)
{
    int64_t address;
    if (!ArgumentCell(amx, params[1], params[2], address))
        return 0;
    if (!IsValidCell(amx, address)) {
        amx_RaiseError(amx, AMX_ERR_MEMACCESS);
        return 0;
    }
    return NbAmxLoad(amx->program->Memory(), static_cast<ucell>(address));
}

// Answers 0 without writing when the argument's cell is not valid memory.
cell Setarg(AMX* amx, const cell* params)
{
    int64_t address;
    if (!ArgumentCell(amx, params[1], params[2], address))
        return 0;
    if (!IsValidCell(amx, address))
        return 0;
    NbAmxStore(amx->program->Memory(), static_cast<ucell>(address), params[3]);
    return 1;
}

cell Heapspace(AMX* amx, const cell*)
{
    return amx->stk - amx->hea;
}

cell Funcidx(AMX* amx, const cell* params)
{
    constexpr size_t kLongestName = 63;
    std::string name;
    if (!ReadString(amx, params[1], name))
        return -1;
    if (name.size() > kLongestName) {
        amx_RaiseError(amx, AMX_ERR_NATIVE);
        return 0;
    }
    int index;
    if (amx_FindPublic(amx, name.c_str(), &index) != AMX_ERR_NONE)
        return -1;
    return index;
}

cell Strlen(AMX* amx, const cell* params)
{
    cell* text;
    int length = 0;
    if (amx_GetAddr(amx, params[1], &text) == AMX_ERR_NONE)
        amx_StrLen(amx, text, &length);
    return length;
}

// Both read the whole source before writing, so source and destination may overlap.
cell Strpack(AMX* amx, const cell* params)
{
    std::string text;
    if (!ReadString(amx, params[2], text)) {
        amx_RaiseError(amx, AMX_ERR_MEMACCESS);
        return 0;
    }
    return WriteString(amx, params[1], text, 1);
}

cell Strunpack(AMX* amx, const cell* params)
{
    std::string text;
    if (!ReadString(amx, params[2], text)) {
        amx_RaiseError(amx, AMX_ERR_MEMACCESS);
        return 0;
    }
    return WriteString(amx, params[1], text, 0);
}

cell Swapchars(AMX*, const cell* params)
{
    const auto c = static_cast<ucell>(params[1]);
    return static_cast<cell>((c >> 24) | ((c >> 8) & 0xFF00u) | ((c << 8) & 0xFF0000u) | (c << 24));
}

// Case changes only for the ASCII letters, whatever the locale: the engine folds case
// the same way everywhere.
cell Tolower(AMX*, const cell* params)
{
    const cell c = params[1];
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

cell Toupper(AMX*, const cell* params)
{
    const cell c = params[1];
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// A linear congruential generator shared by all machines, seeded from the clock when
// first used: scripts cannot rely on its sequence.
cell Random(AMX*, const cell* params)
{
    static uint64_t state = 0;
    static bool seeded = false;
    if (!seeded) {
        state = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        seeded = true;
    }
    state = state * 1103515245u + 12345u;
    const auto value = static_cast<cell>((state >> 16) & 0x7FFFFFFFu);
    const cell max = params[1];
    if (max == 0)
        return value;
    // The value is not negative, so the remainder lies between 0 and |max| - 1.
    return static_cast<cell>(int64_t(value) % max);
}

cell Min(AMX*, const cell* params)
{
    return params[1] < params[2] ? params[1] : params[2];
}

cell Max(AMX*, const cell* params)
{
    return params[1] > params[2] ? params[1] : params[2];
}

cell Clamp(AMX* amx, const cell* params)
{
    const cell value = params[1], low = params[2], high = params[3];
    if (low > high) {
        amx_RaiseError(amx, AMX_ERR_NATIVE);
        return 0;
    }
    return value < low ? low : value > high ? high : value;
}

} // namespace

const AMX_NATIVE_INFO amx_CoreNatives[] = {
    { "numargs", Numargs },
    { "getarg", Getarg },
    { "setarg", Setarg },
    { "heapspace", Heapspace },
    { "funcidx", Funcidx },
    { "strlen", Strlen },
    { "strpack", Strpack },
    { "strunpack", Strunpack },
    { "swapchars", Swapchars },
    { "tolower", Tolower },
    { "toupper", Toupper },
    { "random", Random },
    { "min", Min },
    { "max", Max },
    { "clamp", Clamp },
    { nullptr, nullptr },
};
