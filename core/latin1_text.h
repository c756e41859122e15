// Text from files and scripts is 8-bit: in the toolkit's strings it travels as Latin-1,
// one character per byte, so that every byte comes back as it went in.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

wxString NbFromLatin1(std::string_view bytes);
// Characters beyond Latin-1 (typed by a user, or from the environment) become '?'.
std::string NbToLatin1(const wxString& text);
