// The engine object: defaults, clearing a level, the context it gives the world model and
// the script host, selectors, the image registry and entity creation.
#include <filesystem>
#include <vector>

#include "core/tga.h"
#include "script/script.h"
#include "script/script_environment.h"
#include "tests/engine/engine_fixture.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity_registry.h"
#include "world/interface_entity.h"
#include "world/spatial_index.h"
#include "world/world_context.h"

namespace {

// A TGA of width x height pixels, all of one colour, in the test's data folder.
void WriteImage(
    const std::string& name, uint16_t width, uint16_t height, uint8_t red, uint8_t alpha = 255)
{
    // Four bytes per pixel, the red value first: the registry test later finds this red value at
    // Pixels[0]. A 3 x 2 image gives 24 bytes.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), { red, 20, 30, alpha });
    // ASSERT_TRUE inside a helper returns only from the helper, so a failed write marks the test
    // failed but the calling test goes on.
    ASSERT_TRUE(WriteTga(name, width, height, pixels.data(), true));
}

} // namespace

using EngineObject = EngineTest;
// A separate engine, not the fixture's, so nothing the fixture sets up can shift these defaults.
TEST_F(EngineObject, AFreshEngineHoldsItsDefaults)
{
    NbEngine engine;
    EXPECT_EQ(engine.LevelVersion, 10);
    EXPECT_EQ(engine.NextId, 1);
    EXPECT_EQ(engine.NextMaskId, 1);
    EXPECT_EQ(engine.LevelParam1, 0);
    EXPECT_EQ(engine.LevelParam2, 0);
    EXPECT_EQ(engine.LevelParam3, 5000);
    EXPECT_EQ(engine.LevelParam4, 5000);
    EXPECT_EQ(engine.BckMusicParam, 100);
    EXPECT_EQ(engine.BckMusicExtra, -1);
    EXPECT_EQ(engine.BackgroundColour.Red, 0);
    EXPECT_EQ(engine.BackgroundColour.Green, 128);
    EXPECT_EQ(engine.BackgroundColour.Blue, 0);
    EXPECT_EQ(engine.CurrentDirection, -1);
    // One sum checks all four flags at once, so a failure shows only the total, not which flag was
    // set.
    EXPECT_EQ(engine.Running + engine.Paused + engine.Started + engine.NextLevelRequest, 0);
    EXPECT_TRUE(engine.Textures.empty() && engine.Tiles.empty() && engine.Entities.empty()
        && engine.Effects.empty() && engine.SelectedEntities.empty() && engine.Selectors.empty()
        && engine.TextureIds.empty());
    EXPECT_EQ(engine.LevelScript, nullptr);
    EXPECT_EQ(engine.PauseScript, nullptr);
    EXPECT_FALSE(engine.IsRunning());
}

// Fills every part of a level, including ids and pointers held elsewhere (camera, frame list,
// spatial index, selectors, animation cache), then checks what ClearLevel deletes, what it resets
// to its defaults and what it keeps.
TEST_F(EngineObject, ClearingDeletesTheLevelAndKeepsMusicSelectorsAndCounters)
{
    // The registry may already count entities made outside this test, so the check below is
    // against this baseline plus what the test adds.
    const size_t liveBefore = GetEntityRegistry().LiveCount();
    for (int32_t id : { 1, 2, 3, 4 })
        AddTexture(id, "t" + std::to_string(id) + ".tga");
    for (int32_t id : { 10, 11, 12 })
        AddEntity(Engine.Tiles, id).Image = Engine.FindTexture(1);
    for (int32_t id : { 20, 21, 22, 23, 24 })
        AddEntity(Engine.Entities, id).MaskImage = Engine.FindTexture(2);
    for (int32_t id : { 30, 31 })
        AddEntity(Engine.Effects, id);
    Engine.SelectedEntities[20] = Engine.FindEntity(20);
    Engine.Add2Selector("enemies", 21);
    // An id with no entity behind it: it outlives the clearing, while id 21, whose entity is
    // deleted, leaves the selector.
    Engine.Add2Selector("enemies", 999); // names no entity
    Engine.LevelScript = new NbScript();
    Engine.PauseScript = new NbScript();
    Engine.BckMusicFile = "music/theme.ogg";
    Engine.BckMusicParam = 70;
    Engine.Modified = 1;
    Engine.NextLevelRequest = 1;
    Engine.NextId = 60;
    Engine.Running = Engine.Started = Engine.Paused = 1;
    Engine.LevelParam1 = 9;
    Engine.LevelParam3 = 1;
    Engine.TimeOut = 5;
    Engine.FadeOutLeft = 700;
    Engine.KeyUp = Engine.AnyInput = 1;
    Engine.ButtonDown[4] = 1;
    Engine.CurrentDirection = 9000;
    Engine.LevelFileName = "levels/a.level";
    Engine.NextLevelName = "b";
    Engine.BackgroundColour = { 1, 2, 3 };
    // The frame list holds a raw pointer to entity 21, so clearing must empty it.
    Game.VisibleEntities.push_back(Engine.FindEntity(21));
    NbEntity* followed = Engine.FindEntity(20);
    followed->X = 300;
    // The camera follows an entity at x 300 with offset 4; once cleared, its x is 4, the offset
    // kept and the followed entity dropped.
    Game.ActiveCamera->SetFollowedEntity(followed);
    Game.ActiveCamera->OffsetX = 4;
    for (auto& [id, entity] : Engine.Entities)
        GetSpatialIndex().Insert(*entity);
    GetAnimLibraryCache().Insert("anim/hero.ani", std::make_shared<NbAnimLibrary>());
    // 3 tiles + 5 entities + 2 effects = 10 live entities.
    ASSERT_EQ(GetEntityRegistry().LiveCount(), liveBefore + 10);

    EXPECT_TRUE(Engine.ClearLevel());

    EXPECT_EQ(GetEntityRegistry().LiveCount(), liveBefore) << "every entity deleted";
    EXPECT_TRUE(Engine.Textures.empty() && Engine.Tiles.empty() && Engine.Entities.empty()
        && Engine.Effects.empty() && Engine.SelectedEntities.empty() && Engine.MaskTextures.empty()
        && Engine.TextureIds.empty());
    EXPECT_TRUE(Game.VisibleEntities.empty());
    EXPECT_EQ(Engine.LevelScript, nullptr);
    EXPECT_EQ(Engine.PauseScript, nullptr);
    EXPECT_EQ(Engine.NextId, 1);
    EXPECT_EQ(Engine.Running + Engine.Started + Engine.Paused, 0);
    EXPECT_EQ(Engine.LevelParam1, 0);
    EXPECT_EQ(Engine.LevelParam3, 5000);
    EXPECT_EQ(Engine.TimeOut, 0);
    EXPECT_EQ(Engine.FadeOutLeft, 0);
    EXPECT_EQ(Engine.KeyUp + Engine.AnyInput + Engine.ButtonDown[4], 0);
    EXPECT_EQ(Engine.CurrentDirection, -1);
    EXPECT_EQ(Engine.LevelFileName, "");
    EXPECT_EQ(Engine.NextLevelName, "");
    EXPECT_EQ(Engine.BackgroundColour.Green, 128);
    EXPECT_EQ(Game.ActiveCamera->GetFollowedEntity(), nullptr);
    EXPECT_EQ(Game.ActiveCamera->GetPosX(), 4) << "at (0, 0, 0), the offsets kept";
    EXPECT_EQ(Game.ActiveCamera->GetPosY(), 0);
    EXPECT_EQ(GetSpatialIndex().FiledCount(), 0u);
    EXPECT_EQ(GetAnimLibraryCache().Size(), 0u) << "libraries are read again for each level";

    EXPECT_EQ(Engine.BckMusicFile, "music/theme.ogg") << "music stays";
    EXPECT_EQ(Engine.BckMusicParam, 70);
    EXPECT_EQ(Engine.Modified, 1);
    EXPECT_EQ(Engine.NextLevelRequest, 1);
    ASSERT_EQ(Engine.Selectors.count("enemies"), 1u) << "the selector stays";
    EXPECT_EQ(Engine.GetSelector("enemies"), NbSelector({ 999 }))
        << "without the deleted entity's id";
    // Counters is iterated as it stands after clearing, so every entry it still holds must read 0.
    for (const auto& [index, count] : Engine.Counters)
        EXPECT_EQ(count, 0) << "counter " << index;
}

// While an NbGame lives, the global world context and script environment are its engine's; when it
// is destroyed they return to the previous ones.
TEST_F(EngineObject, IsTheWorldContextAndScriptEnvironmentWhileItLives)
{
    NbWorldContext* before = &GetWorldContext();
    NbScriptEnvironment* environmentBefore = &GetScriptEnvironment();
    {
        NbGame other;
        NbEngine& engine = other.Engine;
        EXPECT_EQ(&GetWorldContext(), &engine.WorldContext());
        EXPECT_EQ(&GetScriptEnvironment(), &engine.ScriptEnvironment());

        // Id 0 asks for the next id: the fresh engine gives 1, so TakeNextId then answers 2 and
        // leaves NextId at 3.
        NbEntity& entity = *engine.CreateEntityOfType(0, nullptr, 0);
        entity.X = 40;
        entity.Y = -7;
        EXPECT_EQ(GetWorldContext().FindLevelEntity(entity.Id), &entity);
        EXPECT_EQ(GetWorldContext().TakeNextId(), 2);
        EXPECT_EQ(engine.NextId, 3);
        GetWorldContext().MarkLevelModified();
        EXPECT_EQ(engine.Modified, 1);
        other.DefaultFont = 6;
        EXPECT_EQ(GetWorldContext().DefaultFont(), 6);
        // One entity was created, so counter 0 reads 1.
        EXPECT_EQ(engine.Counters[0], 1) << "the entity counts in this level";

        NbScriptEnvironment& environment = GetScriptEnvironment();
        EXPECT_FALSE(environment.IsRunning());
        engine.Running = 1;
        EXPECT_TRUE(environment.IsRunning());
        engine.Paused = 1;
        EXPECT_TRUE(environment.IsPaused());
        engine.PauseScript = new NbScript();
        EXPECT_EQ(environment.PauseScript(), engine.PauseScript);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(environment.EntityPosition(entity.GetHandle(), x, y));
        EXPECT_EQ(x, 40);
        EXPECT_EQ(y, -7);
        // EngineHandle names the engine, not an entity, so there is no position to answer.
        EXPECT_FALSE(environment.EntityPosition(NbEntityRegistry::EngineHandle, x, y));
        EXPECT_EQ(engine.ScriptOwnerHandle(), NbEntityRegistry::EngineHandle);
    }
    EXPECT_EQ(&GetWorldContext(), before);
    EXPECT_EQ(&GetScriptEnvironment(), environmentBefore);
}

// Erasing the map entry destroys the entity it owns; the destruction is what unhooks it from the
// camera, the frame list and the spatial index.
TEST_F(EngineObject, ADestroyedEntityLeavesTheCamerasAndTheFramesList)
{
    NbEntity* entity = Engine.CreateEntityOfType(0, nullptr, 0);
    entity->X = 50;
    Game.ActiveCamera->SetFollowedEntity(entity);
    Game.VisibleEntities = { entity };
    GetSpatialIndex().Insert(*entity);
    Engine.Entities.erase(entity->Id);
    EXPECT_EQ(Game.ActiveCamera->GetFollowedEntity(), nullptr);
    EXPECT_EQ(Game.ActiveCamera->GetPosX(), 50) << "the view stays where it was";
    EXPECT_TRUE(Game.VisibleEntities.empty());
    EXPECT_EQ(GetSpatialIndex().CountCellsHolding(entity), 0);
}

// Texture 2 is a sub-texture of 1, and 3 is a mask; only the tile uses 1, 2 and 3, and only the
// other entity uses 4.
TEST_F(EngineObject, ClearingTilesDeletesThemWithTheTexturesTheyUse)
{
    AddTexture(1, "parent.tga");
    NbTexture& sub = AddTexture(2, "sub.tga");
    sub.ParentId = 1;
    AddTexture(3, "mask_mask.tga");
    AddTexture(4, "entity.tga");
    NbEntity& tile = AddEntity(Engine.Tiles, 5);
    tile.Image = &sub;
    tile.MaskImage = Engine.FindTexture(3);
    AddEntity(Engine.Entities, 6).Image = Engine.FindTexture(4);

    Engine.ClearTiles();
    EXPECT_TRUE(Engine.Tiles.empty());
    // Of the four textures only 4 stays: the tile's image 2, its parent 1 and its mask 3 all go.
    EXPECT_EQ(Engine.Textures.size(), 1u);
    EXPECT_NE(Engine.FindTexture(4), nullptr);
    EXPECT_EQ(Engine.TextureIds.count("sub.tga"), 1u) << "names stay registered";
    EXPECT_EQ(Engine.Entities.size(), 1u);
}

using Selectors = EngineTest;
// Counting and removing must not file an empty selector; only GetSelector does.
TEST_F(Selectors, HoldIdsOnceAndCountWithoutCreating)
{
    EXPECT_EQ(Engine.GetSelectorCount("enemies"), 0u);
    EXPECT_TRUE(Engine.Selectors.empty()) << "counting creates nothing";
    EXPECT_FALSE(Engine.RemoveFromSelector("enemies", 12));
    EXPECT_TRUE(Engine.Selectors.empty()) << "removing creates nothing";

    Engine.Add2Selector("enemies", 12);
    Engine.Add2Selector("enemies", 12);
    // Adding 12 twice leaves one 12, and 0 is stored as an ordinary id, so the count is 2.
    Engine.Add2Selector("enemies", 0);
    Engine.Add2Selector("Enemies", 13);
    EXPECT_EQ(Engine.GetSelectorCount("enemies"), 2u);
    EXPECT_EQ(Engine.GetSelectorCount("Enemies"), 1u) << "names are exact";
    EXPECT_TRUE(Engine.RemoveFromSelector("enemies", 12));
    EXPECT_FALSE(Engine.RemoveFromSelector("enemies", 12));
    EXPECT_EQ(Engine.GetSelectorCount("enemies"), 1u);

    EXPECT_TRUE(Engine.GetSelector("doors").empty());
    EXPECT_EQ(Engine.Selectors.count("doors"), 1u) << "asking for a selector files it";
}

// Checks that destroying an entity removes its id from every selector and from the selection, and
// that loading another level keeps the selectors themselves.
TEST_F(Selectors, LoseTheIdsOfDestroyedEntitiesAndLiveAcrossLevels)
{
    NbEntity& kept = *Engine.CreateEntityOfType(0, nullptr, 0);
    NbEntity& doomed = *Engine.CreateEntityOfType(0, nullptr, 0);
    Engine.Add2Selector("items", kept.Id);
    Engine.Add2Selector("items", doomed.Id);
    Engine.Add2Selector("doors", doomed.Id);
    Engine.SelectedEntities[doomed.Id] = &doomed;

    // The entity is taken out of the map before it is destroyed, so the reset, not the erase, is
    // what drops its id from the selectors.
    std::unique_ptr<NbEntity> owned = std::move(Engine.Entities[doomed.Id]);
    const int32_t doomedId = doomed.Id;
    Engine.Entities.erase(doomedId);
    owned.reset();
    EXPECT_EQ(Engine.GetSelector("items"), NbSelector({ kept.Id }));
    EXPECT_EQ(Engine.GetSelectorCount("doors"), 0u);
    EXPECT_EQ(Engine.SelectedEntities.count(doomedId), 0u) << "nor is it selected";

    // A level of its own, saved and loaded back, replaces the level: the selectors stay.
    std::string empty;
    {
        // A fresh engine saves an empty level; loading those bytes into Engine replaces its level.
        NbEngine other;
        empty = Saved(other);
    }
    // An id with no entity behind it, added just before the load, survives the load.
    Engine.Add2Selector("score", 7);
    ASSERT_TRUE(Load(Engine, empty));
    EXPECT_EQ(Engine.GetSelector("score"), NbSelector({ 7 }));
    EXPECT_EQ(Engine.Selectors.count("items"), 1u);
    EXPECT_EQ(Engine.GetSelectorCount("items"), 0u) << "the entity went with its level";
}

using ImageRegistry = EngineTest;
// The whole name is lower-cased and "_mask" goes before the extension of the last path part. A dot
// in a folder name or a leading dot is no extension, "\\" also separates folders, and a name
// already ending in "_mask" keeps it.
TEST_F(ImageRegistry, MaskFileNamesFollowTheCompanionRule)
{
    const struct {
        const char* Name;
        const char* Mask;
    } cases[] = {
        { "Anim/Hero.TGA", "anim/hero_mask.tga" },
        { "anim/hero_mask.tga", "anim/hero_mask.tga" },
        { "HERO", "hero_mask" },
        { "", "" },
        { "gfx\\Tree.tga", "gfx\\tree_mask.tga" },
        { "my.folder/tree", "my.folder/tree_mask" },
        { "a/.hidden", "a/.hidden_mask" },
        { "mask", "mask_mask" },
        { "levels/", "levels/_mask" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NbEngine::GetMaskFileName(c.Name), c.Mask) << c.Name;
}

// The first argument is the file name, the second a fallback answered for an empty name, the third
// a reload flag.
TEST_F(ImageRegistry, LoadsEachNameOnceAndRegistersItUnderItsExactSpelling)
{
    WriteImage("gfx/tree.tga", 3, 2, 200);
    WriteImage("gfx/Tree.tga", 5, 1, 100);
    const int32_t nextId = Engine.NextId;

    NbTexture fallback;
    // An empty name answers the fallback (here null) without registering anything or taking an id.
    EXPECT_EQ(Engine.GetOrLoadImage("", nullptr, false, false), nullptr);
    EXPECT_EQ(Engine.GetOrLoadImage("", &fallback, true, true), &fallback);
    EXPECT_TRUE(Engine.Textures.empty() && Engine.TextureIds.empty());
    EXPECT_EQ(Engine.NextId, nextId);

    // The first load takes the next id; the width 3 is rounded up to a texture width of 4.
    NbTexture* tree = Engine.GetOrLoadImage("gfx/tree.tga", nullptr, false, false);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Id, nextId);
    EXPECT_EQ(tree->FileName, "gfx/tree.tga");
    EXPECT_EQ(tree->Width, 3);
    EXPECT_EQ(tree->TextureWidth, 4);
    ASSERT_TRUE(tree->Pixels);
    EXPECT_EQ(tree->Pixels[0], 200);
    EXPECT_TRUE(tree->AlphaTest);
    EXPECT_FALSE(tree->Mask);

    // The second request does not read the file again.
    WriteImage("gfx/tree.tga", 3, 2, 50);
    EXPECT_EQ(Engine.GetOrLoadImage("gfx/tree.tga", nullptr, false, false), tree);
    EXPECT_EQ(tree->Pixels[0], 200);
    // A reload refills the same texture under the same id.
    EXPECT_EQ(Engine.GetOrLoadImage("gfx/tree.tga", nullptr, true, false), tree);
    EXPECT_EQ(tree->Id, nextId);
    EXPECT_EQ(tree->Pixels[0], 50);

    NbTexture* upper = Engine.GetOrLoadImage("gfx/Tree.tga", nullptr, false, false);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, tree) << "another spelling is another texture";
    EXPECT_EQ(upper->Id, nextId + 1);

    // A missing file still gets a registered texture, with no pixels and handle -1, and a second
    // request answers that same texture.
    NbTexture* missing = Engine.GetOrLoadImage("nothere.tga", nullptr, false, false);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->Pixels);
    EXPECT_EQ(missing->Handle, -1);
    EXPECT_EQ(Engine.TextureIds.at("nothere.tga"), missing->Id);
    EXPECT_EQ(Engine.GetOrLoadImage("nothere.tga", nullptr, false, false), missing);
    // Three ids taken: tree, Tree and nothere; the reload reused tree's id.
    EXPECT_EQ(Engine.NextId, nextId + 3);
    // A missing image adds no message to the core's record.
    EXPECT_TRUE(Core.Messages.empty());
}

// Both files hold the same pixels; only the exact lower-case "_mask" spelling sets Mask.
TEST_F(ImageRegistry, OnlyALowerCaseMaskSuffixMakesAMask)
{
    WriteImage("gfx/tree_mask.tga", 2, 2, 1);
    WriteImage("gfx/TREE_MASK.tga", 2, 2, 1);
    NbTexture* mask = Engine.GetOrLoadImage("gfx/tree_mask.tga", nullptr, false, false);
    NbTexture* shouting = Engine.GetOrLoadImage("gfx/TREE_MASK.tga", nullptr, false, false);
    ASSERT_TRUE(mask && shouting);
    EXPECT_TRUE(mask->Mask);
    EXPECT_FALSE(shouting->Mask);
    EXPECT_TRUE(mask->Pixels) << "masks keep their pixels for the collision tests";
}

using EntityCreation = EngineTest;
// ClearLevel resets NextId to 1 first, so the new entity takes id 1.
TEST_F(EntityCreation, ANewEntityTakesTheNextIdAndTheDefaultPlace)
{
    Engine.ClearLevel();
    Game.Redraw = 0;
    NbEntity* entity = Engine.CreateEntityOfType(7, nullptr, 0);
    ASSERT_NE(entity, nullptr);
    // The created entity's Kind reads as that of a plain entity, not 7.
    EXPECT_EQ(entity->Kind, NbEntityKindEntity) << "the kind argument is not stored";
    EXPECT_EQ(entity->Id, 1);
    EXPECT_EQ(entity->GetPosX(), 0);
    EXPECT_EQ(entity->GetPosY(), 0);
    EXPECT_EQ(entity->GetPosZ(), 0);
    EXPECT_EQ(entity->Layer, 1);
    // A new entity starts on layer 1 with draw order 1000.
    EXPECT_EQ(entity->DrawOrder, 1000);
    EXPECT_EQ(entity->IsTile, 0);
    EXPECT_EQ(Engine.FindEntity(1), entity);
    EXPECT_EQ(Engine.NextId, 2);
    EXPECT_EQ(Engine.Modified, 1);
    EXPECT_EQ(Game.Redraw, 1);
    EXPECT_EQ(entity->Image, nullptr);
}

// Kinds 0, 1 and 2 make their own classes; any other value, such as 3 or -5, makes a plain entity
// stored as kind 0.
TEST_F(EntityCreation, KindsMakeTheirClasses)
{
    const struct {
        int32_t Kind;
        const NbClassInfo* Class;
        uint8_t StoredKind;
    } cases[] = {
        { 0, &NbEntity::ClassInfo, 0 },
        { 1, &NbAnimateEntity::ClassInfo, 1 },
        { 2, &NbInterfaceEntity::ClassInfo, 2 },
        { 3, &NbEntity::ClassInfo, 0 },
        { -5, &NbEntity::ClassInfo, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        NbEntity* entity = Engine.CreateEntityOfType(c.Kind, nullptr, 0);
        EXPECT_EQ(&entity->GetClassInfo(), c.Class);
        EXPECT_EQ(entity->Kind, c.StoredKind);
        EXPECT_EQ(entity->GetPosX(), 0);
        EXPECT_FALSE(GetSpatialIndex().IsFiled(entity)) << "the caller files it";
    }
}

// With NextId 1, id 50 moves the counter to 51; id 20 leaves it; a second 50 is taken, so the new
// entity gets 51 and the counter moves to 52.
TEST_F(EntityCreation, AnExplicitIdMovesTheCounterPastItAndATakenIdIsNotReused)
{
    NbEntity* placed = Engine.CreateEntityOfType(0, nullptr, 50);
    EXPECT_EQ(placed->Id, 50);
    EXPECT_EQ(Engine.NextId, 51);
    NbEntity* below = Engine.CreateEntityOfType(0, nullptr, 20);
    EXPECT_EQ(below->Id, 20);
    EXPECT_EQ(Engine.NextId, 51) << "an id below the counter leaves it";

    NbEntity* clash = Engine.CreateEntityOfType(0, nullptr, 50);
    EXPECT_EQ(clash->Id, 51) << "the taken id gets a fresh one instead";
    EXPECT_EQ(Engine.FindEntity(50), placed) << "and the first entity stays";
    EXPECT_EQ(Engine.NextId, 52);
}

// The entity takes its id before its textures load: with NextId 41 the first copy gets 41, its
// image 42 and its mask 43; the second copy reuses both textures and gets 44, leaving NextId at
// 45.
TEST_F(EntityCreation, CopiesShareOneImageAndFindItsMaskCompanion)
{
    WriteImage("gfx/tree.tga", 4, 4, 9);
    WriteImage("gfx/tree_mask.tga", 4, 4, 128);
    Engine.NextId = 41;
    NbEntity source;
    source.TextureFileName = "gfx/tree.tga";
    source.X = 12;
    source.Layer = 2;

    NbEntity* first = Engine.CreateEntityOfType(0, &source, 0);
    NbEntity* second = Engine.CreateEntityOfType(0, &source, 0);
    EXPECT_EQ(first->Id, 41);
    ASSERT_NE(first->Image, nullptr);
    EXPECT_EQ(first->Image->Id, 42) << "ids continue from the counter";
    ASSERT_NE(first->MaskImage, nullptr);
    EXPECT_EQ(first->MaskImage->Id, 43);
    // The mask file's name comes from the companion rule applied to the source's texture name.
    EXPECT_EQ(first->MaskImage->FileName, "gfx/tree_mask.tga");
    EXPECT_TRUE(first->MaskImage->Mask);
    EXPECT_EQ(first->TextureId, 42);
    EXPECT_EQ(first->MaskTextureId, 43);
    EXPECT_EQ(second->Id, 44);
    EXPECT_EQ(second->Image, first->Image) << "one texture for both";
    EXPECT_EQ(second->MaskImage, first->MaskImage);
    EXPECT_EQ(second->GetPosX(), 12);
    EXPECT_EQ(second->Layer, 2);
    EXPECT_EQ(second->IsTile, 0);
    EXPECT_EQ(Engine.Textures.size(), 2u);
    EXPECT_EQ(Engine.NextId, 45);
}
