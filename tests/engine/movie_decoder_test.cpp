// The decoder feed: the fixtures play through picture by picture with the colours they
// were made of; damaged, truncated, resized and hostile streams play what they can and end.
#include <gtest/gtest.h>

#include <sstream>

#include <wx/image.h>

#include "engine/movie_decoder.h"
#include "tests/engine/movie_test_data.h"

namespace {

struct Rgb {
    int R, G, B;
};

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

struct Picture {
    int Width = 0;
    int Height = 0;
    Rgb Centre {};
    Rgb Corner {};
};

struct Playback {
    bool Started = false;
    int32_t Interval = 0;
    std::vector<Picture> Pictures;
    bool Ended = false;
    bool EndedWithPicture = false;
};

// Opens a movie held in memory, read `chunk` bytes at a time, and decodes it to the end,
// copying each picture into one image as the movie level does.
Playback Play(const NbBytes& movie, size_t chunk = SIZE_MAX, size_t limit = 1000)
{
    NbMemoryMovieSource source(movie.data(), movie.size(), chunk);
    std::ostringstream log;
    NbMovieDecoder decoder(&log);
    Playback playback;
    if (!decoder.Open(source))
        return playback;
    playback.Started = decoder.ReadSequence();
    if (!playback.Started)
        return playback;
    playback.Interval = decoder.IntervalMs();
    wxImage image;
    for (size_t i = 0; i < limit; ++i) {
        const NbMovieStep step = decoder.DecodePicture();
        if (step.Picture) {
            decoder.PutFrame(image);
            const int w = image.GetWidth(), h = image.GetHeight();
            const auto at = [&](int x, int y) {
                return Rgb { image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y) };
            };
            playback.Pictures.push_back({ w, h, at(w / 2, h / 2), at(w - 1, h - 1) });
        }
        if (step.Ended) {
            playback.Ended = true;
            playback.EndedWithPicture = step.Picture;
            break;
        }
    }
    return playback;
}

void ExpectPictures(
    const Playback& playback, int width, int height, const std::vector<Rgb>& colours)
{
    ASSERT_EQ(playback.Pictures.size(), colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const Picture& p = playback.Pictures[i];
        EXPECT_EQ(p.Width, width);
        EXPECT_EQ(p.Height, height);
        EXPECT_TRUE(Near(p.Centre, colours[i]))
            << p.Centre.R << "," << p.Centre.G << "," << p.Centre.B;
        EXPECT_TRUE(Near(p.Corner, colours[i]))
            << p.Corner.R << "," << p.Corner.G << "," << p.Corner.B;
    }
}

const std::vector<Rgb> ColoursPictures { Red, Red, Red, Green, Green, Green, Blue, Blue, Blue };

} // namespace

TEST(MovieDecoder, ProgramStreamPlaysEveryPictureInOrderAndEnds)
{
    // The fixture has no end code: the last picture comes out only because the decoder is
    // given one at the end of the file.
    for (size_t chunk : { size_t(SIZE_MAX), size_t(1), size_t(100), size_t(257) }) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        const Playback playback = Play(MovieFixture("colours.mpg"), chunk);
        ASSERT_TRUE(playback.Started);
        EXPECT_EQ(playback.Interval, 40); // 25 pictures a second
        ExpectPictures(playback, 64, 48, ColoursPictures);
        EXPECT_TRUE(playback.Ended);
        EXPECT_TRUE(playback.EndedWithPicture);
    }
}

TEST(MovieDecoder, ElementaryStreamsPlayAsTheyStand)
{
    struct Case {
        const char* Name;
        NbBytes Movie;
        int Width, Height;
        std::vector<Rgb> Colours;
    } cases[] = {
        { "colours", MovieFixture("colours.m1v"), 64, 48, ColoursPictures },
        { "small", MovieFixture("small.m1v"), 32, 32, { Yellow, Yellow } },
        { "with its own end code", Concat({ MovieFixture("small.m1v"), SequenceEnd }), 32, 32,
            { Yellow, Yellow } },
        { "end code inside a program stream",
            Concat({ Mpeg1Pack(),
                Mpeg1Packet(0xE0, Concat({ MovieFixture("small.m1v"), SequenceEnd })) }),
            32, 32, { Yellow, Yellow } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Playback playback = Play(c.Movie);
        ASSERT_TRUE(playback.Started);
        ExpectPictures(playback, c.Width, c.Height, c.Colours);
        EXPECT_TRUE(playback.Ended);
    }
}

TEST(MovieDecoder, SequenceOfAnotherSizeResizesThePicture)
{
    // Without an end code between them, libmpeg2 ends the first sequence on the second
    // header and starts afresh with the new size; first smaller, then larger again.
    const NbBytes colours = MovieFixture("colours.m1v");
    const NbBytes small = MovieFixture("small.m1v");
    const Playback playback = Play(Concat({ colours, small, colours }));
    ASSERT_TRUE(playback.Started);
    std::vector<Rgb> expected = ColoursPictures;
    expected.insert(expected.end(), { Yellow, Yellow });
    expected.insert(expected.end(), ColoursPictures.begin(), ColoursPictures.end());
    ASSERT_EQ(playback.Pictures.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const bool isSmall = i >= 9 && i < 11;
        EXPECT_EQ(playback.Pictures[i].Width, isSmall ? 32 : 64);
        EXPECT_EQ(playback.Pictures[i].Height, isSmall ? 32 : 48);
        EXPECT_TRUE(Near(playback.Pictures[i].Corner, expected[i]));
    }
    EXPECT_TRUE(playback.Ended);
}

TEST(MovieDecoder, EndRightAfterANewSequenceShowsNoFreedPicture)
{
    // A sequence header of another size and its group header, then the end: libmpeg2 names
    // a frame buffer of the old sequence, freed by then, as the last display frame.
    NbBytes header = MovieFixture("small.m1v");
    header.resize(20);
    const Playback playback = Play(Concat({ MovieFixture("colours.m1v"), header, SequenceEnd }));
    ASSERT_TRUE(playback.Started);
    ExpectPictures(playback, 64, 48, ColoursPictures);
    EXPECT_TRUE(playback.Ended);
    EXPECT_FALSE(playback.EndedWithPicture);
}

TEST(MovieDecoder, FieldPictureInAFrameOfSixteenLinesEndsTheMovie)
{
    const Playback playback = Play(MovieFixture("field_in_progressive.m1v"));
    ASSERT_TRUE(playback.Started);
    EXPECT_TRUE(playback.Pictures.empty());
    EXPECT_TRUE(playback.Ended);
}

TEST(MovieDecoder, TruncatedStreamsPlayWhatTheyHoldAndEnd)
{
    const NbBytes movie = MovieFixture("colours.mpg");
    size_t previous = 0;
    // Cut everywhere, in steps: nothing read past the end, never more pictures for less
    // stream, and every cut ends.
    for (size_t cut = 0; cut <= movie.size(); cut += 7) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Playback playback = Play(NbBytes(movie.begin(), movie.begin() + cut), 64);
        if (!playback.Started) {
            EXPECT_EQ(previous, 0u);
            continue;
        }
        EXPECT_TRUE(playback.Ended);
        EXPECT_GE(playback.Pictures.size(), previous);
        EXPECT_LE(playback.Pictures.size(), 9u);
        for (const Picture& p : playback.Pictures) {
            EXPECT_EQ(p.Width, 64);
            EXPECT_EQ(p.Height, 48);
        }
        previous = playback.Pictures.size();
    }
    EXPECT_EQ(previous, 9u);
}

TEST(MovieDecoder, DamagedStreamsPlayWhatTheyCanAndEnd)
{
    const NbBytes movie = MovieFixture("colours.mpg");
    // Every byte in turn overwritten with values that break headers, lengths and the
    // video inside: each damaged stream must end without reading out of bounds.
    for (uint8_t value : { uint8_t(0x00), uint8_t(0x01), uint8_t(0xFF), uint8_t(0xB7) }) {
        for (size_t at = 0; at < movie.size(); at += 3) {
            NbBytes damaged = movie;
            damaged[at] = value;
            const Playback playback = Play(damaged, 100);
            if (playback.Started) {
                EXPECT_TRUE(playback.Ended) << "byte " << at << " := " << int(value);
            }
        }
    }
}

TEST(MovieDecoder, StreamsWithoutAPlayableSequencePlayNothing)
{
    NbBytes header = MovieFixture("small.m1v");
    header.resize(12); // the sequence header alone
    const auto sized = [&](unsigned width, unsigned height) {
        NbBytes movie = MovieFixture("small.m1v");
        movie[4] = uint8_t(width >> 4);
        movie[5] = uint8_t(((width & 0xF) << 4) | (height >> 8));
        movie[6] = uint8_t(height);
        return movie;
    };
    struct Case {
        const char* Name;
        NbBytes Movie;
    } cases[] = {
        { "empty", {} },
        { "garbage", NbBytes(5000, 0x47) },
        { "program stream without video",
            Concat({ Mpeg1Pack(), PlainPacket(0xC0, 2000), ProgramEnd }) },
        { "program end before the video",
            Concat({ Mpeg1Pack(), ProgramEnd, Mpeg1Packet(0xE0, MovieFixture("small.m1v")) }) },
        { "sequence too wide", sized(2064, 16) },
        { "sequence too high", sized(16, 2064) },
        { "sequence without width", sized(0, 32) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(Play(c.Movie).Started);
    }
    // The same header with its own size, or the largest, plays: the cases above fail on
    // the size alone.
    EXPECT_TRUE(Play(sized(32, 32)).Started);
    EXPECT_TRUE(Play(sized(2048, 2048)).Started);
}

TEST(MovieDecoder, CloseReleasesTheDecoderAndForgetsThePicture)
{
    const NbBytes movie = MovieFixture("small.m1v");
    NbMemoryMovieSource source(movie.data(), movie.size());
    NbMovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(source));
    ASSERT_TRUE(decoder.ReadSequence());
    ASSERT_TRUE(decoder.DecodePicture().Picture);
    decoder.Close();
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_EQ(decoder.Frame().Rgb, nullptr);
    const NbMovieStep step = decoder.DecodePicture();
    EXPECT_TRUE(step.Ended);
    EXPECT_FALSE(step.Picture);
    wxImage image;
    decoder.PutFrame(image);
    EXPECT_FALSE(image.IsOk());
}

TEST(MovieDecoder, IntervalIsTheFramePeriodInWholeMilliseconds)
{
    // Frame rate codes of the sequence header (low 4 bits of byte 7) and their intervals.
    struct Case {
        uint8_t Code;
        int32_t Interval;
    } cases[] = { { 1, 41 }, { 3, 40 }, { 4, 33 }, { 5, 33 }, { 8, 16 }, { 0, 1 } };
    for (const Case& c : cases) {
        NbBytes movie = MovieFixture("small.m1v");
        movie[7] = uint8_t((movie[7] & 0xF0) | c.Code);
        NbMemoryMovieSource source(movie.data(), movie.size());
        NbMovieDecoder decoder;
        ASSERT_TRUE(decoder.Open(source));
        ASSERT_TRUE(decoder.ReadSequence());
        EXPECT_EQ(decoder.IntervalMs(), c.Interval) << "code " << int(c.Code);
    }
}
