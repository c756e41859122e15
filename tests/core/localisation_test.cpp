/*
 * Tests NbLocalisation, which reads Language.dat from a folder named for a language, converts its
 * UTF-16LE texts to that language's single-byte code page, and replaces #i...# markers in text,
 * including markers that other texts bring in. BuildLanguageFile writes the database layout. The
 * Localisation fixture makes a temporary folder the working directory and sets Table.Language
 * before loading, because the code page follows that field while the folder follows LoadLanguage's
 * argument. Other cases cover reporting unknown keys and missing code pages once, failed switches,
 * damaged databases, the fixed-size settings field, self-referring texts and databases inside the
 * data pack.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "core/app_core.h"
#include "core/localisation.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"

namespace {

// A key is stored without its #i...# marks, and the text is kept as UTF-16 units.
struct StoredText {
    std::string Key;
    std::u16string Text;
};

// Appends four bytes, least significant first.
void Put32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A language database: the key records, then the UTF-16LE text blocks in the same order.
std::string BuildLanguageFile(const std::vector<StoredText>& texts)
{
    // The index is a 4-byte count plus, for each record, a 4-byte key length, the key, a 4-byte
    // offset and a 4-byte length, so 12 + key size per record. Offsets count from the start of the
    // file: for the single key "key" the text starts at 4 + 12 + 3 = 19.
    size_t indexSize = 4;
    for (const StoredText& t : texts)
        indexSize += 12 + t.Key.size();
    std::string index, blocks;
    Put32(index, static_cast<uint32_t>(texts.size()));
    for (const StoredText& t : texts) {
        Put32(index, static_cast<uint32_t>(t.Key.size()));
        index += t.Key;
        Put32(index, static_cast<uint32_t>(indexSize + blocks.size()));
        // The length is in bytes, two per UTF-16 unit, so "text" gives 8.
        Put32(index, static_cast<uint32_t>(t.Text.size() * 2));
        // Each unit is written low byte first.
        for (char16_t unit : t.Text) {
            blocks.push_back(static_cast<char>(unit & 0xFF));
            blocks.push_back(static_cast<char>(unit >> 8));
        }
    }
    return index + blocks;
}

class Localisation : public ::testing::Test {
protected:
    // Dir is declared before Cwd, so the folder exists when Cwd is built from its path.
    Localisation()
        : Cwd(Dir.Path())
    {
    }

    void Install(const std::string& folder, const std::vector<StoredText>& texts)
    {
        Dir.Write(folder + "/Language.dat", BuildLanguageFile(texts));
    }

    bool Switch(const std::string& language)
    {
        // Set first, because the code page is taken from this field while the folder comes from
        // the argument.
        Table.Language = language;
        return Table.LoadLanguage(language);
    }

    NbTempDir Dir;
    NbScopedWorkingDirectory Cwd;
    NbTestAppCore Core;
    NbLocalisation Table;
};

TEST_F(Localisation, MarkersAreReplacedAlsoWhenRepeatedOrBroughtInByOtherTexts)
{
    Install("English",
        { { "lives", u"3" }, { "a", u"A" }, { "", u"empty key" },
            { "greeting", u"Hello #iname#, #iname#!" }, { "name", u"#ifirst# Smith" },
            { "first", u"Jo" } });
    ASSERT_TRUE(Switch("English"));
    // An unclosed #i stays as written, and a missing key gives nothing. Adjacent markers both
    // expand. greeting brings in name, which brings in first, so expansion goes two levels deep,
    // and the key stored as "" answers #i#.
    struct Case {
        const char* Text;
        const char* Expected;
    } cases[] = {
        { "Lives: #ilives# left", "Lives: 3 left" },
        { "#ia# and #ia#", "A and A" },
        { "#igreeting#", "Hello Jo Smith, Jo Smith!" },
        { "#i#", "empty key" },
        { "50 #i percent", "50 #i percent" },
        { "no markers", "no markers" },
        { "[#imissing#]", "[]" },
        { "#ia##ilives#", "A3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Table.TranslateMarkers(c.Text), c.Expected) << c.Text;
}

TEST_F(Localisation, AMissingKeyIsEmptyInPlayAndItsBareKeyInTheEditor)
{
    // Before any database is loaded, the language is English and every key is missing.
    EXPECT_EQ(Table.Language, "English");
    EXPECT_EQ(Table.GetText("#imissing#"), "");
    EXPECT_EQ(Table.TranslateMarkers("x#imissing#y"), "xy");
    // In editor mode a missing key shows as its bare key. #i# still gives nothing, because its key
    // is empty.
    Core.EditorMode = 1;
    EXPECT_EQ(Table.GetText("#imissing#"), "missing");
    EXPECT_EQ(Table.TranslateMarkers("x#imissing#y"), "xmissingy");
    EXPECT_EQ(Table.GetText("#i#"), "");
}

TEST_F(Localisation, TextsAreConvertedToTheCodePageOfTheLanguage)
{
    struct Case {
        const char* Language;
        std::u16string Text;
        std::string Expected;
    } cases[] = {
        { "English", u"caf\u00E9 \u20AC5",
            "caf\xE9 \x80"
            "5" },
        { "German", u"Stra\u00DFe \u201Cx\u201D",
            "Stra\xDF"
            "e \x93x\x94" },
        { "Russian", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u0451\u0401",
            "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8\xA8" },
        { "Magyar", u"\u0150r\u00FClt \u0171", "\xD5r\xFClt \xFB" },
        { "Magyar", u"\u041F?", "??" }, // a character the code page lacks
        { "Russian", u"\U0001F600x", "?x" }, // a surrogate pair is one character
        { "English", std::u16string(u"ab\0cd", 5), "ab" }, // a zero unit ends the text
        // No code page of its own: read as the Western one.
        { "italiano", u"abc \u00E9\u20AC", "abc \xE9\x80" },
        { "French", u"\u0153uvre \u041F",
            "\x9C"
            "uvre ?" },
    };
    for (const Case& c : cases) {
        // Each round writes that folder's database again and loads it afresh, so Magyar's second
        // case replaces its first.
        Install(c.Language, { { "t", c.Text } });
        ASSERT_TRUE(Switch(c.Language)) << c.Language;
        EXPECT_EQ(Table.GetText("#it#"), c.Expected) << c.Language;
    }
}

TEST_F(Localisation, TheCodePageFollowsTheLanguageFieldAndTheFolderTheArgument)
{
    // The same Cyrillic text in the English folder and in the Russian one.
    const std::u16string privet = u"\u041F\u0440\u0438";
    Install("English", { { "t", privet } });
    Install("Russian", { { "t", privet } });
    struct Case {
        const char* Field;
        const char* Argument;
        std::string Expected;
    } cases[] = {
        { "Russian", "English", "\xCF\xF0\xE8" }, // read from English/, converted as 1251
        { "English", "Russian", "???" }, // read from Russian/, converted as 1252
        { "Klingon", "Russian", "???" }, // a field with no code page: as 1252 too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " / " + c.Argument);
        // The field and the argument are set apart, so the bytes show which one chose the code
        // page and which one chose the folder.
        Table.Language = c.Field;
        ASSERT_TRUE(Table.LoadLanguage(c.Argument));
        EXPECT_EQ(Table.GetText("#it#"), c.Expected);
    }
}

TEST_F(Localisation, ALanguageWithoutACodePageOfItsOwnIsNamedOnceWithTheCodePageItGets)
{
    Install("English", { { "t", u"yes" } });
    Install("French", { { "t", u"caf\u00E9" } });
    ASSERT_TRUE(Switch("English"));
    // The streamed message is only built when the check fails, so Diagnostics[0] is read only when
    // it exists.
    EXPECT_TRUE(Core.Diagnostics.empty()) << Core.Diagnostics[0];

    // Two switches to French yet a single line: the report is remembered across switches.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Switch("French"));
        EXPECT_EQ(Table.GetText("#it#"), "caf\xE9");
        ASSERT_TRUE(Switch("English"));
    }
    ASSERT_EQ(Core.Diagnostics.size(), 1u) << ::testing::PrintToString(Core.Diagnostics);
    const std::string& line = Core.Diagnostics[0];
    // The folder in the report appears lower-cased, as a normalised data name.
    for (const char* part : { "nbengine: language French french/language.dat: ",
             "no code page of its own", "Windows-1252" })
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    EXPECT_TRUE(Core.Messages.empty());
}

// A marker whose key the language lacks shows nothing, and the game's maker learns which
// key it was: once, however often it is drawn. Before any database is read the language
// itself is what is missing, and only that is named.
TEST_F(Localisation, AnUnknownKeyIsEmptyInPlayAndNamedOnce)
{
    // No database is read yet, so the empty result is not named as an unknown key.
    EXPECT_EQ(Table.TranslateMarkers("[#iscore#]"), "[]");
    EXPECT_TRUE(Core.Diagnostics.empty()) << Core.Diagnostics[0];

    Install("English", { { "score", u"Score" }, { "a", u"#iinner#" } });
    ASSERT_TRUE(Switch("English"));
    // Three frames still give two lines: one for scroe, and one for inner, which is reached
    // through the text of a.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Table.TranslateMarkers("#iscore#: #iscroe# #iscroe#"), "Score:  ");
        EXPECT_EQ(Table.TranslateMarkers("(#ia#)"), "()");
        EXPECT_EQ(Table.GetText("#iscroe#"), "");
    }
    ASSERT_EQ(Core.Diagnostics.size(), 2u) << ::testing::PrintToString(Core.Diagnostics);
    EXPECT_EQ(Core.Diagnostics[0],
        "nbengine: text #iscroe#: not among the texts of english/language.dat; it shows as "
        "nothing");
    EXPECT_NE(Core.Diagnostics[1].find("text #iinner#: "), std::string::npos)
        << "a marker a text brings in: " << Core.Diagnostics[1];

    // The editor shows the bare key instead: nothing to name.
    Core.EditorMode = 1;
    EXPECT_EQ(Table.GetText("#iother#"), "other");
    EXPECT_EQ(Core.Diagnostics.size(), 2u);
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(Localisation, AFailedSwitchKeepsTheTextsOfThePreviousLanguage)
{
    Install("English", { { "hi", u"Hello" } });
    // A count of 5 with far too few bytes behind it, so the database is damaged.
    Dir.Write("Russian/Language.dat", "\x05\x00\x00\x00 damaged");
    ASSERT_TRUE(Switch("English"));

    EXPECT_FALSE(Switch("Magyar")) << "no database";
    // The field keeps the new name although loading failed, while the texts stay the English ones.
    EXPECT_EQ(Table.Language, "Magyar");
    EXPECT_EQ(Table.GetText("#ihi#"), "Hello");
    EXPECT_TRUE(Core.Messages.empty()) << "a missing database is not reported";

    EXPECT_FALSE(Switch("Russian")) << "damaged database";
    EXPECT_EQ(Table.GetText("#ihi#"), "Hello");
    EXPECT_TRUE(Core.Messages.empty()) << "no box holds the game";
    ASSERT_FALSE(Core.Diagnostics.empty());
    EXPECT_EQ(Core.Diagnostics.back(),
        "nbengine: data file russian/language.dat: damaged or cannot be read");

    EXPECT_FALSE(Switch("../English")) << "names never leave the game's data";
    EXPECT_FALSE(Switch("")) << "\"/Language.dat\" is outside too";
    EXPECT_EQ(Table.GetText("#ihi#"), "Hello");
}

TEST_F(Localisation, TheLastRecordOfAKeyWinsAndKeysEndAtAZeroByte)
{
    // The key's bytes after the zero byte are ignored. The second record is therefore also k and
    // replaces the first, leaving two keys.
    Install("English",
        { { "k", u"first" }, { std::string("k\0junk", 6), u"second" }, { "other", u"o" } });
    ASSERT_TRUE(Switch("English"));
    EXPECT_EQ(Table.Texts.size(), 2u);
    EXPECT_EQ(Table.GetText("#ik#"), "second");
    // The stored key carries its markers.
    EXPECT_EQ(Table.Texts.at("#ik#").Key, "#ik#");
}

TEST_F(Localisation, TheDatabaseLeavesTheFileCacheOnceRead)
{
    Install("English", { { "k", u"v" } });
    ASSERT_TRUE(Switch("English"));
    // Loading releases the database file with a drop, so nothing of it stays in the cache.
    EXPECT_TRUE(Core.FileCache.empty());
}

TEST_F(Localisation, TheLanguageNameComesFromAFixedSizeSettingsField)
{
    Install("German", { { "k", u"ja" } });
    // The rest of the 64-byte field is zeros, and the name ends at the first zero byte.
    char field[64] = "German";
    ASSERT_TRUE(Table.ApplyLanguage(std::string_view(field, sizeof field)));
    EXPECT_EQ(Table.Language, "German");
    EXPECT_EQ(Table.GetText("#ik#"), "ja");

    std::string full(64, 'x'); // no zero byte: all 64 bytes are the name
    // No folder holds that name, so loading fails, yet Language takes all 64 bytes.
    EXPECT_FALSE(Table.ApplyLanguage(full));
    EXPECT_EQ(Table.Language, full);
}

TEST_F(Localisation, SelfReferringTextsStopExpandingAtABound)
{
    Install("English",
        { { "same", u"#isame#" }, { "grow", u"x#igrow#" }, { "double", u"#idouble##idouble#" },
            { "ping", u"#ipong#" }, { "pong", u"(#iping#)" } });
    ASSERT_TRUE(Switch("English"));
    for (const char* text : { "#isame#", "#igrow#", "#idouble#", "#iping#" }) {
        const std::string result = Table.TranslateMarkers(text);
        // However the texts refer to themselves or to each other, every expansion stops within 64
        // KiB.
        EXPECT_LE(result.size(), 64u * 1024u) << text;
    }
    // A text whose expansion only names itself stays as written.
    EXPECT_EQ(Table.TranslateMarkers("a #isame# b"), "a #isame# b");
}

TEST_F(Localisation, DamagedDatabasesAreRefusedWithoutReadingPastThem)
{
    const std::string good = BuildLanguageFile({ { "key", u"text" } });
    // Copies good and overwrites four bytes at at, least significant first.
    auto with32 = [&](size_t at, uint32_t value) {
        std::string b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return b;
    };
    // Layout: count 0, key length 4, key 8, text offset 11, text length 15, text 19.
    struct Case {
        const char* What;
        std::string Bytes;
    } cases[] = {
        { "empty", "" },
        { "count beyond the records", with32(0, 2) },
        { "huge count", with32(0, 0xFFFFFFFF) },
        { "key past the end", with32(4, 1000) },
        { "text past the end", with32(11, 20) },
        { "text offset past the end", with32(11, 0xFFFFFFF0) },
        { "text length past the end", with32(15, 0x7FFFFFFF) },
        { "record cut short", good.substr(0, 13) },
    };
    for (const Case& c : cases) {
        wxMemoryInputStream stream(c.Bytes.data(), c.Bytes.size());
        // Starting with one entry shows that a refused database adds nothing: the map keeps its
        // size.
        NbLocaleTexts texts { { "#iold#", { "#iold#", "old", 0, 0 } } };
        EXPECT_FALSE(ReadLanguageTexts(stream, NbCodePage::Windows1252, texts)) << c.What;
        EXPECT_EQ(texts.size(), 1u) << c.What;
    }
    wxMemoryInputStream stream(good.data(), good.size());
    NbLocaleTexts texts;
    ASSERT_TRUE(ReadLanguageTexts(stream, NbCodePage::Windows1252, texts));
    EXPECT_EQ(texts.at("#ikey#").Text, "text");
    // The offset of 19 and the length of 8 match the layout worked out above.
    EXPECT_EQ(texts.at("#ikey#").Offset, 19u);
    EXPECT_EQ(texts.at("#ikey#").Length, 8u);
}

TEST_F(Localisation, ADatabaseInTheDataPackIsRead)
{
    // The name is stored with a backslash and capitals, yet it still answers the request for
    // Russian/Language.dat.
    Dir.Write("Game.dat",
        BuildDataPack(
            { { "Russian\\Language.dat", BuildLanguageFile({ { "yes", u"\u0414\u0430" } }) } }));
    Core.PackFileName = "Game.dat";
    ASSERT_TRUE(Core.ReadPackIndex());
    ASSERT_TRUE(Switch("Russian"));
    EXPECT_EQ(Table.TranslateMarkers("#iyes#!"), "\xC4\xE0!");
}

} // namespace
