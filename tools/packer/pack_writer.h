// Writing a game's data pack: a header (data base, entry count), an index of names with
// their inflated sizes and offsets, then one length-prefixed zlib stream per file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct NbPackSource {
    std::string Name; // stored as given: "/" or "\" separators, any case
    std::string Bytes;
};

// Writes a pack of `count` files to a seekable stream; `name(i)` and `content(i, bytes)` give
// each file (content returns false when the file cannot be read). Files are compressed one at
// a time, so a pack never has to fit in memory. False with `error` set when a name is too
// long, a file too large or unreadable, the pack would pass 2 GiB, or a write fails.
bool WriteDataPack(std::ostream& out, size_t count, const std::function<std::string(size_t)>& name,
    const std::function<bool(size_t, std::string&)>& content, int level, std::string& error);

// A whole pack in memory, for tests and benchmarks. Names are written as given, duplicates
// and empty names included, so odd indexes can be built on purpose.
std::string BuildDataPack(const std::vector<NbPackSource>& files, int level = -1);

// Packs every regular file under `folder` (names relative to it, "/" separators, sorted),
// leaving out the pack itself when it lies inside. Writes a temporary file next to `pack` and
// renames it over `pack` only when it is complete.
bool PackFolder(
    const std::filesystem::path& folder, const std::filesystem::path& pack, std::string& error);
