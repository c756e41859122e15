// Putting a freshly built folder in the place of the old one, so that a folder of that
// name, old or new and whole, is there at every instant.
#pragma once

#include <filesystem>

// Moves `staging` to `output`. An old `output` is exchanged with the new folder in one step
// and then removed; where the file system cannot exchange, it is moved aside first and
// moved back when the new one cannot take its place. False when the new folder could not
// be put in place; the old one is then where it was.
bool NbSwapInFolder(const std::filesystem::path& staging, const std::filesystem::path& output);
