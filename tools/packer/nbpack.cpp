// nbpack: builds a game's data pack ("<Title>.dat") from a folder, or lists a pack as the
// engine reads it.
//
//   nbpack build FOLDER PACK.dat   every file under FOLDER, named relative to it
//   nbpack list PACK.dat           one line per entry: name, size, offset, state
//
// Listing reads the index and the length in front of each block and inflates nothing, so
// "DAMAGED" means a block that does not lie inside the pack or cannot hold what the index
// claims; a damaged zlib stream shows only when the engine reads the entry.
#include <cstdio>
#include <string>

#include <wx/wfstream.h>

#include "tools/packer/pack_listing.h"
#include "tools/packer/pack_writer.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
        "usage: nbpack build FOLDER PACK.dat\n"
        "       nbpack list PACK.dat\n");
    return 2;
}

int List(const std::string& packName)
{
    std::FILE* handle = std::fopen(packName.c_str(), "rb");
    if (handle == nullptr) {
        std::fprintf(stderr, "nbpack: cannot open %s\n", packName.c_str());
        return 1;
    }
    wxFFileInputStream pack(handle);
    NbPackListing listing;
    if (!ListDataPack(pack, listing)) {
        std::fprintf(stderr, "nbpack: %s: the index is damaged or incomplete\n", packName.c_str());
        return 1;
    }
    int damaged = 0;
    for (const NbPackListing::Entry& entry : listing.Entries) {
        damaged += entry.Damaged ? 1 : 0;
        std::printf("%-48s %10u bytes at %10u%s\n", entry.Name.c_str(), entry.Index.InflatedSize,
            entry.Index.Offset, entry.Damaged ? "  DAMAGED" : "");
    }
    std::printf("%zu entries, data base %u\n", listing.Entries.size(), listing.DataBase);
    return damaged == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command == "build" && argc == 4) {
        std::string error;
        if (!PackFolder(argv[2], argv[3], error)) {
            std::fprintf(stderr, "nbpack: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "list" && argc == 3)
        return List(argv[2]);
    return Usage();
}
