// The rest of a stream as one block, for the readers that parse or decode a whole file (TGA
// images, animation libraries, sounds): a large data file is then held once while it is
// read, and a long copy stops for a termination request.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class wxInputStream;

enum class NbRestRead {
    Whole,
    // The stream reported a read error: the bytes are those read before it.
    Failed,
    // A termination request came while the stream was copied: no bytes.
    Cut,
};

struct NbStreamRest {
    std::span<const uint8_t> Bytes;
    NbRestRead Read = NbRestRead::Whole;
};

// From where the stream stands to its end. A stream that reads from memory (a data file's
// cached bytes) gives those bytes where they lie, valid as long as the stream is; any other
// is copied into `copy`, a few mebibytes at a time, with a look for a termination request
// after each. The stream is left at its end.
NbStreamRest NbReadStreamRest(wxInputStream& stream, std::vector<uint8_t>& copy);
