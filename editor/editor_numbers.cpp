// Leading numbers of typed text, in the C locale.
#include "editor/editor_numbers.h"

#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

#include "core/latin1_text.h"

namespace {
// A fixed set of the C locale's white-space characters, so the user's locale cannot change what is
// skipped.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Made on the first call and kept for the rest of the process; every later call returns the same
// locale.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

// Examples: "  +12abc" gives 12, "-" and "abc" give 0, "99999999999" gives 2147483647.
int32_t NbEditorLeadingInt(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int64_t value = 0;
    // The negative limit is one larger, so "-2147483648" reaches the 32-bit minimum. Clamping
    // after each digit keeps value at most 10 times the limit plus 9, well inside 64 bits.
    const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min())
                                   : int64_t(std::numeric_limits<int32_t>::max());
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > limit)
            value = limit; // saturates; the remaining digits cannot bring it back
    }
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t NbEditorLeadingInt(const wxString& text)
{
    return NbEditorLeadingInt(std::string_view(NbToLatin1(text)));
}

double NbEditorLeadingDouble(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    // The start is set before the sign, so the sign goes to the C library with the digits.
    const size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && IsDigit(text[at]); ++at)
            ++digits;
    }
    // Digits on either side of the point count, so ".5" and "5." read as numbers while "." and
    // "-." give 0.
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it ("2e" reads as 2).
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            at = exponent;
            while (at < text.size() && IsDigit(text[at]))
                ++at;
        }
    }
    // Only the checked decimal prefix reaches the C library, so it cannot take "inf",
    // "nan" or a hexadecimal form.
    const std::string number(text.substr(start, at - start));
    // In the C locale the decimal point is always '.', whatever locale the program runs in.
    return strtod_l(number.c_str(), nullptr, CLocale());
}

double NbEditorLeadingDouble(const wxString& text)
{
    return NbEditorLeadingDouble(std::string_view(NbToLatin1(text)));
}

// Examples: "1,,3" gives 1, 0, 3; "1,2," gives 1, 2, because the loop ends once begin reaches the
// end; "" gives no parts.
std::vector<int32_t> NbEditorIntParts(const wxString& text)
{
    const std::string bytes = NbToLatin1(text);
    std::vector<int32_t> parts;
    size_t begin = 0;
    while (begin < bytes.size()) {
        size_t comma = bytes.find(',', begin);
        if (comma == std::string::npos)
            comma = bytes.size();
        parts.push_back(NbEditorLeadingInt(std::string_view(bytes).substr(begin, comma - begin)));
        begin = comma + 1;
    }
    return parts;
}
