/*
 * Tests how the application core finds game data by name: from a data pack's index, from loose
 * files under the game folder whatever the case of their folders and names, and from a cache keyed
 * on the normalised name. The DataFiles fixture makes a temporary game folder the working
 * directory, writes loose files and packs into it, and pairs each OpenDataFile with a
 * ReleaseDataFile, as Open does. The cases cover how stored and requested names meet, misses kept
 * in the cache, dropping entries, and damaged packs and entries reported once as diagnostics with
 * no message box. They also cover a termination request during inflation, the memory a large entry
 * holds, the NbDataFile guard and the packing tool.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/stream.h>

#include "core/app_core.h"
#include "core/data_files.h"
#include "core/termination.h"
#include "core/tga.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"

namespace {

// Reads until a Read call delivers no bytes, appending LastRead bytes each time, so a short last
// chunk is kept whole and an empty stream gives an empty string.
std::string ReadAll(wxInputStream& stream)
{
    std::string bytes;
    char chunk[4096];
    while (true) {
        stream.Read(chunk, sizeof(chunk));
        if (stream.LastRead() == 0)
            break;
        bytes.append(chunk, stream.LastRead());
    }
    return bytes;
}

// Overwrites the four bytes starting at at, least significant first: 0x01020304 becomes 04 03 02
// 01. at + 3 must lie inside bytes.
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A game folder as the working directory, with an application core that reads from it.
class DataFiles : public ::testing::Test {
protected:
    // Members are built in declaration order, so Root exists before Game is derived from it. The
    // folder is made before Cwd is emplaced, because a working directory must exist.
    DataFiles()
        : Game(Root / "game")
    {
        std::filesystem::create_directories(Game);
        Cwd.emplace(Game);
    }

    // Paths are relative to Root, so the game/ prefix puts the file in the working directory.
    void Loose(const std::string& name, const std::string& bytes)
    {
        Root.Write("game/" + name, bytes);
    }

    // A failing ASSERT_TRUE in a void helper returns only from this helper, not from the test, so
    // callers go on with whatever index was read.
    void UsePack(const std::vector<NbPackSource>& files)
    {
        Root.Write("game/Game.dat", BuildDataPack(files));
        Core.PackFileName = "Game.dat";
        ASSERT_TRUE(Core.ReadPackIndex());
    }

    // The content of a name, or nothing when it is found nowhere; the stream is kept.
    std::optional<std::string> Open(const std::string& name, bool drop = false)
    {
        // A null stream, meaning not found, is still handed to ReleaseDataFile, so a drop also
        // removes a cached miss.
        wxInputStream* stream = Core.OpenDataFile(name);
        std::optional<std::string> bytes;
        if (stream != nullptr)
            bytes = ReadAll(*stream);
        Core.ReleaseDataFile(stream, name, drop);
        return bytes;
    }

    NbTempDir Root;
    std::filesystem::path Game;
    // Optional so that it can be emplaced in the constructor body, after the game folder exists.
    std::optional<NbScopedWorkingDirectory> Cwd;
    NbTestAppCore Core;
};

// Three spellings of one name. The pack stream is reset after the first open, so the second and
// third can only be answered from the cache.
TEST_F(DataFiles, AnySpellingOfANameIsOneCacheEntryServedWithoutACopy)
{
    UsePack({ { "Levels\\Start.LEVEL", "level bytes" } });
    std::unique_ptr<wxInputStream> first(Core.OpenDataFile("Levels\\Start.LEVEL"));
    // Once read, the pack is no longer needed for the name.
    Core.PackStream.reset();
    std::unique_ptr<wxInputStream> second(Core.OpenDataFile("levels/start.level"));
    std::unique_ptr<wxInputStream> third(Core.OpenDataFile("LEVELS//start.level"));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(ReadAll(*second), "level bytes");
    // One entry for all three spellings shows they normalise to the same key.
    ASSERT_EQ(Core.FileCache.size(), 1u);
    const uint8_t* cached = Core.FileCache.begin()->second.Bytes.get();
    for (wxInputStream* stream : { first.get(), third.get() }) {
        // The cast relies on OpenDataFile returning memory streams. Each must read straight from
        // the cached block, which shows no copy was made for it.
        auto* memory = static_cast<wxMemoryInputStream*>(stream);
        EXPECT_EQ(memory->GetInputStreamBuffer()->GetBufferStart(), cached);
    }
}

// A stored name keeps its doubled slashes while a request folds each pair once, so a match needs
// both folded forms equal. For example, stored "anim/walk.ani" meets the request "anim//walk.ani",
// which folds to "anim/walk.ani".
TEST_F(DataFiles, PackNamesAndRequestsMeetOnlyThroughTheirNormalisation)
{
    struct Case {
        const char* Stored;
        const char* Requested;
        bool Found;
    } cases[] = {
        { "Sounds\\Hit.wav", "sounds/hit.wav", true },
        { "sounds//hit.wav", "sounds//hit.wav", false }, // the request folds its "//"
        { "sounds//hit.wav", "sounds/hit.wav", false }, // the stored name never does
        { "anim/walk.ani", "anim///walk.ani", false }, // one pass leaves "anim//walk.ani"
        { "anim/walk.ani", "anim//walk.ani", true },
        { "Anim\\\\Walk.ani", "anim/walk.ani", false },
        { "fonts/A.tga", "FONTS\\a.TGA", true },
    };
    for (const Case& c : cases) {
        // Cleared each round so that a hit or miss cached by an earlier case cannot answer.
        Core.ClearFileCache();
        UsePack({ { c.Stored, "x" } });
        EXPECT_EQ(Open(c.Requested).has_value(), c.Found) << c.Stored << " <- " << c.Requested;
    }
}

TEST_F(DataFiles, IndexKeepsTheLastRecordOfANameAndNamelessRecordsTakeThePreviousName)
{
    // The third record repeats a.txt in another case and replaces the first. The nameless fourth
    // takes that same name and replaces it again, so two index entries remain.
    UsePack({ { "a.txt", "first" }, { "b.txt", "b" }, { "A.TXT", "second" }, { "", "nameless" } });
    EXPECT_EQ(Open("a.txt"), "nameless");
    EXPECT_EQ(Open("b.txt"), "b");
    EXPECT_EQ(Core.PackIndex.size(), 2u);
}

TEST_F(DataFiles, PackEntryWinsOverALooseFileOfTheSameName)
{
    Loose("levels/one.level", "loose");
    Loose("levels/two.level", "only loose");
    UsePack({ { "levels/one.level", "packed" } });
    EXPECT_EQ(Open("levels/one.level"), "packed");
    // A name the pack lacks falls back to the loose file.
    EXPECT_EQ(Open("levels/two.level"), "only loose");
}

TEST_F(DataFiles, EmptyFilesAreStreamsOfLengthZeroNotMisses)
{
    // An empty file must still give a stream of length 0, not the null stream of a miss, whether
    // it is loose or packed.
    Loose("empty.txt", "");
    UsePack({ { "packed-empty.txt", "" } });
    for (const char* name : { "empty.txt", "packed-empty.txt" }) {
        std::unique_ptr<wxInputStream> stream(Core.OpenDataFile(name));
        ASSERT_TRUE(stream) << name;
        EXPECT_EQ(stream->GetLength(), 0) << name;
        EXPECT_EQ(ReadAll(*stream), "") << name;
    }
}

TEST_F(DataFiles, AMissStaysCachedUntilDroppedOrCleared)
{
    // The miss is cached, so the file written next stays unseen until the cache is cleared or the
    // name is dropped.
    EXPECT_FALSE(Open("late.txt"));
    Loose("late.txt", "here now");
    EXPECT_FALSE(Open("late.txt")) << "the file system is asked only once";
    Core.ClearFileCache();
    EXPECT_EQ(Open("late.txt"), "here now");

    EXPECT_FALSE(Open("later.txt"));
    Loose("later.txt", "also here");
    Core.ReleaseDataFile(nullptr, "LATER.TXT", true); // a null stream still drops its name
    EXPECT_EQ(Open("later.txt"), "also here");
}

TEST_F(DataFiles, ReleaseDropsOnlyWhenAskedAndUnderAnySpellingOfTheName)
{
    Loose("anim/hero.ani", "v1");
    Loose("anim/other.ani", "other");
    ASSERT_EQ(Open("anim/hero.ani"), "v1");
    ASSERT_EQ(Open("anim/other.ani"), "other");
    Loose("anim/hero.ani", "v2");

    // Releasing without drop leaves the cached v1 in place, though the file on disk now holds v2.
    Core.ReleaseDataFile(nullptr, "anim/hero.ani", false);
    EXPECT_EQ(Open("anim/hero.ani"), "v1") << "kept without drop";

    Core.ReleaseDataFile(nullptr, "never/opened.ani", true);
    EXPECT_EQ(Core.FileCache.size(), 2u) << "dropping an unknown name changes nothing";

    // This read still returns the cached v1. Its drop, made under another spelling, then removes
    // the same entry.
    EXPECT_EQ(Open("Anim\\HERO.ani", /*drop*/ true), "v1");
    EXPECT_EQ(Open("anim/hero.ani"), "v2") << "dropped, so read again";
    // Only the dropped name left. Other entries stay.
    EXPECT_EQ(Core.FileCache.count("anim/other.ani"), 1u);
}

TEST_F(DataFiles, AnOpenStreamKeepsItsBytesWhenTheCacheLetsGoOfThem)
{
    Loose("music/theme.ogg", std::string(100000, 'm'));
    std::unique_ptr<wxInputStream> stream(Core.OpenDataFile("music/theme.ogg"));
    ASSERT_TRUE(stream);
    // Dropping the name and clearing the cache while the stream is still open must not take its
    // bytes away.
    Core.ReleaseDataFile(nullptr, "music/theme.ogg", true);
    Core.ClearFileCache();
    EXPECT_EQ(ReadAll(*stream), std::string(100000, 'm'));
}

TEST_F(DataFiles, LooseFilesAreFoundWhateverTheCaseOfTheirFoldersAndNames)
{
    Loose("Anim/Hero/Walk.ANI", "walk");
    Loose("Levels/Start.level", "start");
    Loose("levels/Other.level", "other"); // a second folder differing only in case
    struct Case {
        const char* Requested;
        const char* Expected;
    } cases[] = {
        { "anim/hero/walk.ani", "walk" },
        { "ANIM\\HERO\\WALK.ANI", "walk" },
        { "anim//hero/walk.ani", "walk" },
        { "./anim/x/../hero/walk.ani", "walk" },
        { "levels/start.level", "start" },
        { "levels/other.level", "other" },
    };
    // Backslashes, doubled slashes, "." and a ".." after a folder that does not exist all reach
    // the same file. Levels/ and levels/ are two folders that differ only in case, and each serves
    // its own file.
    for (const Case& c : cases)
        EXPECT_EQ(Open(c.Requested), c.Expected) << c.Requested;
    EXPECT_FALSE(Open("anim/hero")) << "a folder is not a file";

    // Folders listed before are listed again for a name they did not hold.
    Loose("Anim/Hero/Run.ANI", "run");
    EXPECT_EQ(Open("anim/hero/run.ani"), "run");
}

// ReadLooseFile fills Found and Size and returns true only for a regular file. A folder, a device
// and a missing path all fail with Found false.
TEST_F(DataFiles, OnlyAWholeRegularFileReadsAsALooseFile)
{
    Loose("full.bin", std::string(5000, 'f'));
    Loose("empty.bin", "");
    std::filesystem::create_directories(Game / "folder.bin");
    struct Case {
        std::string Path;
        std::optional<uint32_t> Size;
    } cases[] = {
        { "full.bin", 5000 },
        { "empty.bin", 0 },
        { "folder.bin", std::nullopt },
        { "/dev/null", std::nullopt }, // a device, whatever length it claims
        { "missing.bin", std::nullopt },
    };
    for (const Case& c : cases) {
        NbCachedFile file;
        EXPECT_EQ(ReadLooseFile(c.Path, file), c.Size.has_value()) << c.Path;
        EXPECT_EQ(file.Found, c.Size.has_value()) << c.Path;
        if (c.Size) {
            EXPECT_EQ(file.Size, *c.Size) << c.Path;
        }
    }
}

TEST_F(DataFiles, NamesThatLeaveTheGameDataAreNotFound)
{
    Root.Write("secret.txt", "outside");
    Loose("inside.txt", "inside");
    // An absolute path to a file that exists is refused like the relative escapes.
    const std::string absolute = (Root / "secret.txt").string();
    for (const std::string& name : { std::string("../secret.txt"),
             std::string("a/../../secret.txt"), absolute, std::string("..\\secret.txt") })
        EXPECT_FALSE(Open(name)) << name;
    // A ".." that only undoes a folder inside the game data still reads.
    EXPECT_EQ(Open("a/../inside.txt"), "inside");
}

// Each record here is 2 + 5 + 4 + 4 = 15 bytes after an 8-byte header. "Last record cut short"
// takes 34 bytes, which ends the second record four bytes early.
TEST_F(DataFiles, APackWhoseIndexCannotBeReadWholeIsReportedAndNotUsed)
{
    const std::string good = BuildDataPack({ { "a.txt", "packed" }, { "b.txt", "b" } });
    struct Case {
        const char* What;
        std::string Bytes;
    } cases[] = {
        { "empty file", "" },
        { "header cut short", good.substr(0, 6) },
        { "last record cut short", good.substr(0, 8 + 2 + 5 + 8 + 2 + 5 + 4) },
        { "count beyond the records",
            [&] {
                // The first 38 bytes are the header and both 15-byte records, with no blocks.
                // Raising the count at byte 4 to 3 asks for a third record that is not there.
                std::string b = good.substr(0, 38);
                Put32(b, 4, 3);
                return b;
            }() },
        { "count beyond any file",
            [&] {
                std::string b = good;
                // The largest count, which no file of this length could hold.
                Put32(b, 4, 0xFFFFFFFF);
                return b;
            }() },
        { "negative name length",
            [&] {
                std::string b = good;
                // Byte 9 is the high byte of the first record's two-byte name length at byte 8.
                // Setting it to 0x80 makes the length negative when read as a signed 16-bit value.
                b[9] = '\x80';
                return b;
            }() },
    };
    // A loose a.txt shows that after a refused pack the loose file still serves the name.
    Loose("a.txt", "loose");
    int number = 0;
    for (const Case& c : cases) {
        // A pack of its own name each time: each file is named once.
        const std::string name = "Game" + std::to_string(++number) + ".dat";
        // Diagnostics and cache are reset so that each case is counted on its own.
        Core.Diagnostics.clear();
        Core.ClearFileCache();
        Root.Write("game/" + name, c.Bytes);
        Core.PackFileName = name;
        // Each refusal must leave no index and no pack stream, and write exactly one diagnostic
        // that names the pack.
        EXPECT_FALSE(Core.ReadPackIndex()) << c.What;
        EXPECT_TRUE(Core.PackIndex.empty()) << c.What;
        EXPECT_FALSE(Core.PackStream) << c.What;
        ASSERT_EQ(Core.Diagnostics.size(), 1u) << c.What;
        EXPECT_NE(Core.Diagnostics[0].find(name), std::string::npos);
        EXPECT_TRUE(Core.Messages.empty()) << c.What << ": no box holds the game";
        EXPECT_EQ(Open("a.txt"), "loose") << c.What;
    }
}

TEST_F(DataFiles, ADamagedEntryIsReportedAndNotFoundWhileTheOthersStillRead)
{
    // Layout of a one-entry pack "e.txt": header 8, record 2 + 5 + 4 + 4, then the block.
    const std::string content(5000, 'e');
    const std::string good = BuildDataPack({ { "e.txt", content } });
    // With the single five-byte name, the inflated size sits at byte 15, the offset at 19 and the
    // entry's block at 23.
    constexpr size_t SizeField = 8 + 2 + 5, OffsetField = SizeField + 4, Block = OffsetField + 4;
    struct Case {
        const char* What;
        size_t At;
        uint32_t Value;
    } cases[] = {
        { "offset past the end", OffsetField, 0x7FFFFFF0 },
        { "compressed length past the end", Block, 0xFFFFFF00 },
        { "inflated size too small", SizeField, 4999 },
        { "inflated size too large", SizeField, 5001 },
        { "inflated size beyond any deflate ratio", SizeField, 0xFFFFFFFF },
        { "damaged zlib stream", Block + 8, 0xDEADBEEF },
    };
    int number = 0;
    for (const Case& c : cases) {
        std::string bytes = good;
        Put32(bytes, c.At, c.Value);
        const std::string name = "Game" + std::to_string(++number) + ".dat";
        Core.Diagnostics.clear();
        Core.ClearFileCache();
        Root.Write("game/" + name, bytes);
        Core.PackFileName = name;
        // The index itself reads. Only opening the damaged entry fails.
        ASSERT_TRUE(Core.ReadPackIndex()) << c.What;
        EXPECT_FALSE(Open("e.txt")) << c.What;
        // The second open is answered from the cache, so the damage is reported only once.
        EXPECT_FALSE(Open("e.txt")) << c.What;
        EXPECT_EQ(Core.Diagnostics,
            std::vector<std::string> {
                "nbengine: data file e.txt (" + name + "): damaged or cannot be read" })
            << c.What << ": reported once";
        EXPECT_TRUE(Core.Messages.empty()) << c.What << ": no box holds the game";
    }
}

TEST_F(DataFiles, AFileThatIsThereButCannotBeReadIsNamedAsDamagedNeverAsMissing)
{
    // The pack's entry wins over the loose copy, damaged or not.
    Loose("levels/one.level", "a good loose copy");
    Loose("found.txt", "here");
    NbWriteUnreadableFile(Game / "Huge.bin");
    const std::string pack = BuildDataPack({ { "levels/one.level", std::string(5000, 'l') } });
    Root.Write("game/Game.dat", NbSpoilPackEntry(pack, "levels/one.level"));
    Core.PackFileName = "Game.dat";
    ASSERT_TRUE(Core.ReadPackIndex());
    using State = NbDataFileState;
    const struct {
        const char* Name;
        State Expected;
        std::vector<std::string> Lines;
    } cases[] = {
        { "Levels\\One.level", State::Damaged,
            { "nbengine: data file levels/one.level (Game.dat): damaged or cannot be read" } },
        { "huge.bin", State::Damaged,
            { "nbengine: data file huge.bin: damaged or cannot be read" } },
        { "missing.txt", State::Missing, {} },
        { "found.txt", State::Found, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Core.Diagnostics.clear();
        // Read, then from the cache.
        for (int ask = 0; ask < 2; ++ask) {
            // Preset to a different value on each ask, so a state that matches only because it was
            // never written fails on the other ask.
            State state = ask == 0 ? State::Found : State::Missing;
            std::unique_ptr<wxInputStream> stream(Core.OpenDataFile(c.Name, &state));
            EXPECT_EQ(state, c.Expected) << "ask " << ask;
            EXPECT_EQ(stream != nullptr, c.Expected == State::Found) << "ask " << ask;
        }
        // Dropped from the cache, then read afresh.
        for (int ask = 0; ask < 2; ++ask) {
            // The guard drops the name on release, so the second round reads afresh. The
            // diagnostics must still hold a single line, so the once-only reporting outlasts the
            // cache entry.
            NbDataFile file(Core, c.Name, NbDataFile::Drop);
            EXPECT_EQ(file.IsDamaged(), c.Expected == State::Damaged) << "guard " << ask;
        }
        EXPECT_EQ(Core.Diagnostics, c.Lines) << "named once, and only what is damaged";
        EXPECT_TRUE(Core.Messages.empty());
    }
}

TEST_F(DataFiles, ALargeEntryComesBackWhole)
{
    // Inflated into address space reserved for it, a few mebibytes of the stream at a time.
    std::string content(40 << 20, '\0');
    // A pattern that depends on the position, so a misplaced or repeated piece would differ. 40 <<
    // 20 is 40 MiB.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 7) ^ (i >> 12));
    UsePack({ { "big.bin", content } });
    const std::optional<std::string> read = Open("big.bin");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), content.size());
    // EXPECT_TRUE on == instead of EXPECT_EQ keeps gtest from printing 40 MiB on failure.
    EXPECT_TRUE(*read == content);
}

TEST_F(DataFiles, ATerminationRequestStopsAnEntryClaimingGigabytesAndNothingIsReported)
{
    Root.Write("game/Game.dat", NbFourGigabytePack({ "bomb.bin" }));
    Core.PackFileName = "Game.dat";
    ASSERT_TRUE(Core.ReadPackIndex());
    // The request comes while the entry inflates, from the probe long work runs.
    NbSetTerminationProbe([] { NbRequestTermination(); });
    EXPECT_FALSE(Open("bomb.bin"));
    // The probe and the request are both reset before the test ends, so later tests inflate
    // normally.
    NbSetTerminationProbe(nullptr);
    EXPECT_TRUE(Core.Diagnostics.empty()) << "cut short, not damaged";
    EXPECT_TRUE(Core.Messages.empty());
    EXPECT_EQ(Core.FileCache.count("bomb.bin"), 0u) << "not remembered as missing";
    NbClearTerminationRequest();
}

// A font of the pack that turns out to be no image, as a level's font source meets it: a
// large entry is held once while it is inflated and looked at, not copied on the way, and
// leaves the cache once found unusable.
TEST_F(DataFiles, ALargeEntryIsHeldOnceWhileItIsInflatedAndRead)
{
    // The entry's size must be positive for the memory peak to be compared with it.
    const int64_t size = NbUseZeroPack(Core, "fonts/big.tga", 192);
    ASSERT_GT(size, 0);
    // NbPeakTimes runs the body and relates the peak memory in use to size. It gives nothing where
    // the peak cannot be reset.
    const std::optional<double> times = NbPeakTimes(size, [&] {
        NbDataFile file(Core, "fonts/big.tga", NbDataFile::Keep);
        ASSERT_TRUE(file);
        wxImage image;
        EXPECT_FALSE(ReadTga(*file, image)) << "zeros are no TGA image";
        // Discard marks the entry unusable, and the last check confirms it left the cache.
        file.Discard();
    });
    if (!times)
        GTEST_SKIP() << "this system cannot reset the peak of the memory in use";
    // Its size once, with the stream's pieces on top. A block grown by doubling and copying
    // held 1.67 times the entry at its last step, and a copy for the reader made it 2 times.
    EXPECT_TRUE(NbHeldOnce(*times)) << "the entry held whole once";
    ASSERT_EQ(Core.Messages.size(), 1u);
    EXPECT_EQ(Core.Messages[0].Text, "Not a TGA image file");
    EXPECT_EQ(Core.FileCache.count("fonts/big.tga"), 0u) << "unusable, it left the cache";
}

TEST_F(DataFiles, TheGuardHandsItsStreamBackByTheReleaseRule)
{
    Loose("kept.amx", "script");
    Loose("dropped.tga", "image");
    {
        // kept and missing name no core, yet their entries show up in Core's cache, as the count
        // of three shows.
        NbDataFile kept("kept.amx", NbDataFile::Keep);
        NbDataFile dropped(Core, "Dropped.TGA", NbDataFile::Drop);
        NbDataFile missing("missing.tga", NbDataFile::Drop);
        ASSERT_TRUE(kept && dropped);
        EXPECT_FALSE(missing);
        EXPECT_EQ(ReadAll(*dropped), "image");
        // Three entries: the two files and the cached miss.
        EXPECT_EQ(Core.FileCache.size(), 3u);
    }
    // Leaving the block releases each guard. The two Drop guards remove their names, the miss
    // included, and only kept.amx stays.
    EXPECT_EQ(Core.FileCache.size(), 1u);
    EXPECT_EQ(Core.FileCache.count("kept.amx"), 1u);
}

TEST_F(DataFiles, ThePackIsNamedAfterTheTitleWhenItExistsOutsideTheEditorMode)
{
    Loose("Demo.dat", BuildDataPack({}));
    // A pack name is the title plus .dat, given only when that file exists and EditorMode is 0.
    // Otherwise the name is empty.
    EXPECT_EQ(DataPackFileName("Demo", 0), "Demo.dat");
    EXPECT_EQ(DataPackFileName("Demo", 1), "");
    EXPECT_EQ(DataPackFileName("Other", 0), "");
    std::filesystem::create_directories(Game / "Folder.dat");
    EXPECT_EQ(DataPackFileName("Folder", 0), "") << "only a file is a pack";

    Core.PackFileName = "";
    // An empty name reads nothing and reports nothing, while a pack that cannot be opened gives
    // one diagnostic.
    EXPECT_FALSE(Core.ReadPackIndex());
    Core.PackFileName = "Missing.dat";
    EXPECT_FALSE(Core.ReadPackIndex());
    EXPECT_EQ(Core.Diagnostics.size(), 1u) << "only the pack that cannot be opened is reported";
}

TEST(DataPackTool, PacksAFolderTheEngineReadsBack)
{
    NbTempDir root;
    root.Write("src/Levels/Start.level", "start");
    root.Write("src/Anim/Hero.tga", std::string(70000, '\x7f'));
    root.Write("src/empty.txt", "");
    std::string error;
    // Demo.dat is written inside the folder being packed. The second run over the existing pack
    // must still succeed, leave no .part file, and keep the pack out of its own index.
    ASSERT_TRUE(PackFolder(root / "src", root / "src" / "Demo.dat", error)) << error;
    ASSERT_TRUE(PackFolder(root / "src", root / "src" / "Demo.dat", error)) << "again, over itself";
    EXPECT_FALSE(std::filesystem::exists(root / "src" / "Demo.dat.part"));

    NbScopedWorkingDirectory cwd(root / "src");
    // With the source folder renamed, the level can only come from the pack.
    std::filesystem::rename("Levels", "gone"); // only the pack can serve it now
    NbTestAppCore core;
    core.PackFileName = "Demo.dat";
    ASSERT_TRUE(core.ReadPackIndex());
    EXPECT_EQ(core.PackIndex.size(), 3u) << "the pack does not pack itself";
    for (auto [name, expected] :
        { std::pair<const char*, std::string> { "levels/start.level", "start" },
            { "anim/hero.tga", std::string(70000, '\x7f') }, { "empty.txt", "" } }) {
        NbDataFile file(core, name, NbDataFile::Drop);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(ReadAll(*file), expected) << name;
    }
}

} // namespace
