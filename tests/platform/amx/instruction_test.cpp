// Instructions one by one, in hand-assembled programs: the compiler emits only part of
// the instruction set, and files from other compilers (or hostile ones) use the rest.
#include "tests/platform/amx/amx_test_support.h"

#include <functional>

namespace {

// Every program runs on this data, with 256 cells of stack and heap:
// HLW = 28, STP = 28 + 1024 - 4. The cell at 16 holds an address (8), the one at 24 an
// address outside memory, the one at 20 four characters.
const std::vector<cell> kData = { 10, 20, 30, 40, 8, 0x41424344, 99999 };
// Heap bottom: the seven data cells end at byte 28, so HEA starts here and LCTRL 2 at entry reads
// 28.
constexpr cell kHlw = 28;
// The cell at kStp itself is readable by LOAD_PRI (load_pri_sentinel reads 0 there), yet LOAD_I,
// STOR_I and DEC_I at the same address fail with error 5.
constexpr cell kStp = 1048;
// After amx_Exec pushed the argument count and the return address, with no arguments.
constexpr cell kEntryStk = kStp - 8;

using Build = std::function<void(TestAssembler&)>;

// One row of the table; each row becomes its own instance of GivesItsResult, run on a freshly
// loaded machine.
struct InstructionCase {
    const char* name;
    Build build; // the body of main; a HALT 0 follows it
    // Passed to amx_Execv in order; after PROC the first argument lies at FRM + 12 and the second
    // at FRM + 16, as load_s_alt_argument reads 2 from { 1, 2 }.
    std::vector<cell> args;
    // Expected return code of amx_Execv, written as a plain number in the table; 0 is compared
    // against AMX_ERR_NONE and means the run reached a HALT 0.
    int error;
    cell result; // checked when error is 0
};

// Lets gtest print a parameter by its name in failure messages; without it gtest would dump the
// raw bytes of a struct holding a std::function.
void PrintTo(const InstructionCase& c, std::ostream* out)
{
    *out << c.name;
}

// Return code and final PRI of one run, kept together so the table test and the loop tests below
// can check both.
struct Outcome {
    int error;
    cell result;
};

// Every row's program runs through here: the body from build, a closing HALT 0, the fixed data
// kData and a single native, then one call of amx_Execv.
Outcome RunProgram(const Build& build, const std::vector<cell>& args = {})
{
    TestAssembler a;
    // lctrl_cip expects CIP 16 right after the first two-cell instruction under this label, so
    // main sits at address 8; address 12 is then the operand of main's first instruction, which
    // several rows use as a target that is not an instruction.
    a.Label("main");
    build(a);
    // Rows that fall through their body stop here; rows that HALT or jump away earlier never reach
    // it.
    a.Op(NB_OP_HALT, { 0 });
    TestImage image;
    image.code = a.Code();
    image.data = kData;
    image.main = a.Address("main");
    // Native index 0 is floatabs, the only entry, so SYSREQ with index 1 or 3 has nothing to call
    // (the unknown_native rows).
    image.natives = { "floatabs" };
    LoadedMachine machine(image.Build());
    EXPECT_EQ(machine.Init, AMX_ERR_NONE);
    // Checks the layout that every address in the table is computed from before any instruction
    // runs.
    EXPECT_EQ(machine.Amx.stp, kStp);
    EXPECT_EQ(machine.Amx.hlw, kHlw);
    // Taken after loading and before the run, so the comparison afterwards catches any recorded
    // register the run leaves changed.
    const RegisterSnapshot before(machine.Amx);
    // A mutable copy, so data() yields a plain cell* instead of the const pointer args would give.
    std::vector<cell> cells = args;
    cell result = 0;
    // Arguments go in as a count and a pointer; result starts at 0 in case the run never writes
    // it.
    const int error
        = amx_Execv(&machine.Amx, &result, -1, static_cast<int>(cells.size()), cells.data());
    // This runs for failing rows too, so an instruction that ends the run with an error must still
    // leave the snapshot's registers as they were before the call.
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
    return { error, result };
}

class InstructionTest : public testing::TestWithParam<InstructionCase> { };

// The return code is compared for every row, the result only for clean runs, since rows that fail
// carry a 0 there that is not checked.
TEST_P(InstructionTest, GivesItsResult)
{
    const InstructionCase& c = GetParam();
    const Outcome run = RunProgram(c.build, c.args);
    EXPECT_EQ(run.error, c.error);
    if (c.error == AMX_ERR_NONE) {
        EXPECT_EQ(run.result, c.result);
    }
}

// Short names for building the table.
TestAssembler& P(TestAssembler& a, cell value)
{
    // P and A load a constant into PRI or ALT and return the assembler, so a row can chain further
    // Op calls onto them.
    return a.Op(NB_OP_CONST_PRI, { value });
}
TestAssembler& A(TestAssembler& a, cell value)
{
    return a.Op(NB_OP_CONST_ALT, { value });
}

// Rows of one kind share an error number: 5 for every load or store outside data, heap and stack,
// 7 for STK moved above kStp, 8 for HEA below kHlw, 11 for every division by zero. Addresses
// between HEA (28) and STK (1040), such as 500, 600 and 700, fail like addresses past the end of
// memory.
const InstructionCase kCases[] = {
    // Loads and stores with constant, frame-relative and indirect addresses.
    { "load_pri", [](auto& a) { a.Op(NB_OP_LOAD_PRI, { 4 }); }, {}, 0, 20 },
    { "load_alt", [](auto& a) { a.Op(NB_OP_LOAD_ALT, { 8 }).Op(NB_OP_MOVE_PRI); }, {}, 0, 30 },
    { "load_pri_beyond_memory", [](auto& a) { a.Op(NB_OP_LOAD_PRI, { 4000 }); }, {}, 5, 0 },
    { "load_pri_sentinel", [](auto& a) { a.Op(NB_OP_LOAD_PRI, { kStp }); }, {}, 0, 0 },
    { "load_s_pri_argument", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_LOAD_S_PRI, { 12 }); }, { 77 },
        0, 77 },
    { "load_s_alt_argument",
        [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_LOAD_S_ALT, { 16 }).Op(NB_OP_MOVE_PRI); }, { 1, 2 },
        0, 2 },
    { "load_s_pri_beyond_memory",
        [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_LOAD_S_PRI, { 100000 }); }, {}, 5, 0 },
    { "load_s_pri_below_memory", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_LOAD_S_PRI, { -2000 }); },
        {}, 5, 0 },
    { "lref_pri", [](auto& a) { a.Op(NB_OP_LREF_PRI, { 16 }); }, {}, 0, 30 },
    { "lref_alt", [](auto& a) { a.Op(NB_OP_LREF_ALT, { 16 }).Op(NB_OP_MOVE_PRI); }, {}, 0, 30 },
    { "lref_pri_target_outside", [](auto& a) { a.Op(NB_OP_LREF_PRI, { 24 }); }, {}, 5, 0 },
    { "lref_s_pri", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_LREF_S_PRI, { 12 }); }, { 4 }, 0, 20 },
    { "lref_s_alt",
        [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_LREF_S_ALT, { 12 }).Op(NB_OP_MOVE_PRI); }, { 12 },
        0, 40 },
    { "lref_s_pri_target_outside", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_LREF_S_PRI, { 12 }); },
        { -8 }, 5, 0 },
    { "load_i", [](auto& a) { P(a, 12).Op(NB_OP_LOAD_I); }, {}, 0, 40 },
    { "load_i_heap_gap", [](auto& a) { P(a, 500).Op(NB_OP_LOAD_I); }, {}, 5, 0 },
    { "load_i_sentinel", [](auto& a) { P(a, kStp).Op(NB_OP_LOAD_I); }, {}, 5, 0 },
    { "load_i_negative", [](auto& a) { P(a, -4).Op(NB_OP_LOAD_I); }, {}, 5, 0 },
    { "load_i_stack", [](auto& a) { P(a, kEntryStk + 4).Op(NB_OP_LOAD_I); }, {}, 0, 0 },
    { "lodb_i_1", [](auto& a) { P(a, 20).Op(NB_OP_LODB_I, { 1 }); }, {}, 0, 0x44 },
    { "lodb_i_2", [](auto& a) { P(a, 21).Op(NB_OP_LODB_I, { 2 }); }, {}, 0, 0x4243 },
    { "lodb_i_4", [](auto& a) { P(a, 20).Op(NB_OP_LODB_I, { 4 }); }, {}, 0, 0x41424344 },
    { "lodb_i_3_keeps_pri", [](auto& a) { P(a, 20).Op(NB_OP_LODB_I, { 3 }); }, {}, 0, 20 },
    { "lodb_i_gap", [](auto& a) { P(a, 600).Op(NB_OP_LODB_I, { 1 }); }, {}, 5, 0 },
    // ALIGN flips the low address bits so that packed character 0 is the top byte.
    { "align_pri_packed_char",
        [](auto& a) { P(a, 20).Op(NB_OP_ALIGN_PRI, { 1 }).Op(NB_OP_LODB_I, { 1 }); }, {}, 0, 'A' },
    { "align_pri_2", [](auto& a) { P(a, 20).Op(NB_OP_ALIGN_PRI, { 2 }); }, {}, 0, 22 },
    { "align_pri_4_nothing", [](auto& a) { P(a, 20).Op(NB_OP_ALIGN_PRI, { 4 }); }, {}, 0, 20 },
    { "align_alt", [](auto& a) { A(a, 20).Op(NB_OP_ALIGN_ALT, { 1 }).Op(NB_OP_MOVE_PRI); }, {}, 0,
        23 },
    { "addr_pri", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_ADDR_PRI, { 12 }); }, {}, 0, kStp },
    { "addr_alt", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_ADDR_ALT, { -4 }).Op(NB_OP_MOVE_PRI); },
        {}, 0, kStp - 16 },
    { "stor_pri", [](auto& a) { P(a, 5).Op(NB_OP_STOR_PRI, { 0 }).Op(NB_OP_LOAD_PRI, { 0 }); }, {},
        0, 5 },
    { "stor_alt", [](auto& a) { A(a, 6).Op(NB_OP_STOR_ALT, { 0 }).Op(NB_OP_LOAD_PRI, { 0 }); }, {},
        0, 6 },
    { "stor_pri_beyond_memory", [](auto& a) { a.Op(NB_OP_STOR_PRI, { kStp + 1 }); }, {}, 5, 0 },
    { "stor_s_pri",
        [](auto& a) {
            // STACK -4 reserves one local cell at FRM - 4 before it is written; STOR_S_PRI and
            // LOAD_S_ALT both address it relative to FRM.
            a.Op(NB_OP_PROC).Op(NB_OP_STACK, { -4 });
            P(a, 9).Op(NB_OP_STOR_S_PRI, { -4 }).Op(NB_OP_LOAD_S_ALT, { -4 }).Op(NB_OP_MOVE_PRI);
        },
        {}, 0, 9 },
    { "stor_s_alt",
        [](auto& a) {
            // With one argument the cell at FRM + 12 holds that argument, 1, which STOR_S_ALT
            // overwrites with 8 before LOAD_S_PRI reads it back.
            a.Op(NB_OP_PROC);
            A(a, 8).Op(NB_OP_STOR_S_ALT, { 12 }).Op(NB_OP_LOAD_S_PRI, { 12 });
        },
        { 1 }, 0, 8 },
    { "stor_s_pri_beyond_memory", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_STOR_S_PRI, { 4000 }); },
        {}, 5, 0 },
    { "sref_pri", [](auto& a) { P(a, 66).Op(NB_OP_SREF_PRI, { 16 }).Op(NB_OP_LOAD_PRI, { 8 }); },
        {}, 0, 66 },
    { "sref_alt", [](auto& a) { A(a, 67).Op(NB_OP_SREF_ALT, { 16 }).Op(NB_OP_LOAD_PRI, { 8 }); },
        {}, 0, 67 },
    { "sref_pri_target_outside", [](auto& a) { a.Op(NB_OP_SREF_PRI, { 24 }); }, {}, 5, 0 },
    { "sref_s_pri",
        [](auto& a) {
            // The argument 4 at FRM + 12 is used as an address: SREF_S_PRI stores 55 into data
            // cell 4, which LOAD_PRI then reads.
            a.Op(NB_OP_PROC);
            P(a, 55).Op(NB_OP_SREF_S_PRI, { 12 }).Op(NB_OP_LOAD_PRI, { 4 });
        },
        { 4 }, 0, 55 },
    { "sref_s_alt",
        [](auto& a) {
            a.Op(NB_OP_PROC);
            A(a, 56).Op(NB_OP_SREF_S_ALT, { 12 }).Op(NB_OP_LOAD_PRI, { 4 });
        },
        { 4 }, 0, 56 },
    { "sref_s_pri_target_outside", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_SREF_S_PRI, { 12 }); },
        { kStp + 1 }, 5, 0 },
    { "stor_i",
        [](auto& a) {
            // STOR_I writes PRI to the address in ALT, so ALT is set first, to data cell 8, which
            // held 30 before the store.
            A(a, 8);
            P(a, 3).Op(NB_OP_STOR_I).Op(NB_OP_LOAD_PRI, { 8 });
        },
        {}, 0, 3 },
    { "stor_i_heap_gap",
        [](auto& a) {
            // 600 lies in the gap between HEA and STK, so the store is refused with error 5.
            A(a, 600);
            P(a, 3).Op(NB_OP_STOR_I);
        },
        {}, 5, 0 },
    { "stor_i_sentinel",
        [](auto& a) {
            A(a, kStp);
            P(a, 3).Op(NB_OP_STOR_I);
        },
        {}, 5, 0 },
    { "strb_i_1",
        [](auto& a) {
            // Only the low byte of PRI is stored: 0x17A puts 0x7A into byte 20, which lodb_i_1
            // shows holds the cell's low bits, giving 0x4142437A.
            A(a, 20);
            P(a, 0x17A).Op(NB_OP_STRB_I, { 1 }).Op(NB_OP_LOAD_PRI, { 20 });
        },
        {}, 0, 0x4142437A },
    { "strb_i_2",
        [](auto& a) {
            // Two bytes at 20 replace the cell's low half: 0x4344 becomes 0x1234 and the upper
            // half stays.
            A(a, 20);
            P(a, 0x1234).Op(NB_OP_STRB_I, { 2 }).Op(NB_OP_LOAD_PRI, { 20 });
        },
        {}, 0, 0x41421234 },
    { "strb_i_4",
        [](auto& a) {
            A(a, 20);
            P(a, -1).Op(NB_OP_STRB_I, { 4 }).Op(NB_OP_LOAD_PRI, { 20 });
        },
        {}, 0, -1 },
    { "strb_i_gap",
        [](auto& a) {
            // 700 is in the heap-stack gap; even a single byte there is refused.
            A(a, 700);
            P(a, 1).Op(NB_OP_STRB_I, { 1 });
        },
        {}, 5, 0 },
    { "lidx",
        [](auto& a) {
            // LIDX reads the cell at ALT + PRI * 4: base 0 and index 2 give address 8, holding 30.
            A(a, 0);
            P(a, 2).Op(NB_OP_LIDX);
        },
        {}, 0, 30 },
    { "lidx_negative_index",
        [](auto& a) {
            // Index -1 gives address -4, below the data, so the read fails.
            A(a, 0);
            P(a, -1).Op(NB_OP_LIDX);
        },
        {}, 5, 0 },
    { "lidx_into_gap",
        [](auto& a) {
            // Index 1000 gives address 4000, past the end of memory.
            A(a, 0);
            P(a, 1000).Op(NB_OP_LIDX);
        },
        {}, 5, 0 },
    { "lidx_wrapping_index",
        [](auto& a) {
            // The index is scaled in 32 bits: 0x40000000 * 4 = 2^32 wraps to 0, so the address is
            // just ALT, 4, which holds 20.
            A(a, 4);
            P(a, 0x40000000).Op(NB_OP_LIDX);
        },
        {}, 0, 20 },
    { "lidx_b",
        [](auto& a) {
            // LIDX_B shifts the index instead of multiplying: 3 << 2 = 12, which holds 40.
            A(a, 0);
            P(a, 3).Op(NB_OP_LIDX_B, { 2 });
        },
        {}, 0, 40 },
    { "idxaddr",
        [](auto& a) {
            // IDXADDR only computes the address, 100 + 3 * 4 = 112; it reads nothing, so 112 lying
            // in the heap-stack gap raises no error.
            A(a, 100);
            P(a, 3).Op(NB_OP_IDXADDR);
        },
        {}, 0, 112 },
    { "idxaddr_b",
        [](auto& a) {
            // 3 << 3 = 24, so 100 + 24 = 124.
            A(a, 100);
            P(a, 3).Op(NB_OP_IDXADDR_B, { 3 });
        },
        {}, 0, 124 },
    // Registers by number.
    { "lctrl_hea", [](auto& a) { a.Op(NB_OP_LCTRL, { 2 }); }, {}, 0, kHlw },
    { "lctrl_stp", [](auto& a) { a.Op(NB_OP_LCTRL, { 3 }); }, {}, 0, kStp },
    { "lctrl_stk", [](auto& a) { a.Op(NB_OP_LCTRL, { 4 }); }, {}, 0, kEntryStk },
    { "lctrl_frm", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_LCTRL, { 5 }); }, {}, 0, kEntryStk - 4 },
    { "lctrl_cip", [](auto& a) { a.Op(NB_OP_LCTRL, { 6 }); }, {}, 0, 16 },
    { "lctrl_unknown_keeps_pri", [](auto& a) { P(a, 7).Op(NB_OP_LCTRL, { 9 }); }, {}, 0, 7 },
    { "sctrl_hea", [](auto& a) { P(a, 32).Op(NB_OP_SCTRL, { 2 }).Op(NB_OP_LCTRL, { 2 }); }, {}, 0,
        32 },
    { "sctrl_hea_below_bottom", [](auto& a) { P(a, 24).Op(NB_OP_SCTRL, { 2 }); }, {}, 8, 0 },
    { "sctrl_hea_into_stack", [](auto& a) { P(a, 1000).Op(NB_OP_SCTRL, { 2 }); }, {}, 3, 0 },
    { "sctrl_hea_misaligned", [](auto& a) { P(a, 30).Op(NB_OP_SCTRL, { 2 }); }, {}, 3, 0 },
    { "sctrl_stk", [](auto& a) { P(a, 1000).Op(NB_OP_SCTRL, { 4 }).Op(NB_OP_LCTRL, { 4 }); }, {}, 0,
        1000 },
    { "sctrl_stk_above_top", [](auto& a) { P(a, kStp + 4).Op(NB_OP_SCTRL, { 4 }); }, {}, 7, 0 },
    { "sctrl_stk_into_heap", [](auto& a) { P(a, 60).Op(NB_OP_SCTRL, { 4 }); }, {}, 3, 0 },
    { "sctrl_frm", [](auto& a) { P(a, 123).Op(NB_OP_SCTRL, { 5 }).Op(NB_OP_LCTRL, { 5 }); }, {}, 0,
        123 },
    { "sctrl_cip",
        [](auto& a) {
            // CONST_PRI takes the address of label t, so SCTRL 6 jumps there and P(a, 1) with its
            // HALT is skipped.
            a.Op(NB_OP_CONST_PRI, { "t" }).Op(NB_OP_SCTRL, { 6 });
            P(a, 1).Op(NB_OP_HALT, { 0 });
            a.Label("t");
            P(a, 2);
        },
        {}, 0, 2 },
    { "sctrl_cip_into_operand", [](auto& a) { P(a, 12).Op(NB_OP_SCTRL, { 6 }); }, {}, 6, 0 },
    { "sctrl_unknown_ignored", [](auto& a) { P(a, 5).Op(NB_OP_SCTRL, { 0 }); }, {}, 0, 5 },
    { "xchg",
        [](auto& a) {
            // XCHG leaves PRI 2 and ALT 1; SUB computes PRI - ALT (the sub row gives 3 - 10 = -7),
            // so 1 shows the swap happened, where no swap would give -1.
            P(a, 1);
            A(a, 2).Op(NB_OP_XCHG).Op(NB_OP_SUB);
        },
        {}, 0, 1 },
    { "move_alt", [](auto& a) { P(a, 4).Op(NB_OP_MOVE_ALT).Op(NB_OP_ADD); }, {}, 0, 8 },
    // The stack.
    { "push_pri_pop_alt",
        [](auto& a) {
            // ZERO_PRI between push and pop means the 5 can reach PRI only through the stack and
            // ALT.
            P(a, 5).Op(NB_OP_PUSH_PRI).Op(NB_OP_ZERO_PRI).Op(NB_OP_POP_ALT).Op(NB_OP_MOVE_PRI);
        },
        {}, 0, 5 },
    { "push_alt_pop_pri", [](auto& a) { A(a, 6).Op(NB_OP_PUSH_ALT).Op(NB_OP_POP_PRI); }, {}, 0, 6 },
    { "push_c", [](auto& a) { a.Op(NB_OP_PUSH_C, { 9 }).Op(NB_OP_POP_PRI); }, {}, 0, 9 },
    { "push", [](auto& a) { a.Op(NB_OP_PUSH, { 4 }).Op(NB_OP_POP_PRI); }, {}, 0, 20 },
    { "push_beyond_memory", [](auto& a) { a.Op(NB_OP_PUSH, { 5000 }); }, {}, 5, 0 },
    { "push_s", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_PUSH_S, { 12 }).Op(NB_OP_POP_PRI); },
        { 31 }, 0, 31 },
    { "push_r",
        [](auto& a) {
            // PUSH_R 3 pushes PRI three times; each of the three pops finds a 7, and the two adds
            // give 7 + 7 + 7 = 21.
            P(a, 7).Op(NB_OP_PUSH_R, { 3 }).Op(NB_OP_POP_PRI).Op(NB_OP_POP_ALT).Op(NB_OP_ADD);
            a.Op(NB_OP_POP_ALT).Op(NB_OP_ADD);
        },
        {}, 0, 21 },
    { "push_r_beyond_the_heap", [](auto& a) { a.Op(NB_OP_PUSH_R, { 1000000 }); }, {}, 3, 0 },
    { "push_into_the_heap",
        [](auto& a) {
            // STACK moves STK to HEA + 64 = 92 and is accepted, while stack_into_the_heap_margin
            // shows HEA + 60 fails; the 17 pushes would carry STK down to 24, below HEA 28, and
            // the row expects error 3 along the way.
            a.Op(NB_OP_STACK, { kHlw + 64 - kEntryStk });
            for (int i = 0; i < 17; ++i)
                a.Op(NB_OP_PUSH_C, { i });
        },
        {}, 3, 0 },
    { "pop_past_the_top", [](auto& a) { a.Op(NB_OP_POP_PRI).Op(NB_OP_POP_PRI).Op(NB_OP_POP_PRI); },
        {}, 7, 0 },
    { "swap_pri",
        [](auto& a) {
            // SWAP_PRI trades PRI with the stack top, so PRI becomes 9 and ALT pops 5; 9 * 10 + 5
            // = 95 records which value went where, while no swap would give 5 * 10 + 9 = 59.
            P(a, 5).Op(NB_OP_PUSH_C, { 9 }).Op(NB_OP_SWAP_PRI).Op(NB_OP_POP_ALT);
            a.Op(NB_OP_SMUL_C, { 10 }).Op(NB_OP_ADD);
        },
        {}, 0, 95 },
    { "swap_alt",
        [](auto& a) {
            // ALT 5 and the pushed 9 trade places: PRI pops 5, ALT keeps 9, and 5 * 10 + 9 = 59.
            A(a, 5).Op(NB_OP_PUSH_C, { 9 }).Op(NB_OP_SWAP_ALT).Op(NB_OP_POP_PRI);
            a.Op(NB_OP_SMUL_C, { 10 }).Op(NB_OP_ADD);
        },
        {}, 0, 59 },
    { "pushaddr", [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_PUSHADDR, { 12 }).Op(NB_OP_POP_PRI); },
        {}, 0, kStp },
    { "stack_loads_old_stk_into_alt",
        [](auto& a) { a.Op(NB_OP_STACK, { -8 }).Op(NB_OP_LCTRL, { 4 }).Op(NB_OP_SUB_ALT); }, {}, 0,
        8 },
    { "stack_into_the_heap_margin", [](auto& a) { a.Op(NB_OP_STACK, { kHlw + 60 - kEntryStk }); },
        {}, 3, 0 },
    { "stack_above_the_top", [](auto& a) { a.Op(NB_OP_STACK, { 16 }); }, {}, 7, 0 },
    { "stack_misaligned", [](auto& a) { a.Op(NB_OP_STACK, { -2 }); }, {}, 3, 0 },
    { "stack_huge_negative", [](auto& a) { a.Op(NB_OP_STACK, { INT32_MIN }); }, {}, 3, 0 },
    { "heap_loads_old_hea_into_alt",
        [](auto& a) { a.Op(NB_OP_HEAP, { 8 }).Op(NB_OP_LCTRL, { 2 }).Op(NB_OP_SUB); }, {}, 0, 8 },
    { "heap_below_bottom", [](auto& a) { a.Op(NB_OP_HEAP, { -4 }); }, {}, 8, 0 },
    { "heap_into_the_stack", [](auto& a) { a.Op(NB_OP_HEAP, { 1000 }); }, {}, 3, 0 },
    { "heap_huge", [](auto& a) { a.Op(NB_OP_HEAP, { INT32_MAX - 3 }); }, {}, 3, 0 },
    { "proc_without_room",
        [](auto& a) { a.Op(NB_OP_STACK, { kHlw + 64 - kEntryStk }).Op(NB_OP_PROC); }, {}, 3, 0 },
    // Calls and returns.
    { "call_and_retn",
        [](auto& a) {
            // The pushed 0 is the argument byte count; f returns 41 in PRI and the caller adds 1
            // to get 42.
            a.Op(NB_OP_PUSH_C, { 0 })
                .Op(NB_OP_CALL, { "f" })
                .Op(NB_OP_ADD_C, { 1 })
                .Op(NB_OP_HALT, { 0 });
            a.Label("f").Op(NB_OP_PROC);
            P(a, 41).Op(NB_OP_RETN);
        },
        {}, 0, 42 },
    { "retn_drops_the_arguments",
        [](auto& a) {
            // Two argument cells and their byte count 8 are pushed; LCTRL 4 after the call reads
            // STK back at kEntryStk, so RETN removed the frame, the return address, the count and
            // both arguments.
            a.Op(NB_OP_PUSH_C, { 1 }).Op(NB_OP_PUSH_C, { 2 }).Op(NB_OP_PUSH_C, { 8 });
            a.Op(NB_OP_CALL, { "f" }).Op(NB_OP_LCTRL, { 4 }).Op(NB_OP_HALT, { 0 });
            a.Label("f").Op(NB_OP_PROC).Op(NB_OP_RETN);
        },
        {}, 0, kEntryStk },
    { "call_and_ret",
        [](auto& a) {
            // No count is pushed before this CALL; g returns 10 in PRI through RET and the caller
            // adds 1.
            a.Op(NB_OP_CALL, { "g" }).Op(NB_OP_ADD_C, { 1 }).Op(NB_OP_HALT, { 0 });
            a.Label("g").Op(NB_OP_PROC);
            P(a, 10).Op(NB_OP_RET);
        },
        {}, 0, 11 },
    { "ret_to_no_instruction",
        [](auto& a) { a.Op(NB_OP_PUSH_C, { 12345 }).Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_RET); }, {}, 5,
        0 },
    { "retn_into_an_operand",
        [](auto& a) {
            // From the top the stack reads 0, 12, 0: old frame, return address, count. Address 12
            // is the operand of this first PUSH_C, and returning there is expected to fail with
            // error 5.
            a.Op(NB_OP_PUSH_C, { 0 })
                .Op(NB_OP_PUSH_C, { 12 })
                .Op(NB_OP_PUSH_C, { 0 })
                .Op(NB_OP_RETN);
        },
        {}, 5, 0 },
    { "retn_count_above_the_top",
        [](auto& a) {
            // A count of 100000 bytes would lift STK far above kStp, and the row expects error 7.
            a.Op(NB_OP_PUSH_C, { 100000 })
                .Op(NB_OP_PUSH_C, { 0 })
                .Op(NB_OP_PUSH_C, { 0 })
                .Op(NB_OP_RETN);
        },
        {}, 7, 0 },
    { "retn_count_into_the_heap",
        [](auto& a) {
            // A count of -2000 would move STK down into the heap, and the row expects error 3.
            a.Op(NB_OP_PUSH_C, { -2000 })
                .Op(NB_OP_PUSH_C, { 0 })
                .Op(NB_OP_PUSH_C, { 0 })
                .Op(NB_OP_RETN);
        },
        {}, 3, 0 },
    { "call_pri",
        [](auto& a) {
            // CALL_PRI calls the address in PRI, here label f, and otherwise runs like
            // call_and_retn, giving 42.
            a.Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_CONST_PRI, { "f" }).Op(NB_OP_CALL_PRI);
            a.Op(NB_OP_ADD_C, { 1 }).Op(NB_OP_HALT, { 0 });
            a.Label("f").Op(NB_OP_PROC);
            P(a, 41).Op(NB_OP_RETN);
        },
        {}, 0, 42 },
    { "call_pri_into_an_operand", [](auto& a) { P(a, 12).Op(NB_OP_CALL_PRI); }, {}, 6, 0 },
    { "call_pri_beyond_the_code", [](auto& a) { P(a, 1 << 20).Op(NB_OP_CALL_PRI); }, {}, 6, 0 },
    { "jump_pri",
        [](auto& a) {
            a.Op(NB_OP_CONST_PRI, { "t" }).Op(NB_OP_JUMP_PRI);
            P(a, 1).Op(NB_OP_HALT, { 0 });
            a.Label("t");
            P(a, 2);
        },
        {}, 0, 2 },
    { "jump_pri_negative", [](auto& a) { P(a, -8).Op(NB_OP_JUMP_PRI); }, {}, 6, 0 },
    { "jump",
        [](auto& a) {
            // PRI is 0 at entry: the jump skips P(a, 1), so ADD_C 2 yields 2.
            a.Op(NB_OP_JUMP, { "t" });
            P(a, 1);
            a.Label("t").Op(NB_OP_ADD_C, { 2 });
        },
        {}, 0, 2 },
    { "jrel_forward",
        [](auto& a) {
            // JREL counts its offset from the next instruction: 8 skips exactly the two-cell P(a,
            // 1), leaving PRI 2.
            a.Op(NB_OP_JREL, { 8 });
            P(a, 1);
            P(a, 2).Op(NB_OP_ADD_C, { 0 });
        },
        {}, 0, 2 },
    { "jrel_backward",
        [](auto& a) {
            // Every instruction here is two cells, 8 bytes. From the end of JREL, label back lies
            // 32 bytes earlier (JREL, CONST_PRI, HALT, ADD_C), so -32 lands on ADD_C 100 and 1 +
            // 100 = 101.
            a.Op(NB_OP_JUMP, { "start" });
            a.Label("back").Op(NB_OP_ADD_C, { 100 }).Op(NB_OP_HALT, { 0 });
            a.Label("start");
            P(a, 1).Op(NB_OP_JREL, { -32 });
        },
        {}, 0, 101 },
    // Arithmetic and logic.
    { "shl_counts_modulo_32",
        [](auto& a) {
            // Only the low five bits of the count are used: 33 acts as 1, so 1 << 1 = 2.
            P(a, 1);
            A(a, 33).Op(NB_OP_SHL);
        },
        {}, 0, 2 },
    { "shr_zero_fill",
        [](auto& a) {
            // Zero-filling shift: -1 is 0xFFFFFFFF, and shifting right by 28 leaves 0xF = 15.
            P(a, -1);
            A(a, 28).Op(NB_OP_SHR);
        },
        {}, 0, 15 },
    { "sshr_sign_fill",
        [](auto& a) {
            // Sign-filling shift: -256 >> 4 keeps the sign and gives -16.
            P(a, -256);
            A(a, 4).Op(NB_OP_SSHR);
        },
        {}, 0, -16 },
    { "shl_c_pri", [](auto& a) { P(a, 3).Op(NB_OP_SHL_C_PRI, { 4 }); }, {}, 0, 48 },
    { "shl_c_alt", [](auto& a) { A(a, 3).Op(NB_OP_SHL_C_ALT, { 36 }).Op(NB_OP_MOVE_PRI); }, {}, 0,
        48 },
    { "shr_c_pri", [](auto& a) { P(a, -2).Op(NB_OP_SHR_C_PRI, { 1 }); }, {}, 0, 0x7FFFFFFF },
    { "shr_c_alt", [](auto& a) { A(a, 256).Op(NB_OP_SHR_C_ALT, { 4 }).Op(NB_OP_MOVE_PRI); }, {}, 0,
        16 },
    { "smul_wraps",
        [](auto& a) {
            // 65536 * 65537 = 2^32 + 65536, and only the low 32 bits, 65536, remain.
            P(a, 65536);
            A(a, 65537).Op(NB_OP_SMUL);
        },
        {}, 0, 65536 },
    { "umul",
        [](auto& a) {
            // Read unsigned, 0xFFFFFFFF squared is 2^64 - 2^33 + 1, whose low 32 bits are 1.
            P(a, -1);
            A(a, -1).Op(NB_OP_UMUL);
        },
        {}, 0, 1 },
    { "sdiv_floored",
        [](auto& a) {
            // SDIV leaves the quotient in PRI and the remainder in ALT; quotient * 10 + remainder
            // packs both. -7 / 2 floors to -4 with remainder 1, so -40 + 1 = -39, where truncation
            // would give -3 and -1, that is -31.
            P(a, -7);
            A(a, 2).Op(NB_OP_SDIV).Op(NB_OP_SMUL_C, { 10 }).Op(NB_OP_ADD);
        },
        {}, 0, -39 },
    { "sdiv_by_zero",
        [](auto& a) {
            // ALT is the divisor, and 0 there fails with error 11.
            P(a, 1);
            A(a, 0).Op(NB_OP_SDIV);
        },
        {}, 11, 0 },
    { "sdiv_alt_floored",
        [](auto& a) {
            // SDIV_ALT divides ALT by PRI: 7 / -2 floors to -4 with remainder -1, which takes the
            // divisor's sign, so -40 - 1 = -41.
            P(a, -2);
            A(a, 7).Op(NB_OP_SDIV_ALT).Op(NB_OP_SMUL_C, { 10 }).Op(NB_OP_ADD);
        },
        {}, 0, -41 },
    { "sdiv_alt_by_zero",
        [](auto& a) {
            P(a, 0);
            A(a, 1).Op(NB_OP_SDIV_ALT);
        },
        {}, 11, 0 },
    { "udiv",
        [](auto& a) {
            // Unsigned: 0xFFFFFFFF / 16 = 268435455 with remainder 15 in ALT, and SUB gives PRI -
            // ALT = 268435440.
            P(a, -1);
            A(a, 16).Op(NB_OP_UDIV).Op(NB_OP_SUB);
        },
        {}, 0, 268435440 },
    { "udiv_by_zero",
        [](auto& a) {
            P(a, 1);
            A(a, 0).Op(NB_OP_UDIV);
        },
        {}, 11, 0 },
    { "udiv_alt",
        [](auto& a) {
            // The same numbers with the operands swapped, since UDIV_ALT divides ALT by PRI.
            P(a, 16);
            A(a, -1).Op(NB_OP_UDIV_ALT).Op(NB_OP_SUB);
        },
        {}, 0, 268435440 },
    { "udiv_alt_by_zero",
        [](auto& a) {
            P(a, 0);
            A(a, 5).Op(NB_OP_UDIV_ALT);
        },
        {}, 11, 0 },
    { "add_wraps",
        [](auto& a) {
            // INT32_MAX + 1 wraps to INT32_MIN.
            P(a, INT32_MAX);
            A(a, 1).Op(NB_OP_ADD);
        },
        {}, 0, INT32_MIN },
    { "sub",
        [](auto& a) {
            P(a, 3);
            A(a, 10).Op(NB_OP_SUB);
        },
        {}, 0, -7 },
    { "sub_alt",
        [](auto& a) {
            // SUB_ALT computes ALT - PRI: 10 - 3 = 7, the mirror of the sub row.
            P(a, 3);
            A(a, 10).Op(NB_OP_SUB_ALT);
        },
        {}, 0, 7 },
    { "and",
        [](auto& a) {
            // 12 is 1100 and 10 is 1010 in binary: AND gives 1000 = 8 here, OR 1110 = 14 and XOR
            // 0110 = 6 in the next rows.
            P(a, 12);
            A(a, 10).Op(NB_OP_AND);
        },
        {}, 0, 8 },
    { "or",
        [](auto& a) {
            P(a, 12);
            A(a, 10).Op(NB_OP_OR);
        },
        {}, 0, 14 },
    { "xor",
        [](auto& a) {
            P(a, 12);
            A(a, 10).Op(NB_OP_XOR);
        },
        {}, 0, 6 },
    { "not_zero", [](auto& a) { P(a, 0).Op(NB_OP_NOT); }, {}, 0, 1 },
    { "not_nonzero", [](auto& a) { P(a, -5).Op(NB_OP_NOT); }, {}, 0, 0 },
    { "neg_wraps", [](auto& a) { P(a, INT32_MIN).Op(NB_OP_NEG); }, {}, 0, INT32_MIN },
    { "invert", [](auto& a) { P(a, 0x0F0F).Op(NB_OP_INVERT); }, {}, 0, ~0x0F0F },
    { "add_c", [](auto& a) { P(a, 5).Op(NB_OP_ADD_C, { -7 }); }, {}, 0, -2 },
    { "smul_c", [](auto& a) { P(a, -5).Op(NB_OP_SMUL_C, { 7 }); }, {}, 0, -35 },
    { "zero_pri", [](auto& a) { P(a, 5).Op(NB_OP_ZERO_PRI); }, {}, 0, 0 },
    { "zero_alt", [](auto& a) { A(a, 5).Op(NB_OP_ZERO_ALT).Op(NB_OP_MOVE_PRI); }, {}, 0, 0 },
    { "zero", [](auto& a) { a.Op(NB_OP_ZERO, { 4 }).Op(NB_OP_LOAD_PRI, { 4 }); }, {}, 0, 0 },
    { "zero_s",
        [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_ZERO_S, { 12 }).Op(NB_OP_LOAD_S_PRI, { 12 }); },
        { 5 }, 0, 0 },
    { "sign_pri_negative", [](auto& a) { P(a, 0x80).Op(NB_OP_SIGN_PRI); }, {}, 0, -128 },
    { "sign_pri_positive", [](auto& a) { P(a, 0x17F).Op(NB_OP_SIGN_PRI); }, {}, 0, 0x17F },
    { "sign_alt", [](auto& a) { A(a, 0xFE).Op(NB_OP_SIGN_ALT).Op(NB_OP_MOVE_PRI); }, {}, 0, -2 },
    { "eq_c_pri", [](auto& a) { P(a, 7).Op(NB_OP_EQ_C_PRI, { 7 }); }, {}, 0, 1 },
    { "eq_c_alt_writes_pri",
        [](auto& a) {
            // The comparison tests ALT against the constant, yet the 1 lands in PRI, replacing 9.
            P(a, 9);
            A(a, 7).Op(NB_OP_EQ_C_ALT, { 7 });
        },
        {}, 0, 1 },
    { "inc_pri", [](auto& a) { P(a, INT32_MAX).Op(NB_OP_INC_PRI); }, {}, 0, INT32_MIN },
    { "inc_alt", [](auto& a) { A(a, 1).Op(NB_OP_INC_ALT).Op(NB_OP_MOVE_PRI); }, {}, 0, 2 },
    { "inc", [](auto& a) { a.Op(NB_OP_INC, { 4 }).Op(NB_OP_LOAD_PRI, { 4 }); }, {}, 0, 21 },
    { "inc_s",
        [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_INC_S, { 12 }).Op(NB_OP_LOAD_S_PRI, { 12 }); },
        { 5 }, 0, 6 },
    { "inc_i", [](auto& a) { P(a, 8).Op(NB_OP_INC_I).Op(NB_OP_LOAD_PRI, { 8 }); }, {}, 0, 31 },
    { "inc_i_gap", [](auto& a) { P(a, 500).Op(NB_OP_INC_I); }, {}, 5, 0 },
    { "dec_pri", [](auto& a) { P(a, INT32_MIN).Op(NB_OP_DEC_PRI); }, {}, 0, INT32_MAX },
    { "dec_alt", [](auto& a) { A(a, 1).Op(NB_OP_DEC_ALT).Op(NB_OP_MOVE_PRI); }, {}, 0, 0 },
    { "dec", [](auto& a) { a.Op(NB_OP_DEC, { 4 }).Op(NB_OP_LOAD_PRI, { 4 }); }, {}, 0, 19 },
    { "dec_s",
        [](auto& a) { a.Op(NB_OP_PROC).Op(NB_OP_DEC_S, { 12 }).Op(NB_OP_LOAD_S_PRI, { 12 }); },
        { 5 }, 0, 4 },
    { "dec_i", [](auto& a) { P(a, 8).Op(NB_OP_DEC_I).Op(NB_OP_LOAD_PRI, { 8 }); }, {}, 0, 29 },
    { "dec_i_beyond_memory", [](auto& a) { P(a, kStp).Op(NB_OP_DEC_I); }, {}, 5, 0 },
    // Blocks: every byte valid; a block may end exactly at the heap's top.
    { "movs_into_heap",
        [](auto& a) {
            // HEAP 16 leaves the old HEA, 28, in ALT as the destination and moves HEA to 44; MOVS
            // copies 16 bytes from PRI 0 to 28, so cell 40 receives data cell 12, holding 40.
            a.Op(NB_OP_HEAP, { 16 });
            P(a, 0).Op(NB_OP_MOVS, { 16 }).Op(NB_OP_LOAD_PRI, { 40 });
        },
        {}, 0, 40 },
    { "movs_block_ending_at_hea",
        [](auto& a) {
            // Source bytes 12 to 27 end exactly at HEA 28, which is allowed; destination cell 12
            // receives source cell 24, 99999.
            P(a, 12);
            A(a, 0).Op(NB_OP_MOVS, { 16 }).Op(NB_OP_LOAD_PRI, { 12 });
        },
        {}, 0, 99999 },
    { "movs_block_past_hea",
        [](auto& a) {
            // 20 bytes from 12 reach byte 31, past HEA 28, so the copy is refused.
            P(a, 12);
            A(a, 0).Op(NB_OP_MOVS, { 20 });
        },
        {}, 5, 0 },
    { "movs_overlapping",
        [](auto& a) {
            // Source 0..11 and destination 4..15 overlap; cell 12 gets the old cell 8, 30, as
            // memmove would give, where a forward cell-by-cell copy would spread 10 everywhere.
            P(a, 0);
            A(a, 4).Op(NB_OP_MOVS, { 12 }).Op(NB_OP_LOAD_PRI, { 12 });
        },
        {}, 0, 30 },
    { "movs_huge",
        [](auto& a) {
            // A byte count of -4 is refused with error 5.
            P(a, 0);
            A(a, 4).Op(NB_OP_MOVS, { -4 });
        },
        {}, 5, 0 },
    { "cmps_equal",
        [](auto& a) {
            P(a, 0);
            A(a, 0).Op(NB_OP_CMPS, { 8 });
        },
        {}, 0, 0 },
    { "cmps_greater",
        [](auto& a) {
            // The expected signs fit comparing the block at ALT with the block at PRI: 20 at
            // address 4 against 10 at address 0 gives 1, and cmps_less with the pair swapped gives
            // -1.
            P(a, 0);
            A(a, 4).Op(NB_OP_CMPS, { 4 });
        },
        {}, 0, 1 },
    { "cmps_less",
        [](auto& a) {
            P(a, 4);
            A(a, 0).Op(NB_OP_CMPS, { 4 });
        },
        {}, 0, -1 },
    { "cmps_into_gap",
        [](auto& a) {
            // The four bytes at 400 lie in the heap-stack gap.
            P(a, 0);
            A(a, 400).Op(NB_OP_CMPS, { 4 });
        },
        {}, 5, 0 },
    { "fill",
        [](auto& a) {
            // HEAP 16 again puts 28 in ALT and HEA at 44. A count of 19 is not a whole number of
            // cells, and 28 + 19 = 47 runs past 44, yet the row expects no error and cell 40
            // holding 7.
            a.Op(NB_OP_HEAP, { 16 });
            P(a, 7).Op(NB_OP_FILL, { 19 }).Op(NB_OP_LOAD_PRI, { 40 });
        },
        {}, 0, 7 },
    { "fill_into_gap",
        [](auto& a) {
            // 16 bytes from 16 cross HEA 28 into the gap.
            A(a, 16);
            P(a, 7).Op(NB_OP_FILL, { 16 });
        },
        {}, 5, 0 },
    // Ends of a run.
    { "halt_code_and_result", [](auto& a) { P(a, 9).Op(NB_OP_HALT, { 2 }); }, {}, 2, 0 },
    { "bounds_within", [](auto& a) { P(a, 3).Op(NB_OP_BOUNDS, { 3 }); }, {}, 0, 3 },
    { "bounds_above", [](auto& a) { P(a, 4).Op(NB_OP_BOUNDS, { 3 }); }, {}, 4, 0 },
    { "bounds_negative", [](auto& a) { P(a, -1).Op(NB_OP_BOUNDS, { 3 }); }, {}, 4, 0 },
    { "casetbl_executed",
        [](auto& a) {
            // CASETBL is the table SWITCH reads; jumping onto it and executing it as an
            // instruction is expected to fail with error 6.
            a.Op(NB_OP_JUMP, { "t" }).Label("t").Op(NB_OP_CASETBL, { 0, "t" });
        },
        {}, 6, 0 },
    { "nop", [](auto& a) { P(a, 3).Op(NB_OP_NOP).Op(NB_OP_NOP); }, {}, 0, 3 },
    // Natives by index.
    { "sysreq_pri",
        [](auto& a) {
            // Arguments for native 0, floatabs: the bits of -2.5, then the byte count 4.
            // SYSREQ_PRI takes the native index from PRI, and STACK 8 then drops both cells,
            // leaving the native's result, the bits of 2.5, in PRI.
            a.Op(NB_OP_PUSH_C, { FloatBits(-2.5f) }).Op(NB_OP_PUSH_C, { 4 });
            P(a, 0).Op(NB_OP_SYSREQ_PRI).Op(NB_OP_STACK, { 8 });
        },
        {}, 0, FloatBits(2.5f) },
    { "sysreq_pri_unknown_native", [](auto& a) { P(a, 1).Op(NB_OP_SYSREQ_PRI); }, {}, 9, 0 },
    { "sysreq_c_unknown_native", [](auto& a) { a.Op(NB_OP_SYSREQ_C, { 3 }); }, {}, 9, 0 },
    // Debug instructions in a script run without a debugger: no effect on the result.
    { "debug_instructions_pass",
        [](auto& a) {
            // FILE and SYMBOL carry a name placed after their operands by Name, so these
            // instructions vary in length; the run still reaches the closing HALT with PRI 6, so
            // each is stepped over as a whole.
            P(a, 6).Op(NB_OP_FILE, { 12, 0 }).Name("a.sma").Op(NB_OP_LINE, { 3, 0 });
            a.Op(NB_OP_SYMBOL, { 12, -4, 1 + 256 }).Name("x").Op(NB_OP_SRANGE, { 0, 4 });
            a.Op(NB_OP_SYMTAG, { 5 });
        },
        {}, 0, 6 },
};

// Names each instance after its row; gtest requires these names to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Instructions, InstructionTest, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<InstructionCase>& info) { return info.param.name; });

TEST(Instructions, ConditionalJumpsCompareAsTheyShould)
{
    // Each case sets PRI and ALT, jumps to yes when the condition holds and reads 1 there, or
    // falls through to 0.
    struct JumpCase {
        int opcode;
        cell pri, alt;
        bool taken;
    };
    // Rows without S compare unsigned: JLESS 1, -1 is taken because -1 is 0xFFFFFFFF, while the S
    // rows compare signed. JZER and JNZ test PRI only, and ALT is set to show it is ignored.
    const JumpCase cases[] = {
        { NB_OP_JZER, 0, 9, true },
        { NB_OP_JZER, 5, 0, false },
        { NB_OP_JNZ, -1, 0, true },
        { NB_OP_JNZ, 0, 1, false },
        { NB_OP_JEQ, 3, 3, true },
        { NB_OP_JEQ, 3, 4, false },
        { NB_OP_JNEQ, 3, 4, true },
        { NB_OP_JNEQ, 3, 3, false },
        { NB_OP_JLESS, 1, -1, true },
        { NB_OP_JLESS, -1, 1, false },
        { NB_OP_JLEQ, 2, 2, true },
        { NB_OP_JLEQ, -1, 2, false },
        { NB_OP_JGRTR, -1, 1, true },
        { NB_OP_JGRTR, 1, 1, false },
        { NB_OP_JGEQ, -1, -1, true },
        { NB_OP_JGEQ, 1, -1, false },
        { NB_OP_JSLESS, -1, 1, true },
        { NB_OP_JSLESS, 1, 1, false },
        { NB_OP_JSLEQ, 2, 2, true },
        { NB_OP_JSLEQ, 3, 2, false },
        { NB_OP_JSGRTR, 1, -1, true },
        { NB_OP_JSGRTR, -1, 1, false },
        { NB_OP_JSGEQ, 0, 0, true },
        { NB_OP_JSGEQ, -2, -1, false },
    };
    for (const JumpCase& c : cases) {
        const Outcome run = RunProgram([&](TestAssembler& a) {
            P(a, c.pri);
            // The opcode comes from the case, so the lambda captures c by reference; RunProgram
            // calls it before the loop moves on to the next case.
            A(a, c.alt).Op(c.opcode, { "yes" });
            P(a, 0).Op(NB_OP_HALT, { 0 });
            a.Label("yes");
            P(a, 1);
        });
        EXPECT_EQ(run.error, AMX_ERR_NONE);
        // The mnemonic from kNbAmxOpcodes and the operands are printed so a failure names the case
        // that failed.
        EXPECT_EQ(run.result, c.taken ? 1 : 0)
            << kNbAmxOpcodes[c.opcode].mnemonic << " " << c.pri << ", " << c.alt;
    }
}

TEST(Instructions, ComparisonsGiveOneOrZero)
{
    struct CompareCase {
        int opcode;
        cell pri, alt, result;
    };
    // Unsigned versus signed as for the jumps: LESS 1, -1 gives 1 because -1 is the largest
    // unsigned value, while SLESS -1, 1 gives 1 signed.
    const CompareCase cases[] = {
        { NB_OP_EQ, 4, 4, 1 },
        { NB_OP_EQ, 4, 5, 0 },
        { NB_OP_NEQ, 4, 5, 1 },
        { NB_OP_LESS, 1, -1, 1 },
        { NB_OP_LESS, -1, 1, 0 },
        { NB_OP_LEQ, -1, -1, 1 },
        { NB_OP_GRTR, -1, 1, 1 },
        { NB_OP_GEQ, 0, 1, 0 },
        { NB_OP_SLESS, -1, 1, 1 },
        { NB_OP_SLEQ, 1, 1, 1 },
        { NB_OP_SGRTR, 1, -1, 1 },
        { NB_OP_SGEQ, -1, 0, 0 },
    };
    for (const CompareCase& c : cases) {
        const Outcome run = RunProgram([&](TestAssembler& a) {
            P(a, c.pri);
            // No HALT here: RunProgram appends HALT 0, so the 1 or 0 in PRI becomes the result.
            A(a, c.alt).Op(c.opcode);
        });
        EXPECT_EQ(run.error, AMX_ERR_NONE);
        EXPECT_EQ(run.result, c.result)
            << kNbAmxOpcodes[c.opcode].mnemonic << " " << c.pri << ", " << c.alt;
    }
}

TEST(Instructions, SwitchTakesTheFirstMatchingCase)
{
    // Records out of order and a duplicate value (the first wins), and a table of
    // consecutive values, which the loader turns into an indexed jump.
    const auto sparse = [](cell value) {
        // SWITCH on PRI with the table placed after all the code; each target loads its own number
        // and halts, so the result names the branch taken.
        return [value](TestAssembler& a) {
            P(a, value).Op(NB_OP_SWITCH, { "cases" });
            a.Label("a");
            P(a, 1).Op(NB_OP_HALT, { 0 });
            a.Label("b");
            P(a, 2).Op(NB_OP_HALT, { 0 });
            a.Label("c");
            P(a, 3).Op(NB_OP_HALT, { 0 });
            a.Label("default");
            P(a, 4).Op(NB_OP_HALT, { 0 });
            // Operands: record count 3, the default label, then a value and label per record; 5
            // appears twice, mapped to a and then c, and must reach a.
            a.Label("cases").Op(NB_OP_CASETBL, { 3, "default", 5, "a", 2, "b", 5, "c" });
        };
    };
    const auto dense = [](cell value) {
        return [value](TestAssembler& a) {
            // Three consecutive case values at the very top of the int range, so any arithmetic on
            // them runs close to overflow; INT32_MAX maps back to a.
            P(a, value).Op(NB_OP_SWITCH, { "cases" });
            a.Label("a");
            P(a, 1).Op(NB_OP_HALT, { 0 });
            a.Label("b");
            P(a, 2).Op(NB_OP_HALT, { 0 });
            a.Label("default");
            P(a, 4).Op(NB_OP_HALT, { 0 });
            a.Label("cases").Op(NB_OP_CASETBL,
                { 3, "default", INT32_MAX - 2, "a", INT32_MAX - 1, "b", INT32_MAX, "a" });
        };
    };
    // dense(INT32_MIN): INT32_MIN minus the lowest case, INT32_MAX - 2, wraps in 32 bits to 3, one
    // past the last index 2, and must still reach default; dense(0) lies far below the range.
    const std::pair<Build, cell> cases[] = {
        { sparse(5), 1 },
        { sparse(2), 2 },
        { sparse(9), 4 },
        { sparse(-5), 4 },
        { dense(INT32_MAX - 2), 1 },
        { dense(INT32_MAX - 1), 2 },
        { dense(INT32_MAX), 1 },
        { dense(INT32_MIN), 4 },
        { dense(0), 4 },
    };
    for (const auto& [build, expected] : cases) {
        const Outcome run = RunProgram(build);
        EXPECT_EQ(run.error, AMX_ERR_NONE);
        EXPECT_EQ(run.result, expected);
    }
}

TEST(Instructions, RunningOffTheEndOfTheCodeFails)
{
    // The image is built by hand, with no data: main at 8 runs CONST_PRI 1 and then finds no
    // instruction left, which must end in AMX_ERR_INVINSTR.
    TestImage image;
    image.code = { NB_OP_HALT, 0, NB_OP_CONST_PRI, 1 };
    image.main = 8;
    LoadedMachine machine(image.Build());
    // ASSERT rather than EXPECT, so Run is never attempted on a machine that failed to load.
    ASSERT_EQ(machine.Init, AMX_ERR_NONE);
    EXPECT_EQ(machine.Run(""), AMX_ERR_INVINSTR);
}

} // namespace
