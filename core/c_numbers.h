// Numbers in files and on screen, read and written in the C locale whatever locale the
// environment (or GTK) has set: "1.25" is one and a quarter everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The whole text, white space around it allowed, as a decimal integer; nothing when it
// is not one or does not fit 32 bits.
std::optional<int32_t> NbParseInt32(std::string_view text);
// The whole text, white space around it allowed, as a floating-point number; nothing when
// it is not one or is out of range.
std::optional<double> NbParseDouble(std::string_view text);
// The longest leading number after optional white space (sign, decimal point and exponent
// allowed), as the C library reads it; 0 when the text does not begin with one.
double NbLeadingDouble(std::string_view text);
// printf's "%<width>.<precision>f".
std::string NbFormatFixed(double value, int width, int precision);
