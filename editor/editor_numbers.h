// How the editor windows read numbers typed into their cells: the leading number of the
// text, 0 when there is none, in the C locale; nothing typed is rejected.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <wx/string.h>

// The leading decimal integer (white space, an optional sign, digits); 0 when the text
// does not begin with one; values beyond 32 bits saturate at the nearest end.
int32_t NbEditorLeadingInt(std::string_view text);
int32_t NbEditorLeadingInt(const wxString& text);
// The leading decimal number (white space, an optional sign, digits with an optional
// decimal point, an optional exponent); 0 when the text does not begin with one. Only
// decimal digits count: "inf", "nan" and hexadecimal forms read as 0.
double NbEditorLeadingDouble(std::string_view text);
double NbEditorLeadingDouble(const wxString& text);
// The comma-separated parts of a multi-part cell, each read as a leading integer: an empty
// part between commas gives 0; parts that are not there (fewer commas, or an empty last
// part) are not in the result, so that the caller leaves their fields as they were.
std::vector<int32_t> NbEditorIntParts(const wxString& text);
