// The game object: start-up defaults, "Game.cnf" (round trips, short files, failed writes),
// game properties, the joystick dead zones and shut-down.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <wx/log.h>

#include "tests/engine/engine_fixture.h"
#include "world/property.h"

namespace {

namespace fs = std::filesystem;

// The file a start-up without "Game.cnf" and without game properties writes.
std::string DefaultFile()
{
    RecordBytes r;
    // A settings block of 129 zero bytes, a property count of 0 and a slot count of 10, in the
    // order the saved file holds them.
    r.Raw(std::string(129, '\0')).U32(0).U32(10);
    for (int slot = 1; slot <= 10; ++slot) {
        // Slots 1 to 9 get a zero-padded number, so slot 10 is spelled out on its own: GamePad01
        // through GamePad10.
        const std::string name = slot < 10 ? "GamePad0" + std::to_string(slot) : "GamePad10";
        // Each slot has button 0 and key 341 plus its number, so slot 3 gets 344, the key the
        // first test below names F3.
        r.Str(name).I32(0).I32(341 + slot);
    }
    return r.Bytes;
}

std::string BlockBytes(const NbGame& game)
{
    // Copies the raw settings block, so two games compare byte for byte, including any bytes after
    // a name's terminating zero.
    return std::string(reinterpret_cast<const char*>(&game.Settings), sizeof(game.Settings));
}

} // namespace

using GameSettings = EngineTest;
TEST_F(GameSettings, StartingWithoutAFileGivesTheDefaults)
{
    // Values other than the defaults, so the checks below show that the reset overwrites each one.
    Game.JoyDeadZone = { 1, 2, 3 };
    Game.FadeOn = Game.Redraw = 0;
    Game.DefaultFont = 9;
    // With no Game.cnf to read, the reset still returns true and applies the defaults.
    EXPECT_TRUE(Game.ResetGameSettings());
    EXPECT_EQ(Game.JoyDeadZone, (std::array<int32_t, 3> { 1200, 1200, 1200 }));
    EXPECT_EQ(Game.GameTransparency, 0.5f);
    EXPECT_EQ(Game.GameTransparencyFadeTime, 500);
    EXPECT_EQ(Game.FadeLevel, 1.0f);
    EXPECT_EQ(Game.FadeOn, 1);
    EXPECT_EQ(Game.Redraw, 1);
    EXPECT_EQ(Game.DefaultFont, 0);
    EXPECT_EQ(Game.StartLevelName(), "");
    EXPECT_EQ(Game.Settings.Difficulty, 0);
    // ASSERT rather than EXPECT, so the indexing below never runs past a shorter map.
    ASSERT_EQ(Game.PadNames.size(), 10u);
    EXPECT_EQ(Game.PadNames[0], "GamePad01");
    EXPECT_EQ(Game.PadNames[9], "GamePad10");
    EXPECT_EQ(Game.PadKeys[2], 344) << "F3";
    EXPECT_EQ(Game.PadButtons[9], 0);
    // The bytes this game would save equal the default file, slot names, buttons and keys
    // included.
    EXPECT_EQ(Game.SettingsBytes(), DefaultFile());
    EXPECT_TRUE(Core.Messages.empty());

    // A reset after a reset must replace the ten default slots, not append ten more.
    EXPECT_TRUE(Game.ResetGameSettings());
    EXPECT_EQ(Game.PadNames.size(), 10u) << "a second reset does not add slots";
}

TEST_F(GameSettings, SettingsPropertiesAndAShorterPadMapRoundTrip)
{
    Game.ResetGameSettings();
    Game.SetStartLevelName("castle");
    Game.SetLanguageName("German");
    Game.Settings.LanguageName[40] = 'x'; // bytes after the name travel too
    Game.SetDifficulty(-3);
    Game.SetGamePropertyInt("lives", 3, -1);
    // Cleared after creation, so "lives" exists in memory but is left out of the file.
    Game.FindGameProperty("lives")->Save = false;
    Game.AddGamePropertyString("inventory", "key");
    Game.AddGamePropertyString("inventory", "lamp");
    Game.SetGamePropertyFloat("volume", 0.1, -1);
    // Index -1 with a null entity; it is read back below as the integer 0.
    Game.SetGamePropertyEntity("last", nullptr, -1);
    // Three slots, one with an empty name, replace the ten defaults, so a shorter map must survive
    // the round trip.
    Game.PadNames = { "Jump", "", "Fire" };
    Game.PadButtons = { 1, 2, 3 };
    Game.PadKeys = { 32, 316, 65 };
    ASSERT_TRUE(Game.SaveSettings("Game.cnf"));
    const std::string file = NbTempDir::Read(Dir / "Game.cnf");

    // A fresh game resets from the file just written, so everything checked on it came through
    // Game.cnf.
    NbGame other;
    other.ResetGameSettings();
    EXPECT_EQ(BlockBytes(other), BlockBytes(Game));
    EXPECT_EQ(other.StartLevelName(), "castle");
    EXPECT_EQ(other.LanguageName(), "German");
    EXPECT_EQ(other.Settings.Difficulty, -3);
    EXPECT_EQ(other.FindGameProperty("lives"), nullptr) << "not saved";
    EXPECT_EQ(other.GetGamePropertyString("inventory", 1), "lamp");
    EXPECT_EQ(other.GetGamePropertyFloat("volume", 0), 0.1);
    EXPECT_EQ(other.GetGamePropertyInt("last", 0), 0);
    EXPECT_EQ(other.PadNames, Game.PadNames);
    EXPECT_EQ(other.PadButtons, Game.PadButtons);
    EXPECT_EQ(other.PadKeys, Game.PadKeys);
    // Reading and writing again gives the same bytes, so no field is lost or reordered on the way.
    EXPECT_EQ(other.SettingsBytes(), file) << "read and written again, the same bytes";
    // The property count follows the 129-byte block; "lives" is skipped, which leaves inventory,
    // volume and last.
    EXPECT_EQ(file.substr(129, 4), RecordBytes().U32(3).Bytes) << "three properties saved";
}

TEST_F(GameSettings, AFileCutShortIsReadAsFarAsItIsWhole)
{
    Game.ResetGameSettings();
    Game.SetStartLevelName("castle");
    Game.SetGamePropertyInt("a", 1, -1);
    Game.SetGamePropertyInt("b", 2, -1);
    Game.PadNames = { "one", "two" };
    Game.PadButtons = { 0, 0 };
    Game.PadKeys = { 10, 20 };
    const std::string file = Game.SettingsBytes();
    // Removes the block, the two counts and two 15-byte slots. What remains is the two int
    // properties "a" and "b", whose records are the same size.
    const size_t recordSize = (file.size() - 129 - 4 - 4 - 2 * 15) / 2;
    // Offset of the slot count: the file's last 4 + 2 * 15 bytes are that count and the two slots.
    const size_t slotsAt = file.size() - 4 - 2 * 15;

    // Tries every prefix from empty to whole, and only the whole file may read as a success.
    for (size_t length = 0; length <= file.size(); ++length) {
        SCOPED_TRACE(length);
        NbGame other;
        other.ResetGameSettings();
        const std::string part = file.substr(0, length);
        wxMemoryInputStream in(part.data(), part.size());
        EXPECT_EQ(other.ReadGameSettings(in), length == file.size());

        const std::string block = BlockBytes(other);
        // Whatever part of the block arrived is copied in. For a length of 50, the first 50 bytes
        // must equal the file's.
        EXPECT_EQ(block.substr(0, std::min<size_t>(length, 129)), part.substr(0, 129));
        // Records start after the count at byte 133, and only whole ones count. A length of 133 +
        // recordSize gives one property, and anything less gives none.
        const size_t properties
            = length < 133 ? 0 : std::min<size_t>(2, (length - 133) / recordSize);
        EXPECT_EQ(other.GameProperties.Size(), properties);
        // Until the 4-byte slot count has fully arrived, the ten default slots stay.
        if (length < slotsAt + 4) {
            EXPECT_EQ(other.PadNames.size(), 10u) << "the map keeps its defaults";
        } else {
            // Once the count is read, only slots whose 15 bytes all arrived are kept. For example,
            // slotsAt + 4 + 29 keeps one slot.
            const size_t slots = std::min<size_t>(2, (length - slotsAt - 4) / 15);
            EXPECT_EQ(other.PadNames.size(), slots) << "only whole slots";
            EXPECT_EQ(other.PadKeys.size(), slots);
        }
    }
}

TEST_F(GameSettings, RecordsOfNoTypeAndPropertiesWithoutValuesAreDropped)
{
    NbPropertyInt empty;
    empty.Name = "empty";
    NbPropertyString kept;
    kept.Name = "kept";
    kept.AddString("v");
    RecordBytes r;
    // Declares three records: "empty" has no value, a record whose type byte is 9 names no
    // property type, and "kept" holds one string.
    r.Raw(std::string(129, '\0')).U32(3).Raw(SavedBytes(empty)).Byte(9).Raw(SavedBytes(kept));
    // A slot count of 0 ends the file.
    r.U32(0);
    wxMemoryInputStream in(r.Bytes.data(), r.Bytes.size());
    ASSERT_TRUE(Game.ReadGameSettings(in));
    EXPECT_EQ(Game.FindGameProperty("empty"), nullptr);
    EXPECT_EQ(Game.GetGamePropertyString("kept", 0), "v");
    EXPECT_TRUE(Game.PadNames.empty()) << "a slot section of none empties the map";
}

TEST_F(GameSettings, NamesTakeTheBytesBeforeTheFirstZero)
{
    const std::string sixtyFour(64, 'L');
    // memcpy skips the setter, so no terminating zero is written anywhere in the 64-byte field.
    std::memcpy(Game.Settings.StartLevelName, sixtyFour.data(), 64);
    EXPECT_EQ(Game.StartLevelName(), sixtyFour) << "all 64 bytes when none is zero";
    Game.SetStartLevelName("ten chars!");
    EXPECT_EQ(Game.StartLevelName(), "ten chars!");
    // Eighty characters into the 64-byte field: the setter keeps 63 of them and a closing zero.
    Game.SetLanguageName(std::string(80, 'x'));
    EXPECT_EQ(Game.LanguageName(), std::string(63, 'x')) << "a set name always ends in zero";
}

TEST_F(GameSettings, AFailedWriteLeavesTheOldFileIntact)
{
    Game.ResetGameSettings();
    ASSERT_TRUE(Game.SaveSettings("Game.cnf"));
    const std::string old = NbTempDir::Read(Dir / "Game.cnf");
    // A 4000-byte string makes the next file larger than the 1024-byte limit set below.
    Game.SetGamePropertyString("big", std::string(4000, 'b'), -1);
    {
        // While limit is in scope, writes past 1024 bytes fail; wxLogNull silences the log output
        // that the failure produces.
        FileSizeLimit limit(1024);
        wxLogNull quiet;
        EXPECT_FALSE(Game.SaveSettings("Game.cnf"));
    }
    // The old file still reads the same, so the failed save never wrote over it in place.
    EXPECT_EQ(NbTempDir::Read(Dir / "Game.cnf"), old);
    // Only Game.cnf remains in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
    // With the limit gone, the same save succeeds and the file holds the big string.
    ASSERT_TRUE(Game.SaveSettings("Game.cnf"));
    EXPECT_GT(NbTempDir::Read(Dir / "Game.cnf").size(), 4000u);
}

// Read system calls of this process so far, as the kernel counts them.
uint64_t ReadSystemCalls()
{
    // /proc/self/io lists "key: value" counters; syscr counts the read-type system calls this
    // process has made.
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "syscr:")
            return value;
    // Returns 0 when the file or the key is missing, in which case the difference taken below is 0
    // and the bound holds.
    return 0;
}

TEST_F(GameSettings, ALargeFileIsReadInAFewSystemCalls)
{
    // Two thousand saved game properties: tens of kilobytes of small fields, thousands of
    // reads if each reached the file (kept small so the sanitizer build stays quick).
    for (int i = 0; i < 2000; ++i)
        Game.SetGamePropertyInt("p" + std::to_string(i), i, -1);
    ASSERT_TRUE(Game.SaveSettings("Game.cnf"));
    const std::string saved = NbTempDir::Read(Dir / "Game.cnf");
    // Over 20000 bytes of small fields, so a reader that went to the file once per field would far
    // exceed 100 calls.
    ASSERT_GT(saved.size(), 20000u);

    NbGame other;
    // Both counts surround only the read, so the save above is not counted.
    const uint64_t before = ReadSystemCalls();
    ASSERT_TRUE(other.ReadGameSettingsFile("Game.cnf"));
    const uint64_t calls = ReadSystemCalls() - before;
    EXPECT_LT(calls, 100u) << "the reader's small reads reach the file one by one";
    EXPECT_EQ(other.SettingsBytes(), saved);
}

TEST_F(GameSettings, TwentyThousandPropertiesAreWrittenAndReadBack)
{
    // Hundreds of kilobytes of small fields: written one by one into the memory the file
    // is made in, this took minutes under the sanitizers, longer than an exit may take.
    for (int i = 0; i < 20000; ++i)
        Game.SetGamePropertyInt("p" + std::to_string(i), i, -1);
    ASSERT_TRUE(Game.SaveSettings("Game.cnf"));
    const std::string saved = NbTempDir::Read(Dir / "Game.cnf");
    // The file on disk equals the bytes SettingsBytes builds.
    EXPECT_EQ(saved, Game.SettingsBytes());

    NbGame other;
    ASSERT_TRUE(other.ReadGameSettingsFile("Game.cnf"));
    ASSERT_EQ(other.GameProperties.Size(), 20000u);
    // Reading the last property shows that none at the end were lost.
    EXPECT_EQ(other.GetGamePropertyInt("p19999", 0), 19999);
    EXPECT_EQ(other.SettingsBytes(), saved);
}

TEST_F(GameSettings, AnEmptyOrShortFileIsNamedOnStandardErrorOnce)
{
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Why;
    } cases[] = {
        { "empty", "", "empty" },
        { "short", "castle", "shorter than its settings block" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Core.Diagnostics.clear();
        const std::string file = std::string(c.Name) + ".cnf";
        // Each case writes its own file, so the file name in the diagnostic tells the cases apart.
        Dir.Write(file, c.Bytes);
        NbGame other;
        EXPECT_FALSE(other.ReadGameSettingsFile(file));
        // A second read of the same file must fail again without adding a second diagnostic, as
        // the size check below shows.
        EXPECT_FALSE(other.ReadGameSettingsFile(file));
        ASSERT_EQ(Core.Diagnostics.size(), 1u);
        EXPECT_NE(Core.Diagnostics[0].find(file), std::string::npos) << Core.Diagnostics[0];
        EXPECT_NE(Core.Diagnostics[0].find(c.Why), std::string::npos) << Core.Diagnostics[0];
        EXPECT_TRUE(Core.Messages.empty()) << "no message box";
    }
}

TEST_F(GameSettings, DeadZonesGrowUntilTheRestingStickIsInside)
{
    const struct {
        int32_t Min, Max, StickX, StickY;
        int32_t Zone;
        // clang-format off
    } cases[] = {
        { 0, 65535, 32767, 32767, 1300 }, // at rest in the centre: one step
        { 0, 65535, 32767 + 1450, 32767, 1500 },
        { 0, 65535, 32767, 32767 - 1301, 1400 },
        { -32768, 32767, 0, 0, 1300 }, // an axis through zero has its centre at 0
        { 0, 1250, 5000, 625, 1300 }, // a zone past the axis's maximum ends the growth
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.StickX);
        // Each case starts from 1200 on every axis, the start-up default.
        Game.JoyDeadZone = { 1200, 1200, 1200 };
        int reads = 0;
        // The callback gives the stick's resting position and counts one read per call.
        Game.CalibrateDeadZones(c.Min, c.Max, c.Min, c.Max, [&]() {
            ++reads;
            return std::pair<int32_t, int32_t>(c.StickX, c.StickY);
        });
        EXPECT_EQ(Game.JoyDeadZone, (std::array<int32_t, 3> { c.Zone, c.Zone, c.Zone }));
        // Each read goes with one 100-step of growth. For example, X at 32767 + 1450 is still
        // outside 1300 and 1400 and inside 1500, which takes (1500 - 1200) / 100 = 3 reads.
        EXPECT_EQ(reads, (c.Zone - 1200) / 100);
    }
}

TEST_F(GameSettings, ShutDownWritesTheFileAndResetsTheLevel)
{
    Game.ResetGameSettings();
    Game.SetGamePropertyInt("score", 10, -1);
    // One entity in the level, so emptying the level can be seen.
    Engine.CreateEntityOfType(0, nullptr, 0);
    Game.Shutdown();
    EXPECT_TRUE(Engine.Entities.empty());
    EXPECT_EQ(Game.ActiveCamera, nullptr);
    // A fresh game reads the file that Shutdown wrote, and "score" being 10 shows the write
    // happened.
    NbGame next;
    next.ResetGameSettings();
    EXPECT_EQ(next.GetGamePropertyInt("score", 0), 10);
}

using GameProperties = EngineTest;
TEST_F(GameProperties, SettersCreateTheirTypeAndAlwaysRaiseRedraw)
{
    Game.Redraw = 0;
    // Setting a name that does not exist creates it with the setter's type.
    Game.SetGamePropertyInt("score", 100, -1);
    EXPECT_EQ(Game.Redraw, 1);
    NbProperty* score = Game.FindGameProperty("score");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->TypeCode(), NbPropertyTypeInt);
    EXPECT_EQ(score->Name, "score");
    EXPECT_TRUE(score->Save);
    EXPECT_EQ(Game.GetGamePropertyInt("score", 0), 100);
    EXPECT_EQ(Game.FindGameProperty("SCORE"), nullptr) << "names are exact";
    EXPECT_EQ(Engine.Modified, 0) << "game properties are no part of the level";

    // Another type under the same name stores nothing, but still raises the flag.
    const struct {
        const char* Name;
        std::function<void()> Call;
    } others[] = {
        { "string", [&] { Game.SetGamePropertyString("score", "abc", 0); } },
        { "add float", [&] { Game.AddGamePropertyFloat("score", 2.5); } },
        { "set float", [&] { Game.SetGamePropertyFloat("score", 2.5, 0); } },
        { "entity", [&] { Game.AddGamePropertyEntity("score", nullptr); } },
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.Name);
        Game.Redraw = 0;
        other.Call();
        EXPECT_EQ(Game.Redraw, 1);
        // After each call the property is still one int value, unchanged.
        EXPECT_EQ(Game.GetGamePropertyCount("score"), 1u);
        EXPECT_EQ(Game.GetGamePropertyInt("score", 0), 100);
    }
    // Reading an int property as a string gives an empty string.
    EXPECT_EQ(Game.GetGamePropertyString("score", 0), "");
    EXPECT_EQ(Game.GetGamePropertyFloat("missing", 0), 0.0);
    EXPECT_EQ(Game.GetGamePropertyCount("missing"), 0u);
}

TEST_F(GameProperties, DeletingTheLastValueRemovesTheProperty)
{
    Game.SetGamePropertyInt("score", 100, -1);
    Game.Redraw = 0;
    Game.DeleteGameProperty("score", 5);
    EXPECT_EQ(Game.GetGamePropertyCount("score"), 1u) << "an index out of range removes nothing";
    // Redraw is raised even though index 5 removed nothing.
    EXPECT_EQ(Game.Redraw, 1);
    Game.DeleteGameProperty("score", 0);
    EXPECT_EQ(Game.FindGameProperty("score"), nullptr);
    EXPECT_EQ(Game.GetGamePropertyCount("score"), 0u);
    Game.Redraw = 0;
    // The property is gone, so this call finds no name and must leave Redraw at 0.
    Game.DeleteGameProperty("score", 0);
    EXPECT_EQ(Game.Redraw, 0) << "a missing name changes nothing";
}

TEST_F(GameProperties, EntityValuesNameEntitiesOfTheCurrentLevelByIdAndSurviveIt)
{
    NbEntity* hero = Engine.CreateEntityOfType(0, nullptr, 12);
    // Index -1 appends a value each time, so the three calls fill indices 0, 1 and 2.
    Game.SetGamePropertyEntity("hero", hero, -1);
    // Id 12 is the id hero was created with, so this stores the same entity again.
    Game.SetGamePropertyEntityById("hero", 12, -1);
    // No entity has id 99.
    Game.SetGamePropertyEntityById("hero", 99, -1);
    EXPECT_EQ(Game.GetGamePropertyEntity("hero", 0), hero);
    EXPECT_EQ(Game.GetGamePropertyEntity("hero", 1), hero);
    EXPECT_EQ(Game.GetGamePropertyInt("hero", 2), 0) << "no entity is stored as 0";

    std::string emptyLevel;
    {
        // A separate engine with no entities, saved to give an empty level to load.
        NbEngine other;
        emptyLevel = Saved(other);
    }
    // Loading replaces the current level, so hero no longer exists.
    ASSERT_TRUE(Load(Engine, emptyLevel));
    EXPECT_EQ(Game.GetGamePropertyEntity("hero", 0), nullptr) << "the level was left";
    // The stored id 12 remains, so the value outlives the level it named.
    EXPECT_EQ(Game.GetGamePropertyInt("hero", 0), 12);
}
