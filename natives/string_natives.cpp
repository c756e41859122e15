// Script strings: one program-wide table of host strings that scripts make, change,
// compare and remove by index; and strings in script memory (arrays of cells ended by a
// zero cell) that "strcat", "strcmp", "findfirst" and FloatToString read and write.
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_names.h"
#include "natives/native_call.h"
#include "natives/native_families.h"

namespace {

// The table lives as long as the program: levels and scripts come and go without
// touching it. Indices are positions, so a removal moves every later entry down by one.
std::vector<std::string>& ScriptStrings()
{
    static std::vector<std::string> table;
    return table;
}

// The entry at a script's index; null for an index outside the table (compared unsigned,
// so negative indices are outside too).
std::string* ScriptString(cell index)
{
    std::vector<std::string>& table = ScriptStrings();
    const auto position = static_cast<uint32_t>(index);
    return position < table.size() ? &table[position] : nullptr;
}

cell AppendScriptString(std::string text)
{
    ScriptStrings().push_back(std::move(text));
    return static_cast<cell>(ScriptStrings().size() - 1);
}

// The fixed-point text with six decimals of a float widened to double, in the C locale
// whatever the environment says. The largest float gives 46 characters; not-a-number and
// the infinities give "nan", "inf" and their negatives.
std::string FixedText(float value)
{
    char text[64];
    const auto result = std::to_chars(
        text, text + sizeof(text), static_cast<double>(value), std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

// -1, 0 or 1 from the first differing byte (unsigned), else from the lengths.
template <typename Fold> cell CompareBytes(const std::string& a, const std::string& b, Fold fold)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(fold(a[i]));
        const auto y = static_cast<unsigned char>(fold(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// An array of cells in script memory. Every cell is checked to lie in the script's memory
// before it is read or written: a string is never trusted to end before the memory does.
class ScriptCells {
public:
    ScriptCells(AMX* amx, cell address)
        : Amx(amx)
        , Address(address)
    {
    }
    // Whether the first cell lies in script memory.
    bool Valid() const { return At(0) != nullptr; }
    // The host address of cell `position`, or null outside script memory.
    cell* At(int64_t position) const
    {
        const int64_t where = int64_t(Address) + position * 4;
        cell* host = nullptr;
        if (position < 0 || where > INT32_MAX || where < INT32_MIN
            || amx_GetAddr(Amx, static_cast<cell>(where), &host) != AMX_ERR_NONE)
            return nullptr;
        return host;
    }
    // The cell at `position`; 0 (the end of a string) outside script memory.
    cell Read(int64_t position) const
    {
        const cell* host = At(position);
        return host ? *host : 0;
    }

private:
    AMX* Amx;
    cell Address;
};

// Where "strcat" writes: up to `limit` characters and a zero cell, cut so that the zero
// cell is the last one that fits in script memory.
class BoundedCopy {
public:
    BoundedCopy(const ScriptCells& destination, int64_t limit)
        : Destination(destination)
        , Limit(limit)
    {
    }
    // Appends the cells of `source` up to its zero cell; false once the copy has ended
    // (the limit or the end of memory reached, the zero cell written).
    bool Append(const ScriptCells& source)
    {
        for (int64_t i = 0;; ++i) {
            const cell value = source.Read(i);
            if (value == 0)
                return true;
            if (Position >= Limit || !Destination.At(Position + 1)) {
                Finish();
                return false;
            }
            *Destination.At(Position) = value;
            ++Position;
        }
    }
    void Finish() const
    {
        if (cell* end = Destination.At(Position))
            *end = 0;
    }

private:
    const ScriptCells& Destination;
    const int64_t Limit;
    int64_t Position = 0;
};

} // namespace

NB_NATIVE(CreateScriptString, 0)
{
    return AppendScriptString(call.String(1));
}

NB_NATIVE(CreateScriptStringFromInt, 0)
{
    return AppendScriptString(std::to_string(call.Int(1)));
}

NB_NATIVE(CreateScriptStringFromFloat, 0)
{
    return AppendScriptString(FixedText(call.Float(1)));
}

// The Set, Cmp and ConCat natives ignore an index outside the table and answer 0.
NB_NATIVE(SetScriptString, 0)
{
    if (std::string* entry = ScriptString(call.Int(1)))
        *entry = call.String(2);
    return 0;
}

NB_NATIVE(SetScriptStringFromInt, 0)
{
    if (std::string* entry = ScriptString(call.Int(1)))
        *entry = std::to_string(call.Int(2));
    return 0;
}

NB_NATIVE(SetScriptStringFromFloat, 0)
{
    if (std::string* entry = ScriptString(call.Int(1)))
        *entry = FixedText(call.Float(2));
    return 0;
}

NB_NATIVE(CmpScriptString, 0)
{
    const std::string* a = ScriptString(call.Int(1));
    const std::string* b = ScriptString(call.Int(2));
    if (!a || !b)
        return call.Failure;
    return CompareBytes(*a, *b, [](char c) { return c; });
}

NB_NATIVE(CmpNoCaseScriptString, 0)
{
    const std::string* a = ScriptString(call.Int(1));
    const std::string* b = ScriptString(call.Int(2));
    if (!a || !b)
        return call.Failure;
    return CompareBytes(*a, *b, [](char c) { return AsciiLower(c); });
}

NB_NATIVE(ConCatScriptString, 0)
{
    const std::string text = call.String(2);
    if (std::string* entry = ScriptString(call.Int(1)))
        *entry += text;
    return 0;
}

NB_NATIVE(RemoveScriptString, 0)
{
    std::vector<std::string>& table = ScriptStrings();
    const auto position = static_cast<uint32_t>(call.Int(1));
    if (position < table.size())
        table.erase(table.begin() + position);
    return 0;
}

// destination := source 1 then source 2, at most max - 1 characters (100 for max 0) and a
// zero cell. Copying from position 0 on lets the destination be source 1 itself: source 2
// is then appended to it.
NB_NATIVE(StrCat, 0)
{
    const ScriptCells first(call.Amx, call.Int(1));
    const ScriptCells second(call.Amx, call.Int(2));
    const ScriptCells destination(call.Amx, call.Int(3));
    if (!first.Valid() || !second.Valid() || !destination.Valid())
        return 0;
    const int64_t maximum = call.Int(4);
    BoundedCopy copy(destination, maximum == 0 ? 100 : maximum - 1);
    if (copy.Append(first) && copy.Append(second))
        copy.Finish();
    return 0;
}

// The difference of the first pair of cells that differ once masked with 0x5F (which
// folds ASCII case, and also "[" onto "{" and the like); the unmasked cells end the
// strings, so a space (masked to 0) does not.
NB_NATIVE(StrCmp, 0)
{
    const ScriptCells a(call.Amx, call.Int(1));
    const ScriptCells b(call.Amx, call.Int(2));
    if (!a.Valid() || !b.Valid())
        return 0;
    for (int64_t i = 0;; ++i) {
        const cell x = a.Read(i);
        const cell y = b.Read(i);
        if (x == 0 || y == 0)
            return x != 0 ? 1 : y != 0 ? -1 : 0;
        const cell difference = (x & 0x5F) - (y & 0x5F);
        if (difference != 0)
            return difference;
    }
}

// The position of the first cell equal to the character (all 32 bits), -1 for none;
// searching for 0 finds nothing, the zero cell ending the walk.
NB_NATIVE(StrFindFirst, -1)
{
    const cell character = call.Int(1);
    const ScriptCells text(call.Amx, call.Int(2));
    if (!text.Valid())
        return -1;
    for (int64_t i = 0;; ++i) {
        const cell value = text.Read(i);
        if (value == 0)
            return -1;
        if (value == character)
            return static_cast<cell>(i);
    }
}

// Writes the six-decimal text of the float and answers the characters written (cut at
// the end of script memory).
NB_NATIVE(FloatToString, 0)
{
    return call.SetString(1, FixedText(call.Float(2)));
}

const AMX_NATIVE_INFO NbStringNatives[] = {
    NB_NATIVE_ROW(CreateScriptString),
    NB_NATIVE_ROW(CreateScriptStringFromInt),
    NB_NATIVE_ROW(CreateScriptStringFromFloat),
    NB_NATIVE_ROW(SetScriptString),
    NB_NATIVE_ROW(SetScriptStringFromInt),
    NB_NATIVE_ROW(SetScriptStringFromFloat),
    NB_NATIVE_ROW(CmpScriptString),
    NB_NATIVE_ROW(CmpNoCaseScriptString),
    NB_NATIVE_ROW(ConCatScriptString),
    NB_NATIVE_ROW(RemoveScriptString),
    { "strcat", NbScript_StrCat },
    { "strcmp", NbScript_StrCmp },
    { "findfirst", NbScript_StrFindFirst },
    NB_NATIVE_ROW(FloatToString),
    NB_NATIVE_END,
};
