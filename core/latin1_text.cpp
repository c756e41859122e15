// Latin-1 conversions between bytes and the toolkit's strings.
#include "core/latin1_text.h"

wxString NbFromLatin1(std::string_view bytes)
{
    wxString text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        // From a code point: a wxUniChar made from a char would go through the locale.
        text += wxUniChar(static_cast<unsigned int>(static_cast<unsigned char>(byte)));
    return text;
}

std::string NbToLatin1(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text) {
        const auto code = c.GetValue();
        bytes += code <= 0xFF ? static_cast<char>(code) : '?';
    }
    return bytes;
}
