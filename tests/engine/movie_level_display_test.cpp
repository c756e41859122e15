// The movie level in a GL window (display test): each tick draws the next picture at the
// top left of the canvas, the end of the movie stops the level and starts the next one, and
// streams that are damaged, cut short or unplayable end or play nothing without holding on
// to anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <GL/gl.h>
#include <wx/colour.h>

#include "engine/game_loop.h"
#include "engine/movie_level.h"
#include "render/renderer.h"
#include "tests/engine/movie_test_data.h"
#include "tests/render/gl_suite.h"
#include "tests/support/test_support.h"

namespace {

constexpr int WindowWidth = 80;
constexpr int WindowHeight = 60;

struct Rgb {
    int R = 0, G = 0, B = 0;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}

bool Near(const Rgb& a, const Rgb& b)
{
    const int tolerance = 24;
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance
        && std::abs(a.B - b.B) <= tolerance;
}

const Rgb Red { 255, 0, 0 };
const Rgb Green { 0, 255, 0 };
const Rgb Blue { 0, 0, 255 };
const Rgb Yellow { 255, 255, 0 };
const Rgb Magenta { 255, 0, 255 };
const std::vector<Rgb> ColoursPictures { Red, Red, Red, Green, Green, Green, Blue, Blue, Blue };

// Records what the game loop asks of the program's window.
class RecordingHost : public NbLoopHost {
public:
    void DestroyMainWindow() override { ++Destroyed; }
    int Destroyed = 0;
};

class MovieLevelDisplay : public NbGLSuite<WindowWidth, WindowHeight> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(NbGLSuite::SetUp());
        Level.RendererOverride = &Renderer;
        Level.Host = &Host;
        WriteFile("movies/colours.mpg", MovieFixture("colours.mpg"));
        WriteFile("movies/small.m1v", MovieFixture("small.m1v"));
        // What the movie does not cover keeps this colour.
        Renderer.SetClearColour(wxColour(255, 0, 255));
        Renderer.Clear(true);
        Renderer.Present();
        Renderer.Clear(true);
    }

    void TearDown() override
    {
        Level.StopLevel();
        Level.RendererOverride = nullptr;
        Level.Host = nullptr;
    }

    void WriteFile(const std::string& name, const NbBytes& bytes)
    {
        const std::filesystem::path path = Dir / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Starts the movie and takes its ticks over from the timer, after checking the timer
    // runs at the picture interval.
    void Start(const std::string& movie)
    {
        Level.MovieFileName = movie;
        Level.StartLevel();
        if (Level.IsPlaying()) {
            EXPECT_TRUE(Level.IsRunning());
            EXPECT_EQ(Level.GetInterval(), Level.PictureInterval());
            Level.wxTimer::Stop();
        }
    }

    // The pixel at (x, y) from the top left of what the last tick presented. Mesa's software
    // buffer swap on X puts the back buffer on the window and leaves it as it was, so it
    // still holds the picture shown.
    Rgb Presented(int x, int y)
    {
        uint8_t pixel[4] = {};
        glFinish();
        Renderer.ReadPixels(pixel, x, WindowHeight - 1 - y, 1, 1);
        return { pixel[0], pixel[1], pixel[2] };
    }

    // Ticks until the level stops (at most `limit` ticks); the number of ticks taken.
    int PlayToTheEnd(int limit = 200)
    {
        int ticks = 0;
        while (Level.IsPlaying() && ticks < limit) {
            Level.Notify();
            ++ticks;
        }
        return ticks;
    }

    void ExpectStopped()
    {
        EXPECT_FALSE(Level.IsPlaying());
        EXPECT_FALSE(Level.IsRunning());
        EXPECT_FALSE(Level.MovieFile.IsOpened());
        EXPECT_EQ(Core.Suspended, 0);
    }

    NbTestAppCore Core;
    NbTempDir Dir;
    NbScopedWorkingDirectory InDir { Dir.Path() };
    RecordingHost Host;
    NbMovieLevel Level;
};

} // namespace

TEST_F(MovieLevelDisplay, EachTickDrawsTheNextPictureAndTheEndStopsTheLevel)
{
    // Names from level data are found in any letter case.
    Start("Movies/Colours.MPG");
    ASSERT_TRUE(Level.IsPlaying());
    EXPECT_EQ(Level.PictureInterval(), 40);
    EXPECT_EQ(Core.Suspended, 1);
    EXPECT_TRUE(Level.MovieFile.IsOpened());
    ASSERT_EQ(Level.FrameImage.GetWidth(), 64);
    ASSERT_EQ(Level.FrameImage.GetHeight(), 48);
    EXPECT_EQ(Level.FrameImage.GetRed(32, 24), 0); // black until the first picture

    for (size_t i = 0; i < ColoursPictures.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i));
        ASSERT_TRUE(Level.IsPlaying());
        Level.Notify();
        for (const auto& [x, y] : { std::pair { 0, 0 }, { 32, 24 }, { 63, 47 } })
            EXPECT_PRED2(Near, Presented(x, y), ColoursPictures[i]) << " at " << x << "," << y;
        EXPECT_PRED2(Near, Presented(64, 24), Magenta);
        EXPECT_PRED2(Near, Presented(32, 48), Magenta);
    }
    // The stream has no end code: its end is the end of the file, and the last tick showed
    // the last picture.
    ExpectStopped();
    // A late tick does nothing: above all it does not run the game loop, whose end would
    // close the program.
    Level.Notify();
    EXPECT_FALSE(Level.IsPlaying());
    EXPECT_EQ(Host.Destroyed, 0);
    EXPECT_EQ(Level.Running, 0);
}

TEST_F(MovieLevelDisplay, AMovieKeepsItsTimerWhenStartUpStartsTheLoopsTimer)
{
    Level.MovieFileName = "movies/colours.mpg";
    Level.StartLevel();
    ASSERT_TRUE(Level.IsPlaying());
    // Start-up starts the loop's one-shot timer after the start level's start.
    Level.StartGameLoopTimer();
    Level.Notify();
    EXPECT_PRED2(Near, Presented(32, 24), Red);
    EXPECT_TRUE(Level.IsRunning());
    EXPECT_FALSE(Level.IsOneShot());
    EXPECT_EQ(Level.GetInterval(), 40);
    Level.wxTimer::Stop();
}

TEST_F(MovieLevelDisplay, AtTheEndOfTheMovieTheNextLevelStarts)
{
    Level.MovieFileName = "movies/small.m1v";
    std::filesystem::create_directories(Dir / "levels");
    ASSERT_TRUE(Level.WriteLevelFile("levels/second.mlevel", false));
    Level.ClearLevel();

    Level.NextLevelName = "second.mlevel";
    Start("movies/colours.mpg");
    ASSERT_TRUE(Level.IsPlaying());
    for (size_t i = 0; i < ColoursPictures.size(); ++i)
        Level.Notify();
    EXPECT_EQ(Level.LevelFileName, "levels/second.mlevel");
    EXPECT_EQ(Level.MovieFileName, "movies/small.m1v");
    ASSERT_TRUE(Level.IsPlaying());
    EXPECT_TRUE(Level.IsRunning());
    EXPECT_EQ(Level.GetInterval(), 40);
    EXPECT_EQ(Core.Suspended, 1);
    Level.wxTimer::Stop();

    Level.Notify();
    EXPECT_PRED2(Near, Presented(16, 16), Yellow);
    EXPECT_PRED2(Near, Presented(31, 31), Yellow);
    EXPECT_EQ(PlayToTheEnd(), 1);
    EXPECT_PRED2(Near, Presented(0, 0), Yellow);
    ExpectStopped();
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(MovieLevelDisplay, ANextLevelWithoutAMovieRunsInTheGameLoop)
{
    {
        // A plain level file, as the plain engine writes it.
        NbEngine plain;
        plain.TimeOut = 3;
        std::filesystem::create_directories(Dir / "levels");
        ASSERT_TRUE(plain.WriteLevelFile("levels/plain.level", false));
    }
    Level.NextLevelName = "plain.level";
    Start("movies/small.m1v");
    EXPECT_EQ(PlayToTheEnd(), 2);
    EXPECT_FALSE(Level.IsPlaying());
    EXPECT_EQ(Level.LevelFileName, "levels/plain.level");
    EXPECT_EQ(Level.MovieFileName, "");
    EXPECT_EQ(Level.TimeOut, 3);
    EXPECT_EQ(Level.Running, 1);
    EXPECT_EQ(Level.Started, 1);
    EXPECT_EQ(Level.TimeOutLeft, 3000);
    EXPECT_EQ(Core.Suspended, 0);
    // The loop's timer, as start-up starts it.
    EXPECT_TRUE(Level.IsRunning());
    EXPECT_TRUE(Level.IsOneShot());
    EXPECT_EQ(Level.RunValue, 20);
    Level.wxTimer::Stop();
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(MovieLevelDisplay, ANextLevelThatCannotBeFoundLeavesTheLevelStopped)
{
    Level.NextLevelName = "missing.mlevel";
    Start("movies/small.m1v");
    EXPECT_EQ(PlayToTheEnd(), 2);
    ExpectStopped();
    EXPECT_EQ(Level.NextLevelName, "missing.mlevel");
    EXPECT_EQ(Level.MovieFileName, "movies/small.m1v");
    EXPECT_EQ(Level.Running, 0);
    EXPECT_EQ(Level.RunValue, 0);
    EXPECT_TRUE(Core.Messages.empty());
    EXPECT_EQ(Core.Diagnostics,
        (std::vector<std::string> { "nbengine: level levels/missing.mlevel: not found in the data "
                                    "pack or the data folder; nothing is loaded" }));
}

TEST_F(MovieLevelDisplay, ATickWhileOneIsDecodingDoesNothing)
{
    Start("movies/colours.mpg");
    ASSERT_TRUE(Level.IsPlaying());
    Level.Decoding = 1;
    Level.Notify();
    EXPECT_EQ(Level.FrameImage.GetRed(32, 24), 0);
    Level.Decoding = 0;
    // The picture the skipped tick would have taken is still the next one.
    EXPECT_EQ(PlayToTheEnd(), 9);
}

TEST_F(MovieLevelDisplay, ASequenceOfAnotherSizeIsDrawnAtItsOwnSize)
{
    const NbBytes colours = MovieFixture("colours.m1v");
    WriteFile("movies/sizes.m1v", Concat({ colours, MovieFixture("small.m1v"), colours }));
    Start("movies/sizes.m1v");
    ASSERT_TRUE(Level.IsPlaying());
    std::vector<std::pair<int, int>> sizes;
    while (Level.IsPlaying() && sizes.size() < 30) {
        Level.Notify();
        const std::pair size { Level.FrameImage.GetWidth(), Level.FrameImage.GetHeight() };
        if (sizes.empty() || sizes.back() != size)
            sizes.push_back(size);
    }
    const std::vector<std::pair<int, int>> expected { { 64, 48 }, { 32, 32 }, { 64, 48 } };
    EXPECT_EQ(sizes, expected);
    EXPECT_PRED2(Near, Presented(63, 47), Blue);
    ExpectStopped();
}

TEST_F(MovieLevelDisplay, DamagedAndTruncatedStreamsPlayWhatTheyCanAndEnd)
{
    const NbBytes movie = MovieFixture("colours.mpg");
    NbBytes damaged = movie;
    for (size_t i = 300; i < 340; ++i)
        damaged[i] = uint8_t(i * 37);
    NbBytes lengths = movie;
    lengths[0x1B + 4] = 0x00; // the first video packet claims 5 bytes
    lengths[0x1B + 5] = 0x05;
    struct Case {
        const char* Name;
        NbBytes Stream;
    } cases[] = {
        { "cut in the second packet", NbBytes(movie.begin(), movie.begin() + 400) },
        { "cut in a picture header", NbBytes(movie.begin(), movie.begin() + 0x160) },
        { "overwritten video", damaged },
        { "packet length below its header", lengths },
        { "garbage after the movie", Concat({ movie, NbBytes(3000, 0xB7) }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("movies/damaged.mpg", c.Stream);
        Start("movies/damaged.mpg");
        ASSERT_TRUE(Level.IsPlaying());
        EXPECT_LT(PlayToTheEnd(), 50);
        ExpectStopped();
    }
}

TEST_F(MovieLevelDisplay, AStartWithNothingToPlayHoldsNothing)
{
    const std::filesystem::path outside = Dir / "../movie-outside.mpg";
    const NbBytes movie = MovieFixture("colours.mpg");
    std::ofstream(outside, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    WriteFile("movies/garbage.mpg", NbBytes(40000, 0x47));
    WriteFile("movies/empty.mpg", {});
    WriteFile("movies/audio.mpg", Concat({ Mpeg1Pack(), PlainPacket(0xC0, 500), ProgramEnd }));
    struct Case {
        const char* Name;
        std::string Movie;
    } cases[] = {
        { "missing file", "movies/missing.mpg" },
        { "outside the game's data", "../movie-outside.mpg" },
        { "absolute path", std::filesystem::absolute(outside).lexically_normal().string() },
        { "empty file", "movies/empty.mpg" },
        { "no sequence header", "movies/garbage.mpg" },
        { "no video stream", "movies/audio.mpg" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Start(c.Movie);
        EXPECT_FALSE(Level.IsPlaying());
        EXPECT_FALSE(Level.IsRunning());
        EXPECT_FALSE(Level.MovieFile.IsOpened());
        EXPECT_EQ(Core.Suspended, 0);
    }
    std::filesystem::remove(outside);
}

TEST_F(MovieLevelDisplay, ALevelWithoutAMovieStartsAsAPlainLevel)
{
    Start("");
    EXPECT_FALSE(Level.IsPlaying());
    EXPECT_EQ(Level.Running, 1);
    EXPECT_EQ(Level.Started, 1);
    EXPECT_EQ(Core.Suspended, 0);
}
