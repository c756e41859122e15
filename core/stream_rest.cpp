// The rest of a stream as one block: in place from memory, else copied in pieces.
#include "core/stream_rest.h"

#include <wx/mstream.h>
#include <wx/stream.h>

#include "core/termination.h"

namespace {

// A copy looks for a termination request after each this many bytes.
constexpr size_t CopyPiece = size_t(4) << 20;

} // namespace

// A memory stream is answered with a view of its own buffer, with no copy; any other stream is
// read into `copy`, and the view then points at copy's bytes.
NbStreamRest NbReadStreamRest(wxInputStream& stream, std::vector<uint8_t>& copy)
{
    if (auto* memory = dynamic_cast<wxMemoryInputStream*>(&stream)) {
        const wxStreamBuffer* buffer = memory->GetInputStreamBuffer();
        const wxFileOffset position = memory->TellI();
        const wxFileOffset length = memory->GetLength();
        if (buffer != nullptr && buffer->GetBufferStart() != nullptr && position != wxInvalidOffset
            && length != wxInvalidOffset && position <= length) {
            const auto* start = static_cast<const uint8_t*>(buffer->GetBufferStart());
            // Moving to the end leaves the stream consumed, as the copying path would.
            memory->SeekI(0, wxFromEnd);
            return { { start + position, static_cast<size_t>(length - position) } };
        }
    }
    copy.clear();
    uint8_t chunk[65536];
    size_t sinceCheck = 0;
    for (;;) {
        stream.Read(chunk, sizeof chunk);
        const size_t got = stream.LastRead();
        // A short final read still holds bytes, so they are kept before the loop tests for the
        // end.
        copy.insert(copy.end(), chunk, chunk + got);
        if (got == 0 || stream.GetLastError() != wxSTREAM_NO_ERROR)
            break;
        sinceCheck += got;
        // With full 64 KiB reads this asks after every 64 reads.
        if (sinceCheck >= CopyPiece) {
            sinceCheck = 0;
            if (NbCheckTermination()) {
                // A cut read hands back no partial bytes.
                copy.clear();
                return { {}, NbRestRead::Cut };
            }
        }
    }
    const wxStreamError error = stream.GetLastError();
    // Reaching the end is the normal finish; only other errors mark the rest Failed.
    const bool failed = error != wxSTREAM_NO_ERROR && error != wxSTREAM_EOF;
    return { { copy.data(), copy.size() }, failed ? NbRestRead::Failed : NbRestRead::Whole };
}
