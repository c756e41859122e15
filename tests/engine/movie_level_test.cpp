// The movie level's file: a level record followed by the movie's file name.
#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "engine/movie_level.h"
#include "tests/support/test_support.h"

namespace {

std::string Saved(NbEngine& level)
{
    // SaveLevel's result is only checked. Whatever was written is returned even when the save
    // fails, so a later comparison still shows the bytes.
    wxMemoryOutputStream out;
    EXPECT_TRUE(level.SaveLevel(out));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool Load(NbEngine& level, const std::string& bytes)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return level.LoadLevel(in);
}

std::string LengthAndBytes(const std::string& text)
{
    // The length is written low byte first. For example, "m.mpg" becomes 05 00 00 00 followed by
    // the five characters.
    const uint32_t n = uint32_t(text.size());
    return std::string { char(n), char(n >> 8), char(n >> 16), char(n >> 24) } + text;
}

} // namespace

TEST(MovieLevelFile, MovieNameFollowsTheLevelRecordAndLoadsBack)
{
    NbTestAppCore core;
    std::string plain;
    {
        NbEngine engine;
        engine.NextLevelName = "levels/next.level";
        engine.TimeOut = 7;
        // A plain engine with the same fields gives the level record. The movie level's file must
        // be exactly that record followed by the name.
        plain = Saved(engine);
    }
    NbMovieLevel level;
    level.NextLevelName = "levels/next.level";
    level.TimeOut = 7;
    level.SetMovieFileName("movies/Intro.mpg");
    // The test expects setting the name to mark the level as modified, and saving it to clear the
    // mark.
    EXPECT_EQ(level.Modified, 1);
    const std::string saved = Saved(level);
    EXPECT_EQ(saved, plain + LengthAndBytes("movies/Intro.mpg"));
    EXPECT_EQ(level.Modified, 0);

    NbMovieLevel loaded;
    ASSERT_TRUE(Load(loaded, saved));
    EXPECT_EQ(loaded.MovieFileName, "movies/Intro.mpg");
    EXPECT_EQ(loaded.NextLevelName, "levels/next.level");
    EXPECT_EQ(loaded.TimeOut, 7);
}

TEST(MovieLevelFile, WhatFollowsTheLevelRecordDecidesTheMovie)
{
    NbTestAppCore core;
    std::string plain;
    {
        NbEngine engine;
        // A default engine's record: each case below appends its own tail to it.
        plain = Saved(engine);
    }
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Loads;
        const char* Movie;
    } cases[] = {
        { "a movie name", plain + LengthAndBytes("m.mpg"), true, "m.mpg" },
        // The load clears the level first, so the name kept by a length of 0 is none.
        { "a length of 0", plain + LengthAndBytes(""), true, "" },
        { "a plain level file", plain, true, "" },
        { "half a length", plain + std::string(2, '\x05'), false, "" },
        { "a name cut short", plain + LengthAndBytes("movie.mpg").substr(0, 8), false, "" },
        { "a length beyond the file", plain + std::string { '\xFF', '\xFF', '\xFF', '\x7F', 'a' },
            false, "" },
        // No data file has a longer name than 32,767 bytes: a longer one is damage.
        { "the longest name a data file has", plain + LengthAndBytes(std::string(32767, 'm')), true,
            nullptr },
        { "a name one longer", plain + LengthAndBytes(std::string(32768, 'm')), false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NbMovieLevel level;
        // Every case starts from a name already held. A case that expects "" therefore shows the
        // load replaced that name, and the failing cases show it is cleared even when the load
        // fails.
        level.MovieFileName = "held.mpg";
        EXPECT_EQ(Load(level, c.Bytes), c.Loads);
        // A null Movie in a case means the 32,767-byte name of 'm' characters.
        EXPECT_EQ(level.MovieFileName, c.Movie != nullptr ? c.Movie : std::string(32767, 'm'));
    }
}

TEST(MovieLevelFile, ClearingForgetsTheMovieAndKeepsTheMusic)
{
    NbTestAppCore core;
    NbMovieLevel level;
    level.MovieFileName = "movies/intro.mpg";
    level.BckMusicFile = "music/theme.ogg";
    level.BckMusicParam = 80;
    // Clearing must reset only the movie name. The background music file and its parameter
    // survive.
    EXPECT_TRUE(level.ClearLevel());
    EXPECT_EQ(level.MovieFileName, "");
    EXPECT_EQ(level.BckMusicFile, "music/theme.ogg");
    EXPECT_EQ(level.BckMusicParam, 80);
}
