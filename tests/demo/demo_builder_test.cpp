// The demo builder's parts, checked against the engine's own readers: language databases
// read back by the localisation reader, level descriptions written by the level writer and
// read back by the level reader, sounds decoded by the audio decoder, and the pictures'
// marker colours, which the end-to-end tests rely on. The builder itself takes a game's
// own files as they are and names each one it refuses.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "core/data_files.h"
#include "core/localisation.h"
#include "core/tga.h"
#include "engine/engine.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_format.h"
#include "tests/demo/own_game_source.h"
#include "tests/support/child_process.h"
#include "tests/support/failing_rename.h"
#include "tests/support/test_support.h"
#include "tools/demo_builder/art.h"
#include "tools/demo_builder/folder_swap.h"
#include "tools/demo_builder/language_file.h"
#include "tools/demo_builder/level_description.h"
#include "tools/demo_builder/wav_file.h"
#include "world/animate_entity.h"
#include "world/interface_entity.h"
#include "world/texture.h"

namespace {

// Parses a language source, builds the database and reads it back with the engine's own reader, so
// the test checks the whole round trip and not the builder's own structures.
TEST(LanguageFile, TextsReadBackThroughTheEnginesReaderInTheLanguagesCodePage)
{
    // The source covers what the parser must skip or keep: a comment line, a CRLF ending whose
    // carriage return must not reach the text, a blank line, an empty value, a value holding a
    // second "=" (only the first one splits key from text), and multi-byte UTF-8 texts.
    const std::string source = "# a comment\n"
                               "title=THE MEADOW\r\n"
                               "\n"
                               "greeting=Gr\xC3\xBC\xC3\x9F dich, caf\xC3\xA9!\n"
                               "empty=\n"
                               "sign=a=b\n"
                               "price=\xE2\x82\xAC"
                               "5\n";
    std::vector<NbLanguageText> texts;
    std::string error;
    // The parser's error is streamed only on failure, so a rejection shows its reason in the test
    // output.
    ASSERT_TRUE(ParseLanguageSource(source, texts, error)) << error;
    const std::string database = BuildLanguageDatabase(texts);

    // The database is read from memory, so no file is written; the reader takes any input stream.
    wxMemoryInputStream stream(database.data(), database.size());
    NbLocaleTexts read;
    // The code page decides which bytes the stored texts become when read, so the expected strings
    // below are single bytes of the Western code page.
    ASSERT_TRUE(ReadLanguageTexts(stream, NbCodePage::Windows1252, read));
    // Each key comes back as the marker "#i<key>#", the form level texts use (for example
    // "#ititle# 1" in the level test); the comment line and the blank line give no entries.
    const std::pair<const char*, std::string> expected[] = {
        { "#ititle#", "THE MEADOW" }, { "#igreeting#", "Gr\xFC\xDF dich, caf\xE9!" },
        { "#iempty#", "" }, { "#isign#", "a=b" },
        { "#iprice#",
            "\x80"
            "5" }, // the euro sign's place in the Western code page
    };
    // The count catches extra entries, such as one made from the comment or the blank line, which
    // the lookups by marker alone would miss.
    EXPECT_EQ(read.size(), std::size(expected));
    for (const auto& [marker, text] : expected) {
        // Asserted before at(), because at() on a missing marker would throw instead of failing
        // with the marker's name.
        ASSERT_TRUE(read.contains(marker)) << marker;
        EXPECT_EQ(read.at(marker).Text, text) << marker;
    }
}

TEST(LanguageFile, ASourceLineItCannotTakeIsNamedByItsNumber)
{
    // The four malformed UTF-8 cases all give the same message, so each kind of bad sequence must
    // be detected on its own.
    const std::pair<const char*, const char*> cases[] = {
        { "a=1\nno equals sign\n", "line 2: no \"=\"" }, { "=text\n", "line 1: empty key" },
        { "a=1\n\na=2\n", "line 3: the key \"a\" is there twice" },
        { "a=\x80\n", "line 1: the text is not UTF-8" }, // a lone continuation byte
        { "a=\xC3\n", "line 1: the text is not UTF-8" }, // cut short
        { "a=\xC0\xAF\n", "line 1: the text is not UTF-8" }, // overlong
        { "a=\xED\xA0\x80\n", "line 1: the text is not UTF-8" }, // a surrogate
    };
    for (const auto& [source, message] : cases) {
        std::vector<NbLanguageText> texts;
        std::string error;
        EXPECT_FALSE(ParseLanguageSource(source, texts, error)) << source;
        // rfind(message, 0) == 0 holds only when the error begins with the message, so the parser
        // may add more detail after it.
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

// Texts are stored as UTF-16, so a four-byte UTF-8 character must become two code units.
TEST(LanguageFile, CharactersBeyondTheBasicPlaneAreStoredAsSurrogatePairs)
{
    std::vector<NbLanguageText> texts;
    std::string error;
    ASSERT_TRUE(ParseLanguageSource("k=\xF0\x9F\x98\x80\n", texts, error)) << error;
    ASSERT_EQ(texts.size(), 1u);
    // 0xD83D lies in the high surrogate range D800 to DBFF and 0xDE00 in the low range DC00 to
    // DFFF; a decoder that kept one unit or swapped the two fails here.
    EXPECT_EQ(texts[0].Text, (std::u16string { 0xD83D, 0xDE00 }));
}

// A level description with a tile image of its own, in a folder the test makes.
class LevelDescriptionTest : public ::testing::Test {
protected:
    // Writes an 8 by 4 TGA of one colour under the temp folder before each test, so descriptions
    // that declare "tile t tiles/t.tga" find a readable image.
    LevelDescriptionTest()
    {
        NbCanvas tile(8, 4);
        tile.Fill({ 10, 20, 30 });
        WriteTga((Data / "tiles/t.tga").string(), 8, 4, tile.Pixels().data(), true);
    }

    // Every build is named "test.txt" and resolves its files against the temp folder, which is why
    // the errors below begin with "test.txt:"; References collects across calls the files and the
    // next level that the description names.
    bool Build(const std::string& text, NbEngine& engine, std::string& error)
    {
        return BuildLevelFromDescription(text, "test.txt", Data.Path(), engine, References, error);
    }

    // Members are constructed in declaration order, so Core exists before Data and References and
    // is destroyed after them.
    NbTestAppCore Core;
    NbTempDir Data;
    NbLevelReferences References;
};

// Builds from a description, writes the level with the engine's writer and reads it into a fresh
// engine, so only what the level file carries is checked.
TEST_F(LevelDescriptionTest, ALevelWrittenByTheEnginesWriterReadsBackAsDescribed)
{
    // With "map 8", each letter puts a tile at column times 8 and row times 8 and "." leaves the
    // cell empty: "tt." gives (0, 0) and (8, 0), and ".t" gives (8, 8).
    const std::string text = "background 1 2 3   # a comment\n"
                             "next Second.level\n"
                             "script Scripts/Level.amx\n"
                             "times 4 1 2\n"
                             "tile t tiles/t.tga\n"
                             "map 8\n"
                             "tt.\n"
                             ".t\n"
                             "end\n"
                             "animated hero 10 20 anim/hero.ani \"Hero Walk E\" script hero.amx "
                             "follow colour 9 8 7\n"
                             "animated gem 30 40 anim/gem.ani \"gem shine\" item\n"
                             "text title 5 6 fonts/font.tga \"#ititle# 1\" colour 200 100 50\n";
    {
        // The inner scope destroys the building engine before the reading one is made.
        NbEngine engine;
        std::string error;
        ASSERT_TRUE(Build(text, engine, error)) << error;
        // The levels folder is made first, since the writer is handed a path inside it.
        std::filesystem::create_directories(Data / "levels");
        ASSERT_TRUE(engine.WriteLevelFile((Data / "levels/test.level").string(), false));
    }
    // References lists the named files in the order the description gives them, lower-cased
    // ("Scripts/Level.amx" becomes "scripts/level.amx"), and does not list the tile image; the
    // next level keeps its case.
    const std::vector<std::string> files
        = { "scripts/level.amx", "anim/hero.ani", "hero.amx", "anim/gem.ani", "fonts/font.tga" };
    EXPECT_EQ(References.Files, files);
    EXPECT_EQ(References.NextLevel, "Second.level");

    // The level file names its resources relatively, so it is read with the temp folder as working
    // directory; the guard restores the old one when the test ends.
    NbScopedWorkingDirectory inData(Data.Path());
    NbEngine engine;
    ASSERT_TRUE(engine.ReadLevelFile("levels/test.level"));
    EXPECT_EQ(engine.BackgroundColour.Red, 1);
    EXPECT_EQ(engine.BackgroundColour.Blue, 3);
    EXPECT_EQ(engine.NextLevelName, "Second.level");
    EXPECT_EQ(engine.LevelScriptName, "scripts/level.amx");
    // "times 4 1 2" reads back as time-out 4, fade-in 1 and fade-out 2, in that order.
    EXPECT_EQ(engine.TimeOut, 4);
    EXPECT_EQ(engine.FadeIn, 1);
    EXPECT_EQ(engine.FadeOut, 2);

    // Three tiles on the grid of 8, sharing one texture that kept its pixels' size.
    ASSERT_EQ(engine.Textures.size(), 1u);
    // Textures is asserted to hold one entry, so begin() is the only texture.
    const NbTexture& texture = *engine.Textures.begin()->second;
    EXPECT_EQ(texture.Width, 8);
    EXPECT_EQ(texture.Height, 4);
    EXPECT_EQ(texture.FileName, "tiles/t.tga");
    // Collecting the tile positions in a set makes the check independent of the order in which the
    // map of tiles is iterated.
    std::set<std::pair<int, int>> places;
    for (const auto& [id, tile] : engine.Tiles) {
        EXPECT_EQ(tile->TextureId, texture.Id);
        EXPECT_EQ(tile->Layer, 0);
        places.insert({ tile->X, tile->Y });
    }
    EXPECT_EQ(places, (std::set<std::pair<int, int>> { { 0, 0 }, { 8, 0 }, { 8, 8 } }));

    const NbAnimateEntity* hero = nullptr;
    const NbAnimateEntity* gem = nullptr;
    const NbInterfaceEntity* title = nullptr;
    // Entities are found by name and cast to the kind each should be; a wrong kind gives a null
    // pointer, which the assertion below catches.
    for (const auto& [id, entity] : engine.Entities) {
        if (entity->Name == "hero")
            hero = dynamic_cast<const NbAnimateEntity*>(entity.get());
        if (entity->Name == "gem")
            gem = dynamic_cast<const NbAnimateEntity*>(entity.get());
        if (entity->Name == "title")
            title = dynamic_cast<const NbInterfaceEntity*>(entity.get());
    }
    ASSERT_TRUE(hero && gem && title);
    EXPECT_EQ(hero->Kind, NbEntityKindAnimate);
    EXPECT_EQ(hero->X, 10);
    EXPECT_EQ(hero->Y, 20);
    EXPECT_EQ(hero->LibraryFileName, "anim/hero.ani");
    // The sequence was written "Hero Walk E" and reads back lower-cased.
    EXPECT_EQ(hero->SequenceName, "hero walk e");
    EXPECT_EQ(hero->GetSequenceName(), "hero walk e");
    EXPECT_EQ(hero->ScriptFileName, "hero.amx");
    EXPECT_EQ(hero->TexturaCompression, 0);
    EXPECT_EQ(hero->Red, 9);
    EXPECT_EQ(hero->InventoryItem, 0);
    // The "item" option gives the gem InventoryItem 1; the hero, without it, has 0.
    EXPECT_EQ(gem->InventoryItem, 1);
    // Only the hero, the one description line with "follow", ends up in SelectedEntities.
    ASSERT_EQ(engine.SelectedEntities.size(), 1u);
    EXPECT_EQ(engine.SelectedEntities.begin()->second->Name, "hero");
    EXPECT_EQ(title->Kind, NbEntityKindInterface);
    // The text entity reads back with PosType 1, its marker text left as written and the green 100
    // of "colour 200 100 50".
    EXPECT_EQ(title->PosType, 1);
    EXPECT_EQ(title->Text, "#ititle# 1");
    EXPECT_EQ(title->FontFile, "fonts/font.tga");
    EXPECT_EQ(title->Green, 100);
}

TEST_F(LevelDescriptionTest, WhatItCannotTakeIsNamedWithItsLine)
{
    const std::pair<const char*, const char*> cases[] = {
        { "background 1 2\n", "test.txt:1: \"background\" needs 3 numbers" },
        { "times 4 x 1\n", "test.txt:1: \"x\" is not a whole number" },
        { "\nbackground 1 2 300\n", "test.txt:2: a colour component" },
        { "wall 1\n", "test.txt:1: \"wall\" is not a statement" },
        { "text t 1 2 f.tga \"open\n", "test.txt:1: a quote is not closed" },
        { "map 8\nt\nend\n", "test.txt:2: no tile is declared for \"t\"" },
        { "tile t tiles/t.tga\nmap 8\nt\n", "test.txt:3: the map has no \"end\"" },
        { "tile t tiles/none.tga\nmap 8\nt\nend\n", "test.txt:3: the image tiles/none.tga" },
        { "animated a 1 2 a.ani \"a b\" jump\n", "test.txt:1: \"jump\" is not an option" },
        { "text t 1 2 f.tga \"x\" shade 1 2 3\n", "test.txt:1: \"shade\" is not an option" },
    };
    for (const auto& [text, message] : cases) {
        NbEngine engine;
        std::string error;
        EXPECT_FALSE(Build(text, engine, error)) << text;
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST(DemoSounds, BothSoundsDecodeAsSoundsOfTheirLength)
{
    constexpr uint32_t rate = 22050;
    const struct {
        const char* Name;
        std::vector<int16_t> Samples;
        double Seconds;
    } sounds[] = {
        { "chime", SynthChime(rate), 0.6 },
        { "step", SynthStep(rate), 0.1 },
    };
    for (const auto& sound : sounds) {
        SCOPED_TRACE(sound.Name);
        const std::string wav = BuildWav(sound.Samples, rate);
        // Frames() is divided by NbAudioMixRate and not by the rate of 22050 that the WAV was
        // built with, so the length is checked after the decoder's conversion to the mix rate,
        // within 0.01 seconds.
        const auto decoded = DecodeAudioSample(wav.data(), wav.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->Channels, 1);
        EXPECT_NEAR(static_cast<double>(decoded->Frames()) / NbAudioMixRate, sound.Seconds, 0.01);
        // The peak over all decoded samples must be above 0.05, so the sound is not silent, and at
        // most 1.0, full scale.
        float peak = 0;
        for (float value : decoded->Floats())
            peak = std::max(peak, std::abs(value));
        EXPECT_GT(peak, 0.05f) << "silent";
        EXPECT_LE(peak, 1.0f);
    }
}

// The tests find the player, the gem, the rock and each level's ground by a colour of their
// own, in the pictures that are drawn (collision masks never are), and the texts by tints
// that no picture holds.
TEST(DemoArt, EachMarkerColourIsInItsOwnPicturesAndNoOthers)
{
    // OwnPrefix is matched against the start of image names; an empty one marks a text tint, which
    // must appear in no picture at all.
    const struct {
        NbRgba Colour;
        const char* OwnPrefix; // "" for a tint
    } markers[] = {
        { NbDemoPalette::HeroShirt, "anim/hero/" },
        { NbDemoPalette::GemCore, "anim/gem/" },
        { NbDemoPalette::Rock, "anim/rock/" },
        { NbDemoPalette::Grass, "tiles/grass.tga" },
        { NbDemoPalette::Stone, "tiles/stone.tga" },
        { NbDemoPalette::ScoreText, "" },
        { NbDemoPalette::PauseText, "" },
        { NbDemoPalette::MeadowTitle, "" },
        { NbDemoPalette::Life, "" },
    };
    const std::vector<NbArtImage> art = DrawDemoArt();
    for (const auto& marker : markers) {
        for (const NbArtImage& image : art) {
            // Images with "mask" in their name are skipped, since collision masks are never drawn.
            if (image.Name.find("mask") != std::string::npos)
                continue;
            bool has = false;
            // The scan stops at the first matching pixel through "!has" in both loop conditions.
            for (int y = 0; y < image.Picture.Height() && !has; ++y)
                for (int x = 0; x < image.Picture.Width() && !has; ++x)
                    has = image.Picture.At(x, y) == marker.Colour;
            // For an empty prefix the first test is already false, so own stays false and has must
            // be false too.
            bool own = *marker.OwnPrefix != 0 && image.Name.rfind(marker.OwnPrefix, 0) == 0;
            // The flower tile is grass too, and the mossy one stone.
            own = own
                || (marker.Colour == NbDemoPalette::Grass && image.Name == "tiles/flowers.tga")
                || (marker.Colour == NbDemoPalette::Stone && image.Name == "tiles/moss.tga");
            // has must equal own in both directions: a marker missing from its own picture fails,
            // and so does a marker found in any other picture.
            EXPECT_EQ(has, own) << image.Name;
        }
    }
}

// The 128 by 128 font is cut into 8 by 8 cells of 16 pixels, one per character from 32 on; glyph n
// sits at column n % 8 and row n / 8, so glyph 10 starts at x 32, y 16.
TEST(DemoArt, TheFontHasAGlyphInEveryCellButTheBlanks)
{
    const NbCanvas font = DrawFont();
    ASSERT_EQ(font.Width(), 128);
    ASSERT_EQ(font.Height(), 128);
    for (int glyph = 0; glyph < 64; ++glyph) {
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += font.At((glyph % 8) * 16 + x, (glyph / 8) * 16 + y).A == 255 ? 1 : 0;
        // Only cell 0, character 32, may lack any fully opaque pixel; every other cell must have
        // at least one.
        EXPECT_EQ(drawn == 0, glyph == 0) << "character " << glyph + 32;
    }
}

// The builder run on a source folder of a game's own, as its maker runs it.
class OwnGameBuild : public ::testing::Test {
protected:
    // Each test starts from a fresh copy of the game's source in its own temp folder.
    OwnGameBuild() { NbOwnGame::WriteSource(Source); }

    // Runs the built builder with the source, the scripts folder and the output game folder,
    // stopped after 60 seconds at most.
    NbProgramResult Build()
    {
        return NbRunProgram(
            { .Args = { NB_BINARY_DIR "/tools/demo_builder/nb_demo_builder", Source.Path().string(),
                  Scripts.Path().string(), (Out / "game").string() } },
            std::chrono::seconds(60));
    }

    NbTempDir Source;
    NbTempDir Scripts; // the game has no scripts
    NbTempDir Out;
};

// A file of the game's own reaches the game folder byte for byte under its name in lower
// case, loose and in the pack; the level's tile is the game's own picture.
TEST_F(OwnGameBuild, TheGamesOwnImagesSoundsAndLibrariesAreTakenAsTheyAre)
{
    // Finished is asserted first, so a run stopped at the time limit fails here and not on its
    // exit code.
    const NbProgramResult built = Build();
    ASSERT_TRUE(built.Finished);
    ASSERT_EQ(built.ExitCode, 0) << built.Stderr;
    const std::filesystem::path game = Out / "game";
    // Each source name with the data name it must get: the same path, lower-cased.
    const std::pair<const char*, const char*> taken[] = {
        { "images/Brick.tga", "images/brick.tga" },
        { "anim/crate/Crate.tga", "anim/crate/crate.tga" },
        { "anim/crate/Crate_Mask.tga", "anim/crate/crate_mask.tga" },
        { "anim/Crate.ani", "anim/crate.ani" },
        { "sounds/Knock.wav", "sounds/knock.wav" },
    };
    wxFFileInputStream pack((game / (NbOwnGame::Title + ".dat")).string());
    NbPackIndex index;
    uint32_t dataBase = 0;
    // Only the index is checked here; dataBase is filled but not used.
    ASSERT_TRUE(ParsePackIndex(pack, index, dataBase));
    for (const auto& [source, name] : taken) {
        SCOPED_TRACE(name);
        // The loose copy must match the source byte for byte, and the pack index must hold the
        // same lower-cased name.
        EXPECT_EQ(NbTempDir::Read(game / name), NbTempDir::Read(Source / source));
        EXPECT_TRUE(index.contains(name));
    }
    EXPECT_FALSE(std::filesystem::exists(game / "levels/yard.txt")) << "sources stay out";

    // The built level is read from the game folder, where its relative names resolve.
    NbScopedWorkingDirectory inGame(game);
    NbTestAppCore core;
    NbEngine engine;
    ASSERT_TRUE(engine.ReadLevelFile("levels/yard.level"));
    // TextureIds is keyed by the lower-cased data name; the tile must use that very texture, 16
    // pixels wide as the game's own brick.
    ASSERT_TRUE(engine.TextureIds.contains("images/brick.tga"));
    const NbTexture* brick = engine.FindTexture(engine.TextureIds.at("images/brick.tga"));
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->Width, 16);
    ASSERT_FALSE(engine.Tiles.empty());
    EXPECT_EQ(engine.Tiles.begin()->second->Image, brick);
    // The streamed message is evaluated only when the expectation fails, so Diagnostics[0] is
    // indexed only when the list is not empty.
    EXPECT_TRUE(core.Diagnostics.empty()) << core.Diagnostics[0];
}

// A game of a maker's own gets its own files and what the builder makes of its sources,
// loose and packed, and none of the demo's pictures or sounds, which nothing in it names.
TEST_F(OwnGameBuild, TheGameFolderAndItsPackHoldOnlyTheGamesOwnFiles)
{
    const NbProgramResult built = Build();
    ASSERT_TRUE(built.Finished);
    ASSERT_EQ(built.ExitCode, 0) << built.Stderr;
    const std::filesystem::path game = Out / "game";
    // The data names that must appear both loose and packed: the game's own files, the built level
    // and the language database.
    const std::set<std::string> data
        = { "images/brick.tga", "anim/crate/crate.tga", "anim/crate/crate_mask.tga",
              "anim/crate.ani", "sounds/knock.wav", "levels/yard.level", "english/language.dat" };

    std::set<std::string> loose;
    // Files are listed relative to the game folder with forward slashes, so the names compare with
    // those of the pack.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game))
        if (entry.is_regular_file())
            loose.insert(std::filesystem::relative(entry.path(), game).generic_string());
    std::set<std::string> expected = data;
    // Beside the data only the two settings files and the pack itself are allowed.
    expected.insert({ "GameEngine.cnf", "Game.cnf", NbOwnGame::Title + ".dat" });
    EXPECT_EQ(loose, expected);

    wxFFileInputStream pack((game / (NbOwnGame::Title + ".dat")).string());
    NbPackIndex index;
    uint32_t dataBase = 0;
    ASSERT_TRUE(ParsePackIndex(pack, index, dataBase));
    std::set<std::string> packed;
    for (const auto& [name, entry] : index)
        packed.insert(name);
    // The pack must hold exactly the data: neither the settings files nor the pack.
    EXPECT_EQ(packed, data);
}

// Whatever the engine's readers would not take stops the build with the file and the
// reason, and no game folder is made.
TEST_F(OwnGameBuild, EachFileItCannotTakeIsNamedWithTheReason)
{
    // In a TGA header, byte 1 is the colour-map type and byte 2 the image type; type 10 is
    // run-length true colour and type 1 colour-mapped, both built from the good brick image.
    const std::string good = NbTempDir::Read(Source / "images/Brick.tga");
    std::string runLength = good;
    runLength[2] = 10;
    std::string colourMapped = good;
    colourMapped[1] = 1;
    colourMapped[2] = 1;
    struct Case {
        const char* Name;
        std::function<void()> Spoil;
        // Searched for anywhere in standard error, after the "nb_demo_builder: " prefix that is
        // checked on its own.
        std::string Expected; // the end of the builder's line
    };
    // Library image names are resolved under anim/, so "crate/gone.tga" is reported as
    // anim/crate/gone.tga; the demo's own pictures and font are not in an own game's folder, so
    // naming them fails like naming any absent file.
    const Case cases[] = {
        { "a run-length image", [&] { Source.Write("images/Brick.tga", runLength); },
            "images/Brick.tga: not a TGA image the engine reads" },
        { "a colour-mapped image", [&] { Source.Write("images/Brick.tga", colourMapped); },
            "images/Brick.tga: not a TGA image the engine reads" },
        { "an image that is no TGA", [&] { Source.Write("anim/crate/Crate.tga", "words"); },
            "anim/crate/Crate.tga: not a TGA image the engine reads" },
        { "a sound that is no sound", [&] { Source.Write("sounds/Knock.wav", "knock knock"); },
            "sounds/Knock.wav: not a sound the engine can decode" },
        { "a library naming an image that is not there",
            [&] { Source.Write("anim/Crate.ani", NbOwnGame::CrateLibrary("crate/gone.tga")); },
            "anim/Crate.ani: names the image anim/crate/gone.tga, which is not in the game's" },
        { "a library naming a mask that is not there",
            [&] {
                Source.Write("anim/Crate.ani",
                    NbOwnGame::CrateLibrary("crate/Crate.tga", "crate/none_mask.tga"));
            },
            "anim/Crate.ani: names the collision mask anim/crate/none_mask.tga" },
        // The builder draws the demo's pictures for the demo alone.
        { "a library naming a picture of the demo's",
            [&] { Source.Write("anim/Crate.ani", NbOwnGame::CrateLibrary("hero/walk_e_0.tga")); },
            "anim/Crate.ani: names the image anim/hero/walk_e_0.tga, which is not in the" },
        { "a level naming a tile of the demo's",
            [&] { Source.Write("levels/yard.txt", "tile g tiles/grass.tga\nmap 16\ng\nend\n"); },
            "yard.txt:3: the image tiles/grass.tga cannot be read" },
        { "a level naming the demo's font",
            [&] {
                Source.Write("levels/yard.txt", "text title 5 5 fonts/font.tga \"#ititle#\"\n");
            },
            "nb_demo_builder: levels/yard.txt names fonts/font.tga, which is not in the game's "
            "folder\n" },
        { "a level naming a next level without a description",
            [&] { Source.Write("levels/yard.txt", "next cellar.level\n"); },
            "levels/yard.txt names levels/cellar.level, which is not made: the game has no "
            "levels/cellar.txt" },
        { "a level naming a script without a source",
            [&] { Source.Write("levels/yard.txt", "script scripts/gone.amx\n"); },
            "levels/yard.txt names scripts/gone.amx, which is not made: the game has no "
            "scripts/gone.sma" },
        { "a start level without a description",
            [&] { Source.Write("game.txt", "StartLevel=cellar.level\nLanguage=English\n"); },
            "game.txt names levels/cellar.level, which is not made: the game has no "
            "levels/cellar.txt" },
        { "a language without its texts",
            [&] { Source.Write("game.txt", "StartLevel=yard.level\nLanguage=Klingon\n"); },
            "game.txt names klingon/language.dat, which is not made: the game has no "
            "languages/Klingon.txt" },
        { "a damaged library", [&] { Source.Write("anim/Crate.ani", "Images=1\n"); },
            "anim/Crate.ani: Ani file error" },
        { "a file of no kind the engine reads", [&] { Source.Write("images/notes.txt", "x"); },
            "images/notes.txt: the builder takes TGA images, WAV and Ogg sounds and .ani" },
        { "two files of one data name", [&] { Source.Write("images/BRICK.TGA", good); },
            "another file of the folder has the data name images/brick.tga" },
    };
    // The source is rebuilt whole before each case, so every run carries exactly one spoilt file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Source.Path());
        std::filesystem::create_directories(Source.Path());
        NbOwnGame::WriteSource(Source);
        c.Spoil();
        const NbProgramResult built = Build();
        ASSERT_TRUE(built.Finished);
        // A refusal exits with 1, begins standard error with the program's name, and leaves no
        // game folder behind.
        EXPECT_EQ(built.ExitCode, 1);
        EXPECT_EQ(built.Stderr.rfind("nb_demo_builder: ", 0), 0u) << built.Stderr;
        EXPECT_NE(built.Stderr.find(c.Expected), std::string::npos) << built.Stderr;
        EXPECT_FALSE(std::filesystem::exists(Out / "game"));
    }
}

} // namespace

// The game folder is replaced only by a whole new one, and is never missing: not even when
// the move of the new folder fails, as it does when the builder dies at that moment.
TEST(DemoFolder, TheOldFolderStaysWholeUntilTheNewOneHasTakenItsName)
{
    NbTempDir dir;
    const std::filesystem::path output = dir / "game";
    const std::filesystem::path staging = dir / "game.new";
    // Each build first removes the folder, which also clears a staging folder left by a failed
    // swap, and writes two files with the same version.
    auto build = [&](const std::filesystem::path& folder, const std::string& version) {
        std::filesystem::remove_all(folder);
        dir.Write(folder.filename().string() + "/version.txt", version);
        dir.Write(folder.filename().string() + "/levels/start.level", version);
    };
    // The two files differ only when the folder was replaced in part, which shows as "mixed".
    auto version = [&]() {
        const std::string a = NbTempDir::Read(output / "version.txt");
        const std::string b = NbTempDir::Read(output / "levels/start.level");
        return a == b ? a : "mixed";
    };

    build(staging, "one");
    // With no game folder yet, the swap must succeed and take the staging folder's place.
    ASSERT_TRUE(NbSwapInFolder(staging, output)) << "no old folder yet";
    EXPECT_EQ(version(), "one");
    EXPECT_FALSE(std::filesystem::exists(staging));

    build(staging, "two");
    {
        // While this guard is in scope the swap may fail or succeed; either way the game folder
        // must exist and hold one whole version, the one that matches the returned result.
        NbFailingRename killed(output);
        const bool swapped = NbSwapInFolder(staging, output);
        ASSERT_TRUE(std::filesystem::exists(output)) << "the game folder went missing";
        EXPECT_EQ(version(), swapped ? "two" : "one");
    }

    build(staging, "three");
    // After the guard is gone the swap works again on a freshly built staging folder.
    ASSERT_TRUE(NbSwapInFolder(staging, output));
    EXPECT_EQ(version(), "three");
    EXPECT_FALSE(std::filesystem::exists(staging));
    // Only the game folder may remain: no staging folder and no copy of an old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                  std::filesystem::directory_iterator()),
        1)
        << "nothing left beside it";
}
