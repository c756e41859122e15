// Fuzz target: arbitrary bytes loaded as a script image and, when they load, run under a
// step budget (main and the first publics, with natives that nest runs and pass strings),
// so hostile loops end. Nothing may crash or touch memory outside the machine's own.
#include "platform/amx/amx.h"

#include <cstring>

namespace {

// The loader accepts up to 64 MiB of script memory; the fuzzer keeps to small images so
// that a run of block copies over the whole memory at every step stays quick.
constexpr int32_t kLargestMemory = 64 << 10;
constexpr int64_t kStepsPerRun = 10000;

cell FuzzNest(AMX* amx, const cell* params)
{
    cell result = 0;
    amx_Exec(amx, &result, params[1], 1, params[2]);
    return result;
}

// Reads a string argument, writes it back into a destination array through the heap.
cell FuzzString(AMX* amx, const cell* params)
{
    cell* source;
    cell* dest;
    int length = 0;
    if (amx_GetAddr(amx, params[1], &source) != AMX_ERR_NONE
        || amx_StrLen(amx, source, &length) != AMX_ERR_NONE)
        return -1;
    char text[64];
    amx_GetString(amx, text, source, 0, sizeof text);
    cell address;
    cell* heap;
    if (amx_Allot(amx, 20, &address, &heap) == AMX_ERR_NONE) {
        amx_SetString(amx, heap, text, 1, 0);
        amx_Release(amx, address);
    }
    if (amx_GetAddr(amx, params[2], &dest) == AMX_ERR_NONE)
        amx_SetString(amx, dest, text, 0, 0);
    return length;
}

const AMX_NATIVE_INFO kFuzzNatives[] = {
    { "fuzz_nest", FuzzNest },
    { "fuzz_string", FuzzString },
    { nullptr, nullptr },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 28) {
        int32_t dat, stp;
        std::memcpy(&dat, data + 16, 4);
        std::memcpy(&stp, data + 24, 4);
        if (int64_t(stp) - dat > kLargestMemory)
            return 0;
    }
    AMX amx;
    if (amx_Init(&amx, data, size) != AMX_ERR_NONE)
        return 0;
    amx_Register(&amx, amx_FloatNatives, -1);
    amx_Register(&amx, amx_CoreNatives, -1);
    amx_Register(&amx, kFuzzNatives, -1);
    int publics = 0;
    amx_NumPublics(&amx, &publics);
    for (int index = -1; index < publics && index < 4; ++index) {
        amx_SetStepBudget(&amx, kStepsPerRun);
        cell result = 0;
        amx_Exec(&amx, &result, index, 2, index, -index * 4);
    }
    // The host's string operations on whatever the runs left in memory.
    for (cell address : { cell(0), amx.hlw - 4, amx.stk }) {
        cell* text;
        if (amx_GetAddr(&amx, address, &text) == AMX_ERR_NONE) {
            int length = 0;
            char copy[32];
            amx_StrLen(&amx, text, &length);
            amx_GetString(&amx, copy, text, 0, sizeof copy);
        }
    }
    amx_Cleanup(&amx);
    return 0;
}
