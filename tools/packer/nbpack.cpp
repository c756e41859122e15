// nbpack: builds a game's data pack ("<Title>.dat") from a folder, or lists a pack as the
// engine reads it.
//
//   nbpack build FOLDER PACK.dat   every file under FOLDER, named relative to it
//   nbpack list PACK.dat           one line per entry: name, size, offset, state
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/wfstream.h>

#include "core/data_files.h"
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
    NbPackIndex index;
    uint32_t dataBase = 0;
    if (!ParsePackIndex(pack, index, dataBase)) {
        std::fprintf(stderr, "nbpack: %s: the index is damaged or incomplete\n", packName.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, NbPackEntry>> entries(index.begin(), index.end());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.second.Offset != b.second.Offset ? a.second.Offset < b.second.Offset
                                                  : a.first < b.first;
    });
    int damaged = 0;
    for (const auto& [name, entry] : entries) {
        NbCachedFile file;
        const bool ok = ReadPackEntry(pack, dataBase, entry, file);
        damaged += ok ? 0 : 1;
        std::printf("%-48s %10u bytes at %10u%s\n", name.c_str(), entry.InflatedSize, entry.Offset,
            ok ? "" : "  DAMAGED");
    }
    std::printf("%zu entries, data base %u\n", entries.size(), dataBase);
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
