// Data pack index and entries, cached file blocks, case-insensitive loose files.
#include "core/data_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <wx/mstream.h>
#include <wx/stream.h>
#include <zlib.h>

#include "core/app_core.h"
#include "core/binary_stream.h"
#include "core/data_names.h"
#include "core/termination.h"

namespace {

// Deflate cannot do better than 1032 to 1, so an index that promises more from a block is
// lying; checked before the inflated block is allocated.
constexpr uint64_t MaxDeflateRatio = 1032;

// Entries are read and inflated this much at a time, and loose files read, looking for a
// termination request in between: an index may claim up to 4 GiB for one entry.
constexpr uint64_t ReadPiece = uint64_t(4) << 20;
// Entries up to this size are inflated into a block of their size; larger ones into address
// space reserved for their size, which costs memory only as the stream fills it.
constexpr uint64_t LargeEntry = uint64_t(16) << 20;

// Smallest index record: name length, inflated size, offset.
constexpr uint64_t MinPackRecordSize = 2 + 4 + 4;

std::shared_ptr<uint8_t[]> NewBlock(size_t size)
{
    return std::shared_ptr<uint8_t[]>(new uint8_t[size]);
}

// A block of `size` bytes whose pages take memory only once written: an index may claim
// gigabytes that the stream never gives (or that a termination request leaves unread), and
// a block grown by copying would hold the entry one and a half times over. Null when the
// address space cannot be had.
std::shared_ptr<uint8_t[]> NewReservedBlock(size_t size)
{
    void* block = mmap(
        nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    return std::shared_ptr<uint8_t[]>(
        static_cast<uint8_t*>(block), [size](uint8_t* bytes) { munmap(bytes, size); });
}

// A memory stream that keeps the cached bytes it reads alive.
class NbDataStream : public wxMemoryInputStream {
public:
    NbDataStream(std::shared_ptr<uint8_t[]> bytes, uint32_t size)
        : wxMemoryInputStream(bytes ? bytes.get() : &Empty, size)
        , Bytes(std::move(bytes))
    {
    }

private:
    static inline const uint8_t Empty = 0;
    std::shared_ptr<uint8_t[]> Bytes;
};

uint64_t StreamLength(wxInputStream& stream)
{
    wxFileOffset length = stream.GetLength();
    return length == wxInvalidOffset ? 0 : static_cast<uint64_t>(length);
}

} // namespace

bool ParsePackIndex(wxInputStream& pack, NbPackIndex& index, uint32_t& dataBase)
{
    index.clear();
    dataBase = 0;
    if (!pack.IsSeekable() || pack.GetLength() == wxInvalidOffset
        || pack.SeekI(0) == wxInvalidOffset)
        return false;
    NbStreamReader reader(pack);
    const uint32_t base = reader.ReadUInt32();
    const uint32_t count = reader.ReadUInt32();
    if (reader.Failed() || count > reader.Remaining() / MinPackRecordSize)
        return false;

    NbPackIndex read;
    read.reserve(count);
    std::string name;
    for (uint32_t i = 0; i < count; ++i) {
        const int16_t nameLength = reader.ReadInt16();
        if (nameLength < 0)
            return false;
        if (nameLength > 0) {
            name.resize(static_cast<size_t>(nameLength));
            if (!reader.ReadBytes(name.data(), name.size()))
                return false;
        }
        NbPackEntry entry;
        entry.InflatedSize = reader.ReadUInt32();
        entry.Offset = reader.ReadUInt32();
        if (reader.Failed())
            return false;
        read.insert_or_assign(NormalisePackName(name), entry);
    }
    index = std::move(read);
    dataBase = base;
    return true;
}

bool ReadPackEntry(
    wxInputStream& pack, uint32_t dataBase, const NbPackEntry& entry, NbCachedFile& file)
{
    const uint64_t packLength = StreamLength(pack);
    const uint64_t start = uint64_t { dataBase } + entry.Offset;
    if (start + 4 > packLength || pack.SeekI(static_cast<wxFileOffset>(start)) == wxInvalidOffset)
        return false;
    NbStreamReader reader(pack);
    const uint32_t compressedLength = reader.ReadUInt32();
    if (reader.Failed() || compressedLength > packLength - start - 4)
        return false;
    if (entry.InflatedSize > uint64_t { compressedLength } * MaxDeflateRatio)
        return false;

    // The stream is read a piece at a time too: a whole copy of it would add its size to
    // the entry's for as long as it inflates.
    const uint64_t wanted = entry.InflatedSize;
    std::shared_ptr<uint8_t[]> inflated;
    if (wanted > LargeEntry)
        inflated = NewReservedBlock(wanted);
    else if (wanted != 0)
        inflated = NewBlock(wanted);
    if (wanted != 0 && !inflated)
        return false;
    std::unique_ptr<uint8_t[]> piece(new uint8_t[std::min<uint64_t>(compressedLength, ReadPiece)]);
    uint8_t spare = 0; // zlib wants somewhere to write even when nothing is expected
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_out = inflated ? inflated.get() : &spare;
    uint64_t unread = compressedLength;
    int result = Z_OK;
    // A termination request is looked for between pieces: an entry of one piece is read
    // whole, as the short loads that run after a request (a level script's main) need.
    for (bool first = true; result == Z_OK && (first || !NbCheckTermination()); first = false) {
        if (zs.avail_in == 0 && unread != 0) {
            const auto size = static_cast<size_t>(std::min(unread, ReadPiece));
            if (!reader.ReadBytes(piece.get(), size))
                break;
            unread -= size;
            zs.next_in = piece.get();
            zs.avail_in = static_cast<uInt>(size);
        }
        zs.avail_out = static_cast<uInt>(std::min(wanted - zs.total_out, ReadPiece));
        result = inflate(&zs, Z_NO_FLUSH);
        // Nothing more to give and nothing more to take: the stream ends short.
        if (result == Z_BUF_ERROR && zs.avail_in == 0 && unread == 0)
            break;
        if (result == Z_BUF_ERROR && zs.avail_in == 0)
            result = Z_OK;
    }
    const bool whole = result == Z_STREAM_END && zs.total_out == wanted;
    inflateEnd(&zs);
    if (!whole)
        return false;

    file.Found = true;
    file.Size = entry.InflatedSize;
    file.Bytes = std::move(inflated);
    return true;
}

bool ReadLooseFile(const std::string& path, NbCachedFile& file)
{
    std::FILE* handle = std::fopen(path.c_str(), "rb");
    if (handle == nullptr)
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(handle, &std::fclose);
    struct stat status { };
    if (fstat(fileno(handle), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0
        || static_cast<uint64_t>(status.st_size) > std::numeric_limits<uint32_t>::max())
        return false;

    const auto size = static_cast<uint32_t>(status.st_size);
    std::shared_ptr<uint8_t[]> bytes = size ? NewBlock(size) : nullptr;
    for (uint64_t done = 0; done < size;) {
        if (done != 0 && NbCheckTermination())
            return false;
        const auto piece = static_cast<size_t>(std::min<uint64_t>(size - done, ReadPiece));
        if (std::fread(bytes.get() + done, 1, piece, handle) != piece)
            return false;
        done += piece;
    }
    file.Found = true;
    file.Size = size;
    file.Bytes = std::move(bytes);
    return true;
}

wxInputStream* NewDataStream(const NbCachedFile& file)
{
    return new NbDataStream(file.Bytes, file.Size);
}

std::optional<std::string> NbLooseFiles::Resolve(std::string_view name)
{
    // Folded to plain components: "." and the empty parts a "//" leaves are nothing, and a
    // ".." is taken back here rather than by the file system, so it never climbs out through
    // a linked folder.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    if (parts.empty())
        return std::nullopt;

    std::string path;
    for (const std::string& part : parts)
        path += (path.empty() ? "" : "/") + part;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return path;

    // A name missing from listings made earlier may have been added since: list the folders
    // of this name again, once, before calling it missing. (Misses are cached above this,
    // so that happens once per name.)
    Visited.clear();
    ReusedListing = false;
    if (auto found = Walk("", parts, 0))
        return found;
    if (!ReusedListing)
        return std::nullopt;
    for (const std::string& folder : Visited)
        Listings.erase(folder);
    return Walk("", parts, 0);
}

std::optional<std::string> NbLooseFiles::Walk(
    const std::string& real, const std::vector<std::string>& parts, size_t next)
{
    std::error_code error;
    if (next == parts.size()) {
        if (std::filesystem::is_regular_file(real, error))
            return real;
        return std::nullopt;
    }
    const Listing& listing = ListingOf(real);
    auto found = listing.find(parts[next]);
    if (found == listing.end())
        return std::nullopt;
    for (const std::string& candidate : found->second)
        if (auto path = Walk(real.empty() ? candidate : real + "/" + candidate, parts, next + 1))
            return path;
    return std::nullopt;
}

const NbLooseFiles::Listing& NbLooseFiles::ListingOf(const std::string& folder)
{
    Visited.push_back(folder);
    auto cached = Listings.find(folder);
    if (cached != Listings.end()) {
        ReusedListing = true;
        return cached->second;
    }

    Listing listing;
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string real = it->path().filename().string();
        listing[AsciiLower(real)].push_back(std::move(real));
    }
    // The same order whatever order the file system lists names in.
    for (auto& entry : listing) {
        const std::string& lower = entry.first;
        std::sort(entry.second.begin(), entry.second.end(),
            [&lower](const std::string& a, const std::string& b) {
                if ((a == lower) != (b == lower))
                    return a == lower;
                return a < b;
            });
    }
    return Listings.emplace(folder, std::move(listing)).first->second;
}

std::string DataPackFileName(const std::string& appTitle, int32_t editorMode)
{
    std::string name = appTitle + ".dat";
    std::error_code error;
    if (editorMode != 0 || !std::filesystem::is_regular_file(name, error))
        return {};
    return name;
}

NbDataFile::NbDataFile(const std::string& name, Release release)
    : NbDataFile(GetAppCore(), name, release)
{
}

NbDataFile::NbDataFile(NbAppCore& core, const std::string& name, Release release)
    : Core(core)
    , Name(name)
    , ReleaseRule(release)
{
    Stream = Core.OpenDataFile(Name, &State);
}

void NbDataFile::Close()
{
    if (!Open)
        return;
    Open = false;
    Core.ReleaseDataFile(Stream, Name, ReleaseRule == Drop);
    Stream = nullptr;
}
