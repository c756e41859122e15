// What the loader, the interpreter, the host operations and the native libraries share:
// the loaded program and the rules for touching script memory.
#pragma once

#include "platform/amx/amx.h"
#include "platform/amx/amx_opcodes.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little,
    "script memory is addressed as little-endian cells in host order");

// Instructions the loader substitutes for real ones after checking operands once.
enum NbAmxInternalOp : uint8_t {
    NB_XOP_BADADDR = NB_OP_COUNT, // a constant data address outside memory: error 5 when run
    NB_XOP_BADNATIVE, // a native index beyond the natives table: error 9 when run
    NB_XOP_SWITCH_DENSE, // a switch whose case values are consecutive: one indexed jump
    NB_XOP_END, // the slot after the last instruction: running off the code is error 6
    // Jumps to their own address or before it, which go round a loop: only these count a
    // turn for the host's poll (amx_SetPoll); forward jumps run as they are. JUMP and JREL
    // become BACK_JUMP, JZER to JSGEQ the BACK_ variant in the same order.
    NB_XOP_BACK_JUMP,
    NB_XOP_BACK_JZER,
    NB_XOP_BACK_JNZ,
    NB_XOP_BACK_JEQ,
    NB_XOP_BACK_JNEQ,
    NB_XOP_BACK_JLESS,
    NB_XOP_BACK_JLEQ,
    NB_XOP_BACK_JGRTR,
    NB_XOP_BACK_JGEQ,
    NB_XOP_BACK_JSLESS,
    NB_XOP_BACK_JSLEQ,
    NB_XOP_BACK_JSGRTR,
    NB_XOP_BACK_JSGEQ,
    NB_XOP_COUNT,
};
static_assert(NB_OP_JSGEQ - NB_OP_JZER == NB_XOP_BACK_JSGEQ - NB_XOP_BACK_JZER);

// Marks code cells that are operands, not the start of an instruction.
constexpr uint8_t kNbAmxNotInstruction = 0xFF;

// Free cells that must stay between heap and stack after STACK, HEAP, PROC and amx_Allot.
constexpr cell kNbAmxStackMargin = 64;

// The largest memory (data, heap and stack) a script may ask for.
constexpr int64_t kNbAmxMaxMemory = 64 << 20;

// Zero bytes after the top of the stack, so a native that reads a few more argument
// cells than the script passed stays inside the machine's memory.
constexpr size_t kNbAmxGuardBytes = 64;

// One slot per code cell. At an instruction start: the address of its handler in the
// interpreter (threaded code). At an operand: the operand sign-extended, except code
// targets, which hold the address of the target's slot.
using NbAmxSlot = uintptr_t;

struct NbAmxPublic {
    std::string name;
    cell address; // code address of the function
};

struct NbAmxNative {
    std::string name;
    AMX_NATIVE func; // null while unbound
};

struct NbAmxNamedValue {
    std::string name;
    cell value;
};

struct NbAmxProgram {
    // Header fields, as read from the file.
    uint16_t flags = 0;
    uint8_t file_version = 0;
    int32_t cod = 0;
    int32_t dat = 0;
    cell main_entry = -1; // code address of main, -1 when there is none
    cell hlw = 0; // data address of the heap's bottom (end of the data)
    cell stp = 0; // data address of the top of the stack (the sentinel cell)

    std::vector<cell> code; // the code cells as in the file (expanded)
    std::vector<uint8_t> ops; // per code cell: the instruction started there, or kNotInstruction
    std::vector<NbAmxSlot> slots; // threaded code, one more than code: NB_XOP_END
    std::vector<cell> memory; // data, heap, stack, the sentinel cell, then the guard bytes

    std::vector<NbAmxPublic> publics;
    std::vector<NbAmxNative> natives;
    std::vector<std::string> libraries;
    std::vector<NbAmxNamedValue> pubvars;
    std::vector<NbAmxNamedValue> tags;
    int unbound = 0; // natives still without a function

    bool metered = false; // threaded for the metered interpreter (a step budget is set)
    int64_t steps = 0; // steps left when metered
    int running = 0; // nesting depth of amx_Exec

    uint8_t* Memory() { return reinterpret_cast<uint8_t*>(memory.data()); }
    cell CodeBytes() const { return static_cast<cell>(code.size() * 4); }

    // True when `address` is a code address where an instruction starts.
    bool IsInstruction(ucell address) const
    {
        return address < code.size() * 4 && (address & 3) == 0
            && ops[address >> 2] != kNbAmxNotInstruction;
    }
};

// Cells are read and written through memcpy: script addresses need not be aligned.
inline cell NbAmxLoad(const uint8_t* memory, ucell address)
{
    cell value;
    std::memcpy(&value, memory + address, sizeof value);
    return value;
}

inline void NbAmxStore(uint8_t* memory, ucell address, cell value)
{
    std::memcpy(memory + address, &value, sizeof value);
}

// The address rule of the checked instructions and of amx_GetAddr: inside the data, the
// heap in use or the stack in use; the free space between heap and stack is not.
inline bool NbAmxIsValid(ucell address, cell hea, cell stk, cell stp)
{
    return address < static_cast<ucell>(stp)
        && !(address - static_cast<ucell>(hea) < static_cast<ucell>(stk - hea));
}

// A block of `size` bytes: every byte valid, where ending exactly at HEA or STP is fine.
inline bool NbAmxIsValidBlock(ucell address, ucell size, cell hea, cell stk, cell stp)
{
    const uint64_t end = uint64_t(address) + size;
    if (end > static_cast<ucell>(stp))
        return false;
    if (address < static_cast<ucell>(hea))
        return end <= static_cast<ucell>(hea);
    return address >= static_cast<ucell>(stk);
}

// Rewrites the instruction slots with the handlers of the interpreter that matches
// `program.metered`.
void NbAmxThreadCode(NbAmxProgram& program);

// Calls the debug hook (if any) for notification `code` and answers its result; 21 when
// no hook is installed.
int NbAmxNotify(AMX* amx, int code);
