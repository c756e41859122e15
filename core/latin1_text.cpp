// Latin-1 conversions between bytes and the toolkit's strings.
#include "core/latin1_text.h"

wxString NbFromLatin1(std::string_view bytes)
{
    wxString text;
    text.reserve(bytes.size());
    // The byte is the code point. wxUniChar's char and unsigned char constructors would
    // convert through the locale instead (and assert on bytes above 127 in a C locale).
    for (char byte : bytes)
        text += wxUniChar(static_cast<wxUint32>(static_cast<unsigned char>(byte)));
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
