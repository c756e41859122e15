// What a game names and the engine cannot load, where play goes on without it: each file is
// named once on standard error (here, the test core's record of those lines), with what it
// is and why, and no message box is shown.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/data_names.h"
#include "core/termination.h"
#include "core/tga.h"
#include "script/script.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"

using LoadProblems = EngineTest;

namespace {

// A small uncompressed TGA the engine reads.
void WriteImage(const std::filesystem::path& path)
{
    const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    ASSERT_TRUE(WriteTga(path.string(), 4, 4, pixels.data(), true));
}

} // namespace

TEST_F(LoadProblems, EachFileIsNamedOnceWithWhatItIsAndWhy)
{
    Dir.Write("gfx/bad.tga", "not an image");
    Dir.Write("anim/cut.ani", "2\n");
    WriteImage(Dir / "anim/frame.tga");
    Dir.Write("anim/nomask.ani",
        "Images=1\nSequences=1\nImage 0=frame.tga\nSequence=a b\nFrames=1\nMode=LOOPED\n"
        "Frame 0=0,1,0,0,1,1,0,0,0,Frame_Mask.tga\n");
    Dir.Write("anim/badmask.ani",
        "Images=1\nSequences=1\nImage 0=frame.tga\nSequence=a b\nFrames=1\nMode=LOOPED\n"
        "Frame 0=0,1,0,0,1,1,0,0,0,broken.tga\n");
    Dir.Write("anim/broken.tga", "no pixels here");
    WriteImage(Dir / "gfx/tree.tga");
    Dir.Write("gfx/tree_mask.tga", "no pixels here either");
    struct Case {
        const char* Name;
        std::function<void()> Load;
        std::vector<std::string> Expected; // parts of the one line
    };
    const Case cases[] = {
        { "a missing start level",
            [&] {
                Game.SetStartLevelName("castle.level");
                Game.LoadStartLevel();
            },
            { "level", "levels/castle.level", "not found" } },
        { "no start level named",
            [&] {
                Game.SetStartLevelName("");
                Game.LoadStartLevel();
            },
            { "start level", "Game.cnf", "names no start level" } },
        { "a missing image", [&] { Engine.GetOrLoadImage("gfx/none.tga", nullptr, false, false); },
            { "image", "gfx/none.tga", "not found" } },
        { "an image that is no TGA",
            [&] { Engine.GetOrLoadImage("gfx/bad.tga", nullptr, true, false); },
            { "image", "gfx/bad.tga", "not a TGA image" } },
        { "a missing animation library",
            [&] {
                NbAnimateEntity entity;
                entity.SetAnimLibrary("anim/none.ani", false);
            },
            { "animation library", "anim/none.ani", "not found" } },
        { "a damaged animation library",
            [&] {
                NbAnimateEntity entity;
                entity.SetAnimLibrary("anim/cut.ani", false);
                GetAnimLibraryCache().Clear();
            },
            { "animation library", "anim/cut.ani", "Ani file error" } },
        { "a missing language", [&] { Game.Localisation.LoadLanguage("Klingon"); },
            { "language Klingon", "klingon/language.dat", "not found" } },
        // What the frames name is a collision mask, and said to be one.
        { "a missing mask a library names",
            [&] {
                NbAnimateEntity entity;
                entity.SetAnimLibrary("anim/nomask.ani", false);
                GetAnimLibraryCache().Clear();
            },
            { "nbengine: collision mask anim/frame_mask.tga: not found",
                "the frame has no collision mask" } },
        { "a mask a library names that is no TGA",
            [&] {
                NbAnimateEntity entity;
                entity.SetAnimLibrary("anim/badmask.ani", false);
                GetAnimLibraryCache().Clear();
            },
            { "nbengine: collision mask anim/broken.tga: not a TGA image",
                "the frame has no collision mask" } },
        // A companion mask that is there but cannot be read is the game maker's file.
        { "a companion mask that is no TGA",
            [&] {
                NbEntity source;
                source.TextureFileName = "gfx/tree.tga";
                Engine.CreateEntityOfType(0, &source, 0);
            },
            { "nbengine: collision mask gfx/tree_mask.tga: not a TGA image",
                "the entity has no collision mask" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Core.Diagnostics.clear();
        Core.Messages.clear();
        c.Load();
        c.Load();
        ASSERT_EQ(Core.Diagnostics.size(), 1u) << ::testing::PrintToString(Core.Diagnostics);
        const std::string& line = Core.Diagnostics[0];
        EXPECT_EQ(line.rfind("nbengine: ", 0), 0u) << line;
        for (const std::string& part : c.Expected)
            EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
        EXPECT_TRUE(Core.Messages.empty()) << ::testing::PrintToString(Core.Messages.size());
    }
}

// Every image has an optional "_mask" companion that the engine looks for by itself; most
// have none, and that is not worth a word. The image itself is still named when it is
// missing.
TEST_F(LoadProblems, AMissingCompanionMaskIsNotNamed)
{
    WriteImage(Dir / "gfx/plain.tga");
    NbEntity source;
    source.TextureFileName = "gfx/plain.tga";
    NbEntity* entity = Engine.CreateEntityOfType(0, &source, 0);
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(entity->Image, nullptr);
    EXPECT_EQ(entity->Image->Width, 4);
    Engine.CreateImageEntity("gfx/plain.tga");
    EXPECT_TRUE(Core.Diagnostics.empty()) << ::testing::PrintToString(Core.Diagnostics);

    source.TextureFileName = "gfx/gone.tga";
    Engine.CreateEntityOfType(0, &source, 0);
    ASSERT_EQ(Core.Diagnostics.size(), 1u) << ::testing::PrintToString(Core.Diagnostics);
    EXPECT_EQ(Core.Diagnostics[0],
        "nbengine: image gfx/gone.tga: not found in the data pack or the data folder; it is "
        "drawn as nothing");
    EXPECT_TRUE(Core.Messages.empty());
}

// The loaders of the files a pack may hold in place of the good ones, each with the name of
// the file it reads.
struct PackedLoad {
    std::string Name;
    std::function<void()> Load;
};

class PackedLoads : public LoadProblems {
protected:
    std::vector<PackedLoad> Loads()
    {
        return {
            { "levels/castle.level",
                [&] {
                    Game.SetStartLevelName("castle.level");
                    Game.LoadStartLevel();
                } },
            { "gfx/tree.tga",
                [&] { Engine.GetOrLoadImage("gfx/tree.tga", nullptr, false, false); } },
            { "anim/hero.ani",
                [&] {
                    NbAnimateEntity entity;
                    entity.SetAnimLibrary("anim/hero.ani", false);
                } },
            { "klingon/language.dat", [&] { Game.Localisation.LoadLanguage("Klingon"); } },
            { "scripts/hero.amx",
                [&] {
                    NbScript script;
                    script.LoadScript("scripts/hero.amx");
                } },
        };
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const PackedLoad& load : Loads())
            names.push_back(load.Name);
        return names;
    }

    void UsePack(const std::string& pack)
    {
        Dir.Write("Game.dat", pack);
        Core.PackFileName = "Game.dat";
        ASSERT_TRUE(Core.ReadPackIndex());
    }
};

// The data files name a file that is there but cannot be read, once, as damaged; the loader
// that asked for it must not name it again as missing.
TEST_F(PackedLoads, AFileThatIsThereButCannotBeReadIsNamedOnlyAsDamaged)
{
    std::vector<NbPackSource> sources;
    for (const std::string& name : Names())
        sources.push_back({ name, std::string(300, 'd') });
    std::string pack = BuildDataPack(sources);
    for (const std::string& name : Names())
        pack = NbSpoilPackEntry(pack, name);
    UsePack(pack);
    for (const PackedLoad& load : Loads()) {
        SCOPED_TRACE(load.Name);
        Core.Diagnostics.clear();
        load.Load();
        load.Load();
        EXPECT_EQ(Core.Diagnostics,
            std::vector<std::string> {
                "nbengine: data file " + load.Name + " (Game.dat): damaged or cannot be read" });
        EXPECT_TRUE(Core.Messages.empty());
    }
}

// A read that a termination request cut short (an entry still inflating when the program is
// asked to end) is no missing file and no damaged one: no loader names it.
TEST_F(PackedLoads, AReadThatATerminationRequestCutShortIsNamedNowhere)
{
    UsePack(NbFourGigabytePack(Names()));
    NbRequestTermination();
    for (const PackedLoad& load : Loads()) {
        SCOPED_TRACE(load.Name);
        Core.Diagnostics.clear();
        load.Load();
        EXPECT_TRUE(Core.Diagnostics.empty()) << ::testing::PrintToString(Core.Diagnostics);
        EXPECT_TRUE(Core.Messages.empty());
    }
    NbClearTerminationRequest();
}

// A termination request that has come while a library naming an image or a mask by a name
// longer than any data file's is read: the name is looked up nowhere, and neither it nor
// the library is named, as missing or as damaged; the program is ending.
TEST_F(LoadProblems, ALibraryReadWhileTheProgramEndsNamesNoOverLongName)
{
    WriteImage(Dir / "anim/a.tga");
    const std::string overLong(40000, 'n');
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        { "an image",
            "Images=1\nSequences=1\nImage0=" + overLong
                + "\nName=s\nFrames=1\n"
                  "Mode=SINGLE\nFrame=0,1\n" },
        { "a mask",
            "Images=1\nSequences=1\nImage0=a.tga\nName=s\nFrames=1\nMode=SINGLE\n"
            "Frame=0,1,0,0,1,1,0,0,0,"
                + overLong + "\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GetAnimLibraryCache().Clear();
        Dir.Write("anim/long.ani", c.Text);
        Core.Diagnostics.clear();
        NbRequestTermination();
        NbAnimateEntity entity;
        entity.SetAnimLibrary("anim/long.ani", false);
        NbClearTerminationRequest();
        EXPECT_TRUE(Core.Diagnostics.empty()) << ::testing::PrintToString(Core.Diagnostics);
        for (const auto& [name, file] : Core.FileCache)
            EXPECT_LE(name.size(), NbLongestDataName);
    }
    GetAnimLibraryCache().Clear();
}
