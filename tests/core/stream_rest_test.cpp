/*
 * Tests NbReadStreamRest, which hands back what is left unread in a stream along with an
 * NbRestRead outcome. For a memory stream the result is a span into the stream's own buffer, and
 * the caller's copy vector stays empty. Any other stream is copied into that vector, and the
 * outcome is Whole, Failed (the bytes read before the error are kept) or Cut (nothing is kept).
 * FailingStream stands in for a source that errors instead of ending. Each termination case sets
 * the request just before the call and clears it just after, so no other case sees it.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/stream.h>

#include "core/stream_rest.h"
#include "core/termination.h"

namespace {

// Gives its bytes, then a read error instead of the end.
class FailingStream : public wxInputStream {
public:
    explicit FailingStream(std::string bytes)
        : Bytes(std::move(bytes))
    {
    }

protected:
    // Serves the bytes from At onward. Once they run out it sets a read error rather than
    // returning 0 with no error, so the reader sees a failure instead of an end.
    size_t OnSysRead(void* buffer, size_t size) override
    {
        if (At >= Bytes.size()) {
            m_lasterror = wxSTREAM_READ_ERROR;
            return 0;
        }
        // Capped to what remains, so a 12 MiB source still answers large requests in pieces.
        const size_t count = std::min(size, Bytes.size() - At);
        std::memcpy(buffer, Bytes.data() + At, count);
        At += count;
        return count;
    }

private:
    std::string Bytes;
    size_t At = 0;
};

// Views the span as a string so it can be compared with the expected text.
std::string Text(std::span<const uint8_t> bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

// A memory stream gives its bytes where they lie, from where it stands.
TEST(StreamRest, FromMemoryTheBytesAreReadInPlace)
{
    const std::string bytes = "headerthe rest";
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    char header[6];
    // Consumes six bytes first, so the rest must start at offset 6 of the memory buffer.
    stream.Read(header, sizeof header);
    std::vector<uint8_t> copy;
    const NbStreamRest rest = NbReadStreamRest(stream, copy);
    EXPECT_EQ(rest.Read, NbRestRead::Whole);
    EXPECT_EQ(Text(rest.Bytes), "the rest");
    const auto* buffer
        = static_cast<const uint8_t*>(stream.GetInputStreamBuffer()->GetBufferStart());
    // Pointer equality with the buffer start plus 6 proves the span points into the stream's
    // memory.
    EXPECT_EQ(rest.Bytes.data(), buffer + 6) << "not copied";
    EXPECT_TRUE(copy.empty());
    // The stream counts as consumed: it is at its end, or its position equals the whole length.
    EXPECT_TRUE(stream.Eof() || stream.TellI() == static_cast<wxFileOffset>(bytes.size()));
}

// Any other stream is copied: whole, up to a read error (named), or not at all once a
// termination request comes during a long copy.
TEST(StreamRest, OtherStreamsAreCopiedUntilTheirEndAnErrorOrATerminationRequest)
{
    // 12 MiB (12,582,912 bytes) with a position-dependent pattern, so a byte taken from the wrong
    // offset would not match.
    std::string large(12 << 20, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 + (i >> 16));
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<wxInputStream>()> Open;
        bool Terminate;
        NbRestRead Read;
        std::string Bytes;
    };
    const Case cases[] = {
        { "whole", [&] { return std::make_unique<wxStringInputStream>(wxString("a short text")); },
            false, NbRestRead::Whole, "a short text" },
        { "a read error", [] { return std::make_unique<FailingStream>("before the error"); }, false,
            NbRestRead::Failed, "before the error" },
        { "large, up to a read error", [&] { return std::make_unique<FailingStream>(large); },
            false, NbRestRead::Failed, large },
        { "large, with a termination request",
            [&] { return std::make_unique<FailingStream>(large); }, true, NbRestRead::Cut, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the call, so the copy can see the request during its first pieces.
        if (c.Terminate)
            NbRequestTermination();
        std::unique_ptr<wxInputStream> stream = c.Open();
        std::vector<uint8_t> copy;
        const NbStreamRest rest = NbReadStreamRest(*stream, copy);
        // Cleared before the expectations run, so the request never leaks into later cases or
        // tests.
        NbClearTerminationRequest();
        EXPECT_EQ(rest.Read, c.Read);
        // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure prints only the size and not 12
        // MiB of text.
        EXPECT_TRUE(Text(rest.Bytes) == c.Bytes) << Text(rest.Bytes).size();
    }
}
