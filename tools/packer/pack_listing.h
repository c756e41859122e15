// What `nbpack list` shows of a data pack: its index as the engine reads it, and for each
// entry whether its block lies whole inside the pack. Listing reads the index and the
// length in front of each block, never the block itself: an entry whose index claims
// gigabytes lists as quickly as any other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data_files.h"

class wxInputStream;

struct NbPackListing {
    struct Entry {
        std::string Name; // as the engine looks it up (normalised)
        NbPackEntry Index;
        // The block starts or ends past the end of the pack, or the index claims more than
        // deflate can make of a block of that length.
        bool Damaged = false;
    };
    uint32_t DataBase = 0;
    std::vector<Entry> Entries; // by offset, then by name
};

// Lists a pack from a seekable stream of known length; false, with `listing` empty, when
// its index is damaged or incomplete.
bool ListDataPack(wxInputStream& pack, NbPackListing& listing);
