// A data pack from arbitrary bytes: its index, then every entry it names.
#include <cstddef>
#include <cstdint>

#include <wx/mstream.h>

#include "core/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxMemoryInputStream pack(data, size);
    NbPackIndex index;
    uint32_t dataBase = 0;
    if (!ParsePackIndex(pack, index, dataBase))
        return 0;
    for (const auto& [name, entry] : index) {
        NbCachedFile file;
        if (ReadPackEntry(pack, dataBase, entry, file) && file.Size != 0)
            (void)file.Bytes[file.Size - 1];
    }
    return 0;
}
