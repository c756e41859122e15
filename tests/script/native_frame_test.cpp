// The native frame's conventions: arguments, strings read from and written to script
// memory (never outside it), references and float cells.
#include "script/native_frame.h"
#include "tests/script/script_test_support.h"

namespace {

// Holds the body of the one native bound here; each test sets it, and the destructor clears it
// because the lambdas capture the test's locals by reference.
std::function<cell(AMX*, const NbNativeArgs&)> FrameBody;

// Wraps the raw parameter block in NbNativeArgs before calling the body, and answers 0 when no
// body is set, so a script that calls frame_run outside a test gets 0.
cell FrameRun(AMX* amx, const cell* params)
{
    return FrameBody ? FrameBody(amx, NbNativeArgs(amx, params)) : 0;
}

// The null entry ends the table; "frame_run" is the only native it binds, for every script this
// fixture loads.
const AMX_NATIVE_INFO FrameNatives[] = {
    { "frame_run", FrameRun },
    { nullptr, nullptr },
};

class NativeFrameTest : public ScriptTest {
protected:
    NativeFrameTest()
        : ScriptTest({ FrameNatives })
    {
    }
    ~NativeFrameTest() override { FrameBody = nullptr; }

    // Loads the named script file, "frame" by default, and runs one public. Any machine error
    // fails the test, tagged with the public's name. The public's own result is returned for the
    // caller to check.
    cell Run(const std::string& name, const std::string& file = "frame")
    {
        auto script = Load(file);
        const cell result = script->RunPublic(name);
        EXPECT_EQ(script->GetLastError(), AMX_ERR_NONE) << name;
        return result;
    }

    // The cells from a script address on, as the script sees them.
    static std::vector<cell> CellsAt(AMX* amx, cell address, int count)
    {
        // Reads count cells 4 bytes apart: for address 100 and count 3 it reads 100, 104 and 108.
        // A cell that amx_GetAddr refuses becomes -999, so a read past the script's memory shows
        // up in the result and is never dereferenced.
        std::vector<cell> cells;
        for (int i = 0; i < count; ++i) {
            cell* at = nullptr;
            cells.push_back(amx_GetAddr(amx, address + 4 * i, &at) == AMX_ERR_NONE ? *at : -999);
        }
        return cells;
    }
};

TEST_F(NativeFrameTest, StringArgumentsReadTheSameWhetherPackedOrNot)
{
    // Pairs a public of the "frame" script with the text the native should read from that public's
    // first argument.
    struct Case {
        const char* Public;
        std::string Expected;
    };
    const Case cases[] = {
        { "unpacked", "Hello" },
        { "packed", "Hello" },
        { "wide", "AB\xFF" }, // unpacked cells above 255 give their low bytes
        { "empty", "" },
    };
    for (const Case& c : cases) {
        // The placeholder differs from every expected text, so a native that was never called
        // fails the comparison instead of passing as the empty case.
        std::string seen = "(not called)";
        FrameBody = [&](AMX* amx, const NbNativeArgs& args) {
            // args[1] is the script's first argument; args[0] reads 0, as the argument-count test
            // below shows.
            seen = NbScript_GetStringParam(amx, args[1]);
            return 0;
        };
        Run(c.Public);
        EXPECT_EQ(seen, c.Expected) << c.Public;
    }
}

TEST_F(NativeFrameTest, AStringAddressTheMachineRejectsGivesTheEmptyString)
{
    std::vector<std::string> seen;
    FrameBody = [&](AMX* amx, const NbNativeArgs& args) {
        // Five refused addresses: one below the data, one past the heap, one past the stack top,
        // one far beyond the memory, and one a byte into the real string. Each must read as "".
        for (const cell address :
            { cell(-4), amx->hea + 16, amx->stp + 4, cell(0x7FFFFFF0), args[1] + 1 })
            seen.push_back(NbScript_GetStringParam(amx, address));
        seen.push_back(NbScript_GetStringParam(amx, args[1]));
        return 0;
    };
    Run("unpacked");
    EXPECT_EQ(seen, (std::vector<std::string> { "", "", "", "", "", "Hello" }));
    // A refused address is answered quietly: no message box is raised.
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(NativeFrameTest, AStringResultIsCutAtTheEndOfTheScriptsMemory)
{
    struct Case {
        std::string Text;
        int32_t Written;
        std::vector<cell> Cells;
    };
    // The "tail" script's four-cell array holds at most three characters plus the terminator.
    // "abcdefgh" is therefore cut to "abc", and 3 is reported as written. Written counts
    // characters without the terminator, so "" writes only a 0 and reports 0.
    const Case cases[] = {
        { "ab", 2, { 'a', 'b', 0, 0 } },
        { "abc", 3, { 'a', 'b', 'c', 0 } },
        { "abcdefgh", 3, { 'a', 'b', 'c', 0 } },
        { "", 0, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        std::vector<cell> cells;
        FrameBody = [&](AMX* amx, const NbNativeArgs& args) {
            // The array really is the last of the data: the cell after it is no memory.
            cell* beyond = nullptr;
            // args[1] + 16 is the fifth cell: it must be refused, so four cells really are the
            // end.
            EXPECT_NE(amx_GetAddr(amx, args[1] + 16, &beyond), AMX_ERR_NONE);
            const int32_t written = NbSetStringResult(amx, args[1], c.Text);
            cells = CellsAt(amx, args[1], 4);
            return written;
        };
        // The "tail" script's main answers what the native returned, so the count written is
        // checked through the script as well.
        EXPECT_EQ(Run("", "tail"), c.Written) << c.Text;
        EXPECT_EQ(cells, c.Cells) << c.Text;
    }
}

TEST_F(NativeFrameTest, AStringResultGoesIntoALocalArrayAndNowhereForABadAddress)
{
    FrameBody = [&](AMX* amx, const NbNativeArgs& args) {
        // Two refused addresses: each writes nothing and reports 0 characters.
        EXPECT_EQ(NbSetStringResult(amx, -8, "lost"), 0);
        EXPECT_EQ(NbSetStringResult(amx, amx->hea + 16, "lost"), 0);
        return NbSetStringResult(amx, args[1], "Hi");
    };
    // 2000 + 'H' is 2072; the script can only answer it if "Hi" reached its local array.
    EXPECT_EQ(Run("localput"), 2000 + 'H');
}

TEST_F(NativeFrameTest, AReferenceIsWrittenOnlyWhereItResolves)
{
    std::vector<bool> stored;
    FrameBody = [&](AMX* amx, const NbNativeArgs& args) {
        // A negative address, one two bytes into a cell, one past the heap and the stack top
        // itself are each refused with false, and the 99 lands nowhere.
        for (const cell address : { cell(-4), args[1] + 2, amx->hea + 16, amx->stp })
            stored.push_back(NbSetReferenceCell(amx, address, 99));
        stored.push_back(NbSetReferenceCell(amx, args[1], 77));
        return 0;
    };
    // The script answers the 77, so the one accepted write really reached its cell.
    EXPECT_EQ(Run("ref"), 77);
    EXPECT_EQ(stored, (std::vector<bool> { false, false, false, false, true }));
}

TEST_F(NativeFrameTest, ArgumentsBeyondWhatTheScriptPassedReadAsZero)
{
    std::vector<cell> seen;
    FrameBody = [&](AMX*, const NbNativeArgs& args) {
        // One argument gives Count() 1. Index 0, an index past the arguments, a negative index and
        // a far index all read 0.
        seen = { args.Count(), args[0], args[2], args[-1], args[1000] };
        return 0;
    };
    Run("unpacked");
    EXPECT_EQ(seen, (std::vector<cell> { 1, 0, 0, 0, 0 }));

    // A count cell that claims more than the stack holds is not believed.
    AMX machine;
    machine.stk = 100;
    machine.stp = 116; // the count cell and three cells above it
    const cell params[] = { 400, 1, 2, 3 };
    const NbNativeArgs hostile(&machine, params);
    EXPECT_EQ(hostile.Count(), 3);
    EXPECT_EQ(hostile[3], 3);
    EXPECT_EQ(hostile[4], 0);
    // A negative byte count gives no arguments.
    const cell negative[] = { -8, 1 };
    EXPECT_EQ(NbNativeArgs(&machine, negative).Count(), 0);
}

TEST_F(NativeFrameTest, FloatCellsAreBitCopies)
{
    // 1.5f has the bit pattern 0x3FC00000, and the conversion keeps it unchanged in both
    // directions.
    EXPECT_EQ(NbFloatToCell(1.5f), 0x3FC00000);
    EXPECT_EQ(NbCellToFloat(0x3FC00000), 1.5f);
    // Negative zero keeps its sign bit, so the conversion is no numeric cast, which would lose it.
    EXPECT_EQ(NbFloatToCell(-0.0f), static_cast<cell>(0x80000000u));
    AMX machine;
    machine.stp = 64;
    // Count cell 4 means one argument; Float(1) reads that cell's bits back as 2.25f.
    const cell params[] = { 4, NbFloatToCell(2.25f) };
    EXPECT_EQ(NbNativeArgs(&machine, params).Float(1), 2.25f);
}

TEST_F(NativeFrameTest, TheFrameMarksTheNativeAndAnswersItsFailureValueAfterAFault)
{
    std::string marked;
    // NbNativeFrame's second argument is the value answered after a fault. While the body runs,
    // NbRunningScriptCode::Current() names the native, and after the body returns it is null
    // again. A normal result, here 9, passes through unchanged.
    EXPECT_EQ(NbNativeFrame("NbScript_Sample", 5,
                  [&]() -> cell {
                      marked = NbRunningScriptCode::Current();
                      return 9;
                  }),
        9);
    EXPECT_EQ(marked, "NbScript_Sample");
    EXPECT_EQ(NbRunningScriptCode::Current(), nullptr);
    // An NbFault(1) thrown by the body is caught. The frame answers the given -1 and shows one
    // message box that names the fault and the native.
    EXPECT_EQ(NbNativeFrame("NbScript_Sample", -1, []() -> cell { throw NbFault(1); }), -1);
    ASSERT_EQ(Core.Messages.size(), 1u);
    EXPECT_EQ(Core.Messages[0].Text, "Fatal Script Error: Divide by zero at NbScript_Sample");
    EXPECT_EQ(Core.Messages[0].Caption, "Message");
    EXPECT_EQ(Core.Messages[0].Style, wxOK | wxCENTRE);
}

} // namespace
