// The decoder feed over libmpeg2. libmpeg2 keeps pointers into the bytes it was given
// until it asks for more (STATE_BUFFER), so the demultiplexer's output is queued and
// handed on one segment per request, never while the decoder still reads the last one.
#include "engine/movie_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include <wx/image.h>

extern "C" {
#include <mpeg2dec/mpeg2.h>
#include <mpeg2dec/mpeg2convert.h>
}

namespace {

// libmpeg2 does not clear the memory it allocates, and some damaged streams make it read
// parts it never wrote: whatever other data left there can lead it far out of its buffers.
// Every block it asks for is therefore zeroed, on the 64-byte alignment its own allocator
// gives. The blocks given out here are remembered so that only these are freed here; the
// set is never destroyed, so a decoder closed during exit still finds it.
std::mutex BlocksLock;

std::unordered_set<void*>& Blocks()
{
    static auto* blocks = new std::unordered_set<void*>;
    return *blocks;
}

void* AllocateZeroed(unsigned size, mpeg2_alloc_t)
{
    if (size == 0)
        return nullptr;
    const size_t rounded = (size_t(size) + 63) & ~size_t(63);
    void* block = std::aligned_alloc(64, rounded);
    if (!block)
        return nullptr;
    std::memset(block, 0, rounded);
    std::lock_guard<std::mutex> lock(BlocksLock);
    Blocks().insert(block);
    return block;
}

int ReleaseZeroed(void* block)
{
    {
        std::lock_guard<std::mutex> lock(BlocksLock);
        if (Blocks().erase(block) == 0)
            return 0; // libmpeg2's own, which it frees itself
    }
    std::free(block);
    return 1;
}

void UseZeroedAllocations()
{
    static const bool installed = [] {
        mpeg2_malloc_hooks(AllocateZeroed, ReleaseZeroed);
        return true;
    }();
    (void)installed;
}

} // namespace

size_t NbMemoryMovieSource::Read(uint8_t* buffer, size_t size)
{
    const size_t count = std::min({ size, ChunkLimit, Size - Offset });
    if (count > 0)
        std::memcpy(buffer, Data + Offset, count);
    Offset += count;
    return count;
}

NbMovieDecoder::NbMovieDecoder(std::ostream* log)
    : Demuxer(*this, log)
{
}

NbMovieDecoder::~NbMovieDecoder()
{
    Close();
}

bool NbMovieDecoder::Open(NbMovieSource& source)
{
    Close();
    UseZeroedAllocations();
    Decoder = mpeg2_init();
    if (!Decoder)
        return false;
    Info = mpeg2_info(Decoder);
    Source = &source;
    return true;
}

void NbMovieDecoder::Close()
{
    if (Decoder)
        mpeg2_close(Decoder);
    Decoder = nullptr;
    Info = nullptr;
    Source = nullptr;
    Demuxer.Reset();
    InputBuffer.clear();
    Pending.clear();
    Segments.clear();
    NextSegment = 0;
    TagPending = false;
    FirstRead = true;
    ProgramStream = false;
    InputEnded = false;
    EndCodeGiven = false;
    Width = Height = 0;
    Period = 0;
    DecodedBuffers.clear();
    Shown = {};
}

int32_t NbMovieDecoder::IntervalMs() const
{
    // A damaged or unknown frame rate gives a period of 0; a timer of 0 ms would spin.
    return std::max<int32_t>(1, int32_t(Period / 27000));
}

void NbMovieDecoder::OnTimeStamps(uint32_t presentation, uint32_t decoding)
{
    TagPending = true;
    PendingPresentation = presentation;
    PendingDecoding = decoding;
}

void NbMovieDecoder::OnVideoPayload(const uint8_t* data, size_t size)
{
    Segment segment;
    segment.Offset = Pending.size();
    segment.Size = size;
    if (TagPending) {
        segment.Tagged = true;
        segment.Presentation = PendingPresentation;
        segment.Decoding = PendingDecoding;
        TagPending = false;
    }
    Pending.insert(Pending.end(), data, data + size);
    Segments.push_back(segment);
}

bool NbMovieDecoder::Feed()
{
    for (;;) {
        if (NextSegment < Segments.size()) {
            const Segment& segment = Segments[NextSegment++];
            if (segment.Tagged)
                mpeg2_tag_picture(Decoder, segment.Presentation, segment.Decoding);
            uint8_t* start = Pending.data() + segment.Offset;
            mpeg2_buffer(Decoder, start, start + segment.Size);
            return true;
        }
        // Everything queued has been read by the decoder: the buffers may be reused.
        Segments.clear();
        Pending.clear();
        NextSegment = 0;
        if (!InputEnded) {
            InputBuffer.resize(InputSize);
            // Whole chunks: the kind of stream is told from the first one, and a source may
            // give fewer bytes than asked before its end.
            size_t count = 0;
            while (Source && count < InputSize) {
                const size_t got = Source->Read(InputBuffer.data() + count, InputSize - count);
                if (got == 0)
                    break;
                count += got;
            }
            if (count == 0) {
                InputEnded = true;
                continue;
            }
            const uint8_t* start = InputBuffer.data();
            const uint8_t* end = start + count;
            if (FirstRead) {
                // A program stream starts with a pack header; anything else is taken for
                // video as it stands.
                const uint8_t code[] = { 0x00, 0x00, 0x01 };
                const uint8_t* found = std::search(start, end, code, code + 3);
                ProgramStream = end - found >= 4 && found[3] == 0xBA;
                FirstRead = false;
            }
            if (ProgramStream) {
                if (Demuxer.Demultiplex(start, end) == 1)
                    InputEnded = true;
            } else {
                OnVideoPayload(start, count);
            }
            continue;
        }
        if (!EndCodeGiven) {
            EndCodeGiven = true;
            mpeg2_buffer(Decoder, EndCode, EndCode + sizeof EndCode);
            return true;
        }
        return false;
    }
}

bool NbMovieDecoder::AcceptSequence()
{
    const mpeg2_sequence_t* sequence = Info ? Info->sequence : nullptr;
    if (!sequence || sequence->width == 0 || sequence->height == 0
        || sequence->width > MaxFrameWidth || sequence->height > MaxFrameHeight)
        return false;
    // Every frame buffer of this sequence holds RGB rows of exactly width x 3 bytes; a
    // sequence the converter cannot take would leave planar YUV in them.
    if (mpeg2_convert(Decoder, mpeg2convert_rgb24, nullptr) != 0)
        return false;
    mpeg2_skip(Decoder, 0);
    Width = int32_t(sequence->width);
    Height = int32_t(sequence->height);
    Period = sequence->frame_period;
    DecodedBuffers.clear();
    return true;
}

bool NbMovieDecoder::PictureFitsSequence() const
{
    // A field picture covers every other line of a frame whose height libmpeg2 takes to be
    // a multiple of 32; in a sequence only rounded to 16 (a progressive one, where field
    // pictures are not allowed) it writes its last rows past the frame buffers.
    const mpeg2_picture_t* picture = Info ? Info->current_picture : nullptr;
    const bool field = picture && picture->nb_fields == 1;
    return !field || Height % 32 == 0;
}

void NbMovieDecoder::NoteDecodedPicture()
{
    if (!Info || !Info->current_fbuf || !Info->current_fbuf->buf[0])
        return;
    const uint8_t* buffer = Info->current_fbuf->buf[0];
    if (std::find(DecodedBuffers.begin(), DecodedBuffers.end(), buffer) == DecodedBuffers.end())
        DecodedBuffers.push_back(buffer);
}

void NbMovieDecoder::TakeDisplayFrame()
{
    Shown = {};
    if (!Info || !Info->display_fbuf || Width <= 0)
        return;
    const uint8_t* buffer = Info->display_fbuf->buf[0];
    if (std::find(DecodedBuffers.begin(), DecodedBuffers.end(), buffer) == DecodedBuffers.end())
        return;
    // The picture shown belongs to the sequence last accepted: a sequence of another size
    // is announced only after the old sequence's last picture has come out.
    Shown.Rgb = buffer;
    Shown.Width = Width;
    Shown.Height = Height;
}

bool NbMovieDecoder::ReadSequence()
{
    if (!Decoder)
        return false;
    for (;;) {
        switch (mpeg2_parse(Decoder)) {
        case STATE_BUFFER:
            if (!Feed())
                return false;
            break;
        case STATE_SEQUENCE:
            return AcceptSequence();
        default:
            break;
        }
    }
}

NbMovieStep NbMovieDecoder::DecodePicture()
{
    NbMovieStep step;
    if (!Decoder || Width <= 0) {
        step.Ended = true;
        return step;
    }
    for (;;) {
        switch (mpeg2_parse(Decoder)) {
        case STATE_BUFFER:
            if (!Feed()) {
                step.Ended = true;
                return step;
            }
            break;
        case STATE_SEQUENCE:
            if (!AcceptSequence()) {
                step.Ended = true;
                return step;
            }
            break;
        case STATE_PICTURE:
        case STATE_PICTURE_2ND:
            if (!PictureFitsSequence()) {
                step.Ended = true;
                return step;
            }
            break;
        case STATE_SLICE:
            NoteDecodedPicture();
            [[fallthrough]];
        case STATE_INVALID_END:
            // STATE_INVALID_END: a sequence of another size follows; its display frame is
            // the old sequence's last picture.
            TakeDisplayFrame();
            if (Shown.Rgb) {
                step.Picture = true;
                return step;
            }
            break;
        case STATE_END:
            TakeDisplayFrame();
            step.Picture = Shown.Rgb != nullptr;
            step.Ended = true;
            return step;
        default:
            break;
        }
    }
}

void NbMovieDecoder::PutFrame(wxImage& image) const
{
    if (!Shown.Rgb)
        return;
    // A sequence of another size gets an image of its own size: the old one would read
    // past the decoder's smaller frame buffer, or show part of a larger one.
    if (!image.IsOk() || image.GetWidth() != Shown.Width || image.GetHeight() != Shown.Height)
        image.Create(Shown.Width, Shown.Height, false);
    std::memcpy(image.GetData(), Shown.Rgb, size_t(Shown.Width) * size_t(Shown.Height) * 3);
}
