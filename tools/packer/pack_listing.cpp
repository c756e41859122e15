// Listing a data pack without inflating it.
#include "tools/packer/pack_listing.h"

#include <algorithm>

#include <wx/stream.h>

#include "core/binary_stream.h"

namespace {

// Deflate cannot do better than 1032 to 1: an index that promises more from a block is
// wrong, and the engine refuses such an entry before inflating anything.
constexpr uint64_t MaxDeflateRatio = 1032;

// Whether the entry's block (a 32-bit length, then that many bytes) lies whole inside a
// pack of `packLength` bytes and can hold what the index claims. Reads the length only.
bool BlockFits(
    wxInputStream& pack, uint64_t packLength, uint32_t dataBase, const NbPackEntry& entry)
{
    const uint64_t start = uint64_t { dataBase } + entry.Offset;
    if (start + 4 > packLength || pack.SeekI(static_cast<wxFileOffset>(start)) == wxInvalidOffset)
        return false;
    NbStreamReader reader(pack);
    const uint32_t packedLength = reader.ReadUInt32();
    return reader.Ok() && packedLength <= packLength - start - 4
        && entry.InflatedSize <= uint64_t { packedLength } * MaxDeflateRatio;
}

} // namespace

bool ListDataPack(wxInputStream& pack, NbPackListing& listing)
{
    listing = NbPackListing {};
    NbPackIndex index;
    uint32_t dataBase = 0;
    if (!ParsePackIndex(pack, index, dataBase))
        return false;
    const wxFileOffset length = pack.GetLength();
    const uint64_t packLength = length == wxInvalidOffset ? 0 : static_cast<uint64_t>(length);
    listing.DataBase = dataBase;
    listing.Entries.reserve(index.size());
    for (const auto& [name, entry] : index)
        listing.Entries.push_back({ name, entry, !BlockFits(pack, packLength, dataBase, entry) });
    std::sort(listing.Entries.begin(), listing.Entries.end(),
        [](const NbPackListing::Entry& a, const NbPackListing::Entry& b) {
            return a.Index.Offset != b.Index.Offset ? a.Index.Offset < b.Index.Offset
                                                    : a.Name < b.Name;
        });
    return true;
}
