// The decoder feed of the movie level: reads an MPEG video file in chunks (a program stream
// through the demultiplexer, a video elementary stream as it stands), decodes it with
// libmpeg2 and gives its pictures as RGB, one picture per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/mpeg_demuxer.h"

class wxImage;
struct mpeg2dec_s;
struct mpeg2_info_s;

// Where the bytes of the movie come from.
class NbMovieSource {
public:
    virtual ~NbMovieSource() = default;
    // Up to `size` bytes; 0 at the end of the file or when it cannot be read further.
    virtual size_t Read(uint8_t* buffer, size_t size) = 0;
};

// A movie held in memory (tests, the fuzz target).
class NbMemoryMovieSource : public NbMovieSource {
public:
    NbMemoryMovieSource(const uint8_t* data, size_t size, size_t chunkLimit = SIZE_MAX)
        : Data(data)
        , Size(size)
        , ChunkLimit(chunkLimit)
    {
    }
    size_t Read(uint8_t* buffer, size_t size) override;

private:
    const uint8_t* Data;
    size_t Size;
    size_t ChunkLimit; // the most bytes one Read gives, to cut the stream anywhere
    size_t Offset = 0;
};

// One decoded picture: Width x Height pixels of 3 bytes (red, green, blue), rows without
// padding. It lives in the decoder and stays valid until the next decode or Close.
struct NbMovieFrame {
    const uint8_t* Rgb = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
};

// What one decode gave.
struct NbMovieStep {
    bool Picture = false; // a picture to show (Frame())
    bool Ended = false; // the movie is over; after showing the picture, if there is one
};

class NbMovieDecoder final : private NbMpegVideoSink {
public:
    // The most bytes read from the source at a time.
    static constexpr size_t InputSize = 32000;
    // The largest picture shown: its texture (2048 x 2048 at most) fits every GL driver. A
    // bigger sequence is taken as damage, before libmpeg2 allocates its frame buffers.
    static constexpr uint32_t MaxFrameWidth = 2048;
    static constexpr uint32_t MaxFrameHeight = 2048;

    // Notes of the demultiplexer about damaged streams go to `log` (standard error unless
    // given).
    explicit NbMovieDecoder(std::ostream* log = nullptr);
    ~NbMovieDecoder() override;
    NbMovieDecoder(const NbMovieDecoder&) = delete;
    NbMovieDecoder& operator=(const NbMovieDecoder&) = delete;

    // Creates the libmpeg2 decoder over the source (which must outlive it until Close).
    // False when no decoder could be created.
    bool Open(NbMovieSource& source);
    // Releases the decoder; nothing when none is open.
    void Close();
    bool IsOpen() const { return Decoder != nullptr; }

    // Decodes up to the first sequence header and selects RGB output. False when the input
    // ends first or the sequence cannot be shown: there is nothing to play.
    bool ReadSequence();
    // Decodes up to the next picture to show, or to the end of the movie. At the end of
    // the input the decoder is given a sequence end code, so the pictures it still holds
    // come out and the movie ends even when the stream has no end code of its own.
    NbMovieStep DecodePicture();

    // The picture of the last step that gave one.
    NbMovieFrame Frame() const { return Shown; }
    // Makes `image` the size of the picture (re-created when its size differs) and copies
    // the picture into it. Nothing when there is no picture.
    void PutFrame(wxImage& image) const;

    // The current sequence: size in pixels and frame period in 1/27 000 000 s.
    int32_t SequenceWidth() const { return Width; }
    int32_t SequenceHeight() const { return Height; }
    uint32_t FramePeriod() const { return Period; }
    // The length of one picture in whole milliseconds (truncated), at least 1.
    int32_t IntervalMs() const;
    bool IsProgramStream() const { return ProgramStream; }

private:
    struct Segment {
        size_t Offset = 0;
        size_t Size = 0;
        bool Tagged = false;
        uint32_t Presentation = 0;
        uint32_t Decoding = 0;
    };

    void OnTimeStamps(uint32_t presentation, uint32_t decoding) override;
    void OnVideoPayload(const uint8_t* data, size_t size) override;
    // Hands the decoder its next input; false when there is none left at all.
    bool Feed();
    bool AcceptSequence();
    bool PictureFitsSequence() const;
    void NoteDecodedPicture();
    void TakeDisplayFrame();

    mpeg2dec_s* Decoder = nullptr;
    const mpeg2_info_s* Info = nullptr;
    NbMovieSource* Source = nullptr;
    NbMpegDemuxer Demuxer;

    std::vector<uint8_t> InputBuffer; // the last chunk of a program stream
    std::vector<uint8_t> Pending; // video bytes of the last chunk, handed on in segments
    std::vector<Segment> Segments;
    size_t NextSegment = 0;
    bool TagPending = false;
    uint32_t PendingPresentation = 0;
    uint32_t PendingDecoding = 0;
    bool FirstRead = true;
    bool ProgramStream = false;
    bool InputEnded = false;
    bool EndCodeGiven = false;
    // Zeros first, so that a start code cut off at the end of the file cannot take the
    // end code's bytes for its own and swallow it.
    uint8_t EndCode[8] = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xB7 };

    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t Period = 0;
    // The frame buffers decoded into since the last sequence header: libmpeg2 can name as
    // display frame a buffer it freed when the sequence began (an end right after a new
    // sequence header), so only these are shown.
    std::vector<const uint8_t*> DecodedBuffers;
    NbMovieFrame Shown;
};
