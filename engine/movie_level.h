// NbMovieLevel: the engine variant that plays an MPEG video file as a level. Instead of the
// game loop, its timer decodes one picture a tick and draws it on the canvas; when the
// movie ends the level stops, and the next level, when the level names one, is started.
#pragma once

#include <cstdint>
#include <string>

#include <wx/file.h>
#include <wx/image.h>

#include "engine/engine.h"
#include "engine/movie_decoder.h"

class NbMovieLevel : public NbEngine {
public:
    // The extension the editor gives a movie level file.
    static constexpr const char* FileExtension = "mlevel";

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
    // a missing file or one without a playable sequence plays nothing and holds nothing.
    void StartLevel();
    // Stops the timer, lets the application draw again, releases the decoder and closes the
    // file. True when the file is closed afterwards.
    bool StopLevel();
    // One timer tick: the next picture drawn and presented. At the end of the movie the
    // level stops; when it names a next level, that level is loaded and started.
    void Notify() override;

    void SetMovieFileName(const std::string& name);
    bool IsPlaying() const { return Decoder.IsOpen(); }
    // The timer's interval while a movie plays: one picture, in milliseconds.
    int32_t PictureInterval() const { return Decoder.IntervalMs(); }

    // A level file name with the movie level extension when it has no extension of its own.
    static std::string WithMovieLevelExtension(const std::string& name);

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
    // The switch the game loop makes on a next-level request, for the movie level that
    // replaces the loop.
    void StartNextLevel();

    FileSource Source { MovieFile };
    NbMovieDecoder Decoder;
};
