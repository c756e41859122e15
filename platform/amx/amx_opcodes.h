// The machine's instruction set, written once: the opcode enum, the interpreter's dispatch
// table, the loader's operand checks and the disassembler's names are all built from it.
#pragma once

#include <cstdint>

// How the loader treats an instruction's operands.
enum class NbAmxOperand : uint8_t {
    // Operand-free instructions all list 0 cells and take their inputs from PRI, ALT, FRM or the
    // stack. So CALL_PRI, JUMP_PRI and SYSREQ_PRI take their targets from PRI while running, and
    // the loader has no operand to check for them.
    None,
    // Numbers used as they stand rather than as addresses. Besides the .s forms, which add the
    // operand to FRM, this kind covers byte counts for MOVS, CMPS, FILL, LODB_I and STRB_I,
    // register numbers for LCTRL and SCTRL, the HALT code, the BOUNDS limit, both cells of LINE
    // and SRANGE, and SYSREQ_D.
    Const, // plain numbers (counts, sizes, values, frame offsets)
    // Twelve absolute forms use this kind: LOAD, LREF, STOR and SREF for both PRI and ALT, plus
    // PUSH, ZERO, INC and DEC. For LREF and SREF only the outer address a is constant; the address
    // stored at [a] is known only when the instruction runs.
    Data, // a constant data address: checked once at load
    // CALL, JUMP, the twelve conditional jumps and SWITCH use this kind. SWITCH's target is the
    // case table it jumps through, so it points at a CASETBL instruction rather than at ordinary
    // code.
    Code, // a code address: must be the start of an instruction
    // Only JREL has this kind. The distance is measured from the address of the following
    // instruction, not from JREL itself, so a target check has to add the instruction's own length
    // first.
    Relative, // a code distance from the next instruction (JREL)
    // Only SYSREQ_C has this kind. SYSREQ_PRI reaches the same table through PRI and is therefore
    // None, and SYSREQ_D is Const because its operand is a host address, not an index.
    Native, // an index into the natives table
    // Only CASETBL has this kind. Its operand cells number 2 + 2 x count, so a table with count 3
    // holds 1 + 1 + 6 = 8 cells. The default and every per-case target are jump destinations, much
    // as a Code operand is.
    CaseTable, // CASETBL: count, default target, count x (value, target)
    // FILE and SYMBOL both list -1 operand cells. Their length comes from their first operand cell
    // rather than from this table, so stepping over one means skipping that cell plus the byte
    // count it holds.
    Named, // FILE, SYMBOL: byte size of the rest, fields, then a zero-padded name
};

// X(enum name, mnemonic, operand cells (-1 = variable), operand kind, meaning)
// clang-format off
#define NB_AMX_OPCODES(X)                                                                  \
    X(NONE, "none", 0, None, "invalid")                                                    \
    X(LOAD_PRI, "load.pri", 1, Data, "PRI = [a]")                                          \
    X(LOAD_ALT, "load.alt", 1, Data, "ALT = [a]")                                          \
    X(LOAD_S_PRI, "load.s.pri", 1, Const, "PRI = [FRM + o]")                               \
    X(LOAD_S_ALT, "load.s.alt", 1, Const, "ALT = [FRM + o]")                               \
    X(LREF_PRI, "lref.pri", 1, Data, "PRI = [[a]]")                                        \
    X(LREF_ALT, "lref.alt", 1, Data, "ALT = [[a]]")                                        \
    X(LREF_S_PRI, "lref.s.pri", 1, Const, "PRI = [[FRM + o]]")                             \
    X(LREF_S_ALT, "lref.s.alt", 1, Const, "ALT = [[FRM + o]]")                             \
    X(LOAD_I, "load.i", 0, None, "PRI = [PRI], checked")                                   \
    X(LODB_I, "lodb.i", 1, Const, "PRI = n bytes at PRI, checked")                         \
    X(CONST_PRI, "const.pri", 1, Const, "PRI = c")                                         \
    X(CONST_ALT, "const.alt", 1, Const, "ALT = c")                                         \
    X(ADDR_PRI, "addr.pri", 1, Const, "PRI = FRM + o")                                     \
    X(ADDR_ALT, "addr.alt", 1, Const, "ALT = FRM + o")                                     \
    X(STOR_PRI, "stor.pri", 1, Data, "[a] = PRI")                                          \
    X(STOR_ALT, "stor.alt", 1, Data, "[a] = ALT")                                          \
    X(STOR_S_PRI, "stor.s.pri", 1, Const, "[FRM + o] = PRI")                               \
    X(STOR_S_ALT, "stor.s.alt", 1, Const, "[FRM + o] = ALT")                               \
    X(SREF_PRI, "sref.pri", 1, Data, "[[a]] = PRI")                                        \
    X(SREF_ALT, "sref.alt", 1, Data, "[[a]] = ALT")                                        \
    X(SREF_S_PRI, "sref.s.pri", 1, Const, "[[FRM + o]] = PRI")                             \
    X(SREF_S_ALT, "sref.s.alt", 1, Const, "[[FRM + o]] = ALT")                             \
    X(STOR_I, "stor.i", 0, None, "[ALT] = PRI, checked")                                   \
    X(STRB_I, "strb.i", 1, Const, "n low bytes of PRI to ALT, checked")                    \
    X(LIDX, "lidx", 0, None, "PRI = [ALT + PRI * 4], checked")                             \
    X(LIDX_B, "lidx.b", 1, Const, "PRI = [ALT + (PRI << n)], checked")                     \
    X(IDXADDR, "idxaddr", 0, None, "PRI = ALT + PRI * 4")                                  \
    X(IDXADDR_B, "idxaddr.b", 1, Const, "PRI = ALT + (PRI << n)")                          \
    X(ALIGN_PRI, "align.pri", 1, Const, "PRI ^= 4 - n when n < 4")                         \
    X(ALIGN_ALT, "align.alt", 1, Const, "ALT ^= 4 - n when n < 4")                         \
    X(LCTRL, "lctrl", 1, Const, "PRI = register n")                                        \
    X(SCTRL, "sctrl", 1, Const, "register n = PRI")                                        \
    X(MOVE_PRI, "move.pri", 0, None, "PRI = ALT")                                          \
    X(MOVE_ALT, "move.alt", 0, None, "ALT = PRI")                                          \
    X(XCHG, "xchg", 0, None, "swap PRI and ALT")                                           \
    X(PUSH_PRI, "push.pri", 0, None, "push PRI")                                           \
    X(PUSH_ALT, "push.alt", 0, None, "push ALT")                                           \
    X(PUSH_R, "push.r", 1, Const, "push PRI n times")                                      \
    X(PUSH_C, "push.c", 1, Const, "push c")                                                \
    X(PUSH, "push", 1, Data, "push [a]")                                                   \
    X(PUSH_S, "push.s", 1, Const, "push [FRM + o]")                                        \
    X(POP_PRI, "pop.pri", 0, None, "pop PRI")                                              \
    X(POP_ALT, "pop.alt", 0, None, "pop ALT")                                              \
    X(STACK, "stack", 1, Const, "ALT = STK; STK += c")                                     \
    X(HEAP, "heap", 1, Const, "ALT = HEA; HEA += c")                                       \
    X(PROC, "proc", 0, None, "push FRM; FRM = STK")                                        \
    X(RET, "ret", 0, None, "pop FRM, pop return address")                                  \
    X(RETN, "retn", 0, None, "as RET, then drop the arguments")                            \
    X(CALL, "call", 1, Code, "push return address; jump")                                  \
    X(CALL_PRI, "call.pri", 0, None, "push return address; jump to PRI")                   \
    X(JUMP, "jump", 1, Code, "jump")                                                       \
    X(JREL, "jrel", 1, Relative, "jump by c bytes")                                        \
    X(JZER, "jzer", 1, Code, "jump if PRI == 0")                                           \
    X(JNZ, "jnz", 1, Code, "jump if PRI != 0")                                             \
    X(JEQ, "jeq", 1, Code, "jump if PRI == ALT")                                           \
    X(JNEQ, "jneq", 1, Code, "jump if PRI != ALT")                                         \
    X(JLESS, "jless", 1, Code, "jump if PRI < ALT, unsigned")                              \
    X(JLEQ, "jleq", 1, Code, "jump if PRI <= ALT, unsigned")                               \
    X(JGRTR, "jgrtr", 1, Code, "jump if PRI > ALT, unsigned")                              \
    X(JGEQ, "jgeq", 1, Code, "jump if PRI >= ALT, unsigned")                               \
    X(JSLESS, "jsless", 1, Code, "jump if PRI < ALT")                                      \
    X(JSLEQ, "jsleq", 1, Code, "jump if PRI <= ALT")                                       \
    X(JSGRTR, "jsgrtr", 1, Code, "jump if PRI > ALT")                                      \
    X(JSGEQ, "jsgeq", 1, Code, "jump if PRI >= ALT")                                       \
    X(SHL, "shl", 0, None, "PRI <<= ALT")                                                  \
    X(SHR, "shr", 0, None, "PRI >>= ALT, zero fill")                                       \
    X(SSHR, "sshr", 0, None, "PRI >>= ALT, sign fill")                                     \
    X(SHL_C_PRI, "shl.c.pri", 1, Const, "PRI <<= c")                                       \
    X(SHL_C_ALT, "shl.c.alt", 1, Const, "ALT <<= c")                                       \
    X(SHR_C_PRI, "shr.c.pri", 1, Const, "PRI >>= c, zero fill")                            \
    X(SHR_C_ALT, "shr.c.alt", 1, Const, "ALT >>= c, zero fill")                            \
    X(SMUL, "smul", 0, None, "PRI *= ALT")                                                 \
    X(SDIV, "sdiv", 0, None, "PRI, ALT = PRI div ALT, PRI mod ALT (floored)")              \
    X(SDIV_ALT, "sdiv.alt", 0, None, "PRI, ALT = ALT div PRI, ALT mod PRI (floored)")      \
    X(UMUL, "umul", 0, None, "PRI *= ALT, unsigned")                                       \
    X(UDIV, "udiv", 0, None, "PRI, ALT = PRI / ALT, PRI % ALT, unsigned")                  \
    X(UDIV_ALT, "udiv.alt", 0, None, "PRI, ALT = ALT / PRI, ALT % PRI, unsigned")          \
    X(ADD, "add", 0, None, "PRI += ALT")                                                   \
    X(SUB, "sub", 0, None, "PRI -= ALT")                                                   \
    X(SUB_ALT, "sub.alt", 0, None, "PRI = ALT - PRI")                                      \
    X(AND, "and", 0, None, "PRI &= ALT")                                                   \
    X(OR, "or", 0, None, "PRI |= ALT")                                                     \
    X(XOR, "xor", 0, None, "PRI ^= ALT")                                                   \
    X(NOT, "not", 0, None, "PRI = !PRI")                                                   \
    X(NEG, "neg", 0, None, "PRI = -PRI")                                                   \
    X(INVERT, "invert", 0, None, "PRI = ~PRI")                                             \
    X(ADD_C, "add.c", 1, Const, "PRI += c")                                                \
    X(SMUL_C, "smul.c", 1, Const, "PRI *= c")                                              \
    X(ZERO_PRI, "zero.pri", 0, None, "PRI = 0")                                            \
    X(ZERO_ALT, "zero.alt", 0, None, "ALT = 0")                                            \
    X(ZERO, "zero", 1, Data, "[a] = 0")                                                    \
    X(ZERO_S, "zero.s", 1, Const, "[FRM + o] = 0")                                         \
    X(SIGN_PRI, "sign.pri", 0, None, "sign-extend the low byte of PRI")                    \
    X(SIGN_ALT, "sign.alt", 0, None, "sign-extend the low byte of ALT")                    \
    X(EQ, "eq", 0, None, "PRI = PRI == ALT")                                               \
    X(NEQ, "neq", 0, None, "PRI = PRI != ALT")                                             \
    X(LESS, "less", 0, None, "PRI = PRI < ALT, unsigned")                                  \
    X(LEQ, "leq", 0, None, "PRI = PRI <= ALT, unsigned")                                   \
    X(GRTR, "grtr", 0, None, "PRI = PRI > ALT, unsigned")                                  \
    X(GEQ, "geq", 0, None, "PRI = PRI >= ALT, unsigned")                                   \
    X(SLESS, "sless", 0, None, "PRI = PRI < ALT")                                          \
    X(SLEQ, "sleq", 0, None, "PRI = PRI <= ALT")                                           \
    X(SGRTR, "sgrtr", 0, None, "PRI = PRI > ALT")                                          \
    X(SGEQ, "sgeq", 0, None, "PRI = PRI >= ALT")                                           \
    X(EQ_C_PRI, "eq.c.pri", 1, Const, "PRI = PRI == c")                                    \
    X(EQ_C_ALT, "eq.c.alt", 1, Const, "PRI = ALT == c")                                    \
    X(INC_PRI, "inc.pri", 0, None, "PRI += 1")                                             \
    X(INC_ALT, "inc.alt", 0, None, "ALT += 1")                                             \
    X(INC, "inc", 1, Data, "[a] += 1")                                                     \
    X(INC_S, "inc.s", 1, Const, "[FRM + o] += 1")                                          \
    X(INC_I, "inc.i", 0, None, "[PRI] += 1, checked")                                      \
    X(DEC_PRI, "dec.pri", 0, None, "PRI -= 1")                                             \
    X(DEC_ALT, "dec.alt", 0, None, "ALT -= 1")                                             \
    X(DEC, "dec", 1, Data, "[a] -= 1")                                                     \
    X(DEC_S, "dec.s", 1, Const, "[FRM + o] -= 1")                                          \
    X(DEC_I, "dec.i", 0, None, "[PRI] -= 1, checked")                                      \
    X(MOVS, "movs", 1, Const, "copy n bytes from PRI to ALT, checked")                     \
    X(CMPS, "cmps", 1, Const, "PRI = compare n bytes at ALT with PRI, checked")            \
    X(FILL, "fill", 1, Const, "n / 4 cells at ALT = PRI, checked")                         \
    X(HALT, "halt", 1, Const, "stop with code c")                                          \
    X(BOUNDS, "bounds", 1, Const, "error 4 when PRI > c, unsigned")                        \
    X(SYSREQ_PRI, "sysreq.pri", 0, None, "call native number PRI")                         \
    X(SYSREQ_C, "sysreq.c", 1, Native, "call native number c")                             \
    X(FILE, "file", -1, Named, "debug: source file number and name")                       \
    X(LINE, "line", 2, Const, "debug: current line and file")                              \
    X(SYMBOL, "symbol", -1, Named, "debug: symbol address, kind and name")                 \
    X(SRANGE, "srange", 2, Const, "debug: dimension level and size")                       \
    X(JUMP_PRI, "jump.pri", 0, None, "jump to PRI")                                        \
    X(SWITCH, "switch", 1, Code, "jump through the case table at t")                       \
    X(CASETBL, "casetbl", -1, CaseTable, "case table (data for SWITCH)")                   \
    X(SWAP_PRI, "swap.pri", 0, None, "swap PRI and [STK]")                                 \
    X(SWAP_ALT, "swap.alt", 0, None, "swap ALT and [STK]")                                 \
    X(PUSHADDR, "pushaddr", 1, Const, "push FRM + o")                                      \
    X(NOP, "nop", 0, None, "nothing")                                                      \
    X(SYSREQ_D, "sysreq.d", 1, Const, "host address call: never valid in a file")         \
    X(SYMTAG, "symtag", 1, Const, "debug: tag of the last symbol")
// clang-format on

enum NbAmxOpcode : uint8_t {
// Each row becomes NB_OP_ plus its enum name, and its position in the list is its numeric value,
// starting with NB_OP_NONE = 0. Inserting, removing or reordering a row therefore renumbers every
// opcode after it, and the opcode bytes in existing files would no longer match.
#define NB_AMX_ENUM(name, mnemonic, count, kind, meaning) NB_OP_##name,
    // NB_OP_COUNT follows the expansion, so it lands one past the last row, SYMTAG = 136. It
    // therefore equals the number of rows and sizes the info table below.
    NB_AMX_OPCODES(NB_AMX_ENUM)
#undef NB_AMX_ENUM
        NB_OP_COUNT,
};

// An added or removed row moves NB_OP_COUNT off 137 and fails here. Two swapped rows keep the
// count unchanged, which leaves them to the spot checks further down.
static_assert(NB_OP_COUNT == 137, "the file format numbers opcodes 0 to 136");

// One entry per opcode, indexed by its numeric value. It holds what a loader or disassembler needs
// without a switch over all 137 opcodes.
struct NbAmxOpcodeInfo {
    // The text the disassembler prints. It is a string literal with static lifetime, so the
    // pointer can be held anywhere.
    const char* mnemonic;
    // Operand cells that follow the opcode: 0, 1 or 2 for fixed-length forms, 2 only for LINE and
    // SRANGE. FILE, SYMBOL and CASETBL are the only rows with -1, and each of them carries its own
    // length inside its operands.
    int8_t operands; // -1: variable length
    // For fixed-length forms this is the check applied to every operand cell. For the three -1
    // forms it names the layout of the variable data instead.
    NbAmxOperand kind;
};

// Expanded from the same row list as the enum, so kNbAmxOpcodes[NB_OP_JREL] is { "jrel", 1,
// Relative } and there is no second ordering to keep in step. An opcode read from a file must be
// below NB_OP_COUNT before it indexes this array. Being inline constexpr, the table has one shared
// definition in every translation unit that includes the header.
inline constexpr NbAmxOpcodeInfo kNbAmxOpcodes[NB_OP_COUNT] = {
#define NB_AMX_INFO(name, mnemonic, count, kind, meaning) { mnemonic, count, NbAmxOperand::kind },
    NB_AMX_OPCODES(NB_AMX_INFO)
#undef NB_AMX_INFO
};

// Spot checks of the numbering the files use.
static_assert(NB_OP_MOVS == 117 && NB_OP_HALT == 120 && NB_OP_SYSREQ_C == 123);
// Together with the check above, these pin values the file format fixes. A row moved across one of
// the pinned positions shifts it and fails the build. A swap that leaves every pinned value in
// place still passes.
static_assert(NB_OP_FILE == 124 && NB_OP_JUMP_PRI == 128 && NB_OP_CASETBL == 130);
// These are the last two rows. SYSREQ_D is the host-address call that files never validly contain,
// and SYMTAG is the highest opcode a file can hold.
static_assert(NB_OP_SYSREQ_D == 135 && NB_OP_SYMTAG == 136);
