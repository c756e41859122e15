// NbMovieLevel: the engine variant that plays an MPEG video file as a level. Instead of the
// game loop, its timer decodes one picture a tick and draws it on the canvas; when the
// movie ends the level stops, and the next level, when the level names one, is started. A
// level without a movie (a plain level file, or the next level of a movie) runs as the
// plain engine runs it.
#pragma once

#include <cstdint>
#include <string>

#include <wx/file.h>
#include <wx/image.h>

#include "engine/engine.h"
#include "engine/movie_decoder.h"

class NbMovieLevel : public NbEngine {
public:
    NbMovieLevel();
    ~NbMovieLevel() override;

    // The engine's clearing, then no movie.
    bool ClearLevel() override;
    // A movie level file is a level file followed by the movie's file name (a 32-bit length
    // and its bytes; a length of 0 keeps the name held).
    bool LoadLevel(wxInputStream& stream) override;
    bool SaveLevel(wxOutputStream& stream) override;

    // Opens the movie and plays it from its first sequence: the timer ticks once a picture,
    // and the application draws nothing else meanwhile. A name that leaves the game's data,
    // a missing file or one without a playable sequence plays nothing and holds nothing. A
    // level that names no movie starts as a plain level.
    void StartLevel() override;
    // The engine's stop, then the application draws again, and the decoder and the file
    // are released.
    void StopLevel() override;
    // One timer tick: the next picture drawn and presented. At the end of the movie the
    // level stops; when it names a next level, that level is loaded and started. A level
    // without a movie runs the game loop.
    void Notify() override;

    void SetMovieFileName(const std::string& name);
    bool IsPlaying() const { return Decoder.IsOpen(); }
    // The timer's interval while a movie plays: one picture, in milliseconds.
    int32_t PictureInterval() const { return Decoder.IntervalMs(); }

    std::string MovieFileName;
    wxFile MovieFile;
    // A tick is decoding; a tick that finds it set does nothing.
    uint8_t Decoding = 0;
    // The picture handed to the renderer, a copy of the decoder's.
    wxImage FrameImage;

private:
    class FileSource : public NbMovieSource {
    public:
        explicit FileSource(wxFile& file)
            : File(file)
        {
        }
        size_t Read(uint8_t* buffer, size_t size) override;

    private:
        wxFile& File;
    };

    void ShowFrame();
    void EndMovie();

    FileSource Source { MovieFile };
    NbMovieDecoder Decoder;
};
