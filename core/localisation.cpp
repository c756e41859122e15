// Language databases, code-page conversion and marker translation.
#include "core/localisation.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <wx/stream.h>

#include "core/app_core.h"
#include "core/binary_stream.h"
#include "core/data_files.h"
#include "core/data_names.h"

namespace {

// Characters 0x80 to 0xFF of each code page. Bytes the code page leaves undefined stand for
// the control character of the same number, as the system's own tables have it.
using CodePageTable = std::array<uint16_t, 128>;

// clang-format off
constexpr CodePageTable Windows1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr CodePageTable Windows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr CodePageTable Windows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// clang-format on

// Character -> byte, sorted by character, for one code page's upper half.
using ReverseTable = std::array<std::pair<uint16_t, uint8_t>, 128>;

ReverseTable MakeReverse(const CodePageTable& table)
{
    ReverseTable reverse {};
    for (size_t i = 0; i < table.size(); ++i)
        reverse[i] = { table[i], static_cast<uint8_t>(0x80 + i) };
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

const ReverseTable& ReverseFor(NbCodePage page)
{
    static const ReverseTable central = MakeReverse(Windows1250);
    static const ReverseTable cyrillic = MakeReverse(Windows1251);
    static const ReverseTable western = MakeReverse(Windows1252);
    switch (page) {
    case NbCodePage::Windows1250:
        return central;
    case NbCodePage::Windows1251:
        return cyrillic;
    default:
        return western;
    }
}

// The format's own bounds: a text holds at most 9999 wide characters.
constexpr uint32_t MaxTextUnits = 9999;
// All texts of one database together; a file that asks for more is damaged (many keys may
// point at one long text block, so the file's own size does not bound this).
constexpr uint64_t MaxTotalTextUnits = 64u << 20;
// Smallest key record: key length, text offset, text length.
constexpr uint64_t MinKeyRecordSize = 12;

// Marker expansion: rounds (one distinct marker each) and the length of the result.
constexpr int MaxMarkerRounds = 256;
constexpr size_t MaxTranslatedLength = 64u << 10;

// Every occurrence of `marker` replaced, left to right, replaced text not scanned again.
// False, with `text` unchanged, when the result would pass the length bound.
bool ReplaceAll(std::string& text, const std::string& marker, const std::string& replacement)
{
    size_t count = 0;
    for (size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + marker.size()))
        ++count;
    const size_t grown = text.size() - count * marker.size() + count * replacement.size();
    if (replacement.size() > marker.size() && grown > MaxTranslatedLength)
        return false;
    std::string out;
    out.reserve(grown);
    size_t from = 0;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
        out.append(text, from, at - from);
        out += replacement;
        from = at + marker.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
    return true;
}

} // namespace

NbCodePage CodePageForLanguage(std::string_view language)
{
    if (language == "English" || language == "German")
        return NbCodePage::Windows1252;
    if (language == "Magyar")
        return NbCodePage::Windows1250;
    if (language == "Russian")
        return NbCodePage::Windows1251;
    return NbCodePage::None;
}

std::string ConvertWideText(const uint16_t* units, size_t count, NbCodePage page)
{
    std::string out;
    if (page == NbCodePage::None)
        return out;
    const ReverseTable& reverse = ReverseFor(page);
    out.reserve(count);
    for (size_t i = 0; i < count && units[i] != 0; ++i) {
        const uint16_t unit = units[i];
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        // A surrogate pair is one character, which no 8-bit code page has.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00
            && units[i + 1] < 0xE000)
            ++i;
        auto found = std::lower_bound(
            reverse.begin(), reverse.end(), std::pair<uint16_t, uint8_t> { unit, 0 });
        out.push_back(found != reverse.end() && found->first == unit
                ? static_cast<char>(found->second)
                : '?');
    }
    return out;
}

bool ReadLanguageTexts(wxInputStream& stream, NbCodePage page, NbLocaleTexts& texts)
{
    const wxFileOffset length = stream.GetLength();
    if (length == wxInvalidOffset || !stream.IsSeekable() || stream.SeekI(0) == wxInvalidOffset)
        return false;
    const auto fileSize = static_cast<uint64_t>(length);

    NbStreamReader reader(stream);
    const uint32_t count = reader.ReadUInt32();
    if (reader.Failed() || count > reader.Remaining() / MinKeyRecordSize)
        return false;

    NbLocaleTexts read;
    read.reserve(count);
    std::string key;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t keyLength = reader.ReadUInt32();
        if (reader.Failed() || keyLength > reader.Remaining())
            return false;
        key.resize(keyLength);
        if (!reader.ReadBytes(key.data(), key.size()))
            return false;
        key.resize(std::min(key.size(), key.find('\0')));
        NbLocaleText text;
        text.Key = "#i" + key + "#";
        text.Offset = reader.ReadUInt32();
        text.Length = reader.ReadUInt32();
        if (reader.Failed())
            return false;
        read.insert_or_assign(text.Key, std::move(text));
    }

    uint64_t totalUnits = 0;
    std::vector<uint16_t> units;
    std::vector<uint8_t> bytes;
    for (auto& [marker, text] : read) {
        if (uint64_t { text.Offset } + text.Length > fileSize)
            return false;
        // Longer texts are outside the format; they are cut to its bound.
        const uint32_t unitCount = std::min(text.Length / 2, MaxTextUnits);
        totalUnits += unitCount;
        if (totalUnits > MaxTotalTextUnits)
            return false;
        bytes.resize(size_t { unitCount } * 2);
        if (stream.SeekI(text.Offset) == wxInvalidOffset)
            return false;
        NbStreamReader textReader(stream);
        if (!textReader.ReadBytes(bytes.data(), bytes.size()))
            return false;
        units.resize(unitCount);
        for (size_t u = 0; u < unitCount; ++u)
            units[u] = static_cast<uint16_t>(bytes[2 * u] | (bytes[2 * u + 1] << 8));
        text.Text = ConvertWideText(units.data(), units.size(), page);
    }
    texts = std::move(read);
    return true;
}

bool NbLocalisation::LoadLanguage(const std::string& language)
{
    const std::string path = language + "/Language.dat";
    // All texts are in memory once read, so the file leaves the data-file cache.
    NbDataFile file(path, NbDataFile::Drop);
    if (!file) {
        // No name means no language wanted; a named one that is missing leaves every
        // marked text empty. A file that is there but cannot be read has been named as
        // damaged already.
        if (!language.empty() && HasAppCore() && file.IsMissing())
            GetAppCore().ReportLoadProblem("language " + language, NormaliseDataName(path),
                "not found in the data pack or the data folder; its texts stay as they were");
        return false;
    }
    // Texts of a language the table does not know are shown, not dropped: most languages
    // a game adds are written in the Western code page.
    NbCodePage page = CodePageForLanguage(Language);
    const bool ownPage = page != NbCodePage::None;
    if (!ownPage)
        page = NbCodePage::Windows1252;
    NbLocaleTexts loaded;
    if (!ReadLanguageTexts(*file, page, loaded)) {
        GetAppCore().ReportUnreadableFile(NormaliseDataName(path));
        return false;
    }
    Texts = std::move(loaded);
    TextsFile = NormaliseDataName(path);
    if (!ownPage && HasAppCore())
        GetAppCore().ReportLoadProblem("language " + Language, TextsFile,
            "the language has no code page of its own; its texts are read as Windows-1252 "
            "(Western European)");
    return true;
}

bool NbLocalisation::ApplyLanguage(std::string_view languageNameField)
{
    Language = std::string(languageNameField.substr(0, languageNameField.find('\0')));
    return LoadLanguage(Language);
}

std::string NbLocalisation::GetText(const std::string& marker) const
{
    auto found = Texts.find(marker);
    if (found != Texts.end())
        return found->second.Text;
    const bool editorMode = HasAppCore() && GetAppCore().EditorMode != 0;
    if (!editorMode) {
        // Before any database was read the missing language has been named already.
        if (!TextsFile.empty() && HasAppCore() && !GetAppCore().HasReportedLoadProblem(marker))
            GetAppCore().ReportLoadProblem(
                "text", marker, "not among the texts of " + TextsFile + "; it shows as nothing");
        return {};
    }
    if (marker.size() < 3)
        return {};
    return marker.substr(2, marker.size() - 3);
}

std::string NbLocalisation::TranslateMarkers(const std::string& text) const
{
    std::string result = text;
    for (int round = 0; round < MaxMarkerRounds; ++round) {
        const size_t start = result.find("#i");
        if (start == std::string::npos)
            break;
        const size_t end = result.find('#', start + 2);
        if (end == std::string::npos)
            break;
        const std::string marker = result.substr(start, end - start + 1);
        if (!ReplaceAll(result, marker, GetText(marker)))
            break;
    }
    return result;
}
