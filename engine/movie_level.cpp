// The movie level: its level file, starting and stopping a movie, and the timer tick that
// draws one picture.
#include "engine/movie_level.h"

#include <optional>

#include <wx/stream.h>

#include "core/app_core.h"
#include "core/binary_stream.h"
#include "core/data_names.h"
#include "render/renderer.h"

namespace {

// The real file a movie name from level data stands for: a loose file inside the game's
// data, found in any letter case; a name that leaves the data folder finds nothing.
std::optional<std::string> ResolveMovieFile(const std::string& name)
{
    if (name.empty() || !HasAppCore())
        return std::nullopt;
    const std::string normalised = NormaliseDataName(name);
    if (!IsConfinedDataName(normalised))
        return std::nullopt;
    return GetAppCore().LooseFiles.Resolve(normalised);
}

} // namespace

size_t NbMovieLevel::FileSource::Read(uint8_t* buffer, size_t size)
{
    if (!File.IsOpened())
        return 0;
    const ssize_t count = File.Read(buffer, size);
    return count > 0 ? size_t(count) : 0;
}

NbMovieLevel::NbMovieLevel() = default;

NbMovieLevel::~NbMovieLevel()
{
    // A movie still playing gives the application its drawing back.
    if (IsPlaying())
        StopLevel();
    ClearLevel();
}

bool NbMovieLevel::ClearLevel()
{
    NbEngine::ClearLevel();
    MovieFileName.clear();
    return true;
}

bool NbMovieLevel::LoadLevel(wxInputStream& stream)
{
    if (!NbEngine::LoadLevel(stream))
        return false;
    NbStreamReader reader(stream);
    // A plain level file ends with its level record: it loads as a level without a movie.
    if (reader.Remaining() == 0)
        return true;
    return reader.ReadNameInto(MovieFileName);
}

bool NbMovieLevel::SaveLevel(wxOutputStream& stream)
{
    const bool saved = NbEngine::SaveLevel(stream);
    NbStreamWriter writer(stream);
    writer.WriteString(MovieFileName);
    return saved && writer.Ok();
}

void NbMovieLevel::SetMovieFileName(const std::string& name)
{
    MovieFileName = name;
    Modified = 1;
}

void NbMovieLevel::StartLevel()
{
    if (IsPlaying())
        StopLevel();
    if (MovieFileName.empty()) {
        NbEngine::StartLevel();
        return;
    }
    const std::optional<std::string> path = ResolveMovieFile(MovieFileName);
    if (!path)
        return;
    if (!Decoder.Open(Source))
        return;
    // A start that finds nothing to play keeps neither the decoder nor the file.
    if (!MovieFile.Open(*path, wxFile::read) || !Decoder.ReadSequence()) {
        Decoder.Close();
        if (MovieFile.IsOpened())
            MovieFile.Close();
        return;
    }

    if (HasAppCore())
        GetAppCore().Suspended = 1;
    if (NbRenderer* renderer = LevelRenderer())
        renderer->Clear(false);
    FrameImage.Create(Decoder.SequenceWidth(), Decoder.SequenceHeight(), true);
    TimeBase = NowMs();
    wxTimer::Start(Decoder.IntervalMs(), wxTIMER_CONTINUOUS);
}

void NbMovieLevel::StopLevel()
{
    NbEngine::StopLevel();
    if (HasAppCore())
        GetAppCore().Suspended = 0;
    Decoder.Close();
    if (MovieFile.IsOpened())
        MovieFile.Close();
}

void NbMovieLevel::Notify()
{
    if (!IsPlaying()) {
        // A stopped movie's late tick must not run the loop, whose end closes the program.
        if (MovieFileName.empty())
            NbEngine::Notify();
        return;
    }
    if (Decoding)
        return;
    // Start-up starts the loop's one-shot timer after the start level's start, which takes
    // the place of the movie's: the movie takes its own back.
    if (!IsRunning() || IsOneShot())
        wxTimer::Start(Decoder.IntervalMs(), wxTIMER_CONTINUOUS);
    Decoding = 1;
    const NbMovieStep step = Decoder.DecodePicture();
    if (step.Picture)
        ShowFrame();
    Decoding = 0;
    if (step.Ended)
        EndMovie();
}

void NbMovieLevel::ShowFrame()
{
    Decoder.PutFrame(FrameImage);
    NbRenderer* renderer = LevelRenderer();
    if (!renderer)
        return;
    renderer->DrawVideoFrame(FrameImage, NbSprite());
    renderer->Present();
}

void NbMovieLevel::EndMovie()
{
    if (NextLevelName.empty()) {
        StopLevel();
        return;
    }
    // The switch stops this level first. A next level that is not there is told, and the
    // played-out movie stops. A next level without a movie plays in the game loop, which
    // start-up would otherwise have started.
    if (!StartNextLevel()) {
        StopLevel();
        return;
    }
    if (!IsPlaying() && Running != 0)
        StartGameLoopTimer();
}
