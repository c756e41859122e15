// Names of data files and the one case folding the engine uses: game data names files
// in any case and with either slash, and every lookup must agree on one spelling.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest name a data file can have: the pack's index counts a name in a signed 16-bit
// number, and a loose file's path is shorter still. A longer name read from a data file
// names nothing; it is damage in the file that holds it, and readers skip it where it lies
// rather than copy it.
constexpr size_t NbLongestDataName = 32767;

inline bool NbFitsDataName(std::string_view name)
{
    return name.size() <= NbLongestDataName;
}

// ASCII A-Z only: 8-bit text from game data must not change with the locale.
std::string AsciiLower(std::string_view text);
char AsciiLower(char c);
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b);

// "\" turned into "/", one left-to-right pass turning each non-overlapping "//" into "/"
// (not rescanned, so "a///b" stays "a//b"), then lower case. Stored names and scripts
// rely on the single pass, so it is kept.
std::string NormaliseDataName(std::string_view name);

// How the names stored in a data pack's index are folded: "\" turned into "/" and lower
// case, but a "//" is left alone, so an entry stored with one can never be asked for.
std::string NormalisePackName(std::string_view name);

// True when a normalised name stays inside the game's data: not absolute, no drive
// letter, and no ".." segment that climbs above the data folder.
bool IsConfinedDataName(std::string_view normalisedName);
