// What every native shares: its arguments (read safely, 0 beyond what the script passed),
// the script that called it and that script's owner, strings and references in script
// memory (written only inside it), float cells, and the native frame that reports a fault
// in the native's own name and lets the calling public go on.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fault.h"
#include "platform/amx/amx.h"

class NbScript;

// The arguments of one native call. Cells are numbered from 1 in declaration order; a cell
// the script did not pass reads as 0.
class NbNativeArgs {
public:
    NbNativeArgs(AMX* amx, const cell* params);
    int Count() const { return Passed; }
    cell operator[](int index) const { return index >= 1 && index <= Passed ? Params[index] : 0; }
    float Float(int index) const { return std::bit_cast<float>((*this)[index]); }
    uint32_t Handle(int index) const { return static_cast<uint32_t>((*this)[index]); }

private:
    const cell* Params;
    int Passed;
};

// Float cells are bit copies of single-precision floats, never conversions.
inline float NbCellToFloat(cell value)
{
    return std::bit_cast<float>(value);
}
inline cell NbFloatToCell(float value)
{
    return std::bit_cast<cell>(value);
}

// The script whose machine called the native (user data tag 1), or null when the machine
// belongs to no live script.
NbScript* NbNativeScript(AMX* amx);
// "Self": the handle of the calling script's owner; 0 for none (the pause script).
uint32_t NbNativeSelf(AMX* amx);

// Reads a string argument (packed or unpacked; one byte per character). An address the
// machine rejects gives the empty string. Runs in its own native frame.
std::string NbScript_GetStringParam(AMX* amx, cell address);
// Writes `text` unpacked (one character per cell, then a zero cell) at a script address.
// Only cells inside the script's memory are written: a text that does not fit is cut so
// that its zero cell is the last one that fits, and an address that does not resolve gets
// nothing. Returns the characters written.
int32_t NbSetStringResult(AMX* amx, cell address, std::string_view text);
// Stores one cell at a script address; false (nothing written) when it does not resolve.
bool NbSetReferenceCell(AMX* amx, cell address, cell value);

// Shows the native frame's fault text for `code`, naming the native's function.
void NbShowNativeFault(const char* functionName, int code);

// The native frame: runs `body` (returning the native's result) marked with the native's
// function name; a fault inside it is shown and the native answers `failure`.
template <typename Body> cell NbNativeFrame(const char* functionName, cell failure, Body&& body)
{
    NbRunningScriptCode mark(functionName);
    try {
        return body();
    } catch (const NbFault& fault) {
        NbShowNativeFault(functionName, fault.Code);
        return failure;
    }
}
