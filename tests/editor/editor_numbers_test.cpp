// How the editor windows read typed numbers: leading integers that saturate, leading
// decimal numbers that take no "inf", "nan" or hexadecimal forms, and multi-part cells.
#include <climits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor_numbers.h"

namespace {
TEST(EditorNumbers, LeadingIntegers)
{
    struct Case {
        const char* Text;
        int32_t Value;
    };
    // Values saturate at the int32 bounds; a sign must touch the digits; "0x10" reads only its
    // leading 0; and "1.9" stops at the point.
    const Case cases[] = {
        { "12", 12 },
        { "12ab", 12 },
        { "ab", 0 },
        { "", 0 },
        { " \t-5x", -5 },
        { "+7", 7 },
        { "- 5", 0 },
        { "--5", 0 },
        { "2147483647", INT32_MAX },
        { "2147483648", INT32_MAX },
        { "-2147483648", INT32_MIN },
        { "-99999999999999999999", INT32_MIN },
        { "0x10", 0 },
        { "1.9", 1 },
        { "007", 7 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NbEditorLeadingInt(std::string_view(c.Text)), c.Value) << '"' << c.Text << '"';
}

TEST(EditorNumbers, LeadingDecimalNumbers)
{
    struct Case {
        const char* Text;
        double Value;
    };
    // An exponent without digits is ignored, so "2e" gives 2. Reading stops at a comma, so "1,5"
    // gives 1. Spelled "inf" or "nan" and hexadecimal forms all read as 0.
    const Case cases[] = {
        { "1.5", 1.5 },
        { "2.5e1", 25.0 },
        { "2.5abc", 2.5 },
        { "abc", 0.0 },
        { "", 0.0 },
        { "  -0.25", -0.25 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "2e", 2.0 },
        { "2e+", 2.0 },
        { "1E-2", 0.01 },
        { "inf", 0.0 },
        { "-infinity", 0.0 },
        { "nan", 0.0 },
        { "0x1p3", 0.0 },
        { "1,5", 1.0 },
        { ".", 0.0 },
        { "+.e1", 0.0 },
        { "0.1", 0.1 },
        { "0.30000000000000004", 0.30000000000000004 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NbEditorLeadingDouble(std::string_view(c.Text)), c.Value) << '"' << c.Text << '"';
    // A real digit string that overflows still gives infinity, unlike a spelled "inf".
    EXPECT_TRUE(std::isinf(NbEditorLeadingDouble(std::string_view("1e999"))));
}

TEST(EditorNumbers, MultiPartCellsKeepMissingPartsAndReadEmptyOnesAsZero)
{
    struct Case {
        const char* Text;
        std::vector<int32_t> Parts;
    };
    // An empty part inside the text reads as 0, a trailing empty part is dropped ("7," gives {7}),
    // empty text gives no parts, and values are not limited (300 stays 300).
    const Case cases[] = {
        { "10,20", { 10, 20 } },
        { "005,-03,000", { 5, -3, 0 } },
        { "1,,3", { 1, 0, 3 } },
        { ",5", { 0, 5 } },
        { "7,", { 7 } },
        { "", {} },
        { "300,0,0", { 300, 0, 0 } },
        { "a,b,c", { 0, 0, 0 } },
        { "1,2,3,4", { 1, 2, 3, 4 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NbEditorIntParts(c.Text), c.Parts) << '"' << c.Text << '"';
}
} // namespace
