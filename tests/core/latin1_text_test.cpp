/*
 * Checks that NbFromLatin1 and NbToLatin1 map each byte 0 to 255 to the code point of the same
 * value and back. It also checks that accented names survive a rebuild through wxFileName, and
 * that characters above U+00FF become question marks.
 */
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "core/latin1_text.h"

TEST(Latin1Text, EveryByteIsItsOwnCodePointBothWays)
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);

    const wxString text = NbFromLatin1(bytes);
    ASSERT_EQ(text.length(), 256u);
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(text[static_cast<size_t>(value)].GetValue(), static_cast<wxUint32>(value));
    EXPECT_EQ(NbToLatin1(text), bytes);

    wxString typed;
    for (wxUint32 code = 0; code < 256; ++code)
        typed += wxUniChar(code);
    // Built from code points rather than bytes, the text must survive the trip to bytes and back
    // unchanged.
    EXPECT_EQ(NbFromLatin1(NbToLatin1(typed)), typed);
}

TEST(Latin1Text, AccentedNamesSurviveTheToolkitsStringsAndPaths)
{
    struct Case {
        std::string Bytes;
        wxString Text;
    } cases[] = {
        { "Caf\xE9 \xFF", wxString::FromUTF8("Caf\xC3\xA9 \xC3\xBF") },
        { "\xC4rger \xDF", wxString::FromUTF8("\xC3\x84rger \xC3\x9F") },
        { "", wxString() },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NbFromLatin1(c.Bytes), c.Text) << c.Bytes;
        EXPECT_EQ(NbToLatin1(c.Text), c.Bytes) << c.Bytes;
    }

    // The editor rebuilds a level's path through the toolkit's file names.
    wxFileName name(NbFromLatin1("levels/caf\xE9"));
    // SetExt makes the toolkit rebuild the path, and the accented byte must come back as the same
    // single byte.
    name.SetExt("level");
    EXPECT_EQ(NbToLatin1(name.GetFullPath()), "levels/caf\xE9.level");
}

TEST(Latin1Text, CharactersBeyondLatin1BecomeQuestionMarks)
{
    // Each character above U+00FF becomes one '?', whether its UTF-8 form takes three bytes or
    // four.
    EXPECT_EQ(NbToLatin1(wxString::FromUTF8("a\xE2\x82\xAC"
                                            "b\xF0\x9F\x98\x80")),
        "a?b?");
}
