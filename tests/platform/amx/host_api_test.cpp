// The host's side: natives reading and writing script memory, nested runs from natives,
// heap cells for the host, strings, user data, registration, and the step budget.
#include "tests/platform/amx/amx_test_support.h"

#include <climits>
#include <stdexcept>

namespace {

// What the natives of natives.sma do, and what they saw.
struct HostState {
    // The public HostCall runs; tests set it to "broken" to get a failing nested run.
    std::string nested_public = "inner";
    // Stays -1 until HostCall runs a nested public.
    int nested_error = -1;
    // When set, HostFail throws through the machine instead of raising an error.
    bool throw_in_fail = false;
    // Stays -1 until HostAllot tries amx_Allot.
    int allot_error = -1;
};
// Shared by the natives and the tests, and reset in SetUp so each test starts from the defaults.
HostState g_host;

void ExpectSameRegisters(const RegisterSnapshot& before, AMX* amx, const char* where)
{
    EXPECT_EQ(RegisterSnapshot(*amx), before) << where;
}

// params[1] is the script address of a cell, which is tripled in place. An invalid address leaves
// memory untouched, and the native always returns 0.
cell HostRef(AMX* amx, const cell* params)
{
    cell* value;
    if (amx_GetAddr(amx, params[1], &value) == AMX_ERR_NONE)
        *value *= 3;
    return 0;
}

// params[1] is the array's address and params[2] its cell count. Both the first and the last cell
// must resolve: for count 3 at address A, the last is A + 8. A count of zero or less gives 0.
cell HostSum(AMX* amx, const cell* params)
{
    cell *first, *last;
    const cell count = params[2];
    if (count <= 0 || amx_GetAddr(amx, params[1], &first) != AMX_ERR_NONE
        || amx_GetAddr(amx, params[1] + 4 * (count - 1), &last) != AMX_ERR_NONE)
        return 0;
    cell sum = 0;
    for (cell i = 0; i < count; ++i)
        sum += first[i];
    return sum;
}

// Returns the length of the string at params[1], or 0 if the address does not resolve.
cell HostStr(AMX* amx, const cell* params)
{
    cell* text;
    int length = 0;
    if (amx_GetAddr(amx, params[1], &text) == AMX_ERR_NONE)
        amx_StrLen(amx, text, &length);
    return length;
}

// Writes "xyz" unpacked at params[1], including its terminator.
cell HostPut(AMX* amx, const cell* params)
{
    cell* dest;
    if (amx_GetAddr(amx, params[1], &dest) == AMX_ERR_NONE)
        amx_SetString(amx, dest, "xyz", 0, 0);
    return 0;
}

// Runs another public of the same machine from inside the native.
cell HostCall(AMX* amx, const cell* params)
{
    // The nested run must hand back the registers exactly as the outer run left them at this
    // native.
    const RegisterSnapshot before(*amx);
    int index = -1;
    amx_FindPublic(amx, g_host.nested_public.c_str(), &index);
    cell result = 0;
    // The nested error is stored rather than raised, so a failing nested run does not end the
    // outer one.
    g_host.nested_error = amx_Exec(amx, &result, index, 1, params[1]);
    ExpectSameRegisters(before, amx, "after a nested run");
    return result;
}

// The nested run's error is ignored. A failed level leaves result at 0, so the recursion still
// unwinds with a value.
cell HostRecurse(AMX* amx, const cell* params)
{
    int index = -1;
    amx_FindPublic(amx, "rec", &index);
    cell result = 0;
    amx_Exec(amx, &result, index, 1, params[1]);
    return result;
}

// Passes a string on the heap to a nested public, as the engine passes property names.
cell HostAllot(AMX* amx, const cell*)
{
    // Allots three cells, which start at the current HEA, and writes "AB" into them. It passes
    // their address to "takestr" and then releases them.
    const RegisterSnapshot before(*amx);
    cell address;
    cell* text;
    g_host.allot_error = amx_Allot(amx, 3, &address, &text);
    if (g_host.allot_error != AMX_ERR_NONE)
        return 0;
    EXPECT_EQ(address, before.Hea);
    amx_SetString(amx, text, "AB", 0, 0);
    int index = -1;
    amx_FindPublic(amx, "takestr", &index);
    cell result = 0;
    EXPECT_EQ(amx_Exec(amx, &result, index, 1, address), AMX_ERR_NONE);
    // Releasing brings HEA back to before.Hea. Without it, the register check below fails.
    amx_Release(amx, address);
    ExpectSameRegisters(before, amx, "after allot, run and release");
    return result;
}

// Raising AMX_ERR_NATIVE ends the run with that code. The returned 77 never reaches the caller's
// result cell.
cell HostFail(AMX* amx, const cell*)
{
    if (g_host.throw_in_fail)
        throw std::runtime_error("native failed");
    amx_RaiseError(amx, AMX_ERR_NATIVE);
    return 77;
}

// The null entry ends the table where it is read with no fixed count, as with the -1 count used
// further down.
const AMX_NATIVE_INFO kHostNatives[] = {
    { "host_ref", HostRef },
    { "host_sum", HostSum },
    { "host_str", HostStr },
    { "host_put", HostPut },
    { "host_call", HostCall },
    { "host_recurse", HostRecurse },
    { "host_allot", HostAllot },
    { "host_fail", HostFail },
    { nullptr, nullptr },
};

class HostApi : public testing::Test {
protected:
    void SetUp() override { g_host = HostState {}; }
};

TEST_F(HostApi, NativesReadAndWriteScriptMemory)
{
    // Register holds what binding kHostNatives to the script returned.
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    ASSERT_EQ(machine.Register, AMX_ERR_NONE);
    ASSERT_EQ(machine.Run("strs"), AMX_ERR_NONE);
    // v tripled, the array summed, packed and unpacked lengths, the written string.
    EXPECT_EQ(machine.Result, 15010574);
}

TEST_F(HostApi, NestedRunFromANativeLeavesRegistersAsTheyWere)
{
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    const RegisterSnapshot before(machine.Amx);
    ASSERT_EQ(machine.Run("outer", { 5 }), AMX_ERR_NONE);
    // The outer run must finish, and so must the nested run started by its native.
    EXPECT_EQ(machine.Result, 1006);
    EXPECT_EQ(g_host.nested_error, AMX_ERR_NONE);
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
}

TEST_F(HostApi, NestedRunsGoManyLevelsDeep)
{
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    const RegisterSnapshot before(machine.Amx);
    ASSERT_EQ(machine.Run("rec", { 30 }), AMX_ERR_NONE);
    // 465 is the sum of 1 through 30.
    EXPECT_EQ(machine.Result, 465);
    // Deep enough to run out of stack in the innermost run: each level ends cleanly.
    machine.Run("rec", { 5000 });
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
    ASSERT_EQ(machine.Run("inner", { 1 }), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 1001);
}

TEST_F(HostApi, ErrorOfANestedRunGoesToTheNativeOnly)
{
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    // The nested public fails with a divide error, which only HostCall sees.
    g_host.nested_public = "broken";
    ASSERT_EQ(machine.Run("outer", { 0 }), AMX_ERR_NONE);
    EXPECT_EQ(g_host.nested_error, AMX_ERR_DIVIDE);
    EXPECT_EQ(machine.Result, 1); // the native's result 0, plus one
}

// Counts nested amx_Exec calls refused with AMX_ERR_STACKERR.
int g_refused_nesting = 0;

// Runs public 0 with the argument: the script recurses through this native.
cell Nest(AMX* amx, const cell* params)
{
    cell result = 0;
    const int error = amx_Exec(amx, &result, 0, 1, params[1]);
    if (error == AMX_ERR_STACKERR)
        ++g_refused_nesting;
    return error == AMX_ERR_NONE ? result : 0;
}

TEST_F(HostApi, NestingThroughNativesIsBounded)
{
    // down(x): x == 0 ? 0 : nest(x - 1) + 1, with a stack far larger than the nesting needs.
    TestAssembler a;
    // Frame offset 12 holds the first argument, and a zero argument jumps straight to the return
    // with 0.
    a.Label("down").Op(NB_OP_PROC).Op(NB_OP_LOAD_S_PRI, { 12 }).Op(NB_OP_JZER, { "end" });
    // The pushed 4 is the byte size of the one argument. SYSREQ_C 0 calls native slot 0, "nest",
    // and STACK 8 then drops both pushed cells.
    a.Op(NB_OP_ADD_C, { -1 }).Op(NB_OP_PUSH_PRI).Op(NB_OP_PUSH_C, { 4 }).Op(NB_OP_SYSREQ_C, { 0 });
    a.Op(NB_OP_STACK, { 8 }).Op(NB_OP_ADD_C, { 1 }).Label("end").Op(NB_OP_RETN);
    TestImage image;
    image.code = a.Code();
    image.publics = { { "down", a.Address("down") } };
    image.natives = { "nest" };
    // The stack is large enough that any refusal comes from the nesting limit, not from running
    // out of stack.
    image.stack_cells = 250000;
    const AMX_NATIVE_INFO natives[] = { { "nest", Nest }, { nullptr, nullptr } };
    LoadedMachine machine(image.Build(), { natives });
    const RegisterSnapshot before(machine.Amx);
    g_refused_nesting = 0;
    ASSERT_EQ(machine.Run("down", { 10 }), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 10);
    EXPECT_EQ(g_refused_nesting, 0);
    // The run that would be nested deeper than the limit is refused; the others finish.
    ASSERT_EQ(machine.Run("down", { 100000 }), AMX_ERR_NONE);
    // Every accepted level adds one above the refused level's 0, so the result counts the levels
    // up to the limit.
    EXPECT_EQ(machine.Result, AMX_NESTING_MAX);
    EXPECT_EQ(g_refused_nesting, 1);
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
}

TEST_F(HostApi, NativeAllotsHeapForANestedRun)
{
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    const RegisterSnapshot before(machine.Amx);
    ASSERT_EQ(machine.Run("allot", { 3 }), AMX_ERR_NONE);
    EXPECT_EQ(g_host.allot_error, AMX_ERR_NONE);
    // 6566 is what takestr gives for "AB" in the next test.
    EXPECT_EQ(machine.Result, 6566 + 3);
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
}

TEST_F(HostApi, HostPassesAHeapStringToAPublic)
{
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    // The heap grows upward from HEA: three cells move it by 12 bytes.
    const cell hea = machine.Amx.hea;
    cell address;
    cell* text;
    ASSERT_EQ(amx_Allot(&machine.Amx, 3, &address, &text), AMX_ERR_NONE);
    EXPECT_EQ(address, hea);
    EXPECT_EQ(machine.Amx.hea, hea + 12);
    ASSERT_EQ(amx_SetString(&machine.Amx, text, "AB", 0, 0), AMX_ERR_NONE);
    ASSERT_EQ(machine.Run("takestr", { address }), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 6566);
    EXPECT_EQ(machine.Amx.hea, hea + 12); // the run keeps what the host allotted
    EXPECT_EQ(amx_Release(&machine.Amx, address), AMX_ERR_NONE);
    EXPECT_EQ(machine.Amx.hea, hea);
}

TEST_F(HostApi, NativeErrorEndsTheRunWithoutAResult)
{
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    const RegisterSnapshot before(machine.Amx);
    machine.Result = 1234;
    // This test does not set throw_in_fail, so HostFail raises AMX_ERR_NATIVE and the run's result
    // cell keeps 1234.
    EXPECT_EQ(machine.Run("failing", { 5 }), AMX_ERR_NATIVE);
    EXPECT_EQ(machine.Result, 1234);
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
    // The machine's error field is clear again after the run, so the next run is not affected.
    EXPECT_EQ(machine.Amx.error, AMX_ERR_NONE);
    ASSERT_EQ(machine.Run("inner", { 2 }), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 1002);
}

TEST_F(HostApi, ExceptionThroughTheMachineLeavesItUsable)
{
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    const RegisterSnapshot before(machine.Amx);
    g_host.throw_in_fail = true;
    int index = machine.PublicIndex("failing");
    cell result = 0;
    // The exception reaches the caller through amx_Exec, yet the registers are still restored.
    EXPECT_THROW(amx_Exec(&machine.Amx, &result, index, 1, 5), std::runtime_error);
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
    // Not left "running": the budget can still be changed, and runs work.
    EXPECT_EQ(amx_SetStepBudget(&machine.Amx, -1), AMX_ERR_NONE);
    ASSERT_EQ(machine.Run("outer", { 1 }), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 1002);
}

TEST_F(HostApi, UnboundNativeStopsEveryRun)
{
    // The script needs "not_provided", which no table here supplies: init succeeds but
    // registration reports it missing.
    LoadedMachine machine(ReadCompiledScript("unbound"));
    ASSERT_EQ(machine.Init, AMX_ERR_NONE);
    EXPECT_EQ(machine.Register, AMX_ERR_NOTFOUND);
    machine.Result = 99;
    // Every run is refused while a native is unbound, and the result cell is left alone.
    EXPECT_EQ(machine.Run(""), AMX_ERR_NOTFOUND);
    EXPECT_EQ(machine.Result, 99);
    // Registering nothing reports the same; a table with the name binds it.
    EXPECT_EQ(amx_Register(&machine.Amx, nullptr, 0), AMX_ERR_NOTFOUND);
    const AMX_NATIVE_INFO provider[]
        = { { "not_provided", [](AMX*, const cell* p) { return p[1] + 1; } },
              { nullptr, nullptr } };
    // The lambda returns its argument plus one, so the script's call gives 2.
    EXPECT_EQ(amx_Register(&machine.Amx, provider, -1), AMX_ERR_NONE);
    EXPECT_EQ(machine.Run(""), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 2);
}

TEST_F(HostApi, FirstRegisteredBindingWinsForEverySlot)
{
    // Two slots of one name (as operator aliases produce) and names in two tables.
    TestAssembler a;
    // Main calls slots 0, 1 and 2 with no arguments, adds the three results in PRI through ALT,
    // and halts.
    a.Label("main").Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_SYSREQ_C, { 0 }).Op(NB_OP_MOVE_ALT);
    a.Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_SYSREQ_C, { 1 }).Op(NB_OP_ADD).Op(NB_OP_MOVE_ALT);
    a.Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_SYSREQ_C, { 2 }).Op(NB_OP_ADD).Op(NB_OP_HALT, { 0 });
    TestImage image;
    image.code = a.Code();
    image.main = a.Address("main");
    image.natives = { "one", "one", "two" };
    AMX amx;
    const std::vector<uint8_t> bytes = image.Build();
    ASSERT_EQ(amx_Init(&amx, bytes.data(), bytes.size()), AMX_ERR_NONE);
    const AMX_NATIVE_INFO first[] = { { "two", [](AMX*, const cell*) { return 100; } },
        { "one", [](AMX*, const cell*) { return 1; } }, { nullptr, nullptr } };
    const AMX_NATIVE_INFO second[] = { { "one", [](AMX*, const cell*) { return 1000; } },
        { "two", [](AMX*, const cell*) { return 2000; } } };
    // Only the first entry counts with a count of 1.
    EXPECT_EQ(amx_Register(&amx, first, 1), AMX_ERR_NOTFOUND);
    // This table has no null entry, and the count of 2 keeps the read inside it. "one" binds both
    // of its slots to 1000, while slot 2 keeps its earlier 100, giving 2100.
    EXPECT_EQ(amx_Register(&amx, second, 2), AMX_ERR_NONE);
    cell result = 0;
    ASSERT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_NONE);
    EXPECT_EQ(result, 1000 + 1000 + 100);
}

TEST_F(HostApi, GetAddrAcceptsDataHeapAndStackInUse)
{
    LoadedMachine machine(ReadCompiledScript("memory"));
    AMX& amx = machine.Amx;
    cell* base = nullptr;
    // base is the host pointer for address 0. Every valid address maps to base + address / 4.
    ASSERT_EQ(amx_GetAddr(&amx, 0, &base), AMX_ERR_NONE);
    cell address;
    cell* heap;
    ASSERT_EQ(amx_Allot(&amx, 2, &address, &heap), AMX_ERR_NONE);
    // Lowering STK by one cell makes that cell part of the stack in use.
    amx.stk -= 4; // as while a run has one cell pushed
    struct AddressCase {
        cell address;
        int error;
    };
    const AddressCase cases[] = {
        { amx.hlw - 4, AMX_ERR_NONE }, // the last data cell
        { amx.hlw + 4, AMX_ERR_NONE }, // an allotted heap cell
        { amx.hea, AMX_ERR_MEMACCESS }, // free space between heap and stack
        { amx.stk - 4, AMX_ERR_MEMACCESS },
        { amx.stk, AMX_ERR_NONE }, // the stack in use
        { amx.stp, AMX_ERR_MEMACCESS }, // the sentinel cell
        { -4, AMX_ERR_MEMACCESS },
        { 2, AMX_ERR_MEMACCESS }, // inside a cell
        { INT_MAX - 3, AMX_ERR_MEMACCESS },
    };
    for (const AddressCase& c : cases) {
        cell* pointer = base;
        EXPECT_EQ(amx_GetAddr(&amx, c.address, &pointer), c.error) << c.address;
        // A refused address also sets the pointer to null instead of leaving the old value.
        EXPECT_EQ(pointer, c.error == AMX_ERR_NONE ? base + c.address / 4 : nullptr) << c.address;
    }
    amx.stk += 4;
    // A machine with no image loaded refuses even address 0.
    AMX empty;
    cell* pointer = base;
    EXPECT_EQ(amx_GetAddr(&empty, 0, &pointer), AMX_ERR_MEMACCESS);
    EXPECT_EQ(pointer, nullptr);
}

TEST_F(HostApi, StringsRoundTripPackedAndUnpacked)
{
    LoadedMachine machine(ReadCompiledScript("minimal"));
    AMX& amx = machine.Amx;
    cell address;
    cell* cells;
    // 80 cells hold the longest test string, 70 characters, unpacked with its terminator.
    ASSERT_EQ(amx_Allot(&amx, 80, &address, &cells), AMX_ERR_NONE);
    const std::string long_text(255, 'q');
    for (const std::string& text :
        { std::string(), std::string("a"), std::string("abcd"), std::string("abcdefg"),
            std::string("caf\xE9"), std::string("\xFF\x80zz\x81"), long_text.substr(0, 70) }) {
        for (int pack : { 0, 1 }) {
            // Filling with -1 shows any cell written past the string.
            std::fill(cells, cells + 80, -1);
            ASSERT_EQ(amx_SetString(&amx, cells, text.c_str(), pack, 0), AMX_ERR_NONE);
            int length = -1;
            ASSERT_EQ(amx_StrLen(&amx, cells, &length), AMX_ERR_NONE);
            EXPECT_EQ(length, static_cast<int>(text.size())) << text << " packed " << pack;
            std::string back(text.size() + 1, '?');
            ASSERT_EQ(amx_GetString(&amx, back.data(), cells, 0, back.size()), AMX_ERR_NONE);
            EXPECT_EQ(back, text + '\0') << "packed " << pack;
            // Packed strings use size / 4 + 1 cells: "abcd" takes 2 cells, the second all zero,
            // and "abcdefg" also takes 2, ending in a zero low byte. Unpacked strings take size +
            // 1 cells.
            const size_t used = pack ? text.size() / 4 + 1 : text.size() + 1;
            // A packed terminator is only the low byte, while an unpacked one is the whole cell.
            EXPECT_EQ(cells[used - 1] & (pack ? 0xFF : -1), 0) << "terminator";
            EXPECT_EQ(cells[used], -1) << "nothing written past the string";
        }
    }
    // The cell layouts scripts see.
    amx_SetString(&amx, cells, "abcdefg", 1, 0);
    // Packed cells hold the first character in their highest byte.
    EXPECT_EQ(cells[0], 0x61626364);
    EXPECT_EQ(cells[1], 0x65666700);
    amx_SetString(&amx, cells, "x\xE9", 0, 0);
    EXPECT_EQ(cells[0], 'x');
    EXPECT_EQ(cells[1], 0xE9); // zero-extended
    EXPECT_EQ(cells[2], 0);
    // Unpacked cells above 255 but below the packed threshold give their low byte.
    cells[0] = 0x141;
    cells[1] = 0x00FFFF42;
    cells[2] = 0;
    char two[3];
    // The size counts the terminator, so a buffer of 3 holds two characters.
    ASSERT_EQ(amx_GetString(&amx, two, cells, 0, sizeof two), AMX_ERR_NONE);
    EXPECT_STREQ(two, "AB");
    // A short destination gets a cut, terminated copy.
    amx_SetString(&amx, cells, "abcdefg", 1, 0);
    char cut[4];
    // With room for four bytes, three characters and the terminator are copied.
    ASSERT_EQ(amx_GetString(&amx, cut, cells, 0, sizeof cut), AMX_ERR_NONE);
    EXPECT_STREQ(cut, "abc");
}

TEST_F(HostApi, StringReadsStopWhereValidMemoryEnds)
{
    LoadedMachine machine(ReadCompiledScript("memory"));
    AMX& amx = machine.Amx;
    // Fill the whole data section with characters and no terminator: the string ends
    // at the heap's bottom instead of running into the free space.
    cell* data;
    ASSERT_EQ(amx_GetAddr(&amx, 0, &data), AMX_ERR_NONE);
    // hlw is where the data section ends, in bytes, so this counts its cells.
    const int cells = amx.hlw / 4;
    for (int i = 0; i < cells; ++i)
        data[i] = 'z';
    int length = 0;
    ASSERT_EQ(amx_StrLen(&amx, data, &length), AMX_ERR_NONE);
    EXPECT_EQ(length, cells);
    for (int i = 0; i < cells; ++i)
        data[i] = 0x7A7A7A7A; // packed
    // From the second cell on, each packed cell gives four characters.
    ASSERT_EQ(amx_StrLen(&amx, data + 1, &length), AMX_ERR_NONE);
    EXPECT_EQ(length, 4 * (cells - 1));
    // Pointers that are not valid cells of this machine.
    cell outside[4] = { 'a', 0, 0, 0 };
    // A host array outside the machine is refused, and the length is set to 0.
    EXPECT_EQ(amx_StrLen(&amx, outside, &length), AMX_ERR_MEMACCESS);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(amx_StrLen(&amx, nullptr, &length), AMX_ERR_PARAMS);
    EXPECT_EQ(amx_StrLen(&amx, data + cells, &length), AMX_ERR_MEMACCESS); // the free space
    char buffer[8] = "old";
    EXPECT_EQ(amx_GetString(&amx, buffer, outside, 0, sizeof buffer), AMX_ERR_MEMACCESS);
    // A refused read still leaves the destination as an empty string.
    EXPECT_STREQ(buffer, "");
    // A non-zero third argument is refused with AMX_ERR_PARAMS.
    EXPECT_EQ(amx_GetString(&amx, buffer, data, 1, sizeof buffer), AMX_ERR_PARAMS);
}

TEST_F(HostApi, SetStringRefusesWhatDoesNotFit)
{
    LoadedMachine machine(ReadCompiledScript("memory"));
    AMX& amx = machine.Amx;
    cell* last;
    // last points at the final two data cells, directly below the heap.
    ASSERT_EQ(amx_GetAddr(&amx, amx.hlw - 8, &last), AMX_ERR_NONE);
    const cell saved[2] = { last[0], last[1] };
    // Two cells left before the heap: "a" fits unpacked, "ab" does not; "abcdefg" fits
    // packed, "abcdefgh" (which needs a third, zero cell) does not.
    EXPECT_EQ(amx_SetString(&amx, last, "ab", 0, 0), AMX_ERR_MEMACCESS);
    EXPECT_EQ(amx_SetString(&amx, last, "abcdefgh", 1, 0), AMX_ERR_MEMACCESS);
    // A refused write leaves both cells untouched.
    EXPECT_EQ(last[0], saved[0]);
    EXPECT_EQ(last[1], saved[1]);
    EXPECT_EQ(amx_SetString(&amx, last, "a", 0, 0), AMX_ERR_NONE);
    EXPECT_EQ(amx_SetString(&amx, last, "abcdefg", 1, 0), AMX_ERR_NONE);
    cell outside[4];
    EXPECT_EQ(amx_SetString(&amx, outside, "a", 0, 0), AMX_ERR_MEMACCESS);
    // A non-zero last argument is refused with AMX_ERR_PARAMS.
    EXPECT_EQ(amx_SetString(&amx, last, "a", 0, 1), AMX_ERR_PARAMS);
    // The stack part ends below the sentinel cell.
    amx.stk -= 8;
    cell* top;
    ASSERT_EQ(amx_GetAddr(&amx, amx.stk, &top), AMX_ERR_NONE);
    EXPECT_EQ(amx_SetString(&amx, top, "ab", 0, 0), AMX_ERR_MEMACCESS);
    EXPECT_EQ(amx_SetString(&amx, top, "a", 0, 0), AMX_ERR_NONE);
    amx.stk += 8;
}

TEST_F(HostApi, AllotKeepsTheMarginAndReleaseFreesFromAnAddress)
{
    LoadedMachine machine(ReadCompiledScript("minimal"));
    AMX& amx = machine.Amx;
    const cell hlw = amx.hlw;
    cell a, b;
    cell *pa, *pb;
    ASSERT_EQ(amx_Allot(&amx, 4, &a, &pa), AMX_ERR_NONE);
    ASSERT_EQ(amx_Allot(&amx, 4, &b, &pb), AMX_ERR_NONE);
    // Consecutive allotments are contiguous: four cells move the address by 16 bytes.
    EXPECT_EQ(b, a + 16);
    EXPECT_EQ(pb, pa + 4);
    // Counts the cells free between the heap top and the stack.
    const int free_cells = (amx.stk - amx.hea) / 4;
    // After this, fewer than 16 cells would stay free, so it is refused. The later allotment of
    // free_cells - 8, made after the heap drops back to hlw, 8 cells lower, leaves exactly 16
    // cells, which is 64 bytes.
    EXPECT_EQ(amx_Allot(&amx, free_cells - 15, &b, &pb), AMX_ERR_MEMORY);
    EXPECT_EQ(amx_Allot(&amx, -1, &b, &pb), AMX_ERR_PARAMS);
    // An address inside a cell is refused.
    EXPECT_EQ(amx_Release(&amx, a + 2), AMX_ERR_PARAMS);
    // Release cuts HEA back to the given address, which frees b together with anything above it.
    EXPECT_EQ(amx_Release(&amx, a + 16), AMX_ERR_NONE);
    EXPECT_EQ(amx.hea, a + 16);
    EXPECT_EQ(amx_Release(&amx, a + 400), AMX_ERR_NONE); // above HEA: nothing
    EXPECT_EQ(amx.hea, a + 16);
    EXPECT_EQ(amx_Release(&amx, -400), AMX_ERR_NONE); // below the heap: clamped
    EXPECT_EQ(amx.hea, hlw);
    // Everything but the margin: a run then has no room for its first cells.
    ASSERT_EQ(amx_Allot(&amx, free_cells - 8, &b, &pb), AMX_ERR_NONE);
    EXPECT_EQ(amx.stk - amx.hea, 64);
    EXPECT_EQ(machine.Run(""), AMX_ERR_STACKERR);
}

TEST_F(HostApi, UserDataHasFourTaggedSlots)
{
    AMX amx;
    int one = 1, two = 2, three = 3;
    void* found = &one;
    // An unset tag fails and sets the output to null.
    EXPECT_EQ(amx_GetUserData(&amx, 1, &found), AMX_ERR_USERDATA);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(amx_SetUserData(&amx, 1, &one), AMX_ERR_NONE);
    EXPECT_EQ(amx_SetUserData(&amx, 2, nullptr), AMX_ERR_NONE);
    EXPECT_EQ(amx_SetUserData(&amx, 1, &two), AMX_ERR_NONE); // replaces
    // Tag 0 is refused.
    EXPECT_EQ(amx_SetUserData(&amx, 0, &two), AMX_ERR_PARAMS);
    // amx_Init leaves them alone.
    const std::vector<uint8_t> bytes = ReadCompiledScript("minimal");
    ASSERT_EQ(amx_Init(&amx, bytes.data(), bytes.size()), AMX_ERR_NONE);
    EXPECT_EQ(amx_GetUserData(&amx, 1, &found), AMX_ERR_NONE);
    EXPECT_EQ(found, &two);
    EXPECT_EQ(amx_GetUserData(&amx, 2, &found), AMX_ERR_NONE);
    EXPECT_EQ(found, nullptr);
    // Tags are any non-zero values. Tags 1, 2, this one and 4 fill the four slots, so a fifth tag
    // is refused.
    EXPECT_EQ(amx_SetUserData(&amx, 0x41424344, &three), AMX_ERR_NONE);
    EXPECT_EQ(amx_SetUserData(&amx, 4, &three), AMX_ERR_NONE);
    EXPECT_EQ(amx_SetUserData(&amx, 5, &three), AMX_ERR_USERDATA);
    EXPECT_EQ(amx_GetUserData(&amx, 0x41424344, &found), AMX_ERR_NONE);
    EXPECT_EQ(found, &three);
}

TEST_F(HostApi, ExecRefusesBadEntriesAndArguments)
{
    LoadedMachine machine(ReadCompiledScript("control"));
    const RegisterSnapshot before(machine.Amx);
    cell result = 0;
    // 99 is past the public table, and -2 is refused.
    EXPECT_EQ(amx_Exec(&machine.Amx, &result, 99, 0), AMX_ERR_INDEX);
    EXPECT_EQ(amx_Exec(&machine.Amx, &result, -2, 0), AMX_ERR_INDEX); // no continuing
    EXPECT_EQ(amx_Exec(&machine.Amx, &result, -1, -1), AMX_ERR_PARAMS);
    std::vector<cell> many(5000, 1);
    // Arguments that do not fit on the stack are refused before the run starts, and the registers
    // stay unchanged.
    EXPECT_EQ(amx_Execv(&machine.Amx, &result, -1, 5000, many.data()), AMX_ERR_STACKERR);
    EXPECT_EQ(amx_Exec(&machine.Amx, &result, -1, INT_MAX), AMX_ERR_STACKERR);
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
    // The result cell may be left out.
    EXPECT_EQ(amx_Exec(&machine.Amx, nullptr, -1, 0), AMX_ERR_NONE);
    LoadedMachine nomain(ReadCompiledScript("nomain"));
    // Running main with index -1 fails with AMX_ERR_INDEX when the script has none.
    EXPECT_EQ(amx_Exec(&nomain.Amx, &result, -1, 0), AMX_ERR_INDEX);
}

TEST_F(HostApi, StepBudgetCountsInstructionsAndEndsEndlessLoops)
{
    // main: PROC, CONST.pri 42, RETN, then HALT 0 at address 0: four instructions.
    LoadedMachine machine(ReadCompiledScript("minimal"));
    EXPECT_EQ(amx_GetStepBudget(&machine.Amx), -1);
    // A budget of exactly four covers the run and leaves 0, so the next run is refused at once.
    ASSERT_EQ(amx_SetStepBudget(&machine.Amx, 4), AMX_ERR_NONE);
    EXPECT_EQ(machine.Run(""), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 42);
    EXPECT_EQ(amx_GetStepBudget(&machine.Amx), 0);
    EXPECT_EQ(machine.Run(""), AMX_ERR_BUDGET);
    ASSERT_EQ(amx_SetStepBudget(&machine.Amx, 3), AMX_ERR_NONE);
    EXPECT_EQ(machine.Run(""), AMX_ERR_BUDGET);
    // Back to the unmetered machine.
    ASSERT_EQ(amx_SetStepBudget(&machine.Amx, -1), AMX_ERR_NONE);
    EXPECT_EQ(machine.Run(""), AMX_ERR_NONE);

    TestAssembler a;
    a.Label("main").Op(NB_OP_JUMP, { "main" });
    TestImage image;
    image.code = a.Code();
    image.main = a.Address("main");
    // The loop never ends on its own. The budget stops it, and the registers are restored.
    LoadedMachine loop(image.Build());
    const RegisterSnapshot before(loop.Amx);
    ASSERT_EQ(amx_SetStepBudget(&loop.Amx, 100000), AMX_ERR_NONE);
    EXPECT_EQ(loop.Run(""), AMX_ERR_BUDGET);
    EXPECT_EQ(RegisterSnapshot(loop.Amx), before);
}

// Returns the error code from amx_SetStepBudget to the script as the native's result.
cell SetBudgetInside(AMX* amx, const cell*)
{
    return amx_SetStepBudget(amx, 10);
}

TEST_F(HostApi, StepBudgetCoversNestedRuns)
{
    LoadedMachine machine(ReadCompiledScript("natives"), { kHostNatives });
    ASSERT_EQ(amx_SetStepBudget(&machine.Amx, 1000000), AMX_ERR_NONE);
    ASSERT_EQ(machine.Run("inner", { 1 }), AMX_ERR_NONE);
    // Steps used are the starting budget minus what is left.
    const int64_t inner_steps = 1000000 - amx_GetStepBudget(&machine.Amx);
    ASSERT_EQ(amx_SetStepBudget(&machine.Amx, 1000000), AMX_ERR_NONE);
    ASSERT_EQ(machine.Run("outer", { 1 }), AMX_ERR_NONE);
    const int64_t outer_steps = 1000000 - amx_GetStepBudget(&machine.Amx);
    // The outer run's count includes the nested inner run, so one budget covers all levels of
    // nesting.
    EXPECT_GT(outer_steps, inner_steps + 5);
    // The budget cannot change while a run is in progress.
    TestImage image;
    TestAssembler a;
    a.Label("main").Op(NB_OP_PUSH_C, { 0 }).Op(NB_OP_SYSREQ_C, { 0 }).Op(NB_OP_HALT, { 0 });
    image.code = a.Code();
    image.main = a.Address("main");
    image.natives = { "set_budget" };
    const AMX_NATIVE_INFO natives[] = { { "set_budget", SetBudgetInside }, { nullptr, nullptr } };
    LoadedMachine inside(image.Build(), { natives });
    ASSERT_EQ(inside.Run(""), AMX_ERR_NONE);
    // The call made from inside the run returned AMX_ERR_PARAMS.
    EXPECT_EQ(inside.Result, AMX_ERR_PARAMS);
}

TEST_F(HostApi, AlignReadsHeaderFieldsInPlace)
{
    const std::vector<uint8_t> bytes = ReadCompiledScript("minimal");
    uint16_t magic;
    uint32_t stp;
    // Fields are copied out of the byte buffer into aligned locals before amx_Align16 and
    // amx_Align32 read them in place.
    std::memcpy(&magic, &bytes[kFieldMagic], sizeof magic);
    std::memcpy(&stp, &bytes[kFieldStp], sizeof stp);
    EXPECT_EQ(*amx_Align16(&magic), 0xF1E0);
    EXPECT_EQ(*amx_Align32(&stp), static_cast<uint32_t>(GetField32(bytes, kFieldStp)));
}

} // namespace
