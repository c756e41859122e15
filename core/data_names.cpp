// Data-name normalisation and ASCII case folding.
#include "core/data_names.h"

// Only bytes 'A' to 'Z' change; every other byte, including those above 0x7F, comes back as it is,
// so the result never depends on the locale.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // Folding never changes a length, so names of different sizes cannot match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string NormaliseDataName(std::string_view name)
{
    std::string slashed;
    slashed.reserve(name.size());
    for (char c : name)
        slashed.push_back(c == '\\' ? '/' : AsciiLower(c));

    std::string out;
    out.reserve(slashed.size());
    // Example: "Dir" + two backslashes + "File" first becomes "dir//file", then "dir/file"; with
    // "a///b" the first two slashes merge and the third is copied, giving "a//b".
    for (size_t i = 0; i < slashed.size(); ++i) {
        if (slashed[i] == '/' && i + 1 < slashed.size() && slashed[i + 1] == '/') {
            out.push_back('/');
            ++i; // the pair becomes one slash; the scan goes on after it
            continue;
        }
        out.push_back(slashed[i]);
    }
    return out;
}

std::string NormalisePackName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        out.push_back(c == '\\' ? '/' : AsciiLower(c));
    return out;
}

// Splits on '/' only, so it expects a name already normalised; a backslash would sit inside a
// segment.
bool IsConfinedDataName(std::string_view name)
{
    if (name.empty())
        return false;
    if (name.front() == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive letter from a Windows path
    int depth = 0;
    size_t start = 0;
    // The test is <= so the segment after the final slash is visited too; for "a/../.." depth goes
    // 1, 0, -1 and the name is refused, while "a/.." ends at 0 and passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment == "..") {
            if (--depth < 0)
                return false;
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}
