// The script string natives called by a compiled script: the program-wide table (indices,
// removal, comparisons, number texts) and the raw string natives on script arrays,
// including writes that would run past the end of the script's memory.
#include <bit>
#include <cfloat>
#include <cmath>
#include <string>

#include "tests/natives/natives_fixture.h"

namespace {

class StringNativesTest : public NativesTest {
protected:
    static cell Bits(float value) { return std::bit_cast<cell>(value); }

    std::vector<std::vector<cell>> Recorded(cell id) const
    {
        std::vector<std::vector<cell>> calls;
        for (const RecordedCall& call : TestNatives().Calls)
            if (call.Id == id)
                calls.push_back(call.Args);
        return calls;
    }

    // A text as unpacked cells with its zero cell.
    static std::vector<cell> Cells(const std::string& text)
    {
        std::vector<cell> cells(text.begin(), text.end());
        cells.push_back(0);
        return cells;
    }
};

TEST_F(StringNativesTest, CompareTable)
{
    auto script = Load("strings");
    // Texts: 0 abc, 1 abd, 2 ab, 3 ABC, 4 [, 5 {, 6 empty.
    cell index[7];
    for (int i = 0; i < 7; ++i)
        index[i] = Call(*script, "create", i);
    const struct {
        int A, B;
        cell Exact, NoCase;
    } cases[] = {
        { 0, 1, -1, -1 },
        { 0, 2, 1, 1 },
        { 2, 0, -1, -1 },
        { 0, 3, 1, 0 },
        { 3, 0, -1, 0 },
        { 0, 0, 0, 0 },
        { 4, 5, -1, -1 }, // only A to Z fold
        { 6, 6, 0, 0 },
        { 6, 2, -1, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " vs " << c.B);
        EXPECT_EQ(Call(*script, "cmp", index[c.A], index[c.B]), c.Exact);
        EXPECT_EQ(Call(*script, "cmp_nocase", index[c.A], index[c.B]), c.NoCase);
    }

    // strcmp masks each cell with 0x5F and answers the difference.
    const cell raw[] = { 0, -1, 1, 0, 0, -1, 1, 'Z' - 'A' };
    for (int which = 0; which < 8; ++which)
        EXPECT_EQ(Call(*script, "compare", which), raw[which]) << which;
}

TEST_F(StringNativesTest, IndicesArePositionsThatShiftOnRemoval)
{
    auto script = Load("strings");
    const cell first = Call(*script, "create", 0); // abc
    EXPECT_EQ(Call(*script, "create", 1), first + 1); // abd
    EXPECT_EQ(Call(*script, "create", 2), first + 2); // ab
    const cell reference = Call(*script, "create", 1); // abd, to compare with

    EXPECT_EQ(Call(*script, "remove", first), 10);
    EXPECT_EQ(Call(*script, "cmp", first, reference - 1), 0) << "abd moved down by one";
    EXPECT_EQ(Call(*script, "create", 2), reference) << "the next index is the new count";

    // Out-of-range indices answer 0 and change nothing.
    const cell count = reference + 1;
    for (const cell bad : { cell(-1), count, cell(0x7FFFFFFF) }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Call(*script, "remove", bad), 10);
        EXPECT_EQ(Call(*script, "set", bad), 10);
        EXPECT_EQ(Call(*script, "set_int", bad, 5), 10);
        EXPECT_EQ(Call(*script, "set_float", bad, Bits(1.0f)), 10);
        EXPECT_EQ(Call(*script, "concat", bad), 10);
        EXPECT_EQ(Call(*script, "cmp", bad, first), 0);
        EXPECT_EQ(Call(*script, "cmp_nocase", first, bad), 0);
    }
    EXPECT_EQ(Call(*script, "create", 6), count) << "nothing was added or removed";
}

TEST_F(StringNativesTest, NumberTexts)
{
    auto script = Load("strings");
    const cell minus = Call(*script, "create_int", -42);
    const cell text = Call(*script, "create", 0); // abc
    Call(*script, "set_int", text, -42);
    EXPECT_EQ(Call(*script, "cmp", minus, text), 0);
    const cell half = Call(*script, "create_float", Bits(1.5f));
    Call(*script, "set_float", text, Bits(1.5f));
    EXPECT_EQ(Call(*script, "cmp", half, text), 0);
    Call(*script, "concat", text);
    EXPECT_EQ(Call(*script, "cmp", half, text), -1) << "1.500000 then ++";

    // FloatToString: "%f" of a single widened to double; bounded for the extremes.
    const struct {
        float Value;
        std::string Text;
    } cases[] = {
        { 1.5f, "1.500000" },
        { 0.1f, "0.100000" },
        { -2.25f, "-2.250000" },
        { 0.0f, "0.000000" },
        { 1e-7f, "0.000000" },
        { INFINITY, "inf" },
        { -INFINITY, "-inf" },
        { NAN, "nan" },
        { FLT_MAX, "340282346638528859811704183484516925440.000000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TestNatives().Calls.clear();
        const cell length = Call(*script, "float_text", Bits(c.Value));
        // The array holds 120 cells: every text fits.
        EXPECT_EQ(length, static_cast<cell>(c.Text.size()));
        const std::vector<cell> record = Recorded(5).at(0);
        std::vector<cell> expected = Cells(c.Text.substr(0, 12));
        expected.resize(12, 7); // cells after the zero cell are left as they were
        EXPECT_EQ(std::vector<cell>(record.begin() + 1, record.end()), expected);
    }
}

TEST_F(StringNativesTest, StrcatKeepsToItsLimit)
{
    auto script = Load("strings");
    const struct {
        cell Maximum;
        std::vector<cell> Cells; // the first seven cells of the destination
    } cases[] = {
        { 0, { 'a', 'b', 'c', 'd', 'e', 0, 7 } },
        { 4, { 'a', 'b', 'c', 0, 7, 7, 7 } },
        { 1, { 0, 7, 7, 7, 7, 7, 7 } },
        { 5, { 'a', 'b', 'c', 'd', 0, 7, 7 } },
        { 6, { 'a', 'b', 'c', 'd', 'e', 0, 7 } },
        { -3, { 0, 7, 7, 7, 7, 7, 7 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Maximum);
        TestNatives().Calls.clear();
        EXPECT_EQ(Call(*script, "cat", c.Maximum), 10);
        EXPECT_EQ(Recorded(4).at(0), c.Cells);
    }

    TestNatives().Calls.clear();
    Call(*script, "cat_self");
    EXPECT_EQ(Recorded(4).at(0), (std::vector<cell> { 'a', 'b', 'c', 'd', 'e', 0, 0 }));
    // A text appended to itself reads what it writes: the limit still ends it.
    TestNatives().Calls.clear();
    Call(*script, "cat_self_twice");
    EXPECT_EQ(Recorded(4).at(0), (std::vector<cell> { 'a', 'b', 'a', 'b', 'a', 'b', 'a', 0 }));
}

TEST_F(StringNativesTest, FindFirst)
{
    auto script = Load("strings");
    EXPECT_EQ(Call(*script, "find", 'l'), 2);
    EXPECT_EQ(Call(*script, "find", 'h'), 0);
    EXPECT_EQ(Call(*script, "find", 'z'), -1);
    EXPECT_EQ(Call(*script, "find", 0), -1);
    EXPECT_EQ(Call(*script, "find", 'L'), -1) << "no case folding";
    EXPECT_EQ(Call(*script, "find", 'l' + 0x100), -1) << "all 32 bits compared";
}

// The writes land at the top of the heap in use: the cells after it are no script memory
// (the gap before the stack), so a write there would be a write past the script's memory.
TEST_F(StringNativesTest, WritesAtTheEndOfScriptMemoryStopThere)
{
    auto script = Load("strings");
    AMX* amx = script->GetAmx();
    const AMX_NATIVE strcatNative = Native("strcat");
    const AMX_NATIVE floatNative = Native("FloatToString");
    ASSERT_NE(strcatNative, nullptr);
    ASSERT_NE(floatNative, nullptr);
    constexpr cell kCanary = 0x5A5A5A5A;
    bool ran = false;
    TestNatives().OnRecord = [&](const RecordedCall& call) {
        if (call.Id != 6)
            return;
        ran = true;
        cell first = 0, second = 0, tail = 0;
        cell *firstHost = nullptr, *secondHost = nullptr, *tailHost = nullptr;
        ASSERT_EQ(amx_Allot(amx, 9, &first, &firstHost), AMX_ERR_NONE);
        ASSERT_EQ(amx_Allot(amx, 5, &second, &secondHost), AMX_ERR_NONE);
        ASSERT_EQ(amx_Allot(amx, 4, &tail, &tailHost), AMX_ERR_NONE);
        amx_SetString(amx, firstHost, "abcdefgh", 0, 0);
        amx_SetString(amx, secondHost, "ijkl", 0, 0);
        cell* gap = tailHost + 4; // inside the machine's buffer, outside script memory
        ASSERT_GE(amx->stk - amx->hea, 8 * 4);
        cell* past = nullptr;
        EXPECT_NE(amx_GetAddr(amx, tail + 16, &past), AMX_ERR_NONE) << "the gap is no memory";

        const struct {
            cell Maximum;
            std::vector<cell> Tail;
        } cases[] = {
            { 0, { 'a', 'b', 'c', 0 } },
            { 100, { 'a', 'b', 'c', 0 } },
            { 3, { 'a', 'b', 0, 1 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Maximum);
            std::fill(tailHost, tailHost + 4, 1);
            std::fill(gap, gap + 4, kCanary);
            const cell params[] = { 4 * 4, first, second, tail, c.Maximum };
            EXPECT_EQ(strcatNative(amx, params), 0);
            EXPECT_EQ(std::vector<cell>(tailHost, tailHost + 4), c.Tail);
            EXPECT_EQ(std::vector<cell>(gap, gap + 4), std::vector<cell>(4, kCanary));
        }

        // The source runs into the gap: it ends where script memory ends.
        std::fill(gap, gap + 4, kCanary);
        std::fill(tailHost, tailHost + 4, 'x');
        const cell fromTail[] = { 4 * 4, tail, second, first, 0 };
        EXPECT_EQ(strcatNative(amx, fromTail), 0);
        EXPECT_EQ(std::vector<cell>(firstHost, firstHost + 9),
            (std::vector<cell> { 'x', 'x', 'x', 'x', 'i', 'j', 'k', 'l', 0 }));

        std::fill(gap, gap + 4, kCanary);
        const cell floatParams[] = { 2 * 4, tail, std::bit_cast<cell>(FLT_MAX) };
        EXPECT_EQ(floatNative(amx, floatParams), 3) << "the text is cut to what fits";
        EXPECT_EQ(
            std::vector<cell>(tailHost, tailHost + 4), (std::vector<cell> { '3', '4', '0', 0 }));
        EXPECT_EQ(std::vector<cell>(gap, gap + 4), std::vector<cell>(4, kCanary));

        // A destination that is no script memory at all gets nothing.
        const cell nowhere[] = { 2 * 4, tail + 16, std::bit_cast<cell>(1.5f) };
        EXPECT_EQ(floatNative(amx, nowhere), 0);
        const cell catNowhere[] = { 4 * 4, first, second, tail + 16, 0 };
        EXPECT_EQ(strcatNative(amx, catNowhere), 0);
        EXPECT_EQ(std::vector<cell>(gap, gap + 4), std::vector<cell>(4, kCanary));
        amx_Release(amx, first);
    };
    EXPECT_EQ(Call(*script, "boundary"), 10);
    EXPECT_TRUE(ran);
}

} // namespace
