// The pieces behind the engine's data files: the data pack (its index and the inflation of
// one entry), the cached content of opened files, loose files found without regard to the
// case of their names, and NbDataFile, the guard loaders open their files with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class wxInputStream;
class NbAppCore;

// One record of the data pack's index.
struct NbPackEntry {
    uint32_t InflatedSize = 0;
    uint32_t Offset = 0; // relative to the pack's data base
};

// Pack name (see NormalisePackName) -> entry.
using NbPackIndex = std::unordered_map<std::string, NbPackEntry>;

// The content of one opened file, or the memory that a name was found nowhere. The bytes
// are shared with every stream handed out over them, so dropping the name or clearing the
// cache while a stream is still open never pulls the bytes from under it.
struct NbCachedFile {
    bool Found = false;
    bool Damaged = false; // there, but it could not be read (and was named as damaged)
    uint32_t Size = 0;
    std::shared_ptr<uint8_t[]> Bytes; // null when Size is 0 or the file was not found
};

// What opening a data file came to. A file that is there but cannot be read (a damaged pack
// entry, a loose file that cannot be read whole) has been named as damaged by the time the
// caller hears of it, so the caller must not name it again as missing; nor is a file whose
// reading a termination request cut short (Cut) missing: it is named nowhere.
enum class NbDataFileState : uint8_t { Found, Missing, Damaged, Cut };

// Normalised request name -> content; the sizes are kept with the blocks.
using NbFileCache = std::unordered_map<std::string, NbCachedFile>;

// Reads a data pack's header and index from the start of a seekable stream of known length.
// Returns false, with `index` empty, when the header or any record cannot be read whole, so
// no partly read record is ever acted on. A record that repeats a name replaces the earlier
// one; a record with no name bytes takes the name of the record before it.
bool ParsePackIndex(wxInputStream& pack, NbPackIndex& index, uint32_t& dataBase);

// Reads and inflates one entry into `file`, holding the entry about once in memory while it
// does (the stream is read a piece at a time, and a large entry fills pages as it comes).
// Returns false for an entry whose block lies outside the pack, or whose zlib stream is
// damaged or does not inflate to exactly the index's size, and when a termination request
// comes while it inflates; `file` is set only on success.
bool ReadPackEntry(
    wxInputStream& pack, uint32_t dataBase, const NbPackEntry& entry, NbCachedFile& file);

// Reads a whole regular file into `file`; false when it cannot be opened or read in full
// (a short read must not pass for a good file), or when a termination request comes while
// it is read; `file` is set only on success.
bool ReadLooseFile(const std::string& path, NbCachedFile& file);

// A new memory stream over a found file's cached bytes; it shares them, copies nothing.
wxInputStream* NewDataStream(const NbCachedFile& file);

// Game data made on Windows names its files in any case, while requests arrive lower-cased.
// Finds the file a normalised, confined name means, relative to the working directory: the
// name as it stands first, then component by component against a listing of each folder,
// matched case-insensitively (ASCII only). Listings are kept until Forget(), and a folder is
// listed again when a name is not found in what was listed before.
class NbLooseFiles {
public:
    std::optional<std::string> Resolve(std::string_view normalisedName);
    void Forget() { Listings.clear(); }

private:
    // Lower-case name -> the real names that fold to it (on Linux "Anim" and "anim" can both
    // exist), the one spelt in lower case first, then in byte order.
    using Listing = std::unordered_map<std::string, std::vector<std::string>>;
    const Listing& ListingOf(const std::string& folder);
    std::optional<std::string> Walk(
        const std::string& real, const std::vector<std::string>& parts, size_t next);
    std::unordered_map<std::string, Listing> Listings;
    std::vector<std::string> Visited; // folders listed or looked up by the current walk
    bool ReusedListing = false;
};

// The data pack's file name: the application title followed by ".dat", or empty (every file
// read loose) when no such file exists in the working directory or the editor mode is on.
std::string DataPackFileName(const std::string& appTitle, int32_t editorMode);

// Opens a data file for the life of a scope and hands it back when the scope ends, dropping
// the name from the cache when asked to. Files that other loaders may hold open at the same
// time (fonts, scripts) are kept; files read once and done with are dropped.
class NbDataFile {
public:
    enum Release : bool { Keep = false, Drop = true };

    NbDataFile(const std::string& name, Release release); // through GetAppCore()
    NbDataFile(NbAppCore& core, const std::string& name, Release release);
    ~NbDataFile() { Close(); }
    NbDataFile(const NbDataFile&) = delete;
    NbDataFile& operator=(const NbDataFile&) = delete;

    explicit operator bool() const { return Stream != nullptr; }
    // No stream because the file is there but cannot be read (already named as damaged).
    bool IsDamaged() const { return State == NbDataFileState::Damaged; }
    // No stream because the file is nowhere: the one case a loader names it as not found
    // (not when it is damaged, nor when a termination request cut its reading short).
    bool IsMissing() const { return State == NbDataFileState::Missing; }
    // The file turned out unusable (its loader has named it): its bytes leave the cache when
    // it is handed back, whatever the release rule, instead of staying for the level.
    void Discard() { ReleaseRule = Drop; }
    wxInputStream& operator*() const { return *Stream; }
    wxInputStream* operator->() const { return Stream; }
    wxInputStream* Get() const { return Stream; }

    // Hands the stream back now instead of at the end of the scope.
    void Close();

private:
    NbAppCore& Core;
    std::string Name;
    wxInputStream* Stream = nullptr;
    NbDataFileState State = NbDataFileState::Missing;
    Release ReleaseRule;
    bool Open = true;
};
