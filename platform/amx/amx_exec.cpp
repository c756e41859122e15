// The interpreter: the whole dispatch loop over the threaded code, and amx_Exec around it.
// Registers live in locals while the loop runs; they are written back to the AMX before
// a native or the debug hook runs, and every error leaves through one exit.
// Each handler ends in its own indirect jump (computed goto): on bench_amx this ran about
// 1.7 times as many instructions per second as one switch over the same handler bodies.
#include "platform/amx/amx_internal.h"

#include <cstdarg>
#include <utility>

namespace {

// Truncates through the unsigned type so overflow wraps instead of being signed overflow. Example:
// 0x7FFFFFFF + 1 becomes -2147483648.
inline cell Wrap(uint64_t value)
{
    return static_cast<cell>(static_cast<ucell>(value));
}

struct Division {
    cell quotient;
    cell remainder;
};

// Floored division: the quotient rounds toward minus infinity and the remainder takes the
// divisor's sign. 64-bit intermediates keep -2147483648 / -1 from trapping (it wraps).
inline Division FlooredDivide(cell dividend, cell divisor)
{
    // Example: -7 / 2 gives C++ quotient -3 and remainder -1. The remainder's sign differs from
    // the divisor's, so the result becomes -4 and 1. For 7 / -2, -3 and 1 become -4 and -1.
    int64_t quotient = int64_t(dividend) / divisor;
    int64_t remainder = int64_t(dividend) % divisor;
    if (remainder != 0 && (remainder < 0) != (divisor < 0)) {
        quotient -= 1;
        remainder += divisor;
    }
    // For -2147483648 / -1 the quotient 2147483648 wraps back to -2147483648.
    return { Wrap(uint64_t(quotient)), static_cast<cell>(remainder) };
}

struct NativeResult {
    int error;
    cell value;
};

// Slow paths, kept out of the loop so that its registers stay in machine registers.
[[gnu::noinline]] NativeResult CallNative(AMX* amx, NbAmxProgram& program, ucell index)
{
    // An unbound native ends the run with AMX_ERR_CALLBACK. params points at the stack top; the
    // core natives read their arguments from params[1] on.
    const AMX_NATIVE func = program.natives[index].func;
    if (!func)
        return { AMX_ERR_CALLBACK, 0 };
    // Cleared first so only what this native raises counts. It is cleared again after reading, so
    // the next native or an outer run does not inherit it.
    amx->error = AMX_ERR_NONE;
    const auto* params = reinterpret_cast<const cell*>(program.Memory() + amx->stk);
    const cell value = func(amx, params);
    const int error = amx->error;
    amx->error = AMX_ERR_NONE;
    return { error, value };
}

// Writes the interpreter's local registers back to the machine so the debug hook sees the current
// state.
[[gnu::noinline, gnu::cold]] int NotifyAt(
    AMX* amx, int code, cell pri, cell alt, cell frm, cell stk, cell hea, cell cip)
{
    amx->pri = pri;
    amx->alt = alt;
    amx->frm = frm;
    amx->stk = stk;
    amx->hea = hea;
    amx->cip = cip;
    return NbAmxNotify(amx, code);
}

// The host's poll function, and the turns left before the next look of the runs in progress
// on this thread; the nested runs of a native share one count. The count stays in memory
// rather than in a local of the interpreter: a register taken from the hot handlers cost
// more on bench_amx than the memory access costs at a turn.
AMX_POLL g_poll = nullptr;
// Starting at AMX_POLL_INTERVAL - 1, the count drops below zero on every AMX_POLL_INTERVAL-th
// turn. Example: with 4, the count goes 3, 2, 1, 0, -1, so the poll runs on the fourth turn.
thread_local int g_turns_left = AMX_POLL_INTERVAL - 1;
// What the poll function answered last inside the outermost run in progress, when that
// ended a run: runs that natives start meanwhile ask again before they begin.
thread_local int g_stopped_with = AMX_ERR_NONE;

// g_poll is read once; with no poll function nothing is ever stopped.
[[gnu::noinline, gnu::cold]] int PollHost()
{
    const AMX_POLL poll = g_poll;
    return poll ? poll() : AMX_ERR_NONE;
}

// Runs from `ip` until a HALT or an error. With `table` set, only hands out the handler
// addresses that threaded slots hold. The metered form counts every instruction against
// the program's step budget.
template <bool Metered>
int Interpret(
    AMX* amx, NbAmxProgram* program, const NbAmxSlot* ip, cell* retval, const void* const** table)
{
// Entries follow NB_AMX_OPCODES, and the ops after it fill up to NB_XOP_COUNT. The order must
// match the numbers held in ops, or slots would jump to the wrong handler.
#define NB_AMX_LABEL(name, mnemonic, count, kind, meaning) &&op_##name,
    static const void* const labels[NB_XOP_COUNT] = { NB_AMX_OPCODES(NB_AMX_LABEL) && op_BADADDR,
        &&op_BADNATIVE, &&op_SWITCH_DENSE, &&op_END, &&op_BACK_JUMP, &&op_BACK_JZER, &&op_BACK_JNZ,
        &&op_BACK_JEQ, &&op_BACK_JNEQ, &&op_BACK_JLESS, &&op_BACK_JLEQ, &&op_BACK_JGRTR,
        &&op_BACK_JGEQ, &&op_BACK_JSLESS, &&op_BACK_JSLEQ, &&op_BACK_JSGRTR, &&op_BACK_JSGEQ };
#undef NB_AMX_LABEL
    // Label addresses can only be taken inside this function, so threading calls it with a null
    // machine to get them. Each template instance has its own handlers, so code threaded for the
    // metered form cannot run under the other.
    if (table) {
        *table = labels;
        return AMX_ERR_NONE;
    }

    // Program constants cached for the loop; hlw and stp come from the program, not from the
    // machine.
    uint8_t* const mem = program->Memory();
    const NbAmxSlot* const code = program->slots.data();
    const uint8_t* const ops = program->ops.data();
    const ucell code_bytes = static_cast<ucell>(program->CodeBytes());
    const ucell natives = static_cast<ucell>(program->natives.size());
    const cell hlw = program->hlw;
    const cell stp = program->stp;
    const bool debugging = (amx->flags & AMX_FLAG_DEBUGGING) != 0;

    // Registers live in locals. The machine's copies are refreshed only before a native or a
    // notification, and SavedRegisters restores them once the run ends.
    cell pri = amx->pri;
    cell alt = amx->alt;
    cell frm = amx->frm;
    cell stk = amx->stk;
    cell hea = amx->hea;
    // The budget is kept local and written back before each native and at every exit; it is
    // reloaded after a native, so nested runs draw on the same budget.
    int64_t steps = program->steps;
    int error = AMX_ERR_NONE;
    ucell native = 0;
    int length = 0;

// Operand n is the nth slot after the instruction's own. Jump operands hold slot pointers that the
// loader resolved.
#define OPERAND(n) static_cast<cell>(ip[n])
#define TARGET(n) reinterpret_cast<const NbAmxSlot*>(ip[n])
// Turns a slot pointer back into a script code address. Example: slot 5 gives 20.
#define ADDRESS_OF(slot) static_cast<cell>(((slot)-code) * 4)
#define FAIL(code)                                                                                 \
    do {                                                                                           \
        error = (code);                                                                            \
        goto fail;                                                                                 \
    } while (0)
// When metered, the check comes before each instruction, so a budget of 0 fails the next
// instruction with AMX_ERR_BUDGET and leaves steps at 0.
#define DISPATCH()                                                                                 \
    do {                                                                                           \
        if constexpr (Metered) {                                                                   \
            if (steps <= 0)                                                                        \
                FAIL(AMX_ERR_BUDGET);                                                              \
            --steps;                                                                               \
        }                                                                                          \
        goto* reinterpret_cast<const void*>(*ip);                                                  \
    } while (0)
// A backward jump taken, a call, a computed jump or a switch counts a turn: no loop or
// recursion goes without one. Once the host has asked for the end, the runs around this
// one look at their next turn.
#define TURN()                                                                                     \
    do {                                                                                           \
        if (--g_turns_left < 0) [[unlikely]] {                                                     \
            g_turns_left = AMX_POLL_INTERVAL - 1;                                                  \
            if (const int polled = PollHost()) {                                                   \
                g_turns_left = 0;                                                                  \
                g_stopped_with = polled;                                                           \
                FAIL(polled);                                                                      \
            }                                                                                      \
        }                                                                                          \
    } while (0)
#define NEXT(n)                                                                                    \
    do {                                                                                           \
        ip += (n);                                                                                 \
        DISPATCH();                                                                                \
    } while (0)
#define LOAD(a) NbAmxLoad(mem, static_cast<ucell>(a))
#define STORE(a, v) NbAmxStore(mem, static_cast<ucell>(a), (v))
// Frame-relative and reference accesses: inside memory (the sentinel cell included).
#define FRAME(n) (static_cast<ucell>(frm) + static_cast<ucell>(OPERAND(n)))
// Only stp bounds these accesses. Compared as unsigned, a negative address looks huge and fails.
#define CHECK_INSIDE(a)                                                                            \
    if (static_cast<ucell>(a) > static_cast<ucell>(stp))                                           \
    FAIL(AMX_ERR_MEMACCESS)
// The checked instructions: data, heap in use or stack in use.
#define CHECK_VALID(a)                                                                             \
    if (!NbAmxIsValid(static_cast<ucell>(a), hea, stk, stp))                                       \
    FAIL(AMX_ERR_MEMACCESS)
// True only for an aligned code address that starts an instruction, so targets inside an operand
// are refused.
#define IS_INSTRUCTION(address)                                                                    \
    (static_cast<ucell>(address) < code_bytes && (static_cast<ucell>(address) & 3) == 0            \
        && ops[static_cast<ucell>(address) >> 2] != kNbAmxNotInstruction)
// Pushes never pass below the heap; pops never pass the top of the stack.
#define PUSH(v)                                                                                    \
    do {                                                                                           \
        const cell pushed_ = (v);                                                                  \
        if (stk - 4 < hea)                                                                         \
            FAIL(AMX_ERR_STACKERR);                                                                \
        stk -= 4;                                                                                  \
        STORE(stk, pushed_);                                                                       \
    } while (0)
// stk at or above stp means the stack holds nothing to pop.
#define POP(v)                                                                                     \
    do {                                                                                           \
        if (stk >= stp)                                                                            \
            FAIL(AMX_ERR_STACKLOW);                                                                \
        (v) = LOAD(stk);                                                                           \
        stk += 4;                                                                                  \
    } while (0)
#define NOTIFY(code, cip) NotifyAt(amx, (code), pri, alt, frm, stk, hea, (cip))
// Forward conditional jumps take no turn; the BACK_ handlers below take one when the jump is
// taken.
#define JUMP_IF(condition)                                                                         \
    do {                                                                                           \
        if (condition)                                                                             \
            ip = TARGET(1);                                                                        \
        else                                                                                       \
            ip += 2;                                                                               \
        DISPATCH();                                                                                \
    } while (0)
#define BACK_JUMP_IF(condition)                                                                    \
    do {                                                                                           \
        if (condition) {                                                                           \
            TURN();                                                                                \
            ip = TARGET(1);                                                                        \
        } else {                                                                                   \
            ip += 2;                                                                               \
        }                                                                                          \
        DISPATCH();                                                                                \
    } while (0)

    // The first dispatch enters the handler of the slot at ip.
    DISPATCH();

// Slots that are data or markers rather than runnable instructions end the run with
// AMX_ERR_INVINSTR.
op_NONE:
op_SYSREQ_D:
op_CASETBL:
op_END:
    FAIL(AMX_ERR_INVINSTR);
op_BADADDR:
    FAIL(AMX_ERR_MEMACCESS);
op_BADNATIVE:
    FAIL(AMX_ERR_CALLBACK);

op_LOAD_PRI:
    pri = LOAD(OPERAND(1));
    NEXT(2);
op_LOAD_ALT:
    alt = LOAD(OPERAND(1));
    NEXT(2);
op_LOAD_S_PRI : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    pri = LOAD(a);
    NEXT(2);
}
op_LOAD_S_ALT : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    alt = LOAD(a);
    NEXT(2);
}
// The cell at the operand holds a pointer, and that pointer is checked against stp before it is
// read.
op_LREF_PRI : {
    const cell a = LOAD(OPERAND(1));
    CHECK_INSIDE(a);
    pri = LOAD(a);
    NEXT(2);
}
op_LREF_ALT : {
    const cell a = LOAD(OPERAND(1));
    CHECK_INSIDE(a);
    alt = LOAD(a);
    NEXT(2);
}
// Two levels: the frame cell is checked, then the address it holds is checked.
op_LREF_S_PRI : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    const cell b = LOAD(a);
    CHECK_INSIDE(b);
    pri = LOAD(b);
    NEXT(2);
}
op_LREF_S_ALT : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    const cell b = LOAD(a);
    CHECK_INSIDE(b);
    alt = LOAD(b);
    NEXT(2);
}
// pri is a computed address, so it gets the stricter validity check rather than the stp bound.
op_LOAD_I:
    CHECK_VALID(pri);
    pri = LOAD(pri);
    NEXT(1);
// Reads 1, 2 or 4 bytes at pri, zero-extended; 2 bytes come in host order. Any other width leaves
// pri unchanged.
op_LODB_I : {
    CHECK_VALID(pri);
    const ucell a = static_cast<ucell>(pri);
    switch (OPERAND(1)) {
    case 1:
        pri = mem[a];
        break;
    case 2: {
        uint16_t value;
        std::memcpy(&value, mem + a, sizeof value);
        pri = value;
        break;
    }
    case 4:
        pri = LOAD(a);
        break;
    default:
        break;
    }
    NEXT(2);
}
op_CONST_PRI:
    pri = OPERAND(1);
    NEXT(2);
op_CONST_ALT:
    alt = OPERAND(1);
    NEXT(2);
// Only computes the frame variable's address; nothing is read, so nothing is checked.
op_ADDR_PRI:
    pri = static_cast<cell>(FRAME(1));
    NEXT(2);
op_ADDR_ALT:
    alt = static_cast<cell>(FRAME(1));
    NEXT(2);
op_STOR_PRI:
    STORE(OPERAND(1), pri);
    NEXT(2);
op_STOR_ALT:
    STORE(OPERAND(1), alt);
    NEXT(2);
op_STOR_S_PRI : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    STORE(a, pri);
    NEXT(2);
}
op_STOR_S_ALT : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    STORE(a, alt);
    NEXT(2);
}
op_SREF_PRI : {
    const cell a = LOAD(OPERAND(1));
    CHECK_INSIDE(a);
    STORE(a, pri);
    NEXT(2);
}
op_SREF_ALT : {
    const cell a = LOAD(OPERAND(1));
    CHECK_INSIDE(a);
    STORE(a, alt);
    NEXT(2);
}
op_SREF_S_PRI : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    const cell b = LOAD(a);
    CHECK_INSIDE(b);
    STORE(b, pri);
    NEXT(2);
}
op_SREF_S_ALT : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    const cell b = LOAD(a);
    CHECK_INSIDE(b);
    STORE(b, alt);
    NEXT(2);
}
op_STOR_I:
    CHECK_VALID(alt);
    STORE(alt, pri);
    NEXT(1);
// Writes the low 1, 2 or 4 bytes of pri at alt; any other width writes nothing.
op_STRB_I : {
    CHECK_VALID(alt);
    const ucell a = static_cast<ucell>(alt);
    switch (OPERAND(1)) {
    case 1:
        mem[a] = static_cast<uint8_t>(pri);
        break;
    case 2: {
        const auto value = static_cast<uint16_t>(pri);
        std::memcpy(mem + a, &value, sizeof value);
        break;
    }
    case 4:
        STORE(a, pri);
        break;
    default:
        break;
    }
    NEXT(2);
}
// alt is the array base and pri the index. Example: alt 0x200 and pri 3 read 0x20C.
op_LIDX : {
    const ucell a = static_cast<ucell>(alt) + static_cast<ucell>(pri) * 4;
    CHECK_VALID(a);
    pri = LOAD(a);
    NEXT(1);
}
// The shift is taken modulo 32; a shift of 2 gives the same address as LIDX.
op_LIDX_B : {
    const ucell a = static_cast<ucell>(alt) + (static_cast<ucell>(pri) << (OPERAND(1) & 31));
    CHECK_VALID(a);
    pri = LOAD(a);
    NEXT(2);
}
// Only the address is formed, wrapping at 32 bits; the access that follows does its own check.
op_IDXADDR:
    pri = Wrap(uint64_t(static_cast<ucell>(alt)) + static_cast<ucell>(pri) * 4u);
    NEXT(1);
op_IDXADDR_B:
    pri = Wrap(uint64_t(static_cast<ucell>(alt)) + (static_cast<ucell>(pri) << (OPERAND(1) & 31)));
    NEXT(2);
// Flips the low bits for operands below 4. Example: pri 0x100 with operand 1 becomes 0x103;
// operands of 4 or more leave pri as is.
op_ALIGN_PRI:
    if (static_cast<ucell>(OPERAND(1)) < 4)
        pri ^= 4 - OPERAND(1);
    NEXT(2);
op_ALIGN_ALT:
    if (static_cast<ucell>(OPERAND(1)) < 4)
        alt ^= 4 - OPERAND(1);
    NEXT(2);
// Copies a register chosen by number into pri: 6 gives the address of the next instruction, and
// unknown numbers leave pri unchanged.
op_LCTRL:
    switch (OPERAND(1)) {
    case 0:
        pri = program->cod;
        break;
    case 1:
        pri = program->dat;
        break;
    case 2:
        pri = hea;
        break;
    case 3:
        pri = stp;
        break;
    case 4:
        pri = stk;
        break;
    case 5:
        pri = frm;
        break;
    case 6:
        pri = ADDRESS_OF(ip + 2);
        break;
    default:
        break;
    }
    NEXT(2);
op_SCTRL:
    // Moving the heap or stack by hand gets the same guards as HEAP and STACK.
    switch (OPERAND(1)) {
    case 2:
        // The new heap top must be aligned, stay at least kNbAmxStackMargin below stk and not fall
        // under hlw.
        if (int64_t(pri) + kNbAmxStackMargin > stk || (pri & 3))
            FAIL(AMX_ERR_STACKERR);
        if (pri < hlw)
            FAIL(AMX_ERR_HEAPLOW);
        hea = pri;
        break;
    case 4:
        if (int64_t(hea) + kNbAmxStackMargin > pri || (pri & 3))
            FAIL(AMX_ERR_STACKERR);
        if (pri > stp)
            FAIL(AMX_ERR_STACKLOW);
        stk = pri;
        break;
    case 5:
        // frm is taken unchecked; each access through it is checked when it happens.
        frm = pri;
        break;
    case 6:
        // The target must start an instruction; the jump dispatches straight there.
        if (!IS_INSTRUCTION(pri))
            FAIL(AMX_ERR_INVINSTR);
        ip = code + static_cast<ucell>(pri) / 4;
        DISPATCH();
    default:
        break;
    }
    NEXT(2);
op_MOVE_PRI:
    pri = alt;
    NEXT(1);
op_MOVE_ALT:
    alt = pri;
    NEXT(1);
op_XCHG:
    std::swap(pri, alt);
    NEXT(1);
op_PUSH_PRI:
    PUSH(pri);
    NEXT(1);
op_PUSH_ALT:
    PUSH(alt);
    NEXT(1);
// A single check covers all count pushes. The 64-bit sum keeps huge counts from wrapping. Example:
// count 3 needs 12 bytes above hea.
op_PUSH_R : {
    const ucell count = static_cast<ucell>(OPERAND(1));
    if (int64_t(stk) - int64_t(count) * 4 < hea)
        FAIL(AMX_ERR_STACKERR);
    for (ucell k = 0; k < count; ++k) {
        stk -= 4;
        STORE(stk, pri);
    }
    NEXT(2);
}
op_PUSH_C:
    PUSH(OPERAND(1));
    NEXT(2);
op_PUSH:
    PUSH(LOAD(OPERAND(1)));
    NEXT(2);
op_PUSH_S : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    PUSH(LOAD(a));
    NEXT(2);
}
op_POP_PRI:
    POP(pri);
    NEXT(1);
op_POP_ALT:
    POP(alt);
    NEXT(1);
// A negative operand makes room for locals. The new top stays at least the margin above hea, and
// alt receives the old stk. Positive moves free locals, which a debugger hears as AMX_DBG_CLRSYM.
op_STACK : {
    const int64_t moved = int64_t(stk) + OPERAND(1);
    if (moved < int64_t(hea) + kNbAmxStackMargin || (moved & 3))
        FAIL(AMX_ERR_STACKERR);
    if (moved > stp)
        FAIL(AMX_ERR_STACKLOW);
    alt = stk;
    stk = static_cast<cell>(moved);
    if (debugging && OPERAND(1) > 0)
        NOTIFY(AMX_DBG_CLRSYM, ADDRESS_OF(ip + 2));
    NEXT(2);
}
// alt receives the old hea, which is the start of the block when the heap grows.
op_HEAP : {
    const int64_t moved = int64_t(hea) + OPERAND(1);
    if (moved + kNbAmxStackMargin > stk || (moved & 3))
        FAIL(AMX_ERR_STACKERR);
    if (moved < hlw)
        FAIL(AMX_ERR_HEAPLOW);
    alt = hea;
    hea = static_cast<cell>(moved);
    NEXT(2);
}
// frm then points at the saved frame: frm + 4 holds the return address, frm + 8 the argument byte
// count and frm + 12 the first argument. The margin check runs after the push.
op_PROC:
    PUSH(frm);
    frm = stk;
    if (hea + kNbAmxStackMargin > stk)
        FAIL(AMX_ERR_STACKERR);
    NEXT(1);
// Pops the saved frame, then the return address, which must start an instruction.
op_RET : {
    cell address;
    POP(frm);
    POP(address);
    if (!IS_INSTRUCTION(address))
        FAIL(AMX_ERR_MEMACCESS);
    ip = code + static_cast<ucell>(address) / 4;
    if (debugging) {
        amx->dbgparam = pri;
        NOTIFY(AMX_DBG_RETURN, address);
    }
    DISPATCH();
}
op_RETN : {
    cell address;
    POP(frm);
    POP(address);
    if (!IS_INSTRUCTION(address))
        FAIL(AMX_ERR_MEMACCESS);
    // Also drops the argument count cell and the arguments it counts. Example: a count of 8 moves
    // stk up by 12.
    const int64_t moved = int64_t(stk) + 4 + LOAD(stk);
    if (moved > stp)
        FAIL(AMX_ERR_STACKLOW);
    if (moved < hea || (moved & 3))
        FAIL(AMX_ERR_STACKERR);
    stk = static_cast<cell>(moved);
    ip = code + static_cast<ucell>(address) / 4;
    if (debugging) {
        amx->dbgparam = pri;
        NOTIFY(AMX_DBG_RETURN, address);
        NOTIFY(AMX_DBG_CLRSYM, address);
    }
    DISPATCH();
}
op_CALL:
    // The turn is taken before the push, so a run stopped here leaves the stack untouched.
    TURN();
    PUSH(ADDRESS_OF(ip + 2));
    ip = TARGET(1);
    if (debugging) {
        amx->dbgaddr = ADDRESS_OF(ip);
        NOTIFY(AMX_DBG_CALL, ADDRESS_OF(ip));
    }
    DISPATCH();
op_CALL_PRI:
    // The target is validated first. This instruction is one slot long, so the return address is
    // ip + 1.
    if (!IS_INSTRUCTION(pri))
        FAIL(AMX_ERR_INVINSTR);
    TURN();
    PUSH(ADDRESS_OF(ip + 1));
    ip = code + static_cast<ucell>(pri) / 4;
    if (debugging) {
        amx->dbgaddr = pri;
        NOTIFY(AMX_DBG_CALL, pri);
    }
    DISPATCH();
op_JUMP:
op_JREL: // the loader resolved the distance into a target
    ip = TARGET(1);
    DISPATCH();
op_JZER:
    JUMP_IF(pri == 0);
op_JNZ:
    JUMP_IF(pri != 0);
op_JEQ:
    JUMP_IF(pri == alt);
op_JNEQ:
    JUMP_IF(pri != alt);
// The unsigned comparisons differ from the JS ones for negatives. Example: pri -1 and alt 1 do not
// take JLESS, since 0xFFFFFFFF > 1, but do take JSLESS.
op_JLESS:
    JUMP_IF(static_cast<ucell>(pri) < static_cast<ucell>(alt));
op_JLEQ:
    JUMP_IF(static_cast<ucell>(pri) <= static_cast<ucell>(alt));
op_JGRTR:
    JUMP_IF(static_cast<ucell>(pri) > static_cast<ucell>(alt));
op_JGEQ:
    JUMP_IF(static_cast<ucell>(pri) >= static_cast<ucell>(alt));
op_JSLESS:
    JUMP_IF(pri < alt);
op_JSLEQ:
    JUMP_IF(pri <= alt);
op_JSGRTR:
    JUMP_IF(pri > alt);
op_JSGEQ:
    JUMP_IF(pri >= alt);
// Shift counts are taken modulo 32, as the hardware does.
op_SHL:
    pri = static_cast<cell>(static_cast<ucell>(pri) << (alt & 31));
    NEXT(1);
op_SHR:
    pri = static_cast<cell>(static_cast<ucell>(pri) >> (alt & 31));
    NEXT(1);
op_SSHR:
    // Arithmetic shift of the signed value. Example: -8 with count 1 gives -4.
    pri >>= alt & 31;
    NEXT(1);
op_SHL_C_PRI:
    pri = static_cast<cell>(static_cast<ucell>(pri) << (OPERAND(1) & 31));
    NEXT(2);
op_SHL_C_ALT:
    alt = static_cast<cell>(static_cast<ucell>(alt) << (OPERAND(1) & 31));
    NEXT(2);
op_SHR_C_PRI:
    pri = static_cast<cell>(static_cast<ucell>(pri) >> (OPERAND(1) & 31));
    NEXT(2);
op_SHR_C_ALT:
    alt = static_cast<cell>(static_cast<ucell>(alt) >> (OPERAND(1) & 31));
    NEXT(2);
op_SMUL:
op_UMUL: // the low 32 bits are the same either way
    pri = Wrap(uint64_t(static_cast<ucell>(pri)) * static_cast<ucell>(alt));
    NEXT(1);
// pri is divided by alt; the quotient goes to pri and the remainder to alt. The zero test comes
// first.
op_SDIV : {
    if (alt == 0)
        FAIL(AMX_ERR_DIVIDE);
    const Division d = FlooredDivide(pri, alt);
    pri = d.quotient;
    alt = d.remainder;
    NEXT(1);
}
// Roles swapped: alt is divided by pri, and the results land as in SDIV.
op_SDIV_ALT : {
    if (pri == 0)
        FAIL(AMX_ERR_DIVIDE);
    const Division d = FlooredDivide(alt, pri);
    pri = d.quotient;
    alt = d.remainder;
    NEXT(1);
}
op_UDIV : {
    if (alt == 0)
        FAIL(AMX_ERR_DIVIDE);
    // Unsigned division. Example: -1 / 2 gives 0x7FFFFFFF and remainder 1.
    const ucell dividend = static_cast<ucell>(pri), divisor = static_cast<ucell>(alt);
    pri = static_cast<cell>(dividend / divisor);
    alt = static_cast<cell>(dividend % divisor);
    NEXT(1);
}
op_UDIV_ALT : {
    if (pri == 0)
        FAIL(AMX_ERR_DIVIDE);
    const ucell dividend = static_cast<ucell>(alt), divisor = static_cast<ucell>(pri);
    pri = static_cast<cell>(dividend / divisor);
    alt = static_cast<cell>(dividend % divisor);
    NEXT(1);
}
op_ADD:
    pri = Wrap(uint64_t(static_cast<ucell>(pri)) + static_cast<ucell>(alt));
    NEXT(1);
op_SUB:
    pri = Wrap(uint64_t(static_cast<ucell>(pri)) - static_cast<ucell>(alt));
    NEXT(1);
op_SUB_ALT:
    pri = Wrap(uint64_t(static_cast<ucell>(alt)) - static_cast<ucell>(pri));
    NEXT(1);
op_AND:
    pri &= alt;
    NEXT(1);
op_OR:
    pri |= alt;
    NEXT(1);
op_XOR:
    pri ^= alt;
    NEXT(1);
op_NOT:
    // Logical not: 5 gives 0 and 0 gives 1.
    pri = pri == 0;
    NEXT(1);
op_NEG:
    // Wraps, so -2147483648 stays itself.
    pri = Wrap(0u - uint64_t(static_cast<ucell>(pri)));
    NEXT(1);
op_INVERT:
    pri = ~pri;
    NEXT(1);
op_ADD_C:
    pri = Wrap(uint64_t(static_cast<ucell>(pri)) + static_cast<ucell>(OPERAND(1)));
    NEXT(2);
op_SMUL_C:
    pri = Wrap(uint64_t(static_cast<ucell>(pri)) * static_cast<ucell>(OPERAND(1)));
    NEXT(2);
op_ZERO_PRI:
    pri = 0;
    NEXT(1);
op_ZERO_ALT:
    alt = 0;
    NEXT(1);
op_ZERO:
    STORE(OPERAND(1), 0);
    NEXT(2);
op_ZERO_S : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    STORE(a, 0);
    NEXT(2);
}
op_SIGN_PRI:
    // Sign-extends the low byte when its bit 7 is set. Example: 0x80 becomes 0xFFFFFF80; otherwise
    // pri is left as it is.
    if (pri & 0x80)
        pri = static_cast<cell>(static_cast<ucell>(pri) | 0xFFFFFF00u);
    NEXT(1);
op_SIGN_ALT:
    if (alt & 0x80)
        alt = static_cast<cell>(static_cast<ucell>(alt) | 0xFFFFFF00u);
    NEXT(1);
op_EQ:
    pri = pri == alt;
    NEXT(1);
op_NEQ:
    pri = pri != alt;
    NEXT(1);
op_LESS:
    pri = static_cast<ucell>(pri) < static_cast<ucell>(alt);
    NEXT(1);
op_LEQ:
    pri = static_cast<ucell>(pri) <= static_cast<ucell>(alt);
    NEXT(1);
op_GRTR:
    pri = static_cast<ucell>(pri) > static_cast<ucell>(alt);
    NEXT(1);
op_GEQ:
    pri = static_cast<ucell>(pri) >= static_cast<ucell>(alt);
    NEXT(1);
op_SLESS:
    pri = pri < alt;
    NEXT(1);
op_SLEQ:
    pri = pri <= alt;
    NEXT(1);
op_SGRTR:
    pri = pri > alt;
    NEXT(1);
op_SGEQ:
    pri = pri >= alt;
    NEXT(1);
op_EQ_C_PRI:
    pri = pri == OPERAND(1);
    NEXT(2);
op_EQ_C_ALT:
    // The comparison reads alt but the result goes to pri.
    pri = alt == OPERAND(1);
    NEXT(2);
op_INC_PRI:
    pri = Wrap(uint64_t(static_cast<ucell>(pri)) + 1);
    NEXT(1);
op_INC_ALT:
    alt = Wrap(uint64_t(static_cast<ucell>(alt)) + 1);
    NEXT(1);
op_INC:
    STORE(OPERAND(1), Wrap(uint64_t(static_cast<ucell>(LOAD(OPERAND(1)))) + 1));
    NEXT(2);
op_INC_S : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    STORE(a, Wrap(uint64_t(static_cast<ucell>(LOAD(a))) + 1));
    NEXT(2);
}
op_INC_I:
    CHECK_VALID(pri);
    STORE(pri, Wrap(uint64_t(static_cast<ucell>(LOAD(pri))) + 1));
    NEXT(1);
op_DEC_PRI:
    pri = Wrap(uint64_t(static_cast<ucell>(pri)) - 1);
    NEXT(1);
op_DEC_ALT:
    alt = Wrap(uint64_t(static_cast<ucell>(alt)) - 1);
    NEXT(1);
op_DEC:
    STORE(OPERAND(1), Wrap(uint64_t(static_cast<ucell>(LOAD(OPERAND(1)))) - 1));
    NEXT(2);
op_DEC_S : {
    const ucell a = FRAME(1);
    CHECK_INSIDE(a);
    STORE(a, Wrap(uint64_t(static_cast<ucell>(LOAD(a))) - 1));
    NEXT(2);
}
op_DEC_I:
    CHECK_VALID(pri);
    STORE(pri, Wrap(uint64_t(static_cast<ucell>(LOAD(pri))) - 1));
    NEXT(1);
op_MOVS : {
    const ucell size = static_cast<ucell>(OPERAND(1));
    // Both blocks of size bytes are checked before copying. memmove keeps overlapping blocks
    // correct.
    if (!NbAmxIsValidBlock(static_cast<ucell>(pri), size, hea, stk, stp)
        || !NbAmxIsValidBlock(static_cast<ucell>(alt), size, hea, stk, stp))
        FAIL(AMX_ERR_MEMACCESS);
    std::memmove(mem + static_cast<ucell>(alt), mem + static_cast<ucell>(pri), size);
    NEXT(2);
}
op_CMPS : {
    const ucell size = static_cast<ucell>(OPERAND(1));
    if (!NbAmxIsValidBlock(static_cast<ucell>(pri), size, hea, stk, stp)
        || !NbAmxIsValidBlock(static_cast<ucell>(alt), size, hea, stk, stp))
        FAIL(AMX_ERR_MEMACCESS);
    // Compares the block at alt with the block at pri, leaving -1, 0 or 1 in pri.
    const int order
        = std::memcmp(mem + static_cast<ucell>(alt), mem + static_cast<ucell>(pri), size);
    pri = order < 0 ? -1 : order > 0 ? 1 : 0;
    NEXT(2);
}
op_FILL : {
    // Rounds down to whole cells. Example: 10 becomes 8, so two cells get pri.
    const ucell size = static_cast<ucell>(OPERAND(1)) & ~3u;
    if (!NbAmxIsValidBlock(static_cast<ucell>(alt), size, hea, stk, stp))
        FAIL(AMX_ERR_MEMACCESS);
    for (ucell offset = 0; offset < size; offset += 4)
        STORE(static_cast<ucell>(alt) + offset, pri);
    NEXT(2);
}
op_HALT:
    if (retval)
        *retval = pri;
    // The operand becomes the run's result code. The exit skips fail, so cip is not updated.
    error = OPERAND(1);
    if (debugging) {
        amx->dbgaddr = ADDRESS_OF(ip + 2);
        amx->dbgparam = error;
        NOTIFY(AMX_DBG_TERMINATE, ADDRESS_OF(ip + 2));
    }
    goto done;
op_BOUNDS:
    // Unsigned, so negative indices fail too. Example: with bound 9, pri -1 fails and pri 9
    // passes.
    if (static_cast<ucell>(pri) > static_cast<ucell>(OPERAND(1)))
        FAIL(AMX_ERR_BOUNDS);
    NEXT(2);
op_SYSREQ_PRI:
    // Checked at run time because pri can hold any value. length records the instruction size, so
    // call_native can find where to resume.
    if (static_cast<ucell>(pri) >= natives)
        FAIL(AMX_ERR_CALLBACK);
    native = static_cast<ucell>(pri);
    length = 1;
    goto call_native;
op_SYSREQ_C:
    native = static_cast<ucell>(OPERAND(1)); // the loader checked the index
    length = 2;
    goto call_native;
op_FILE:
    // The operand is the byte size of the inline name. Example: 8 skips 2 + 2 slots.
    NEXT(2 + OPERAND(1) / 4);
op_LINE:
    // Always recorded. Under debugging, any non-zero answer from the hook ends the run.
    amx->curline = OPERAND(1);
    amx->curfile = OPERAND(2);
    if (debugging) {
        const int answer = NOTIFY(AMX_DBG_LINE, ADDRESS_OF(ip));
        if (answer != AMX_ERR_NONE)
            FAIL(answer);
    }
    NEXT(3);
op_SYMBOL:
    amx->dbgaddr = OPERAND(2);
    amx->dbgparam = OPERAND(3);
    // The name is read from code rather than slots, since slots hold handler addresses; it starts
    // 4 cells after the instruction.
    amx->dbgname = reinterpret_cast<const char*>(&program->code[(ip - code) + 4]);
    if (debugging)
        NOTIFY(AMX_DBG_SYMBOL, ADDRESS_OF(ip));
    NEXT(2 + OPERAND(1) / 4);
op_SRANGE:
    amx->dbgaddr = OPERAND(1);
    amx->dbgparam = OPERAND(2);
    if (debugging)
        NOTIFY(AMX_DBG_SRANGE, ADDRESS_OF(ip));
    NEXT(3);
op_SYMTAG:
    amx->dbgparam = OPERAND(1);
    if (debugging)
        NOTIFY(AMX_DBG_SYMTAG, ADDRESS_OF(ip));
    NEXT(2);
op_JUMP_PRI:
    if (!IS_INSTRUCTION(pri))
        FAIL(AMX_ERR_INVINSTR);
    TURN();
    ip = code + static_cast<ucell>(pri) / 4;
    DISPATCH();
op_SWITCH : {
    // The case table: CASETBL, count, default target, then (value, target) records; the
    // first record equal to PRI wins.
    TURN();
    const NbAmxSlot* const cases = TARGET(1);
    const cell records = static_cast<cell>(cases[1]);
    ip = reinterpret_cast<const NbAmxSlot*>(cases[2]);
    for (cell k = 0; k < records; ++k) {
        if (static_cast<cell>(cases[3 + 2 * k]) == pri) {
            ip = reinterpret_cast<const NbAmxSlot*>(cases[4 + 2 * k]);
            break;
        }
    }
    DISPATCH();
}
op_SWITCH_DENSE : {
    TURN();
    const NbAmxSlot* const cases = TARGET(1);
    // Example: with a first value of 10 and 3 records, pri 12 gives index 2, read from cases[8].
    // pri 9 wraps to 0xFFFFFFFF and takes the default.
    const ucell index = static_cast<ucell>(pri) - static_cast<ucell>(cases[3]);
    if (index < static_cast<ucell>(cases[1]))
        ip = reinterpret_cast<const NbAmxSlot*>(cases[4 + 2 * index]);
    else
        ip = reinterpret_cast<const NbAmxSlot*>(cases[2]);
    DISPATCH();
}
op_SWAP_PRI : {
    // Swaps pri with the top stack cell without moving stk.
    const cell value = LOAD(stk);
    STORE(stk, pri);
    pri = value;
    NEXT(1);
}
op_SWAP_ALT : {
    const cell value = LOAD(stk);
    STORE(stk, alt);
    alt = value;
    NEXT(1);
}
op_PUSHADDR:
    PUSH(static_cast<cell>(FRAME(1)));
    NEXT(2);
op_NOP:
    NEXT(1);
// Jumps back, which count a turn (kept apart from the other handlers, which they would
// otherwise move about in the code).
op_BACK_JUMP:
    TURN();
    ip = TARGET(1);
    DISPATCH();
op_BACK_JZER:
    BACK_JUMP_IF(pri == 0);
op_BACK_JNZ:
    BACK_JUMP_IF(pri != 0);
op_BACK_JEQ:
    BACK_JUMP_IF(pri == alt);
op_BACK_JNEQ:
    BACK_JUMP_IF(pri != alt);
op_BACK_JLESS:
    BACK_JUMP_IF(static_cast<ucell>(pri) < static_cast<ucell>(alt));
op_BACK_JLEQ:
    BACK_JUMP_IF(static_cast<ucell>(pri) <= static_cast<ucell>(alt));
op_BACK_JGRTR:
    BACK_JUMP_IF(static_cast<ucell>(pri) > static_cast<ucell>(alt));
op_BACK_JGEQ:
    BACK_JUMP_IF(static_cast<ucell>(pri) >= static_cast<ucell>(alt));
op_BACK_JSLESS:
    BACK_JUMP_IF(pri < alt);
op_BACK_JSLEQ:
    BACK_JUMP_IF(pri <= alt);
op_BACK_JSGRTR:
    BACK_JUMP_IF(pri > alt);
op_BACK_JSGEQ:
    BACK_JUMP_IF(pri >= alt);

call_native : {
    // Registers are written back so the native, and any run it starts, sees the current state. cip
    // points after this instruction.
    amx->pri = pri;
    amx->alt = alt;
    amx->frm = frm;
    amx->stk = stk;
    amx->hea = hea;
    amx->cip = ADDRESS_OF(ip + length);
    program->steps = steps;
    const NativeResult result = CallNative(amx, *program, native);
    // Reloaded because nested runs inside the native spend the same budget.
    steps = program->steps;
    if (result.error != AMX_ERR_NONE)
        FAIL(result.error);
    // A native may allot heap cells (and should release them); it cannot move the stack.
    hea = amx->hea;
    // hea is reloaded because a native may allot cells; it must stay aligned and between hlw and
    // stk.
    if (hea < hlw || hea > stk || (hea & 3))
        FAIL(AMX_ERR_STACKERR);
    pri = result.value;
    NEXT(length);
}

fail:
    // cip records the failing instruction's address; HALT jumps past this to done.
    amx->cip = ADDRESS_OF(ip);
done:
    program->steps = steps;
    return error;

#undef OPERAND
#undef TARGET
#undef ADDRESS_OF
#undef FAIL
#undef DISPATCH
#undef NEXT
#undef LOAD
#undef STORE
#undef FRAME
#undef CHECK_INSIDE
#undef CHECK_VALID
#undef IS_INSTRUCTION
#undef PUSH
#undef POP
#undef NOTIFY
#undef JUMP_IF
#undef BACK_JUMP_IF
#undef TURN
}

// Runs in progress on this thread, on every machine: each nested run also takes host
// stack, which the script's own stack does not bound.
thread_local int g_nesting = 0;

// Saves every register of a suspended run (or of the idle machine) and puts them back
// however the run ends, exceptions thrown by natives included.
class SavedRegisters {
public:
    // running makes amx_SetStepBudget refuse to rethread mid-run, and g_nesting bounds nesting.
    // Because the destructor restores every register, the pushed arguments and any stack moves
    // vanish once the run ends, however it ends.
    SavedRegisters(AMX* amx, NbAmxProgram& program)
        : Amx(amx)
        , Program(program)
        , Pri(amx->pri)
        , Alt(amx->alt)
        , Frm(amx->frm)
        , Cip(amx->cip)
        , Stk(amx->stk)
        , Hea(amx->hea)
    {
        ++Program.running;
        ++g_nesting;
    }
    ~SavedRegisters()
    {
        Amx->pri = Pri;
        Amx->alt = Alt;
        Amx->frm = Frm;
        Amx->cip = Cip;
        Amx->stk = Stk;
        Amx->hea = Hea;
        --Program.running;
        --g_nesting;
    }
    SavedRegisters(const SavedRegisters&) = delete;
    SavedRegisters& operator=(const SavedRegisters&) = delete;

private:
    AMX* Amx;
    NbAmxProgram& Program;
    cell Pri, Alt, Frm, Cip, Stk, Hea;
};

} // namespace

int NbAmxNotify(AMX* amx, int code)
{
    // dbgcode is set even without a hook. With AMX_FLAG_DEBUGGING set and no hook, the first LINE
    // instruction gets AMX_ERR_DEBUG and ends the run.
    amx->dbgcode = code;
    if (!amx->debug)
        return AMX_ERR_DEBUG;
    return amx->debug(amx);
}

// Takes the handler table of the instance matching metered and writes a handler address into each
// slot that starts an instruction; operand slots are left alone.
void NbAmxThreadCode(NbAmxProgram& program)
{
    const void* const* labels = nullptr;
    if (program.metered)
        Interpret<true>(nullptr, nullptr, nullptr, nullptr, &labels);
    else
        Interpret<false>(nullptr, nullptr, nullptr, nullptr, &labels);
    for (size_t i = 0; i < program.ops.size(); ++i) {
        if (program.ops[i] != kNbAmxNotInstruction)
            program.slots[i] = reinterpret_cast<NbAmxSlot>(labels[program.ops[i]]);
    }
}

int amx_Execv(AMX* amx, cell* retval, int index, int numparams, const cell params[])
{
    if (!amx)
        return AMX_ERR_PARAMS;
    if (!(amx->flags & AMX_FLAG_INITIALISED) || !amx->program)
        return AMX_ERR_INIT;
    NbAmxProgram& program = *amx->program;
    if (program.unbound > 0)
        return AMX_ERR_NOTFOUND;
    cell entry;
    // Index -1 selects main when the program has one; otherwise the index must name a public.
    if (index == -1 && program.main_entry >= 0)
        entry = program.main_entry;
    else if (index >= 0 && static_cast<size_t>(index) < program.publics.size())
        entry = program.publics[static_cast<size_t>(index)].address;
    else
        return AMX_ERR_INDEX;
    if (numparams < 0 || (numparams > 0 && !params))
        return AMX_ERR_PARAMS;
    if (amx->stk > amx->stp)
        return AMX_ERR_STACKLOW;
    if (amx->hea < amx->hlw)
        return AMX_ERR_HEAPLOW;
    if (amx->hea > amx->stk || ((amx->stk | amx->hea) & 3))
        return AMX_ERR_STACKERR;
    // The arguments, their byte count and the return address 0, where HALT 0 waits.
    const int64_t pushed = 4 * (int64_t(numparams) + 2);
    // Example: 2 arguments push 16 bytes, which must leave the margin above hea.
    if (int64_t(amx->stk) - pushed < int64_t(amx->hea) + kNbAmxStackMargin)
        return AMX_ERR_STACKERR;
    if (g_nesting >= AMX_NESTING_MAX)
        return AMX_ERR_STACKERR;
    // Each run the host starts has its turns before the first look. A run a native starts
    // counts a turn of the run around it (natives that run publics can recurse without
    // end), and once the host has ended a run it begins only when the host now answers 0.
    if (g_nesting == 0) {
        g_turns_left = AMX_POLL_INTERVAL - 1;
        g_stopped_with = AMX_ERR_NONE;
    } else if (g_stopped_with != AMX_ERR_NONE || --g_turns_left < 0) {
        g_turns_left = AMX_POLL_INTERVAL - 1;
        g_stopped_with = PollHost();
        if (g_stopped_with != AMX_ERR_NONE) {
            g_turns_left = 0;
            return g_stopped_with;
        }
    }

    // Saved before the arguments are pushed, so restoring stk drops them afterwards.
    SavedRegisters saved(amx, program);
    uint8_t* const mem = program.Memory();
    cell stk = amx->stk;
    // The arguments go last first, so the stack ends up as 0, the byte count, then params[0],
    // params[1] and so on upward.
    for (int i = numparams - 1; i >= 0; --i) {
        stk -= 4;
        NbAmxStore(mem, static_cast<ucell>(stk), params[i]);
    }
    stk -= 4;
    NbAmxStore(mem, static_cast<ucell>(stk), numparams * 4);
    stk -= 4;
    NbAmxStore(mem, static_cast<ucell>(stk), 0);
    amx->stk = stk;
    amx->pri = amx->alt = 0;
    amx->cip = entry;
    if (amx->flags & AMX_FLAG_DEBUGGING) {
        amx->dbgaddr = entry;
        // The hook's answer to the initial call is ignored.
        NbAmxNotify(amx, AMX_DBG_CALL);
    }
    const NbAmxSlot* start = program.slots.data() + entry / 4;
    if (program.metered)
        return Interpret<true>(amx, &program, start, retval, nullptr);
    return Interpret<false>(amx, &program, start, retval, nullptr);
}

// The arguments are read as cells into a vector and handed to amx_Execv. The size check comes
// before the vector is allocated.
int amx_Exec(AMX* amx, cell* retval, int index, int numparams, ...)
{
    if (!amx)
        return AMX_ERR_PARAMS;
    if (!(amx->flags & AMX_FLAG_INITIALISED) || !amx->program)
        return AMX_ERR_INIT;
    if (numparams < 0)
        return AMX_ERR_PARAMS;
    // More arguments than the whole stack could hold can never run.
    if (int64_t(numparams) * 4 > amx->stp)
        return AMX_ERR_STACKERR;
    std::vector<cell> params(static_cast<size_t>(numparams));
    va_list list;
    va_start(list, numparams);
    for (cell& param : params)
        param = va_arg(list, cell);
    va_end(list);
    return amx_Execv(amx, retval, index, numparams, params.data());
}

int amx_SetStepBudget(AMX* amx, int64_t steps)
{
    if (!amx)
        return AMX_ERR_PARAMS;
    if (!amx->program)
        return AMX_ERR_INIT;
    NbAmxProgram& program = *amx->program;
    if (program.running > 0)
        return AMX_ERR_PARAMS;
    // A negative budget turns metering off. Rethreading is refused while a run is active, since it
    // rewrites the handler addresses the loop jumps through. A budget of 0 fails the first
    // instruction.
    const bool metered = steps >= 0;
    program.steps = metered ? steps : 0;
    if (metered != program.metered) {
        program.metered = metered;
        NbAmxThreadCode(program);
    }
    return AMX_ERR_NONE;
}

void amx_SetPoll(AMX_POLL poll)
{
    // One poll function for all threads and machines, read again at each poll.
    g_poll = poll;
}

int64_t amx_GetStepBudget(AMX* amx)
{
    // -1 also means that no budget is set.
    if (!amx || !amx->program || !amx->program->metered)
        return -1;
    return amx->program->steps;
}
