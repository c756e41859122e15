// The data pack writer.
#include "tools/packer/pack_writer.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include <zlib.h>

namespace {

// The engine adds an entry's offset to the data base and uses the sum as a signed 32-bit
// file position, so every block must start below 2 GiB.
constexpr uint64_t MaxBlockStart = 0x7FFFFFFF;

// Little-endian, matching Put32.
void Put16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

// Each index entry takes 2 bytes of name length, the name, then 4 bytes of inflated size and 4 of
// offset. Files "a.png" and "b" make an index of 15 + 11 = 26 bytes, so with the 8-byte header the
// data base is 34.
bool WriteDataPack(std::ostream& out, size_t count, const std::function<std::string(size_t)>& name,
    const std::function<bool(size_t, std::string&)>& content, int level, std::string& error)
{
    if (count > std::numeric_limits<uint32_t>::max()) {
        error = "too many files";
        return false;
    }
    std::vector<std::string> names(count);
    uint64_t indexSize = 0;
    for (size_t i = 0; i < count; ++i) {
        names[i] = name(i);
        // The name length must fit the 16-bit field written by Put16, kept to 0x7FFF.
        if (names[i].size() > 0x7FFF) {
            error = "name longer than 32767 bytes: " + names[i].substr(0, 64) + "...";
            return false;
        }
        indexSize += 2 + names[i].size() + 4 + 4;
    }
    const uint64_t dataBase = 8 + indexSize;
    if (dataBase > MaxBlockStart) {
        error = "index too large";
        return false;
    }

    // The index comes first but needs the blocks' sizes: write a placeholder, then the
    // blocks, then the index over the placeholder.
    const std::streampos start = out.tellp();
    // Exactly dataBase zero bytes, so the first block starts at the data base and the finished
    // index later fits over them exactly.
    out << std::string(static_cast<size_t>(dataBase), '\0');
    std::vector<uint32_t> inflatedSizes(count), offsets(count);
    uint64_t offset = 0;
    std::string bytes, block;
    for (size_t i = 0; i < count; ++i) {
        bytes.clear();
        if (!content(i, bytes)) {
            error = "cannot read " + names[i];
            return false;
        }
        if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
            error = "file larger than 4 GiB: " + names[i];
            return false;
        }
        // Checks where this block would start, before writing it; this check also keeps the
        // uint32_t cast of the offset below lossless.
        if (dataBase + offset > MaxBlockStart) {
            error = "pack larger than 2 GiB at " + names[i];
            return false;
        }
        // compressBound is the worst case for this input; the block keeps 4 leading bytes for the
        // length, and compress2 sets packedSize to the bytes it really wrote.
        uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
        block.resize(4 + packedSize);
        if (compress2(reinterpret_cast<Bytef*>(block.data() + 4), &packedSize,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                level)
            != Z_OK) {
            error = "cannot compress " + names[i];
            return false;
        }
        block.resize(4 + packedSize);
        std::string length;
        Put32(length, static_cast<uint32_t>(packedSize));
        // The compressed length goes into the four reserved bytes in front of the stream.
        block.replace(0, 4, length);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        inflatedSizes[i] = static_cast<uint32_t>(bytes.size());
        offsets[i] = static_cast<uint32_t>(offset);
        // The next offset counts the 4 length bytes too: a 100-byte stream moves it on by 104.
        offset += block.size();
    }

    std::string index;
    index.reserve(static_cast<size_t>(dataBase));
    // These 8 header bytes are the 8 that dataBase counted, so index.size() equals the
    // placeholder's size.
    Put32(index, static_cast<uint32_t>(dataBase));
    Put32(index, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        Put16(index, static_cast<uint16_t>(names[i].size()));
        index += names[i];
        Put32(index, inflatedSizes[i]);
        Put32(index, offsets[i]);
    }
    const std::streampos end = out.tellp();
    // The index is written over the placeholder, then the position goes back to the end, so the
    // stream is left after the last block.
    out.seekp(start);
    out.write(index.data(), static_cast<std::streamsize>(index.size()));
    out.seekp(end);
    out.flush();
    // A single check of the stream state covers every earlier write, seek and the flush.
    if (!out) {
        error = "write failed";
        return false;
    }
    return true;
}

std::string BuildDataPack(const std::vector<NbPackSource>& files, int level)
{
    // An ostringstream supports seekp, which WriteDataPack needs to write the index back over its
    // placeholder.
    std::ostringstream out(std::ios::binary);
    std::string error;
    WriteDataPack(
        out, files.size(), [&](size_t i) { return files[i].Name; },
        [&](size_t i, std::string& bytes) {
            bytes = files[i].Bytes;
            return true;
        },
        level, error);
    return out.str();
}

bool PackFolder(
    const std::filesystem::path& folder, const std::filesystem::path& pack, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failure;
    // weakly_canonical also resolves a pack that does not exist yet, so it can be compared with
    // each file found and left out.
    const fs::path packPath = fs::weakly_canonical(pack, failure);
    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(folder, failure);
    if (failure) {
        error = "cannot list " + folder.string() + ": " + failure.message();
        return false;
    }
    // Incrementing with an error_code reports listing errors without throwing; the check at the
    // top of the loop catches them.
    for (; it != fs::recursive_directory_iterator(); it.increment(failure)) {
        if (failure) {
            error = "cannot list " + folder.string() + ": " + failure.message();
            return false;
        }
        if (!it->is_regular_file(failure))
            continue;
        const fs::path canonical = fs::weakly_canonical(it->path(), failure);
        if (canonical == packPath)
            continue;
        files.push_back(it->path().lexically_relative(folder));
    }
    // Sorting gives the same order, and so the same pack, whatever order the directory listing
    // returns.
    std::sort(files.begin(), files.end());

    const fs::path temporary = fs::path(pack).concat(".part");
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temporary.string();
            return false;
        }
        written = WriteDataPack(
            out, files.size(), [&](size_t i) { return files[i].generic_string(); },
            [&](size_t i, std::string& bytes) {
                std::error_code sizeFailure;
                // Only a file that can be sized, opened and fits 32 bits is read; one that shrinks
                // between the size and the read fails the gcount check.
                const uintmax_t size = fs::file_size(folder / files[i], sizeFailure);
                std::ifstream in(folder / files[i], std::ios::binary);
                if (sizeFailure || !in || size > std::numeric_limits<uint32_t>::max())
                    return false;
                bytes.resize(static_cast<size_t>(size));
                in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                return static_cast<size_t>(in.gcount()) == bytes.size();
            },
            Z_DEFAULT_COMPRESSION, error);
        // Closing flushes the file, and a failure to do so shows in the stream state checked next.
        out.close();
        if (written && !out) {
            error = "cannot write " + temporary.string();
            written = false;
        }
    }
    if (written) {
        // The pack is replaced only after the temporary file is complete and closed.
        fs::rename(temporary, pack, failure);
        if (failure) {
            error = "cannot rename " + temporary.string() + ": " + failure.message();
            written = false;
        }
    }
    // On any failure the temporary file is removed; an error from the removal is not reported.
    if (!written)
        fs::remove(temporary, failure);
    return written;
}
