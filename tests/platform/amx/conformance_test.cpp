// Scripts compiled by embryo_cc, run public by public: each case gives the code amx_Exec
// must answer and, when the script halted, the result it must write.
#include "tests/platform/amx/amx_test_support.h"

#include "platform/amx/amx_disasm.h"

#include <climits>
#include <cmath>

namespace {

// One parameter of the suite: the compiled script to load, the public to run with its argument
// cells, the code amx_Execv must answer, and the result it must write.
struct RunCase {
    const char* script;
    const char* function; // "" = main
    std::vector<cell> args;
    int error;
    cell result; // checked when the run halted (codes 0, 1 and 12)
};

// gtest calls this to print a parameter in failure messages, for example arith.divq(-7, 2); an
// empty function prints as main.
void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.script << "." << (*c.function ? c.function : "main") << "(";
    for (size_t i = 0; i < c.args.size(); ++i)
        *out << (i ? ", " : "") << c.args[i];
    *out << ")";
}

// The result cell is written only by HALT; a failed run leaves it as it was.
constexpr cell kUntouched = 0x5A5A5A5A;

// These are the three codes named on RunCase::result. Any other code must leave the result at
// kUntouched, so that case's result field is never compared.
bool Halted(int error)
{
    return error == AMX_ERR_NONE || error == AMX_ERR_EXIT || error == AMX_ERR_SLEEP;
}

class ConformanceTest : public testing::TestWithParam<RunCase> { };

// Each case loads its own machine, so globals changed by one public cannot reach another case.
TEST_P(ConformanceTest, RunAnswersCodeAndResult)
{
    const RunCase& c = GetParam();
    LoadedMachine machine(ReadCompiledScript(c.script));
    ASSERT_EQ(machine.Init, AMX_ERR_NONE);
    ASSERT_EQ(machine.Register, AMX_ERR_NONE);
    const RegisterSnapshot before(machine.Amx);
    // Presetting the result cell shows whether a failed run wrote to it.
    machine.Result = kUntouched;
    // A local copy, so the case's own argument cells are not handed to the machine.
    std::vector<cell> args = c.args;
    const int index = *c.function ? machine.PublicIndex(c.function) : -1;
    EXPECT_EQ(
        amx_Execv(&machine.Amx, &machine.Result, index, static_cast<int>(args.size()), args.data()),
        c.error);
    EXPECT_EQ(machine.Result, Halted(c.error) ? c.result : kUntouched);
    // However the run ended, the machine is back where it started.
    EXPECT_EQ(RegisterSnapshot(machine.Amx), before);
}

// NaN bits from std::nanf; f_round must answer 0 for them.
const cell kNaN = FloatBits(std::nanf(""));

// Floored division works like this: -7 divq 2 is -3.5 rounded down to -4, and -7 divr 2 is 1
// because -4*2+1 = -7. INT_MIN divided by -1 yields INT_MIN with remainder 0 instead of failing,
// while a zero divisor gives AMX_ERR_DIVIDE. deep(5000) runs out of stack, and h2 with no
// arguments reads past memory.
const RunCase kCases[] = {
    { "minimal", "", {}, 0, 42 },
    // Floored division and remainder; the divisor's sign wins.
    { "arith", "divq", { 7, 2 }, 0, 3 },
    { "arith", "divq", { -7, 2 }, 0, -4 },
    { "arith", "divq", { 7, -2 }, 0, -4 },
    { "arith", "divq", { -7, -2 }, 0, 3 },
    { "arith", "divr", { 7, 2 }, 0, 1 },
    { "arith", "divr", { -7, 2 }, 0, 1 },
    { "arith", "divr", { 7, -2 }, 0, -1 },
    { "arith", "divr", { -7, -2 }, 0, -1 },
    { "arith", "divq", { -2147483647, -1 }, 0, 2147483647 },
    { "arith", "divq", { INT_MIN, -1 }, 0, INT_MIN },
    { "arith", "divr", { INT_MIN, -1 }, 0, 0 },
    { "arith", "divq", { 5, 0 }, AMX_ERR_DIVIDE, 0 },
    { "arith", "divr", { 5, 0 }, AMX_ERR_DIVIDE, 0 },
    { "arith", "shifts", { -100 }, 0, 14150 },
    { "arith", "shifts", { 100 }, 0, 850 },
    { "arith", "compare", { 1, 2 }, 0, 100011 },
    { "arith", "compare", { 2, 2 }, 0, 11010 },
    { "arith", "compare", { -1, 1 }, 0, 100011 },
    { "arith", "compare", { 3, 2 }, 0, 101100 },
    { "arith", "bits", { 12, 10 }, 0, 243061420 },
    { "arith", "bits", { 0, 5 }, 0, 255050500 },
    { "arith", "bits", { 7, 0 }, 0, 248070708 },
    { "arith", "wrap", { 65536, 65536 }, 0, 0 },
    { "arith", "wrap", { 2147483647, 2 }, 0, 2147483643 },
    { "arith", "wrap", { 123456, 7890 }, 0, 974183406 },
    { "arith", "incdec", { 10 }, 0, 14 },
    { "arith", "incdec", { 2147483647 }, 0, -2147483645 },
    // Switches: a sparse table (lists, ranges, a negative case) and a dense one.
    { "control", "sw", { 0 }, 0, 100 },
    { "control", "sw", { 1 }, 0, 101 },
    { "control", "sw", { 3 }, 0, 101 },
    { "control", "sw", { 5 }, 0, 102 },
    { "control", "sw", { 6 }, 0, 102 },
    { "control", "sw", { 7 }, 0, 102 },
    { "control", "sw", { -2 }, 0, 103 },
    { "control", "sw", { 2 }, 0, -1 },
    { "control", "sw", { 4 }, 0, -1 },
    { "control", "sw", { 8 }, 0, -1 },
    { "control", "dense", { -1 }, 0, 9 },
    { "control", "dense", { 0 }, 0, 10 },
    { "control", "dense", { 3 }, 0, 13 },
    { "control", "dense", { 4 }, 0, -1 },
    { "control", "dense", { -2 }, 0, -1 },
    { "control", "dense", { INT_MIN }, 0, -1 },
    { "control", "dense", { INT_MAX }, 0, -1 },
    { "control", "pfib", { 15 }, 0, 610 },
    { "control", "", {}, 0, 55 },
    { "control", "loopgoto", { 10 }, 0, 55 },
    { "control", "loopgoto", { 0 }, 0, 0 },
    { "control", "loops", { 10 }, 0, 5033 },
    { "control", "loops", { 0 }, 0, 7 },
    { "control", "loops", { 500 }, 0, 100170 },
    // Calls: extra argument cells are dropped by the callee's return.
    { "calls", "h2", { 4, 2, 9, 9, 9 }, 0, 42 },
    { "calls", "h2", { 4, 2 }, 0, 42 },
    // Parameters the host did not pass: the first is the zero cell at the top of the
    // stack, the next lies beyond memory.
    { "calls", "h2", { 4 }, 0, 40 },
    { "calls", "h2", {}, AMX_ERR_MEMACCESS, 0 },
    { "calls", "pvsum", {}, 0, 46 },
    { "calls", "psetarg", {}, 0, 211407 },
    { "calls", "pgetarray", {}, 0, 59 },
    { "calls", "refs", {}, 0, 45 },
    { "calls", "defaults", {}, 0, 1060006 },
    { "calls", "deep", { 100 }, 0, 100 },
    { "calls", "deep", { 5000 }, AMX_ERR_STACKERR, 0 },
    { "calls", "count", { 1, 2, 3 }, 0, 3 },
    // Memory: reads outside the data, heap and stack fail instead of reading.
    { "memory", "rd", { 1 }, 0, 20 },
    { "memory", "rd", { 1000 }, AMX_ERR_MEMACCESS, 0 },
    { "memory", "rd", { -1 }, AMX_ERR_MEMACCESS, 0 },
    { "memory", "rd", { 1000000 }, AMX_ERR_MEMACCESS, 0 },
    { "memory", "wr", { 2, 77 }, 0, 77 },
    { "memory", "wr", { 1000, 77 }, AMX_ERR_MEMACCESS, 0 },
    { "memory", "two", { 2, 1 }, 0, 6 },
    { "memory", "two", { 1, 0 }, 0, 3 },
    { "memory", "two", { 0, 1 }, 0, 2 },
    { "memory", "chars", { 0 }, 0, 'H' },
    { "memory", "chars", { 4 }, 0, 'o' },
    { "memory", "chars", { 5 }, 0, 0 },
    { "memory", "setchar", { 0, 'J' }, 0, 0x4A656C6C },
    { "memory", "lengths", {}, 0, 550 },
    { "memory", "packing", {}, 0, 5100101 },
    { "memory", "local2d", { 3 }, 0, 32 },
    { "memory", "local2d", { 0 }, 0, 2 },
    { "memory", "arrcopy", {}, 0, 9935 },
    // Halts: exit and sleep write the result; errors do not.
    { "halts", "quit", { 0 }, 0, 0 },
    { "halts", "quit", { 1 }, AMX_ERR_EXIT, 0 },
    { "halts", "quit", { 2 }, AMX_ERR_SLEEP, 7 },
    { "halts", "quit", { 3 }, AMX_ERR_EXIT, 55 },
    { "halts", "divzero", { 0 }, AMX_ERR_DIVIDE, 0 },
    { "halts", "modzero", { 0 }, AMX_ERR_DIVIDE, 0 },
    { "halts", "divzero", { 3 }, 0, 3 },
    // Floats through the standard natives and our Float operators.
    { "floats", "f_mul", {}, 0, 338 },
    { "floats", "f_mix", {}, 0, 425 },
    { "floats", "f_round", { FloatBits(2.5f), 0 }, 0, 3 },
    { "floats", "f_round", { FloatBits(-2.5f), 0 }, 0, -2 },
    { "floats", "f_round", { FloatBits(-2.5f), 1 }, 0, -3 },
    { "floats", "f_round", { FloatBits(-2.5f), 2 }, 0, -2 },
    { "floats", "f_round", { FloatBits(-2.5f), 3 }, 0, -2 },
    { "floats", "f_round", { FloatBits(2.7f), 3 }, 0, 2 },
    { "floats", "f_round", { FloatBits(1.5f), 7 }, 0, 2 },
    { "floats", "f_round", { FloatBits(3e9f), 0 }, 0, INT_MAX },
    { "floats", "f_round", { FloatBits(-3e9f), 2 }, 0, INT_MIN },
    { "floats", "f_round", { kNaN, 0 }, 0, 0 },
    { "floats", "f_fract", {}, 0, 75 },
    { "floats", "f_cmp", {}, 0, -99 },
    { "floats", "f_sqrt", {}, 0, 1414 },
    { "floats", "f_pow", {}, 0, 1024 },
    { "floats", "f_log10", {}, 0, 3 },
    { "floats", "f_log2", {}, 0, 3 },
    { "floats", "f_log0", {}, AMX_ERR_DOMAIN, 0 },
    { "floats", "f_trig", {}, 0, 10910 },
    { "floats", "f_abs", {}, 0, 35 },
    { "floats", "f_str1", {}, 0, 13 },
    { "floats", "f_str2", {}, 0, -5 },
    { "floats", "f_neg", {}, 0, -11 },
    { "floats", "f_tenth", {}, 0, 0x3DCCCCCD },
    { "floats", "f_ops", {}, 0, 111111111 },
    // Compact-encoded files run as their plain compilations do.
    { "compact_arith", "divq", { -7, 2 }, 0, -4 },
    { "compact_arith", "shifts", { -100 }, 0, 14150 },
    { "compact_arith", "wrap", { 2147483647, 2 }, 0, 2147483643 },
    { "compact_memory", "two", { 2, 1 }, 0, 6 },
    { "compact_memory", "chars", { 4 }, 0, 'o' },
    { "compact_memory", "arrcopy", {}, 0, 9935 },
};

// Names look like arith_divq_1. The case index keeps names unique when a public is run more than
// once, and any character that is not a letter or digit becomes '_', since gtest parameter names
// allow only those and underscores.
std::string CaseName(const testing::TestParamInfo<RunCase>& info)
{
    std::string name = std::string(info.param.script) + "_"
        + (*info.param.function ? info.param.function : "main") + "_" + std::to_string(info.index);
    for (char& c : name) {
        // The cast to unsigned char keeps isalnum defined for bytes above 127.
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ConformanceTest, testing::ValuesIn(kCases), CaseName);

TEST(Conformance, ScriptsUseOurIncludeFolder)
{
    // The compiler's bundled include names the float natives differently (float_mul):
    // our folder must have been the one found.
    LoadedMachine machine(ReadCompiledScript("floats"));
    ASSERT_EQ(machine.Init, AMX_ERR_NONE);
    const std::string listing = NbAmxDisassemble(&machine.Amx);
    // The listing names each native after "; ", so this finds a call to floatmul, and the next
    // check finds no name containing float_ anywhere.
    EXPECT_NE(listing.find("; floatmul"), std::string::npos);
    EXPECT_EQ(listing.find("float_"), std::string::npos);
    EXPECT_EQ(machine.Register, AMX_ERR_NONE);
}

// One machine is kept across runs. counter answers 1, 2, 3, so a global written by one run is seen
// by the next, and a cell written by wr(0, 99) is read back by rd(0).
TEST(Conformance, StateOfGlobalsPersistsBetweenRuns)
{
    LoadedMachine machine(ReadCompiledScript("memory"));
    ASSERT_EQ(machine.Init, AMX_ERR_NONE);
    for (cell expected : { 1, 2, 3 }) {
        ASSERT_EQ(machine.Run("counter"), AMX_ERR_NONE);
        EXPECT_EQ(machine.Result, expected);
    }
    ASSERT_EQ(machine.Run("wr", { 0, 99 }), AMX_ERR_NONE);
    ASSERT_EQ(machine.Run("rd", { 0 }), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 99);
}

// deep(5000) fails with AMX_ERR_STACKERR partway down its recursion. If stk or hea were left where
// the failure happened, the second hs would report a different free space.
TEST(Conformance, StackAndHeapAreRestoredAfterEveryRun)
{
    // heapspace() sees the same free space before and after a run that overflowed.
    LoadedMachine machine(ReadCompiledScript("calls"));
    ASSERT_EQ(machine.Run("hs"), AMX_ERR_NONE);
    const cell free_space = machine.Result;
    EXPECT_EQ(machine.Run("deep", { 5000 }), AMX_ERR_STACKERR);
    // pvsum must still succeed on the machine that just failed.
    EXPECT_EQ(machine.Run("pvsum"), AMX_ERR_NONE);
    ASSERT_EQ(machine.Run("hs"), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, free_space);
}

// The plain and compact compilations of each script must give the same code listing, the same hlw
// and stp, and equal cells at every address from 0 up to hlw.
TEST(Conformance, CompactFileExpandsToThePlainCompilation)
{
    for (const char* name : { "arith", "memory" }) {
        LoadedMachine plain(ReadCompiledScript(name));
        LoadedMachine compact(ReadCompiledScript(std::string("compact_") + name));
        ASSERT_EQ(plain.Init, AMX_ERR_NONE);
        ASSERT_EQ(compact.Init, AMX_ERR_NONE);
        uint16_t flags = 0;
        amx_Flags(&compact.Amx, &flags);
        // The compact bit read from the loaded machine must still be set.
        EXPECT_TRUE(flags & AMX_FLAG_COMPACT) << name;
        EXPECT_EQ(NbAmxDisassemble(&compact.Amx), NbAmxDisassemble(&plain.Amx)) << name;
        ASSERT_EQ(compact.Amx.hlw, plain.Amx.hlw);
        EXPECT_EQ(compact.Amx.stp, plain.Amx.stp);
        // Addresses step by four bytes, one cell each, and amx_GetAddr turns each one into a host
        // pointer in both machines.
        for (cell address = 0; address < plain.Amx.hlw; address += 4) {
            cell *a, *b;
            ASSERT_EQ(amx_GetAddr(&plain.Amx, address, &a), AMX_ERR_NONE);
            ASSERT_EQ(amx_GetAddr(&compact.Amx, address, &b), AMX_ERR_NONE);
            EXPECT_EQ(*a, *b) << name << " data cell at " << address;
        }
    }
}

// Reads the public table back in index order. The expected list is alphabetical, and
// amx_FindPublic must give each name its own index back.
TEST(Conformance, PublicsAreListedByName)
{
    LoadedMachine machine(ReadCompiledScript("arith"));
    int count = 0;
    ASSERT_EQ(amx_NumPublics(&machine.Amx, &count), AMX_ERR_NONE);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[AMX_NAME_MAX + 1];
        ASSERT_EQ(amx_GetPublic(&machine.Amx, i, name), AMX_ERR_NONE);
        names.push_back(name);
        int found = -1;
        EXPECT_EQ(amx_FindPublic(&machine.Amx, name, &found), AMX_ERR_NONE);
        EXPECT_EQ(found, i);
    }
    EXPECT_EQ(names,
        (std::vector<std::string> {
            "bits", "compare", "divq", "divr", "incdec", "shifts", "wrap" }));
    char name[AMX_NAME_MAX + 1];
    // An index equal to the count, or a negative one, answers AMX_ERR_INDEX.
    EXPECT_EQ(amx_GetPublic(&machine.Amx, count, name), AMX_ERR_INDEX);
    EXPECT_EQ(amx_GetPublic(&machine.Amx, -1, name), AMX_ERR_INDEX);
    int found = 0;
    // Lookup is case-sensitive: "Divq" misses divq, and the index is set to INT_MAX rather than
    // left at 0.
    EXPECT_EQ(amx_FindPublic(&machine.Amx, "Divq", &found), AMX_ERR_NOTFOUND);
    EXPECT_EQ(found, INT_MAX);
}

} // namespace
