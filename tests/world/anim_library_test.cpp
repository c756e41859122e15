#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/data_names.h"
#include "core/termination.h"
#include "tests/world/anim_test_support.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"
#include "world/texture.h"

namespace {

using AnimLibraryReading = AnimFixture;

struct FrameCase {
    const char* Line;
    int ImageIndex; // -1: no image
    float Duration;
    float MoveX;
    float MoveY;
    float ScaleX;
    float ScaleY;
    float Rotation;
    bool FlipX;
    bool FlipY;
    const char* Mask; // nullptr: no mask image
};

TEST_F(AnimLibraryReading, FrameLinesReadTheirTenFields)
{
    const FrameCase cases[] = {
        { "0,0.5,10,-4", 0, 0.5f, 5.0f, -2.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr },
        { "2,0.25,0,0,1,1,0,1,0, Hero_Mask.tga", 2, 0.25f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, true,
            false, "anim/hero_mask.tga" },
        // The empty field counts: 0.5 is the speed, not the duration.
        { "1,,0.5", 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr },
        // Numbers read from their start; blanks, signs and exponents are fine.
        { " 1 ,  0.5e1,+2,-1.5x,2.5,.5,-90,7,0x1", 1, 5.0f, 10.0f, -7.5f, 2.5f, 0.5f, -90.0f, true,
            false, nullptr },
        // Fields after the tenth are ignored; the mask keeps trailing text.
        { "0,1,0,0,1,1,0,0,1,Sub\\\\Mask.TGA,extra", 0, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, false,
            true, "anim/sub/mask.tga" },
        // Indices outside the image list give no image.
        { "3,1", -1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr },
        { "-1,1", -1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr },
        { "99999999999999999999,1", -1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr },
        // Only plain decimals are numbers: no frame lasts or moves by infinity.
        { "0,inf,nan,1e999,-1e39", 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr },
        // A blank mask field is no mask.
        { "0,1,0,0,1,1,0,0,0,   ", 0, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, false, false, nullptr },
        // The value is what follows the last "=".
        { "a=b=1,2", 1, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr },
    };
    const std::vector<std::string> images = { "a.tga", "b.tga", "c.tga" };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.Line);
        NbAnimLibrary library;
        ParseAni(library, AniText(images, { { "s", "SINGLE", { c.Line } } }));
        const NbAnimSequence* sequence = library.FindSequence("s");
        ASSERT_NE(sequence, nullptr);
        ASSERT_EQ(sequence->Frames.size(), 1u);
        const NbAnimFrame& frame = sequence->Frames[0];
        if (c.ImageIndex < 0)
            EXPECT_EQ(frame.Image, nullptr);
        else
            EXPECT_EQ(frame.Image, Image("anim/" + images[c.ImageIndex]));
        EXPECT_EQ(frame.Duration, c.Duration);
        EXPECT_EQ(frame.MoveX, c.MoveX);
        EXPECT_EQ(frame.MoveY, c.MoveY);
        EXPECT_EQ(frame.ScaleX, c.ScaleX);
        EXPECT_EQ(frame.ScaleY, c.ScaleY);
        EXPECT_EQ(frame.Rotation, c.Rotation);
        EXPECT_EQ(frame.FlipX, c.FlipX);
        EXPECT_EQ(frame.FlipY, c.FlipY);
        if (c.Mask == nullptr)
            EXPECT_EQ(frame.MaskImage, nullptr);
        else
            EXPECT_EQ(frame.MaskImage, Image(c.Mask));
    }
}

TEST_F(AnimLibraryReading, SequenceTimesAreSingleFloatSums)
{
    NbAnimLibrary library;
    ParseAni(library, AniText({ "a.tga" }, { { "s", "LOOPED", { "0,0.1", "0,0.2", "0,0.3" } } }));
    const NbAnimSequence* sequence = library.FindSequence("s");
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->Frames.size(), 3u);
    EXPECT_EQ(sequence->Mode, NbAnimSequence::LOOPED);
    const float a = 0.1f, b = 0.2f, c = 0.3f;
    EXPECT_EQ(sequence->TotalDuration, a + b + c);
    EXPECT_EQ(sequence->Frames[0].EndTime, a);
    EXPECT_EQ(sequence->Frames[1].EndTime, a + b);
    EXPECT_EQ(sequence->Frames[2].EndTime, a + b + c);
    EXPECT_EQ(sequence->Frames[0].TimeToEnd, c + b + a);
    EXPECT_EQ(sequence->Frames[1].TimeToEnd, c + b);
    EXPECT_EQ(sequence->Frames[2].TimeToEnd, c);
}

TEST_F(AnimLibraryReading, NamesModesAndPathsFollowTheirRules)
{
    const std::string text = "Images=3 \r\n"
                             "Sequences=4\r"
                             "Image=Hero\\Walk1.TGA\n"
                             "Image=/x///y.tga\n"
                             "Image=plain.tga\n"
                             "Name=Walk Left\n"
                             "Frames=1\n"
                             "Mode=looped\n"
                             "Frame=0,1\n"
                             "Name= Jump \n"
                             "Frames=1\n"
                             "Mode=PINGPONG\n"
                             "Frame=1,1\n"
                             "Name=twice\n"
                             "Frames=1\n"
                             "Mode=LOOPED\n"
                             "Frame=0,1\n"
                             "Name=TWICE\n"
                             "Frames=1\n"
                             "Mode=LOOPED \n"
                             "Frame=2,1\n";
    NbAnimLibrary library;
    const std::vector<std::string> problems = ParseAni(library, text);
    // "3 " is not a whole number: reported, and its leading 3 still counts.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Ani file error: No Images defined!");
    EXPECT_EQ(library.SequenceCount(), 3u);

    const NbAnimSequence* walk = library.FindSequence("walk left");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->Mode, NbAnimSequence::SINGLE); // keywords are compared with case
    EXPECT_EQ(walk->Frames[0].Image, Image("anim/hero/walk1.tga"));
    EXPECT_EQ(library.FindSequence("Walk Left"), nullptr);

    // Names keep their blanks; "//" folds once, so "///" leaves "//".
    const NbAnimSequence* jump = library.FindSequence(" jump ");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->Mode, NbAnimSequence::PINGPONG);
    EXPECT_EQ(jump->Frames[0].Image, Image("anim/x//y.tga"));

    // The later of two sequences of one name wins; a mode with a trailing blank is none.
    const NbAnimSequence* twice = library.FindSequence("twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->Mode, NbAnimSequence::SINGLE);
    EXPECT_EQ(twice->Frames[0].Image, Image("anim/plain.tga"));
}

TEST_F(AnimLibraryReading, LinesWithoutEqualsAreTheirOwnValues)
{
    NbAnimLibrary library;
    const auto problems = ParseAni(library, "1\n1\na.tga\nrun\n2\nLOOPED\n0,0.5\n0,0.5\n");
    EXPECT_TRUE(problems.empty());
    const NbAnimSequence* run = library.FindSequence("run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Frames.size(), 2u);
    EXPECT_EQ(run->Mode, NbAnimSequence::LOOPED);
}

// No data file has a name longer than 32,767 bytes. A longer image, mask or sequence name
// names nothing: it is skipped where it lies, the rest of the file is read in step, and the
// damage is named once however many such names the file holds.
TEST_F(AnimLibraryReading, ANameLongerThanAnyDataFilesNameIsSkippedAndNamedOnce)
{
    constexpr size_t Longest = 32767;
    const std::string overLong = "Ani file error: a name longer than any data file's name";
    const struct {
        const char* Name;
        size_t Image; // length of the first image's name, 0 for a short one
        size_t Mask; // of the first frame's mask name, 0 for none
        size_t Sequence; // of the first sequence's name, 0 for a short one
    } cases[] = {
        { "an image name of the longest length", Longest, 0, 0 },
        { "a mask name of the longest length", 0, Longest, 0 },
        { "a sequence name of the longest length", 0, 0, Longest },
        { "an image name one longer", Longest + 1, 0, 0 },
        { "a mask name one longer", 0, Longest + 1, 0 },
        { "a sequence name one longer", 0, 0, Longest + 1 },
        { "all three longer", Longest + 1, Longest + 1, Longest + 1 },
    };
    const auto nameOf = [](size_t length, const std::string& otherwise) {
        return length == 0 ? otherwise : std::string(length - 4, 'n') + ".tga";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Context.Images.clear();
        const std::string image = nameOf(c.Image, "a.tga");
        const std::string mask = c.Mask == 0 ? std::string() : nameOf(c.Mask, "");
        const std::string first = nameOf(c.Sequence, "first");
        NbAnimLibrary library;
        const std::vector<std::string> problems = ParseAni(library,
            AniText({ image, "b.tga" },
                { { first, "LOOPED", { "0,1,0,0,1,1,0,0,0," + mask, "1,2" } },
                    { "second", "SINGLE", { "1,0.5" } } }));

        const bool fits = std::max({ c.Image, c.Mask, c.Sequence }) <= Longest;
        EXPECT_EQ(std::count(problems.begin(), problems.end(), overLong), fits ? 0 : 1);
        EXPECT_EQ(problems.size(), fits ? 0u : 1u) << ::testing::PrintToString(problems);
        // The lines after the long name are read as the lines they are.
        const NbAnimSequence* second = library.FindSequence("second");
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->Frames.size(), 1u);
        EXPECT_EQ(second->Frames[0].Image, Image("anim/b.tga"));
        EXPECT_EQ(second->Frames[0].Duration, 0.5f);

        const NbAnimSequence* sequence = library.FindSequence(first);
        EXPECT_EQ(sequence != nullptr, c.Sequence <= Longest);
        EXPECT_EQ(library.SequenceCount(), c.Sequence <= Longest ? 2u : 1u);
        if (sequence != nullptr) {
            ASSERT_EQ(sequence->Frames.size(), 2u);
            EXPECT_EQ(
                sequence->Frames[0].Image, c.Image <= Longest ? Image("anim/" + image) : nullptr);
            EXPECT_EQ(sequence->Frames[0].MaskImage,
                c.Mask == 0 || c.Mask > Longest ? nullptr : Image("anim/" + mask));
            EXPECT_EQ(sequence->Frames[1].Image, Image("anim/b.tga")) << "images keep their places";
        }
        // Nothing longer than a data file's name went to the images, nor is kept as a name.
        for (const auto& [name, texture] : Context.Images)
            EXPECT_LE(name.size(), Longest + 5);
        for (const std::string& name : library.SequenceNames())
            EXPECT_LE(name.size(), Longest);
    }
}

TEST_F(AnimLibraryReading, DamagedFilesKeepWhatTheyHoldAndReportIt)
{
    struct DamageCase {
        const char* Name;
        std::string Text;
        size_t Sequences;
        size_t FramesOfFirst;
        const char* Problem;
    };
    const DamageCase cases[] = {
        { "huge frame count, few lines", "1\n2000000000\na.tga\ns\n2000000000\nLOOPED\n0,1\n", 1, 1,
            "Ani file error: the file ends before its counts" },
        { "huge image count, few lines", "2000000000\n1\na.tga\ns\n1\nLOOPED\n0,1\n", 0, 0,
            "Ani file error: the file ends before its counts" },
        { "negative counts", "-5\n-1\n", 0, 0, "Ani file error: negative count" },
        { "negative frame count", "1\n1\na.tga\ns\n-3\nSINGLE\n0,1\n", 1, 0,
            "Ani file error: negative count" },
        { "no count digits", "x\ny\n", 0, 0, "Ani file error: No Images defined!" },
        { "empty file", "", 0, 0, "Ani file error: No Images defined!" },
        { "index beyond the images", "1\n1\na.tga\ns\n1\nSINGLE\n5,1\n", 1, 1,
            "Ani file error: image index outside the image list" },
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NbAnimLibrary library;
        const std::vector<std::string> problems = ParseAni(library, c.Text);
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.Problem), problems.end());
        EXPECT_EQ(library.SequenceCount(), c.Sequences);
        if (c.Sequences > 0) {
            const NbAnimSequence* first = library.FindSequence("s");
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->Frames.size(), c.FramesOfFirst);
        }
    }
}

TEST_F(AnimLibraryReading, EveryTruncationOfAGoodFileReadsWithoutFault)
{
    const std::string text = AniText({ "a.tga", "b.tga" },
        { { "walk", "PINGPONG", { "0,0.5,10,0,1,1,0,0,0,a_mask.tga", "1,0.5,10" } },
            { "idle", "LOOPED", { "1,1" } } });
    for (size_t size = 0; size <= text.size(); ++size) {
        NbAnimLibrary library;
        ParseAni(library, text.substr(0, size));
        for (const char* name : { "walk", "idle" }) {
            const NbAnimSequence* sequence = library.FindSequence(name);
            if (sequence == nullptr)
                continue;
            for (const NbAnimFrame& frame : sequence->Frames)
                EXPECT_LE(frame.EndTime, sequence->TotalDuration);
        }
    }
}

// The cache, through the data files of a temporary game folder.
using AnimLibraryCache = AnimFixture;

const std::string WalkLibrary
    = AniText({ "a.tga" }, { { "hero walk left", "LOOPED", { "0,0.5,10", "0,0.5,10" } } });

TEST_F(AnimLibraryCache, EntitiesNamingOneFileShareOneLibraryReadOnce)
{
    Data.Write("anim/hero.ani", WalkLibrary);
    NbAnimateEntity first;
    first.SetAnimLibrary("anim/hero.ani", false);
    ASSERT_NE(first.Library, nullptr);
    EXPECT_EQ(first.LibraryFileName, "anim/hero.ani");

    // Gone from the disk: the second entity can only have it from the cache.
    std::filesystem::remove(Data / "anim/hero.ani");
    App.ClearFileCache();
    NbAnimateEntity second;
    second.SetAnimLibrary("anim/hero.ani", false);
    EXPECT_EQ(second.Library, first.Library);
    EXPECT_EQ(GetAnimLibraryCache().Size(), 1u);
    EXPECT_TRUE(second.SetSequence("hero walk left"));
}

TEST_F(AnimLibraryCache, ADifferentSpellingIsAnotherLibrary)
{
    Data.Write("anim/hero.ani", WalkLibrary);
    NbAnimateEntity lower;
    NbAnimateEntity mixed;
    lower.SetAnimLibrary("anim/hero.ani", false);
    mixed.SetAnimLibrary("Anim\\Hero.ani", false);
    ASSERT_NE(lower.Library, nullptr);
    ASSERT_NE(mixed.Library, nullptr);
    EXPECT_NE(lower.Library, mixed.Library);
    EXPECT_EQ(GetAnimLibraryCache().Size(), 2u);
    EXPECT_EQ(mixed.LibraryFileName, "Anim\\Hero.ani");
}

TEST_F(AnimLibraryCache, ClearingTheLevelReadsTheFileAgain)
{
    Data.Write("anim/hero.ani", WalkLibrary);
    NbAnimateEntity before;
    before.SetAnimLibrary("anim/hero.ani", false);
    ASSERT_NE(before.Library, nullptr);
    EXPECT_NE(before.Library->FindSequence("hero walk left"), nullptr);

    Data.Write("anim/hero.ani", AniText({ "a.tga" }, { { "hero run", "SINGLE", { "0,1" } } }));
    App.ClearFileCache();
    GetAnimLibraryCache().Clear();
    NbAnimateEntity after;
    after.SetAnimLibrary("anim/hero.ani", false);
    ASSERT_NE(after.Library, nullptr);
    EXPECT_NE(after.Library, before.Library);
    EXPECT_NE(after.Library->FindSequence("hero run"), nullptr);
    EXPECT_EQ(after.Library->FindSequence("hero walk left"), nullptr);
    // What an entity still holds lives on with it.
    EXPECT_NE(before.Library->FindSequence("hero walk left"), nullptr);
}

TEST_F(AnimLibraryCache, AMissingFileChangesNothing)
{
    Data.Write("anim/hero.ani", WalkLibrary);
    NbAnimateEntity entity;
    entity.SetAnimLibrary("anim/hero.ani", false);
    ASSERT_TRUE(entity.SetSequence("hero walk left"));
    const auto library = entity.Library;

    entity.SetAnimLibrary("anim/missing.ani", false);
    EXPECT_EQ(entity.Library, library);
    EXPECT_EQ(entity.LibraryFileName, "anim/hero.ani");
    EXPECT_NE(entity.CurrentSequence, nullptr);
    EXPECT_EQ(GetAnimLibraryCache().Size(), 1u);
}

TEST_F(AnimLibraryCache, AttachingAnotherLibraryClearsTheSequenceButTheSameOneKeepsIt)
{
    Data.Write("anim/hero.ani", WalkLibrary);
    Data.Write("anim/other.ani", WalkLibrary);
    NbAnimateEntity entity;
    entity.SetAnimLibrary("anim/hero.ani", false);
    ASSERT_TRUE(entity.SetSequence("hero walk left"));

    entity.SetAnimLibrary("anim/hero.ani", false);
    EXPECT_NE(entity.CurrentSequence, nullptr);

    entity.SetAnimLibrary("anim/other.ani", false);
    EXPECT_EQ(entity.CurrentSequence, nullptr);
    EXPECT_EQ(entity.LibraryFileName, "anim/other.ani");
    EXPECT_EQ(entity.CurrentFrame.ScaleX, 1.0f); // a default frame again
    EXPECT_EQ(entity.CurrentFrame.Image, nullptr);
}

} // namespace

// A large library of the pack, as an entity meets it: held once while it is inflated and
// parsed, not copied for the parser on the way.
TEST_F(AnimLibraryCache, ALargeLibraryIsHeldOnceWhileItIsRead)
{
    const int64_t size = NbUseZeroPack(App, "anim/big.ani", 192);
    ASSERT_GT(size, 0);
    const std::optional<double> times = NbPeakTimes(size, [] {
        NbAnimateEntity entity;
        entity.SetAnimLibrary("anim/big.ani", false);
    });
    if (!times)
        GTEST_SKIP() << "this system cannot reset the peak of the memory in use";
    // Its size once, with the stream's pieces on top; a copy for the parser grown by
    // doubling made it about twice.
    EXPECT_TRUE(NbHeldOnce(*times)) << "the entry held whole once";
    ASSERT_EQ(App.Diagnostics.size(), 1u) << "zeros are no library";
    EXPECT_NE(App.Diagnostics[0].find("anim/big.ani: Ani file error"), std::string::npos)
        << App.Diagnostics[0];
    EXPECT_EQ(App.FileCache.count("anim/big.ani"), 0u) << "parsed, its bytes left the cache";
}

// A termination request while a library of very many lines is parsed stops the parsing:
// the library holds what was read, and nothing is named, not even what was wrong with the
// part read (every frame here names an image the library lacks).
TEST_F(AnimLibraryCache, ATerminationRequestStopsALongLibraryAndNamesNothing)
{
    constexpr size_t Frames = 200000;
    Data.Write("anim/long.ani",
        AniText({ "a.tga" }, { { "long", "LOOPED", std::vector<std::string>(Frames, "5,0.01") } }));
    // The request comes from the probe that long work runs.
    NbSetTerminationProbe([] { NbRequestTermination(); });
    NbAnimateEntity entity;
    entity.SetAnimLibrary("anim/long.ani", false);
    NbSetTerminationProbe(nullptr);
    ASSERT_NE(entity.Library, nullptr);
    const NbAnimSequence* sequence = entity.Library->FindSequence("long");
    ASSERT_NE(sequence, nullptr);
    EXPECT_GT(sequence->Frames.size(), 0u);
    EXPECT_LT(sequence->Frames.size(), Frames / 10);
    EXPECT_TRUE(App.Diagnostics.empty()) << ::testing::PrintToString(App.Diagnostics);

    // Without the request the same file reads whole, and its fault is named.
    NbClearTerminationRequest();
    GetAnimLibraryCache().Clear();
    NbAnimateEntity again;
    again.SetAnimLibrary("anim/long.ani", false);
    ASSERT_NE(again.Library, nullptr);
    ASSERT_NE(again.Library->FindSequence("long"), nullptr);
    EXPECT_EQ(again.Library->FindSequence("long")->Frames.size(), Frames);
    EXPECT_EQ(App.Diagnostics.size(), 1u);
}

// A library of the pack whose last name runs on to the end of a large file, as a damaged
// one can: held once while it is read, the name neither copied nor kept, and named once.
TEST_F(AnimLibraryCache, ANameRunningOnThroughALargeLibraryIsNeitherCopiedNorKept)
{
    const struct {
        const char* Name;
        const char* Start; // the rest of the file is the name
    } cases[] = {
        { "an image name", "Images=1\nSequences=1\nImage0=" },
        { "a mask name",
            "Images=1\nSequences=1\nImage0=a.tga\nName=s\nFrames=1\nMode=SINGLE\n"
            "Frame=0,1,0,0,1,1,0,0,0," },
        { "a sequence name", "Images=1\nSequences=1\nImage0=a.tga\nName=" },
    };
    int files = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Context.Images.clear();
        App.Diagnostics.clear();
        // A file is named once in the program's life: each case has its own.
        const std::string file = "anim/big" + std::to_string(++files) + ".ani";
        const int64_t size = NbUseZeroPack(App, file, 128, c.Start);
        ASSERT_GT(size, 0);
        std::shared_ptr<NbAnimLibrary> library;
        const std::optional<double> times = NbPeakTimes(size, [&library, &file] {
            NbAnimateEntity entity;
            entity.SetAnimLibrary(file, false);
            library = entity.Library;
        });
        if (!times)
            GTEST_SKIP() << "this system cannot reset the peak of the memory in use";
        // Copying and folding the name took three to four times the file.
        EXPECT_TRUE(NbHeldOnce(*times)) << "the entry held whole once";
        EXPECT_EQ(App.Diagnostics,
            std::vector<std::string> { "nbengine: animation library " + file
                + ": Ani file error: a name longer than any data file's name; what could be read "
                  "is used" });
        ASSERT_NE(library, nullptr);
        for (const std::string& name : library->SequenceNames())
            EXPECT_LE(name.size(), NbLongestDataName);
        for (const auto& [name, texture] : Context.Images)
            EXPECT_LE(name.size(), NbLongestDataName + 5);
    }
}
