// Level files: the writer's bytes, round trips, every older version, damaged files, and
// writing to disk through a checked temporary file with a backup.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include <wx/zstream.h>

#include "core/data_names.h"
#include "script/script.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/failing_rename.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity_registry.h"
#include "world/interface_entity.h"
#include "world/spatial_index.h"

namespace {

namespace fs = std::filesystem;

// A texture record as a level version lays it out: 2 x 1 pixels (red 1 and 2), with colour
// planes (red 5, 6; blue 7, 8; green 9, 10; alpha 255, 0) up to version 7.
std::string OldTextureRecord(int32_t version, const std::string& name, int32_t parentId)
{
    // Fields are appended in the order a reader consumes them, and each optional field is gated on
    // the lowest version that carries it. The bytes for version v are therefore exactly what a
    // version-v reader expects.
    RecordBytes r;
    r.I32(2).I32(1).I32(2).I32(1);
    // From version 9 the pixels are preceded by their byte count: 2 x 1 pixels of four bytes each
    // give 8.
    if (version >= 9)
        r.U32(8);
    r.Byte(1).Byte(0).Byte(0).Byte(255).Byte(2).Byte(0).Byte(0).Byte(255);
    // Up to version 7 the colour planes follow: a count of 2 (one entry per pixel) and then the
    // red, blue, green and alpha pairs. The reader later regroups the first entry of each plane
    // into the mask pixel {5, 9, 7, 255}.
    if (version <= 7)
        r.U32(2).Byte(5).Byte(6).Byte(7).Byte(8).Byte(9).Byte(10).Byte(255).Byte(0);
    r.Str(name);
    // From version 6 a record names its parent texture, followed by two zero fields.
    if (version >= 6)
        r.I32(parentId).I32(0).I32(0);
    // Each later version appends flag bytes. Only version 9 ends with a nonzero byte (0, then 1).
    if (version >= 7)
        r.Byte(0);
    if (version >= 8)
        r.Byte(0);
    if (version >= 9)
        r.Byte(0).Byte(1);
    return r.Bytes;
}

// An entity record as a level version lays it out, without properties.
std::string OldEntityRecord(int32_t version, int32_t id, int32_t textureId,
    const std::string& textureName, int32_t counterIndex = 0, int32_t maskTextureId = -1)
{
    // The second field is always 1000, and the third is the texture the entity is drawn with.
    RecordBytes r;
    r.I32(id).I32(1000).I32(textureId);
    // Only version 8 and later store a mask texture id. The default -1 names no texture.
    if (version >= 8)
        r.I32(maskTextureId);
    // The id * 10 field shows up as the entity's X: tile 6 is expected at GetPosX() 60.
    r.I32(0).I32(id * 10).I32(5).I32(0).I32(1);
    r.Byte(0).Byte(0).Byte(0).Byte(255).Byte(255).Byte(255);
    r.F32(1.0f).Byte(0).Byte(0).I32(0).I32(0).Byte(0);
    r.F32(1.0f).F32(1.0f).F32(0.0f);
    // The name is "e" plus the id. The texture name is written exactly as given, so any change of
    // case is the reader's doing.
    r.Str("e" + std::to_string(id)).Str(textureName).Str("").I32(0);
    r.Byte(0).Byte(0).Byte(0).Byte(0).Str("").Byte(1);
    // The counter index decides which slot of Engine.Counters the entity is counted in.
    r.I32(counterIndex).I32(0).Str("");
    // Versions 4, 9 and 10 each add trailing fields, and a reader that misses one would misalign
    // every later record.
    if (version >= 4)
        r.Byte(0);
    if (version >= 9)
        r.Byte(0);
    if (version >= 10)
        r.F32(0.0f).Str("");
    // A property count of zero closes the record.
    r.U32(0);
    return r.Bytes;
}

// The header of a level version, with the music fields where the version has them.
RecordBytes Header(int32_t version, const std::string& next = "")
{
    // These are the version, four level parameters (the fourth is read back as LevelParam4 == 4),
    // three colour bytes (the second is read back as Green 20) and the next level's name.
    RecordBytes r;
    r.I32(version).I32(1).I32(2).I32(3).I32(4).Byte(10).Byte(20).Byte(30).Str(next);
    // Music fields exist only from version 10. For older headers the reader must leave
    // BckMusicFile as it was.
    if (version >= 10)
        r.Str("music.ogg").I32(80).I32(7);
    return r;
}

// Level data: selection, running flag, script, time-out and fades.
RecordBytes& LevelData(
    RecordBytes& r, const std::vector<int32_t>& selection = {}, const std::string& script = "")
{
    // The selection is a count followed by that many entity ids. Ids that name tiles or nothing
    // are expected to be dropped on load.
    r.U32(static_cast<uint32_t>(selection.size()));
    for (int32_t id : selection)
        r.I32(id);
    // The running flag and the level script's name follow. An empty name leaves LevelScript null
    // after the load.
    r.Byte(0).Str(script);
    // These are three two-byte little-endian values, read back as time-out 5, fade-in 1 and
    // fade-out 2.
    r.Raw(std::string("\x05\x00\x01\x00\x02\x00", 6));
    return r;
}

// Wraps bytes in a zlib or gzip stream, depending on format, the way a level file sits on disk.
std::string Compress(const std::string& bytes, int format)
{
    wxMemoryOutputStream memory;
    {
        // Compression level 1 is enough, since only the container format matters to the reader.
        wxZlibOutputStream zlib(memory, 1, format);
        zlib.Write(bytes.data(), bytes.size());
        // Close writes the stream's trailer, including its checksum. The inner scope ends the
        // stream before the memory buffer's size is taken.
        zlib.Close();
    }
    std::string compressed(memory.GetSize(), '\0');
    memory.CopyTo(compressed.data(), compressed.size());
    return compressed;
}

} // namespace

using LevelFile = EngineTest;
// An empty level at version 10 is 70 bytes: the header is 20 bytes of ints, 3 colour bytes, two
// empty names of 4 bytes each and two music ints (39). Then come five zero counts for textures,
// tiles, entities, effects and selection (59), the running flag (60), an empty script name (64)
// and six bytes of timing (70).
TEST_F(LevelFile, AnEmptyEngineWritesTheDocumentedSeventyBytes)
{
    NbEngine fresh;
    const std::string bytes = Saved(fresh);
    // clang-format off
    const std::string expected = RecordBytes()
        .I32(10).I32(0).I32(0).I32(5000).I32(5000).Byte(0).Byte(0x80).Byte(0)
        .U32(0).U32(0).I32(100).I32(-1)
        .U32(0).U32(0).U32(0).U32(0).U32(0)
        .Byte(0).U32(0).Raw(std::string(6, '\0'))
        .Bytes;
    // clang-format on
    EXPECT_EQ(bytes.size(), 70u);
    EXPECT_EQ(Hex(bytes), Hex(expected));

    // A nonzero value set beforehand shows that the load overwrites it with the file's 0.
    Engine.LevelParam1 = 3;
    ASSERT_TRUE(Load(Engine, bytes));
    EXPECT_TRUE(Core.Messages.empty());
    EXPECT_EQ(Engine.LevelParam1, 0);
    EXPECT_EQ(Engine.LevelVersion, 10);
    // Writing the loaded engine must reproduce the bytes it was read from.
    EXPECT_EQ(Saved(Engine), bytes);
}

TEST_F(LevelFile, ALevelWithEveryKindOfContentRoundTripsByteForByte)
{
    Core.EditorMode = 1; // images keep their pixels, so the level can be written again
    NbTexture& parent = AddTexture(9, "gfx/Sheet.tga", 8, 8);
    parent.Optimized = true;
    // The sub-texture lies inside its parent at 4, 4. Its parent id is resolved against texture 9
    // after loading.
    NbTexture& sub = AddTexture(2, "gfx/sub.tga", 2, 2);
    sub.ParentId = 9;
    sub.ParentX = 4;
    sub.ParentY = 4;
    NbTexture& mask = AddTexture(3, "gfx/sub_mask.tga", 2, 2, 128);
    mask.Mask = true;
    // A fourth texture is flagged Compressed, so the round trip covers that flag too.
    AddTexture(4, "gfx/plain.tga", 5, 3).Compressed = true;

    NbEntity& tile = AddEntity(Engine.Tiles, 20);
    tile.TextureId = 9;
    tile.TextureFileName = "gfx/sheet.tga";
    tile.Layer = 0;
    NbEntity& hero = AddEntity(Engine.Entities, 21);
    hero.Name = "hero";
    hero.TextureId = 2;
    hero.MaskTextureId = 3;
    hero.TextureFileName = "gfx/sub.tga";
    hero.ScriptFileName = "scripts/hero.amx";
    hero.X = -15;
    hero.Transparency = 0.25f;
    hero.SetPropertyInt("hp", 7, -1);
    hero.SetPropertyString("says", "hello", -1);
    hero.SetPropertyFloat("speed", 1.5, -1);
    // A property that points at its own entity must, after the reload, point at the new copy of
    // that entity.
    hero.SetPropertyEntity("friend", &hero, -1);
    hero.SetCounterIndex(3);
    NbEntity& area = AddEntity(Engine.Entities, 22, NbEntityKindArea);
    area.Hidden = 1;
    auto& walker = static_cast<NbAnimateEntity&>(AddEntity(Engine.Entities, 23, 1));
    walker.Prefix = "hero";
    walker.Action = "walk";
    walker.Direction = "n";
    // The sequence name is stored in step with prefix, action and direction, which read back as
    // "hero walk n".
    walker.SequenceName = walker.GetSequenceName();
    auto& label = static_cast<NbInterfaceEntity&>(AddEntity(Engine.Entities, 24, 2));
    label.Direction = "s";
    label.SequenceName = label.GetSequenceName();
    label.Text = "#iscore#";
    label.SetMergedTo(&hero);
    NbEntity& spark = AddEntity(Engine.Effects, 30);
    spark.Effect = 1;
    spark.TextureId = 4;
    // A selected hero is what the loading game's camera is expected to follow.
    Engine.SelectedEntities[21] = &hero;
    Engine.LevelScriptName = "scripts/level.amx";
    Engine.NextLevelName = "castle";
    Engine.BckMusicFile = "music/a.ogg";
    Engine.BckMusicParam = 55;
    Engine.BckMusicExtra = 3;
    Engine.LevelParam2 = -2;
    Engine.BackgroundColour = { 1, 2, 3 };
    Engine.TimeOut = 30;
    Engine.FadeIn = 2;
    Engine.FadeOut = 4;
    // Modified is set so that the save can be seen to clear it.
    Engine.Modified = 1;

    // The header here is 56 bytes: 23 fixed bytes, "castle" as 4 + 6, "music/a.ogg" as 4 + 11, and
    // two music ints. The texture count 4 and the first id therefore start at offset 56.
    const std::string first = Saved(Engine);
    EXPECT_EQ(Engine.Modified, 0);
    // The shared texture comes first, whatever its id.
    EXPECT_EQ(first.substr(56, 8), RecordBytes().U32(4).I32(9).Bytes);

    // A second game loads the level, so the fixture's game and camera must stay untouched.
    NbGame other;
    ASSERT_TRUE(Load(other.Engine, first));
    NbEngine& back = other.Engine;
    EXPECT_EQ(back.Textures.size(), 4u);
    EXPECT_EQ(Game.ActiveCamera->GetFollowedEntity(), nullptr) << "another game's camera";
    EXPECT_EQ(back.TextureIds.at("gfx/sheet.tga"), 9) << "names are registered lower-cased";
    EXPECT_EQ(back.FindTexture(2)->ParentId, 9);
    EXPECT_TRUE(back.FindTexture(3)->Mask);
    // NextId is one past the highest id read, which is the effect's 30.
    EXPECT_EQ(back.NextId, 31);
    ASSERT_EQ(back.Tiles.size(), 1u);
    ASSERT_EQ(back.Entities.size(), 4u);
    ASSERT_EQ(back.Effects.size(), 1u);
    NbEntity* heroBack = back.FindEntity(21);
    ASSERT_NE(heroBack, nullptr);
    EXPECT_EQ(heroBack->Image, back.FindTexture(2));
    EXPECT_EQ(heroBack->MaskImage, back.FindTexture(3));
    EXPECT_EQ(heroBack->Script, nullptr) << "scripts come to life when the level starts";
    EXPECT_EQ(heroBack->ScriptFileName, "scripts/hero.amx");
    EXPECT_EQ(heroBack->GetPropertyEntity("friend", 0), heroBack);
    EXPECT_EQ(heroBack->GetPropertyFloat("speed", 0), 1.5);
    EXPECT_EQ(heroBack->CounterIndex, 3);
    EXPECT_EQ(back.FindEntity(22)->Kind, NbEntityKindArea);
    // The area kind is not an animate class, so no animate-only state is expected on entity 22.
    EXPECT_FALSE(back.FindEntity(22)->IsKindOf(NbAnimateEntity::ClassInfo))
        << "kind 3 is read as a plain entity";
    auto* walkerBack = dynamic_cast<NbAnimateEntity*>(back.FindEntity(23));
    ASSERT_NE(walkerBack, nullptr);
    EXPECT_EQ(walkerBack->Kind, 1);
    EXPECT_EQ(walkerBack->GetSequenceName(), "hero walk n");
    auto* labelBack = dynamic_cast<NbInterfaceEntity*>(back.FindEntity(24));
    ASSERT_NE(labelBack, nullptr);
    EXPECT_EQ(labelBack->Text, "#iscore#");
    EXPECT_EQ(labelBack->GetMergedTo(), heroBack) << "ties are made once every entity is read";
    EXPECT_EQ(other.ActiveCamera->GetFollowedEntity(), heroBack) << "it follows the selection";
    NbSpatialIndex& index = GetSpatialIndex();
    EXPECT_TRUE(index.IsFiled(heroBack) && index.IsFiled(back.Tiles.at(20).get()));
    EXPECT_FALSE(index.IsFiled(back.Effects.at(30).get())) << "effects are not filed";
    EXPECT_EQ(back.Tiles.at(20)->Image, back.FindTexture(9));
    EXPECT_EQ(back.Effects.at(30)->Image, back.FindTexture(4));
    EXPECT_EQ(back.SelectedEntities.at(21), heroBack);
    EXPECT_EQ(back.SelectedEntities.size(), 1u);
    ASSERT_NE(back.LevelScript, nullptr);
    EXPECT_EQ(back.LevelScript->GetOwner(), &back) << "the engine owns the level script";
    EXPECT_EQ(back.LevelScriptName, "scripts/level.amx");
    EXPECT_EQ(back.NextLevelName, "castle");
    EXPECT_EQ(back.BckMusicFile, "music/a.ogg");
    EXPECT_EQ(back.BckMusicParam, 55);
    EXPECT_EQ(back.BckMusicExtra, 3);
    EXPECT_EQ(back.LevelParam2, -2);
    EXPECT_EQ(back.BackgroundColour.Blue, 3);
    EXPECT_EQ(back.TimeOut, 30);
    EXPECT_EQ(back.FadeIn, 2);
    EXPECT_EQ(back.FadeOut, 4);
    EXPECT_EQ(other.DefaultFont, -1) << "a load drops the fonts";
    // Read under the overlay the picture had (black, in a game that has drawn nothing yet):
    // the level's first pass sets it from its countdowns.
    EXPECT_EQ(other.FadeOn, 1);
    EXPECT_FLOAT_EQ(other.FadeLevel, 1.0f);
    EXPECT_EQ(other.Redraw, 1);

    // A level read back writes the same bytes as the level it came from.
    EXPECT_EQ(Saved(back), first);
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(LevelFile, OlderVersionsReadIntoTheRightObjects)
{
    // Every version here other than the current 10 is read, but reported once with the message
    // below. Music marks versions whose header has music fields, so version 11 reads them too.
    const struct {
        int32_t Version;
        bool Music;
    } cases[]
        = { { 3, false }, { 5, false }, { 6, false }, { 8, false }, { 9, false }, { 11, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        Core.Messages.clear();
        // A preset music name shows which headers overwrite it.
        Engine.BckMusicFile = "kept.ogg";
        RecordBytes r = Header(c.Version, "next");
        // Two textures are written: id 5 named in mixed case, and id 40 with no name.
        r.U32(2).I32(5).Raw(OldTextureRecord(c.Version, "Gfx/A.tga", 5));
        r.I32(40).Raw(OldTextureRecord(c.Version, "", 40));
        // The first group holds tiles: tile 6 uses texture 5 and counter 4. The byte before each
        // record is the entity's kind.
        r.U32(1).Byte(0).Raw(OldEntityRecord(c.Version, 6, 5, "Gfx/A.tga", 4));
        r.U32(2).Byte(0).Raw(OldEntityRecord(c.Version, 17, 40, "Gfx/B.tga", 2));
        // A kind 3 entity refers to texture 99, which no record defines.
        r.Byte(3).Raw(OldEntityRecord(c.Version, 8, 99, ""));
        r.U32(0);
        // The selection names an entity (17), a tile (6) and an id that exists nowhere (1234).
        // Only 17 may survive.
        LevelData(r, { 17, 6, 1234 });
        ASSERT_TRUE(Load(Engine, r.Bytes));

        const std::string message = "Bad Levelfile version (" + std::to_string(c.Version) + ") !";
        EXPECT_EQ(MessageTexts(), std::vector<std::string>({ message }));
        EXPECT_EQ(Engine.LevelVersion, c.Version);
        EXPECT_EQ(Engine.LevelParam4, 4);
        EXPECT_EQ(Engine.BackgroundColour.Green, 20);
        EXPECT_EQ(Engine.NextLevelName, "next");
        EXPECT_EQ(Engine.BckMusicFile, c.Music ? "music.ogg" : "kept.ogg");
        // Up to version 7 each texture brings a mask of its colour planes, with an id of its
        // own past every id read.
        const bool planes = c.Version <= 7;
        // The highest id read is 40, giving 41. With colour planes, two mask textures take 41 and
        // 42, giving 43.
        EXPECT_EQ(Engine.NextId, planes ? 43 : 41) << "past every id read";
        ASSERT_EQ(Engine.Textures.size(), planes ? 4u : 2u);
        NbTexture* a = Engine.FindTexture(5);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Width, 2);
        EXPECT_EQ(a->FileName, "gfx/a.tga");
        EXPECT_EQ(Engine.TextureIds.at("gfx/a.tga"), 5);

        ASSERT_EQ(Engine.Tiles.size(), 1u);
        NbEntity& tile = *Engine.Tiles.at(6);
        EXPECT_EQ(tile.Image, a);
        EXPECT_EQ(tile.TextureFileName, "Gfx/A.tga") << "a tile keeps its name's case";
        // The tile was written with counter 4 but reads back with 0, because tiles are counted at
        // index 0.
        EXPECT_EQ(tile.CounterIndex, 0);
        EXPECT_EQ(tile.GetPosX(), 60);

        ASSERT_EQ(Engine.Entities.size(), 2u);
        NbEntity& b = *Engine.Entities.at(17);
        EXPECT_EQ(b.TextureFileName, "gfx/b.tga") << "an entity's name is lower-cased";
        EXPECT_EQ(b.Image, Engine.FindTexture(40));
        EXPECT_EQ(b.IsTile, 0);
        EXPECT_EQ(b.CounterIndex, 2);
        EXPECT_EQ(Engine.Entities.at(8)->Kind, 3);
        EXPECT_EQ(Engine.Entities.at(8)->Image, nullptr) << "id 99 names no texture";
        EXPECT_EQ(Engine.SelectedEntities.size(), 1u) << "tiles and unknown ids are skipped";
        EXPECT_EQ(Engine.SelectedEntities.count(17), 1u);
        EXPECT_EQ(Game.ActiveCamera->GetFollowedEntity(), &b);
        EXPECT_EQ(Engine.TimeOut, 5);
        EXPECT_EQ(Engine.FadeIn, 1);
        EXPECT_EQ(Engine.FadeOut, 2);
        EXPECT_EQ(Engine.LevelScript, nullptr);
    }
}

TEST_F(LevelFile, ATilesCountMovesToIndexZeroWithItsIndex)
{
    RecordBytes r = Header(10);
    // Tile 6 and entity 7 both claim counter 4, and neither has a texture (-1).
    r.U32(0).U32(1).Byte(0).Raw(OldEntityRecord(10, 6, -1, "", 4));
    r.U32(1).Byte(0).Raw(OldEntityRecord(10, 7, -1, "", 4)).U32(0);
    LevelData(r);
    ASSERT_TRUE(Load(Engine, r.Bytes));
    // The entity counts at its own index, while the tile's count lands at index 0.
    EXPECT_EQ(Engine.Counters[4], 1) << "the entity's";
    EXPECT_EQ(Engine.Counters[0], 1) << "the tile's";
    // ClearLevel must undo both counts.
    Engine.ClearLevel();
    EXPECT_EQ(Engine.Counters[4], 0);
    EXPECT_EQ(Engine.Counters[0], 0);
}

TEST_F(LevelFile, OldColourPlaneMasksBecomeMaskTexturesThatStayMasksWhenSaved)
{
    Core.EditorMode = 1;
    RecordBytes r = Header(7);
    // Texture 5 is named and texture 6 is unnamed. Both are version 7 records with colour planes,
    // so each gains a mask.
    r.U32(2).I32(5).Raw(OldTextureRecord(7, "Gfx/Tree.tga", 5));
    r.I32(6).Raw(OldTextureRecord(7, "", 6));
    // One tile, one entity and one effect are written, in that group order: tile 10 and effect 12
    // use texture 5, and entity 11 uses texture 6.
    r.U32(1).Byte(0).Raw(OldEntityRecord(7, 10, 5, ""));
    r.U32(1).Byte(0).Raw(OldEntityRecord(7, 11, 6, ""));
    r.U32(1).Byte(0).Raw(OldEntityRecord(7, 12, 5, ""));
    LevelData(r);
    ASSERT_TRUE(Load(Engine, r.Bytes));

    // Converted masks join the ordinary textures rather than MaskTextures.
    EXPECT_TRUE(Engine.MaskTextures.empty());
    ASSERT_EQ(Engine.Textures.size(), 4u);
    NbTexture* tree = Engine.FindTexture(5);
    NbTexture* treeMask = Engine.FindTexture(tree->MaskId);
    ASSERT_NE(treeMask, nullptr);
    // The file's highest id is 12, so a converted mask's id is at least 13.
    EXPECT_GE(treeMask->Id, 13) << "masks take ids past every id of the file";
    EXPECT_EQ(treeMask->FileName, "gfx/tree_mask.tga");
    EXPECT_EQ(Engine.TextureIds.at("gfx/tree_mask.tga"), treeMask->Id);
    ASSERT_TRUE(treeMask->Pixels);
    const uint8_t firstPixel[] = { 5, 9, 7, 255 };
    // Each mask pixel takes the matching entry of every plane: red 5, green 9, blue 7 and alpha
    // 255.
    EXPECT_EQ(std::memcmp(treeMask->Pixels.get(), firstPixel, 4), 0) << "red, green, blue, alpha";

    NbTexture* unnamedMask = Engine.FindTexture(Engine.FindTexture(6)->MaskId);
    ASSERT_NE(unnamedMask, nullptr);
    // A mask of an unnamed texture is named after the mask's own id plus "_mask", and registered
    // under that name.
    const std::string companion = std::to_string(unnamedMask->Id) + "_mask";
    EXPECT_EQ(unnamedMask->FileName, companion);
    EXPECT_EQ(Engine.TextureIds.at(companion), unnamedMask->Id);

    EXPECT_EQ(Engine.Tiles.at(10)->MaskImage, treeMask);
    EXPECT_EQ(Engine.Tiles.at(10)->MaskTextureId, treeMask->Id);
    EXPECT_EQ(Engine.Entities.at(11)->MaskImage, unnamedMask);
    EXPECT_EQ(Engine.Effects.at(12)->MaskImage, nullptr) << "effects are not converted";

    // Saved at the current version and read back, both masks are still masks.
    const std::string saved = Saved(Engine);
    NbGame other;
    ASSERT_TRUE(Load(other.Engine, saved));
    EXPECT_TRUE(other.Engine.FindTexture(treeMask->Id)->Mask);
    EXPECT_TRUE(other.Engine.FindTexture(unnamedMask->Id)->Mask);
    EXPECT_EQ(other.Engine.Entities.at(11)->MaskImage, other.Engine.FindTexture(unnamedMask->Id));
}

TEST_F(LevelFile, DuplicateIdsFreeWhatTheyReplace)
{
    // The baseline count is taken before loading, so only entities kept by the load add to it.
    const size_t live = GetEntityRegistry().LiveCount();
    RecordBytes r = Header(10);
    // Two textures share id 5, and the later one, "second.tga", replaces the first.
    r.U32(2).I32(5).Raw(OldTextureRecord(10, "first.tga", 5));
    r.I32(5).Raw(OldTextureRecord(10, "second.tga", 5));
    r.U32(0);
    // Entity 7 appears twice (counters 1, then 2), and entity 8 uses counter 1.
    r.U32(3).Byte(0).Raw(OldEntityRecord(10, 7, 5, "a", 1));
    r.Byte(0).Raw(OldEntityRecord(10, 7, 5, "b", 2));
    r.Byte(0).Raw(OldEntityRecord(10, 8, 5, "c", 1));
    r.U32(0);
    LevelData(r, { 7 });
    ASSERT_TRUE(Load(Engine, r.Bytes));

    EXPECT_EQ(Engine.Textures.size(), 1u);
    EXPECT_EQ(Engine.FindTexture(5)->FileName, "second.tga");
    ASSERT_EQ(Engine.Entities.size(), 2u);
    EXPECT_EQ(Engine.Entities.at(7)->TextureFileName, "b") << "the later entry stays";
    EXPECT_EQ(Engine.Entities.at(7)->Image, Engine.FindTexture(5));
    // Three entity records were read and one was replaced, so two remain alive.
    EXPECT_EQ(GetEntityRegistry().LiveCount(), live + 2) << "the replaced entity is freed";
    // Counter 1 holds only entity 8 and counter 2 only the later 7. The replaced entity's count is
    // withdrawn.
    EXPECT_EQ(Engine.Counters[1], 1);
    EXPECT_EQ(Engine.Counters[2], 1);
    EXPECT_EQ(Engine.SelectedEntities.at(7), Engine.FindEntity(7));
}

TEST_F(LevelFile, TruncatedAndDamagedLevelsKeepWhatWasWholeAndFail)
{
    Core.EditorMode = 1;
    AddTexture(3, "gfx/a.tga", 4, 4);
    NbEntity& entity = AddEntity(Engine.Entities, 4);
    entity.TextureId = 3;
    entity.SetPropertyString("name", "x", -1);
    AddEntity(Engine.Tiles, 5);
    Engine.SelectedEntities[4] = &entity;
    Engine.LevelScriptName = "s.amx";
    // The fixture's level is saved once, and every prefix of these bytes is then tried.
    const std::string whole = Saved(Engine);
    // The registry's count before any load is what must remain once the loading game's level is
    // cleared.
    const size_t live = GetEntityRegistry().LiveCount();

    NbGame other;
    // Every proper prefix, including the empty one, must fail to load.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Load(other.Engine, whole.substr(0, length)));
        // Whatever was read hangs together: entities point into the level's textures.
        for (auto& [id, e] : other.Engine.Entities)
            EXPECT_EQ(e->Image, other.Engine.FindTexture(e->TextureId));
        // Each selection entry must still name a live entity of the same engine.
        for (auto& [id, e] : other.Engine.SelectedEntities)
            EXPECT_EQ(e, other.Engine.FindEntity(id));
    }
    // The whole file still loads into the game that saw every failure.
    ASSERT_TRUE(Load(other.Engine, whole));

    // Counts far beyond the data end with it.
    for (const uint32_t count : { 0x7FFFFFFFu, 0xFFFFFFF0u }) {
        RecordBytes r = Header(10);
        // The file claims a huge count but holds one id and then ends, so the reader has to stop
        // at the end of the data.
        r.U32(count).I32(1);
        EXPECT_FALSE(Load(other.Engine, r.Bytes));
    }
    other.Engine.ClearLevel();
    // Entities made by partial loads must be freed by the failed loads or by ClearLevel.
    EXPECT_EQ(GetEntityRegistry().LiveCount(), live) << "nothing read and dropped is kept";
}

// No data file has a name longer than 32,767 bytes. A level that names a file by a longer
// one is damaged there: the read ends as at other damage, the level is named once as
// damaged, and the name is not kept; a name of exactly that length is read as a name.
TEST_F(LevelFile, ANameLongerThanAnyDataFilesNameIsTheLevelsDamage)
{
    Core.EditorMode = 1;
    AddTexture(3, "gfx/a.tga");
    AddEntity(Engine.Entities, 4).TextureId = 3;
    AddEntity(Engine.Entities, 5, NbEntityKindAnimate);
    AddEntity(Engine.Entities, 6, NbEntityKindInterface);
    using Field = std::function<std::string&(NbEngine&)>;
    // Builds an accessor for the entity with a given id in whichever engine it is handed.
    const auto entity
        = [](int32_t id) { return [id](NbEngine& e) -> NbEntity& { return *e.Entities.at(id); }; };
    const struct {
        const char* Name;
        Field Of;
    } fields[] = {
        { "the next level", [](NbEngine& e) -> std::string& { return e.NextLevelName; } },
        { "the music", [](NbEngine& e) -> std::string& { return e.BckMusicFile; } },
        { "the level script", [](NbEngine& e) -> std::string& { return e.LevelScriptName; } },
        { "a texture's image",
            [](NbEngine& e) -> std::string& { return e.Textures.at(3)->FileName; } },
        { "an entity's image",
            [&](NbEngine& e) -> std::string& { return entity(4)(e).TextureFileName; } },
        { "an entity's script",
            [&](NbEngine& e) -> std::string& { return entity(4)(e).ScriptFileName; } },
        { "an entity's sound",
            [&](NbEngine& e) -> std::string& { return entity(4)(e).SoundFileName; } },
        { "an animation library",
            [&](NbEngine& e) -> std::string& {
                return static_cast<NbAnimateEntity&>(entity(5)(e)).LibraryFileName;
            } },
        { "a font",
            [&](NbEngine& e) -> std::string& {
                return static_cast<NbInterfaceEntity&>(entity(6)(e)).FontFile;
            } },
    };
    // Every name the level read, however it got there: none may be longer than a data
    // file's name.
    const auto longestName = [](NbEngine& e) {
        size_t longest
            = std::max({ e.NextLevelName.size(), e.BckMusicFile.size(), e.LevelScriptName.size() });
        for (const auto& [id, texture] : e.Textures)
            longest = std::max(longest, texture->FileName.size());
        for (const auto& [id, en] : e.Entities) {
            longest = std::max({ longest, en->TextureFileName.size(), en->ScriptFileName.size(),
                en->SoundFileName.size() });
            if (const auto* animate = dynamic_cast<const NbAnimateEntity*>(en.get()))
                longest = std::max(longest, animate->LibraryFileName.size());
            if (const auto* text = dynamic_cast<const NbInterfaceEntity*>(en.get()))
                longest = std::max(longest, text->FontFile.size());
        }
        return longest;
    };
    fs::create_directory("levels");
    int levels = 0;
    for (const auto& field : fields) {
        // The two lengths straddle NbLongestDataName. The first must be read as a name, and the
        // second must end the read.
        for (const size_t length : { size_t { 32767 }, size_t { 32768 } }) {
            SCOPED_TRACE(std::string(field.Name) + ", " + std::to_string(length) + " bytes");
            const std::string name(length, 'n');
            // The long name is set on the fixture's engine only for the save, then put back, so
            // the next case starts clean.
            std::string& stored = field.Of(Engine);
            const std::string before = stored;
            stored = name;
            // A file is named once in the program's life: each case has its own.
            const std::string file = "levels/" + std::to_string(++levels) + ".level";
            // The saved level is compressed as on disk, because ReadLevelFile reads that form.
            Dir.Write(file, Compress(Saved(Engine), wxZLIB_ZLIB));
            field.Of(Engine) = before;

            // Diagnostics are cleared, so the failing read must add exactly one line.
            Core.Diagnostics.clear();
            NbGame other;
            const bool read = other.Engine.ReadLevelFile(file);
            // The read succeeds only at or below the limit.
            EXPECT_EQ(read, length <= NbLongestDataName);
            if (read) {
                EXPECT_EQ(field.Of(other.Engine), name);
                continue;
            }
            EXPECT_EQ(Core.Diagnostics,
                std::vector<std::string> {
                    "nbengine: data file " + file + ": damaged or cannot be read" });
            // After a refused read, no stored name exceeds the limit.
            EXPECT_LE(longestName(other.Engine), NbLongestDataName);
            // Damage is told through Diagnostics, never through a message box.
            EXPECT_TRUE(Core.Messages.empty());
        }
    }
}

TEST_F(LevelFile, SmallRecordsClaimingHugeImagesAreReadWithoutPixels)
{
    // Each record claims a 2048 x 2048 image (16 MiB) but stores four bytes of it: none is
    // blown up to the size it claims.
    Core.EditorMode = 1;
    RecordBytes r = Header(10);
    // Ten texture records follow. Each claims 2048 x 2048 pixels, which is 16 MiB, and 160 MiB for
    // all ten.
    r.U32(10);
    // clang-format off
    for (int32_t id = 1; id <= 10; ++id)
        r.I32(id).I32(2048).I32(2048).I32(2048).I32(2048).U32(4).I32(-1).Str("").I32(id).I32(0)
            .I32(0).Byte(0).Byte(0).Byte(0).Byte(1);
    // clang-format on
    r.U32(0).U32(0).U32(0);
    LevelData(r);
    EXPECT_TRUE(Load(Engine, r.Bytes));
    ASSERT_EQ(Engine.Textures.size(), 10u);
    // No texture keeps pixels, because four bytes cannot fill the image its record claims.
    for (const auto& [id, texture] : Engine.Textures)
        EXPECT_FALSE(texture->Pixels) << id;
}

TEST_F(LevelFile, BytesAfterTheLastRecordOfALongFileAreNeverInflated)
{
    // A level followed by zeros whose zlib checksum is wrong: inflating everything would
    // find the damage, so a file read whole first is refused, while one too long for that
    // is read only as far as its records go.
    Core.EditorMode = 1;
    AddEntity(Engine.Entities, 4);
    // The level holds one entity, so a successful read can be seen through FindEntity(4).
    const std::string level = Saved(Engine);
    const struct {
        const char* Name;
        size_t Padding;
        bool Read;
    } cases[] = {
        { "a short file is checked whole", 1 << 20, false },
        { "a long one only as far as its records", 40 << 20, true },
    };
    fs::create_directory("levels");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string file = Compress(level + std::string(c.Padding, '\0'), wxZLIB_ZLIB);
        // Flipping the last byte spoils the zlib trailer's Adler-32 checksum, while every record
        // byte stays intact.
        file.back() = static_cast<char>(~file.back());
        Dir.Write("levels/padded.level", file);
        Core.Diagnostics.clear();
        NbGame other;
        // The 1 MiB padding is refused because its checksum is verified. The 40 MiB padding is
        // accepted because reading stops after the records.
        EXPECT_EQ(other.Engine.ReadLevelFile("levels/padded.level"), c.Read);
        EXPECT_EQ(other.Engine.FindEntity(4) != nullptr, c.Read);
        // A refused file leaves exactly one diagnostic, and an accepted one leaves none.
        EXPECT_EQ(Core.Diagnostics.size(), c.Read ? 0u : 1u);
    }
}

TEST_F(LevelFile, ALongLevelIsReadThroughAndAClosingWindowEndsTheReadUntold)
{
    // One texture whose pixels alone need 32 MiB, well past what is read ahead.
    Core.EditorMode = 1;
    // The pixels need 4096 * 2048 * 4 = 33,554,432 bytes (32 MiB).
    constexpr uint32_t pixelBytes = 4096 * 2048 * 4;
    RecordBytes r = Header(10);
    r.U32(1).I32(1).I32(4096).I32(2048).I32(4096).I32(2048).U32(pixelBytes);
    r.Raw(std::string(pixelBytes, '\x01'));
    // The rest of the record is an empty name, the parent id, two zeros and the four flag bytes.
    r.Str("").I32(1).I32(0).I32(0).Byte(0).Byte(0).Byte(0).Byte(1);
    // Zero tiles, entities and effects are written.
    r.U32(0).U32(0).U32(0);
    LevelData(r);
    fs::create_directory("levels");
    Dir.Write("levels/big.level", Compress(r.Bytes, wxZLIB_ZLIB));

    for (const bool closing : { false, true }) {
        SCOPED_TRACE(closing ? "the window closes while it is read" : "read through");
        Core.Messages.clear();
        NbGame other;
        int pumped = 0;
        // The engine calls EventPump during a long read. Setting CloseRequested inside it must end
        // the read.
        other.Engine.EventPump = [&] {
            ++pumped;
            if (closing)
                other.Engine.CloseRequested = 1;
        };
        // A closing window makes the read fail, while a read left alone succeeds.
        EXPECT_EQ(other.Engine.ReadLevelFile("levels/big.level"), !closing);
        EXPECT_GT(pumped, 0) << "the window's events are let through during the read";
        // Nothing from the cut-off read is kept, not even the texture.
        EXPECT_EQ(other.Engine.Textures.size(), closing ? 0u : 1u);
        EXPECT_TRUE(Core.Messages.empty()) << "nothing to tell a user who is closing";
    }
}

TEST_F(LevelFile, FilesOnDiskRoundTripThroughTheDataFilesInZlibOrGzip)
{
    Core.EditorMode = 1;
    AddTexture(3, "gfx/a.tga");
    AddEntity(Engine.Entities, 4).TextureId = 3;
    Engine.NextLevelName = "two";
    const std::string level = Saved(Engine);
    fs::create_directory("levels");
    ASSERT_TRUE(Engine.WriteLevelFile("levels/one.level", false));
    // The same level is written by hand as a gzip stream, so the reader must accept both container
    // formats.
    Dir.Write("levels/gz.level", Compress(level, wxZLIB_GZIP));

    // The second name differs from the file on disk in case and in separator, yet it must still
    // find that file.
    for (const char* name : { "levels/one.level", "LEVELS\\Gz.Level" }) {
        SCOPED_TRACE(name);
        NbGame other;
        ASSERT_TRUE(other.Engine.ReadLevelFile(name));
        EXPECT_EQ(Saved(other.Engine), level);
    }
    // A missing file fails quietly, with no message box.
    EXPECT_FALSE(Engine.ReadLevelFile("levels/missing.level"));
    EXPECT_TRUE(Core.Messages.empty());

    // A damaged stream and a level cut short are reported with their names.
    std::string cut = Compress(level.substr(0, level.size() - 3), wxZLIB_ZLIB);
    Dir.Write("levels/cut.level", cut);
    std::string garbled = Compress(level, wxZLIB_ZLIB);
    // One flipped byte in the middle of the stream damages the compressed data.
    garbled[garbled.size() / 2] ^= 0x55;
    Dir.Write("levels/garbled.level", garbled);
    // This is half a compressed stream, cut off before its end.
    Dir.Write("levels/short.level", garbled.substr(0, garbled.size() / 2));
    for (const char* name : { "levels/cut.level", "levels/garbled.level", "levels/short.level" }) {
        SCOPED_TRACE(name);
        Core.Diagnostics.clear();
        NbGame other;
        EXPECT_FALSE(other.Engine.ReadLevelFile(name));
        EXPECT_EQ(Core.Diagnostics,
            std::vector<std::string>(
                { std::string("nbengine: data file ") + name + ": damaged or cannot be read" }));
        EXPECT_TRUE(Core.Messages.empty()) << "no box holds the game";
    }
}

TEST_F(LevelFile, WritingKeepsTheOldFileAsABackupOnlyOnceTheNewOneIsChecked)
{
    Core.EditorMode = 1;
    fs::create_directory("levels");
    // Both an old level and an older backup exist, so the save must replace the backup with the
    // old level.
    Dir.Write("levels/castle.level", "old level");
    Dir.Write("levels/castle.bak", "older backup");
    ASSERT_TRUE(Engine.WriteLevelFile("levels/castle.level", true));
    EXPECT_EQ(NbTempDir::Read(Dir / "levels/castle.bak"), "old level");
    NbGame other;
    ASSERT_TRUE(other.Engine.ReadLevelFile("levels/castle.level"));
    // Only the level and its backup remain in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator("levels"), fs::directory_iterator()), 2)
        << "no temporary file is left";

    // A level whose file cannot be written whole leaves the files as they were.
    Core.EditorMode = 1;
    // 256 x 256 random pixels give 262,144 bytes that compress poorly, which is far above the 64
    // KiB limit.
    AddTexture(3, "gfx/noise.tga", 256, 256);
    std::mt19937 noise(5); // pixels that do not compress
    for (size_t i = 0; i < Engine.FindTexture(3)->PixelBytes(); ++i)
        Engine.FindTexture(3)->Pixels[i] = static_cast<uint8_t>(noise());
    const std::string written = NbTempDir::Read(Dir / "levels/castle.level");
    {
        // The file size limit lasts only for this scope, so the later writes are unaffected.
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(Engine.WriteLevelFile("levels/castle.level", true));
    }
    // A write that cannot finish leaves the level as it was and does not touch the backup.
    EXPECT_EQ(NbTempDir::Read(Dir / "levels/castle.level"), written);
    EXPECT_EQ(NbTempDir::Read(Dir / "levels/castle.bak"), "old level") << "no backup made";
    EXPECT_EQ(std::distance(fs::directory_iterator("levels"), fs::directory_iterator()), 2);
    Core.Messages.clear();
    // A missing folder is reported in a message box that names the file.
    EXPECT_FALSE(Engine.WriteLevelFile("nofolder/castle.level", true));
    EXPECT_EQ(MessageTexts(),
        std::vector<std::string>({ "Cannot write the level file nofolder/castle.level." }));
    EXPECT_EQ(NbTempDir::Read(Dir / "levels/castle.bak"), "old level");
}

TEST_F(LevelFile, ALevelLoadedOutsideTheEditorIsNotSavedWithoutItsPixels)
{
    Core.EditorMode = 1;
    AddTexture(3, "gfx/a.tga");
    const std::string level = Saved(Engine);
    Core.EditorMode = 0;
    // A load outside the editor keeps no pixels.
    ASSERT_TRUE(Load(Engine, level));
    ASSERT_FALSE(Engine.FindTexture(3)->Pixels) << "play keeps only the renderer texture";

    Core.EditorMode = 1;
    Dir.Write("good.level", "keep me");
    // A save back in the editor is refused with a message, because the textures have nothing to
    // write.
    EXPECT_FALSE(Engine.WriteLevelFile("good.level", true));
    ASSERT_EQ(Core.Messages.size(), 1u);
    EXPECT_NE(Core.Messages[0].Text.find("no pixels"), std::string::npos);
    // The existing file stays, and no backup is made.
    EXPECT_EQ(NbTempDir::Read(Dir / "good.level"), "keep me");
    EXPECT_FALSE(fs::exists(Dir / "good.bak"));
}

TEST_F(LevelFile, AKillBeforeTheLastRenameLeavesTheOldLevelAtItsName)
{
    Core.EditorMode = 1;
    AddTexture(3, "gfx/a.tga");
    fs::create_directory("levels");
    Dir.Write("levels/castle.level", "old level");
    {
        // The new file never takes the name, as when the program dies just before.
        NbFailingRename killed(Dir / "levels/castle.level");
        EXPECT_FALSE(Engine.WriteLevelFile("levels/castle.level", true));
    }
    EXPECT_EQ(NbTempDir::Read(Dir / "levels/castle.level"), "old level");

    Core.Messages.clear();
    // A later normal write still succeeds and backs up the old level.
    ASSERT_TRUE(Engine.WriteLevelFile("levels/castle.level", true));
    EXPECT_EQ(NbTempDir::Read(Dir / "levels/castle.bak"), "old level");
    NbGame other;
    ASSERT_TRUE(other.Engine.ReadLevelFile("levels/castle.level"));
    EXPECT_NE(other.Engine.FindTexture(3), nullptr);
}

TEST_F(LevelFile, ImagesTheReaderWouldRefuseAreRefusedWhenSaving)
{
    Core.EditorMode = 1;
    // The limit is 8192 pixels on either side. The case at exactly 8192 is saved, while 8193 in
    // either dimension is refused.
    const struct {
        int32_t Width, Height;
        bool Saved;
    } cases[] = {
        { 8192, 1, true },
        { 8193, 1, false },
        { 2, 8193, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        // Textures are cleared between cases, so only the texture under check is saved.
        Engine.Textures.clear();
        Engine.TextureIds.clear();
        Core.Messages.clear();
        Dir.Write("wide.level", "old level");
        AddTexture(3, "gfx/wide.tga", c.Width, c.Height);
        // A refused save names the image and the limit, and keeps the old file.
        EXPECT_EQ(Engine.WriteLevelFile("wide.level", true), c.Saved);
        if (c.Saved) {
            EXPECT_TRUE(Core.Messages.empty());
            NbGame other;
            ASSERT_TRUE(other.Engine.ReadLevelFile("wide.level")) << "read back as written";
            ASSERT_NE(other.Engine.FindTexture(3), nullptr);
            EXPECT_EQ(other.Engine.FindTexture(3)->Width, c.Width);
        } else {
            ASSERT_EQ(Core.Messages.size(), 1u);
            EXPECT_NE(Core.Messages[0].Text.find("gfx/wide.tga"), std::string::npos);
            EXPECT_NE(Core.Messages[0].Text.find("8192"), std::string::npos);
            EXPECT_EQ(NbTempDir::Read(Dir / "wide.level"), "old level");
        }
    }
}

TEST_F(LevelFile, ASubTextureStoredWithoutPixelsIsSavedAgainFromTheEditor)
{
    Core.EditorMode = 1;
    AddTexture(3, "gfx/sheet.tga", 4, 4).Optimized = true;
    NbTexture& part = AddTexture(4, "gfx/part.tga", 2, 2);
    part.ParentId = 3;
    part.ParentX = 1;
    part.ParentY = 1;
    // The sub-texture has no pixels of its own, so it is saved without them.
    part.Pixels.reset(); // drawn from its parent's texture
    const std::string level = Saved(Engine);

    NbGame other;
    ASSERT_TRUE(Load(other.Engine, level));
    // After the load, the sub-texture still has no pixels.
    ASSERT_FALSE(other.Engine.FindTexture(4)->Pixels);
    // The editor saves it again without a "no pixels" refusal.
    EXPECT_TRUE(other.Engine.WriteLevelFile("sub.level", false));
    EXPECT_TRUE(Core.Messages.empty()) << ::testing::PrintToString(MessageTexts());
    NbGame third;
    ASSERT_TRUE(third.Engine.ReadLevelFile("sub.level"));
    // A third read of that file writes the same bytes as the first level.
    EXPECT_EQ(Saved(third.Engine), level);
}

TEST_F(LevelFile, SaveWithPromptCompletesTheNameAsksAndKeepsABackup)
{
    Core.EditorMode = 1;
    fs::create_directory("levels");
    Dir.Write("levels/castle.level", "old");
    // Each case gives a level name, the answers given in order, the questions expected and whether
    // the file changed.
    const struct {
        const char* Name;
        std::vector<int> Answers;
        std::vector<std::string> Asked;
        bool Written;
    } cases[] = {
        { "castle", { wxNO }, { "Level modified. Save?" }, false },
        { "castle", { wxYES, wxNO }, { "Level modified. Save?", "Owerwrite Level?" }, false },
        { "castle", { wxYES, wxYES }, { "Level modified. Save?", "Owerwrite Level?" }, true },
        { "levels/new.level", { wxYES }, { "Level modified. Save?" }, true },
    };
    std::vector<int> answers;
    // The handler records each question and answers it from the list in order. Once the list runs
    // out, it answers wxNO.
    Core.SetMessageHandler([&](const wxString& text, const wxString& caption, long style) {
        Core.Messages.push_back({ text.ToStdString(), caption.ToStdString(), style });
        const size_t asked = Core.Messages.size() - 1;
        return asked < answers.size() ? answers[asked] : wxNO;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Core.Messages.clear();
        answers = c.Answers;
        Engine.LevelFileName = c.Name;
        Engine.SaveLevelWithPrompt();
        EXPECT_EQ(MessageTexts(), c.Asked);
        const std::string path = Engine.LevelFileName;
        // Each question's caption is the completed path.
        EXPECT_EQ(Core.Messages[0].Caption, path);
        // The bare name "castle" is completed to "levels/castle.level", while a full path is kept
        // as given.
        EXPECT_EQ(path, std::string(c.Name) == "castle" ? "levels/castle.level" : c.Name);
        // A written file no longer holds "old".
        EXPECT_EQ(NbTempDir::Read(Dir / path) != "old", c.Written);
    }
    // The first overwrite of castle kept the file's earlier content as its backup.
    EXPECT_EQ(NbTempDir::Read(Dir / "levels/castle.bak"), "old");

    // Outside the editor, or without a file name, nothing is asked.
    Core.Messages.clear();
    // Outside the editor, SaveLevelWithPrompt asks nothing.
    Core.EditorMode = 0;
    Engine.SaveLevelWithPrompt();
    Core.EditorMode = 1;
    // With no file name, it asks nothing either.
    Engine.LevelFileName.clear();
    Engine.SaveLevelWithPrompt();
    EXPECT_TRUE(Core.Messages.empty());
}
