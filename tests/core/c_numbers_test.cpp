// Numbers read and written in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "core/c_numbers.h"

namespace {
TEST(CNumbers, WholeTextIntegers)
{
    const struct {
        const char* Text;
        std::optional<int32_t> Value;
    } cases[] = {
        { "0", 0 },
        { "1024", 1024 },
        { " -20 ", -20 },
        { "+7", 7 },
        { "2147483647", 2147483647 },
        { "-2147483648", INT32_MIN },
        { "2147483648", std::nullopt },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "12abc", std::nullopt },
        { "1.5", std::nullopt },
        { "+-1", std::nullopt },
        { "- 1", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NbParseInt32(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(CNumbers, DecimalsIgnoreTheEnvironmentsLocale)
{
    // A locale with a decimal comma, where one is installed; the C locale otherwise.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string restore = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    EXPECT_EQ(NbParseDouble("1.25"), 1.25);
    EXPECT_EQ(NbParseDouble(" 2.5 "), 2.5);
    EXPECT_EQ(NbParseDouble("1,5"), std::nullopt);
    EXPECT_EQ(NbParseDouble("2.5x"), std::nullopt);
    EXPECT_EQ(NbParseDouble(""), std::nullopt);
    EXPECT_EQ(NbParseDouble("1e999"), std::nullopt);

    const struct {
        const char* Text;
        double Value;
    } leading[] = {
        { "2.5abc", 2.5 },
        { "abc", 0.0 },
        { "", 0.0 },
        { "  -1.5e2x", -150.0 },
        { "+.5", 0.5 },
        { "1,5", 1.0 },
        { " 1.00", 1.0 },
    };
    for (const auto& c : leading)
        EXPECT_EQ(NbLeadingDouble(c.Text), c.Value) << '"' << c.Text << '"';

    EXPECT_EQ(NbFormatFixed(1.0, 5, 2), " 1.00");
    EXPECT_EQ(NbFormatFixed(1.25, 5, 2), " 1.25");
    EXPECT_EQ(NbFormatFixed(123.456, 5, 2), "123.46");
    EXPECT_EQ(NbFormatFixed(-2.5, 5, 2), "-2.50");
    std::setlocale(LC_NUMERIC, restore.c_str());
}
} // namespace
