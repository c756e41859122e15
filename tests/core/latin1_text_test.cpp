// Latin-1 text: each byte is the code point of its character, whatever the locale.
#include <string>

#include <gtest/gtest.h>

#include "core/latin1_text.h"

namespace {
TEST(Latin1Text, EveryByteIsItsOwnCodePointBothWays)
{
    std::string bytes;
    for (int value = 1; value < 256; ++value)
        bytes += static_cast<char>(value);
    const wxString text = NbFromLatin1(bytes);
    ASSERT_EQ(text.length(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(text[i].GetValue(), static_cast<unsigned char>(bytes[i])) << i;
    EXPECT_EQ(NbToLatin1(text), bytes);
    EXPECT_EQ(NbToLatin1(wxString(wxUniChar(0x20AC))), "?") << "beyond Latin-1";
}
} // namespace
