// Localised texts. A game writes its texts with markers "#i" + key + "#"; the table of the
// current language replaces each marker by its text. A language's texts live in
// "<language>/Language.dat" as UTF-16LE and are converted once, at load, to the language's
// 8-bit code page, since every string of the engine is 8-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class wxInputStream;

// One text of a language database.
struct NbLocaleText {
    std::string Key; // the whole marker "#i" + key + "#"
    std::string Text; // in the language's code page
    uint32_t Length = 0; // byte length of the stored wide text
    uint32_t Offset = 0; // where the stored wide text starts in the file
};

// Marker -> text.
using NbLocaleTexts = std::unordered_map<std::string, NbLocaleText>;

enum class NbCodePage { None, Windows1250, Windows1251, Windows1252 };

// "English" and "German" 1252, "Magyar" 1250, "Russian" 1251, compared exactly; any other
// name has no code page of its own (None), and LoadLanguage reads its texts as 1252.
NbCodePage CodePageForLanguage(std::string_view language);

// UTF-16 code units, up to the first zero unit, in a code page; a character the code page
// lacks becomes '?'. Our own tables: the system's converters fail a whole string over one
// character they cannot map.
std::string ConvertWideText(const uint16_t* units, size_t count, NbCodePage page);

// Reads a whole language database into `texts`, replacing what was there. Returns false and
// leaves `texts` alone when the file is damaged: counts, keys or texts that the bytes
// present cannot hold.
bool ReadLanguageTexts(wxInputStream& stream, NbCodePage page, NbLocaleTexts& texts);

class NbLocalisation {
public:
    // Names the folder of the database and chooses the code page.
    std::string Language = "English";
    NbLocaleTexts Texts;

    // Loads "<language>/Language.dat" through the data files, replacing every text; the code
    // page is chosen by `Language`, which callers set to the same name first. A name
    // outside the code-page table reads its texts as Windows-1252, and says so once on
    // standard error. A database that is missing or damaged changes nothing (either is
    // reported). Returns true when the texts were replaced.
    bool LoadLanguage(const std::string& language);
    // Takes the language name from a fixed-size settings field (the bytes before its first
    // zero byte, all of them when there is none) into `Language` and loads it.
    bool ApplyLanguage(std::string_view languageNameField);

    // The text of a whole marker. A marker with no text gives "" in play and its bare key in
    // the editor mode; in play each such marker is named once on standard error, once a
    // database has been read.
    std::string GetText(const std::string& marker) const;
    // The text with every marker replaced, markers brought in by replacements too. A text
    // that leads back to its own marker stops expanding at a bound instead of growing
    // without end.
    std::string TranslateMarkers(const std::string& text) const;

private:
    // The database the texts were read from (its data name); empty until one was read.
    std::string TextsFile;
};
