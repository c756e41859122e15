// Language database writer.
#include "tools/demo_builder/language_file.h"

#include <cstdint>
#include <set>

namespace {

// Low byte first. For example, 0x01020304 appends the bytes 04 03 02 01.
void AppendU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Decodes UTF-8 into UTF-16 (characters above U+FFFF as surrogate pairs); false on a
// malformed, overlong or truncated sequence.
bool DecodeUtf8(const std::string& bytes, std::u16string& out)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        int extra;
        uint32_t code;
        if (lead < 0x80) {
            extra = 0;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // Every continuation byte must lie inside the string. At i = 5 with two extra bytes in a
        // 7-byte string, index 7 would be needed, and 5 + 2 >= 7 rejects it.
        if (i + extra >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), values
        // past U+10FFFF and lone surrogate code points.
        static const uint32_t smallest[4] = { 0, 0x80, 0x800, 0x10000 };
        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // Worked example for U+1F600: minus 0x10000 gives 0xF600, so the high unit is 0xD800 +
        // 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

bool ParseLanguageSource(
    const std::string& source, std::vector<NbLanguageText>& texts, std::string& error)
{
    std::set<std::string> keys;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        if (end == std::string::npos)
            end = source.size();
        std::string line = source.substr(at, end - at);
        // After a last line without a newline, `at` becomes size() + 1, which ends the loop.
        at = end + 1;
        ++lineNumber;
        // Drops the CR of CRLF endings, so it does not become part of the key check or the text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // Only the first "=" splits the line, so a text may contain "=" but a key cannot.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = where + "no \"=\" between key and text";
            return false;
        }
        NbLanguageText text;
        text.Key = line.substr(0, equals);
        if (text.Key.empty()) {
            error = where + "empty key";
            return false;
        }
        // `keys` holds every key seen so far. On any failure, `texts` still holds the entries
        // pushed before the bad line.
        if (!keys.insert(text.Key).second) {
            error = where + "the key \"" + text.Key + "\" is there twice";
            return false;
        }
        if (!DecodeUtf8(line.substr(equals + 1), text.Text)) {
            error = where + "the text is not UTF-8";
            return false;
        }
        texts.push_back(std::move(text));
    }
    return true;
}

std::string BuildLanguageDatabase(const std::vector<NbLanguageText>& texts)
{
    // The texts start after the header: 4 bytes of count, then 12 + key length per record (length,
    // key, offset, text length). With one key "hi", that is 4 + 14 = 18, so its text starts at
    // byte 18.
    uint32_t offset = 4;
    for (const NbLanguageText& text : texts)
        offset += 12 + static_cast<uint32_t>(text.Key.size());
    std::string out;
    AppendU32(out, static_cast<uint32_t>(texts.size()));
    for (const NbLanguageText& text : texts) {
        AppendU32(out, static_cast<uint32_t>(text.Key.size()));
        out += text.Key;
        // The length is in bytes, two per UTF-16 unit. `offset` grows by it, so the texts follow
        // one another in record order.
        const auto length = static_cast<uint32_t>(text.Text.size() * 2);
        AppendU32(out, offset);
        AppendU32(out, length);
        offset += length;
    }
    for (const NbLanguageText& text : texts)
        for (const char16_t unit : text.Text) {
            // Low byte first, giving UTF-16LE.
            out.push_back(static_cast<char>(unit & 0xFF));
            out.push_back(static_cast<char>(unit >> 8));
        }
    return out;
}
