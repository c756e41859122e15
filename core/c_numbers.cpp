// C-locale number parsing and formatting.
#include "core/c_numbers.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {
// Made on the first call and kept for the program's life, so every parse follows the C rules
// whatever locale the environment sets.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The six characters the C locale counts as white space.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsCSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsCSpace(text.back()))
        text.remove_suffix(1);
    return text;
}
} // namespace

// from_chars refuses a leading '+', so one is stripped here. A sign right after it is refused, so
// "+-5" does not pass. Parsing into long long lets "3000000000" be refused rather than wrapped.
std::optional<int32_t> NbParseInt32(std::string_view text)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<double> NbParseDouble(std::string_view text)
{
    // The copy gives strtod_l the terminated string it needs. Trailing text left unread refuses
    // the number, as does a result strtod flags with ERANGE.
    const std::string whole(Trimmed(text));
    if (whole.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double value = strtod_l(whole.c_str(), &end, CLocale());
    if (errno == ERANGE || end != whole.c_str() + whole.size())
        return std::nullopt;
    return value;
}

// No end pointer is checked, so trailing text is ignored: "2.5kg" gives 2.5.
double NbLeadingDouble(std::string_view text)
{
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, CLocale());
}

// Pads on the left like printf: 3.14159 with width 8 and precision 2 gives "    3.14". A number
// that does not fit the buffer gives only the padding.
std::string NbFormatFixed(double value, int width, int precision)
{
    char digits[400];
    auto [end, error]
        = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    std::string text = error == std::errc() ? std::string(digits, end) : std::string();
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}
