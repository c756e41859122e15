// Entities made, deleted and given images by scripts: the classes and ids made, copies of
// a template, the registry's image and mask ids, refiling around a new image, deletion
// events (once each, also when deletion handlers delete each other) and the life cycle of a
// handle from live through deleted to destroyed.
#include <vector>

#include "script/script_event.h"
#include "tests/natives/entity_natives_fixture.h"
#include "world/interface_entity.h"

namespace {

class EntityCreationNativesTest : public EntityNativesTest {
protected:
    // The entity made by CreateEntity with those cells, checked to be one.
    NbEntity& Create(cell kind, EntityText texture = TextEmpty, cell source = 0)
    {
        NbEntity* entity = Resolve(Call(*Script, "doCreateEntity", kind, texture, source));
        EXPECT_NE(entity, nullptr);
        return *entity;
    }
};

TEST_F(EntityCreationNativesTest, TheKindChoosesTheClassAndNewEntitiesStartAtTheOrigin)
{
    struct Case {
        cell Kind;
        const NbClassInfo& Class;
        int32_t PosType;
    };
    const Case cases[] = {
        { 0, NbEntity::ClassInfo, 0 },
        { 1, NbAnimateEntity::ClassInfo, 0 },
        // The interface entity's constructor chose layer 3: creation puts it on layer 1,
        // and it keeps its screen position.
        { 2, NbInterfaceEntity::ClassInfo, 1 },
        { 3, NbEntity::ClassInfo, 0 },
        { 99, NbEntity::ClassInfo, 0 },
        { -1, NbEntity::ClassInfo, 0 },
    };
    Engine.NextId = 50;
    int32_t id = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        Engine.Modified = 0;
        Game.Redraw = 0;
        NbEntity& entity = Create(c.Kind);
        EXPECT_EQ(&entity.GetClassInfo(), &c.Class);
        EXPECT_EQ(entity.Id, id++) << "consecutive ids";
        EXPECT_EQ(Engine.FindEntity(entity.Id), &entity);
        EXPECT_EQ(entity.IsTile, 0);
        EXPECT_EQ(entity.GetPosX(), 0);
        EXPECT_EQ(entity.GetPosY(), 0);
        EXPECT_EQ(entity.GetPosZ(), 0);
        EXPECT_EQ(entity.Layer, 1);
        EXPECT_EQ(entity.PosType, c.PosType);
        EXPECT_EQ(entity.Image, nullptr);
        EXPECT_EQ(entity.Script, nullptr) << "no script is given";
        EXPECT_TRUE(GetSpatialIndex().IsFiled(&entity));
        EXPECT_EQ(Engine.Modified, 1);
        EXPECT_EQ(Game.Redraw, 1);
    }
}

TEST_F(EntityCreationNativesTest, EntityImageAndMaskIdsComeFromOneCounter)
{
    Engine.NextId = 70;
    NbEntity& entity = Create(0, TextMixedCaseImage);
    EXPECT_EQ(entity.Id, 70);
    // The name is stored and registered as given; only the mask's name is lower case.
    EXPECT_EQ(entity.TextureFileName, "Gfx/Big.TGA");
    ASSERT_NE(entity.Image, nullptr);
    EXPECT_EQ(entity.Image->Id, 71);
    EXPECT_EQ(entity.TextureId, 71);
    EXPECT_EQ(Engine.TextureIds.at("Gfx/Big.TGA"), 71);
    // The mask file is missing: it is registered all the same, without pixels.
    ASSERT_NE(entity.MaskImage, nullptr);
    EXPECT_EQ(entity.MaskImage->Id, 72);
    EXPECT_EQ(entity.MaskTextureId, 72);
    EXPECT_EQ(Engine.TextureIds.at("gfx/big_mask.tga"), 72);
    EXPECT_EQ(Create(0).Id, 73);
    // An image already registered takes no id.
    EXPECT_EQ(Create(0, TextMixedCaseImage).Image, entity.Image);
    EXPECT_EQ(Create(0).Id, 75);
}

TEST_F(EntityCreationNativesTest, ATemplateIsCopiedUnderANewId)
{
    NbTexture& image = AddImage(5, "guard.tga", 8, 8);
    NbEntity& guard = AddEntity(20, "Guard");
    guard.TextureFileName = "guard.tga";
    guard.Image = &image;
    guard.TextureId = 5;
    guard.SetPosX(40);
    guard.SetPosY(50);
    guard.SetPosZ(2);
    guard.Layer = 2;
    guard.Red = 10;
    guard.ScaleX = 2.0f;

    NbEntity& copy = Create(1, TextEmpty, Handle(guard));
    EXPECT_NE(copy.Id, guard.Id);
    EXPECT_EQ(copy.Name, "Guard");
    EXPECT_EQ(copy.GetPosX(), 40);
    EXPECT_EQ(copy.GetPosY(), 50);
    EXPECT_EQ(copy.GetPosZ(), 2);
    EXPECT_EQ(copy.Layer, 2);
    EXPECT_EQ(copy.Red, 10);
    EXPECT_EQ(copy.ScaleX, 2.0f);
    // An empty name keeps the template's images while its own name stays empty.
    EXPECT_EQ(copy.Image, &image);
    EXPECT_EQ(copy.TextureFileName, "");
    // Both bear the name: the lower id is found first.
    EXPECT_EQ(Call(*Script, "doGetEntity", TextGuard), Handle(guard));

    // A template handle that names nothing is no template.
    NbEntity& plain = Create(0, TextEmpty, GoneHandle());
    EXPECT_EQ(plain.Name, "");
    EXPECT_EQ(plain.GetPosX(), 0);
}

TEST_F(EntityCreationNativesTest, SetTextureNormalisesTheNameAndKeepsImagesForAnEmptyOne)
{
    NbEntity& entity = AddEntity(20, "Hero");
    struct Case {
        EntityText Name;
        const char* Stored;
    };
    const Case cases[] = {
        { TextMixedCaseImage, "gfx/big.tga" },
        { TextDoubleSlash, "gfx/new.tga" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        EXPECT_EQ(Call(*Script, "doSetTexture", Handle(entity), c.Name), -1);
        EXPECT_EQ(entity.TextureFileName, c.Stored);
        ASSERT_NE(entity.Image, nullptr);
        EXPECT_EQ(entity.Image->FileName, c.Stored);
        EXPECT_EQ(Engine.TextureIds.count(c.Stored), 1u);
        ASSERT_NE(entity.MaskImage, nullptr) << "a missing mask still gives an image";
        EXPECT_EQ(entity.MaskTextureId, entity.MaskImage->Id);
    }
    EXPECT_EQ(Engine.TextureIds.count("Gfx/Big.TGA"), 0u);

    NbTexture* image = entity.Image;
    NbTexture* mask = entity.MaskImage;
    entity.Changed = 0;
    Game.Redraw = 0;
    EXPECT_EQ(Call(*Script, "doSetTexture", Handle(entity), TextEmpty), -1);
    EXPECT_EQ(entity.TextureFileName, "");
    EXPECT_EQ(entity.Image, image);
    EXPECT_EQ(entity.MaskImage, mask);
    EXPECT_EQ(Game.Redraw, 1) << "the entity has an image";
    EXPECT_EQ(entity.Changed, 0);
}

TEST_F(EntityCreationNativesTest, ASmallerImageLeavesNoCellOfTheLargerOne)
{
    AddImage(5, "big.tga", 600, 300);
    AddImage(6, "big_mask.tga", 600, 300);
    AddImage(7, "small.tga", 10, 10);
    AddImage(8, "small_mask.tga", 10, 10);
    NbEntity& entity = AddEntity(20, "Hero");
    Call(*Script, "doSetTexture", Handle(entity), TextBigImage);
    NbSpatialIndex& index = GetSpatialIndex();
    ASSERT_TRUE(index.Holds(NbSpatialGroupCollision, 4, 2, &entity));
    const int32_t bigCells = index.CountCellsHolding(&entity);

    Call(*Script, "doSetTexture", Handle(entity), TextSmallImage);
    EXPECT_EQ(entity.Image->Id, 7);
    EXPECT_EQ(entity.MaskImage->Id, 8);
    EXPECT_TRUE(index.Holds(NbSpatialGroupCollision, 0, 0, &entity));
    EXPECT_FALSE(index.Holds(NbSpatialGroupCollision, 4, 2, &entity));
    EXPECT_FALSE(index.Holds(NbSpatialGroupWorld, 1, 0, &entity));
    // World, three mask groups and the entities' group, one cell each.
    EXPECT_EQ(index.CountCellsHolding(&entity), 5);
    EXPECT_GT(bigCells, 5);
}

TEST_F(EntityCreationNativesTest, ImagesAndTheRestOfNothingAnswerMinusOneAndTouchNothing)
{
    for (const cell handle :
        { cell(0), static_cast<cell>(NbEntityRegistry::EngineHandle), GoneHandle() }) {
        SCOPED_TRACE(handle);
        const size_t images = Engine.Textures.size();
        EXPECT_EQ(Call(*Script, "doSetTexture", handle, TextBigImage), -1);
        EXPECT_EQ(Call(*Script, "doDeleteEntity", handle), -1);
        EXPECT_EQ(Engine.Textures.size(), images);
    }
}

class EntityDeletionTest : public EntityCreationNativesTest {
protected:
    EntityDeletionTest() { Engine.Running = 1; }

    // An entity of the level with the deletion-recording script, its main run.
    NbEntity& AddScripted(int32_t id, const std::string& name)
    {
        NbEntity& entity = AddEntity(id, name);
        entity.SetScript("deletepair.amx");
        EXPECT_NE(entity.Script, nullptr);
        entity.Script->RunPublic("", 0);
        return entity;
    }

    // (hearer id, deleted id, parameter) of every deletion a script heard of, in order.
    std::vector<std::vector<cell>> Heard() const
    {
        std::vector<std::vector<cell>> heard;
        for (const RecordedCall& call : TestNatives().Calls)
            if (call.Id == 3)
                heard.push_back(call.Args);
        return heard;
    }
};

TEST_F(EntityDeletionTest, DeletionIsAnnouncedOnceToEveryScriptWithTheCallersOwner)
{
    NbEntity& victim = AddScripted(20, "Victim");
    NbEntity& witness = AddScripted(21, "Witness");
    auto level = Load("deletepair", &Engine);

    EXPECT_EQ(Call(*level, "delete", Handle(victim)), 7) << "the public runs on";
    const cell engine = static_cast<cell>(NbEntityRegistry::EngineHandle);
    // The victim is still active while the handlers run: its own script hears it too.
    EXPECT_EQ(Heard(), (std::vector<std::vector<cell>> { { 20, 20, engine }, { 21, 20, engine } }));
    EXPECT_EQ(victim.Active, 0);

    // Once inactive it is not deleted again, and its handlers hear nothing more.
    TestNatives().Calls.clear();
    EXPECT_EQ(Call(*level, "delete", Handle(victim)), 7);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Call(*Script, "doDeleteEntity", Handle(witness)), -1);
    EXPECT_EQ(Heard(), (std::vector<std::vector<cell>> { { 21, 21, 0 } })) << "0: the pause script";
}

TEST_F(EntityDeletionTest, HandlersThatDeleteEachOthersEntitiesEnd)
{
    NbEntity& first = AddScripted(30, "First");
    NbEntity& second = AddScripted(31, "Second");
    EXPECT_EQ(Call(*Script, "doDeleteEntity", Handle(first)), -1);
    EXPECT_EQ(first.Active, 0);
    EXPECT_EQ(second.Active, 0);
    // Each entity's own handler heard its own deletion exactly once.
    int firstHeardItself = 0;
    int secondHeardItself = 0;
    for (const std::vector<cell>& heard : Heard()) {
        firstHeardItself += heard[0] == 30 && heard[1] == 30;
        secondHeardItself += heard[0] == 31 && heard[1] == 31;
    }
    EXPECT_EQ(firstHeardItself, 1);
    EXPECT_EQ(secondHeardItself, 1);
    EXPECT_LE(Heard().size(), 4u);
}

TEST_F(EntityDeletionTest, AHandleGoesFromLiveThroughDeletedToNothing)
{
    NbEntity& victim = AddEntity(40, "Hero");
    AddImage(5, "small.tga", 10, 10);
    Call(*Script, "doSetTexture", Handle(victim), TextSmallImage);
    const cell handle = Handle(victim);
    EXPECT_EQ(Call(*Script, "doDeleteEntity", handle), -1);

    // Deleted, not yet destroyed: the name finds it no longer, the id and the handle do.
    EXPECT_EQ(Call(*Script, "doGetEntity", TextHero), 0);
    EXPECT_EQ(Call(*Script, "doGetEntityByID", 40), handle);
    EXPECT_EQ(Call(*Script, "doIsEntity", handle), 1);
    EXPECT_EQ(Call(*Script, "doGetEntityID", handle), 40);

    Engine.RunPass();
    ASSERT_EQ(Resolve(handle), nullptr) << "the loop destroyed it";
    EXPECT_EQ(GetSpatialIndex().CountCellsHolding(&victim), 0);
    EXPECT_EQ(Call(*Script, "doGetEntityByID", 40), 0);

    // Every entity native given the handle now answers as for none and changes nothing.
    Game.Redraw = 0;
    Engine.Modified = 0;
    const size_t images = Engine.Textures.size();
    for (const EntityNativeCall& c : EntityNativeCalls()) {
        SCOPED_TRACE(c.Public);
        cell a[3] = {};
        for (size_t i = 0; i < c.Args.size(); ++i)
            a[i] = c.Args[i];
        EXPECT_EQ(Call(*Script, c.Public, handle, a[0], a[1], a[2]), c.Answer);
    }
    EXPECT_EQ(Game.Redraw, 0);
    EXPECT_EQ(Engine.Modified, 0);
    EXPECT_EQ(Engine.Textures.size(), images);
    EXPECT_EQ(Engine.Entities.size(), 0u);

    // As a template it is no template.
    NbEntity& made = Create(0, TextEmpty, handle);
    EXPECT_EQ(made.Name, "");
}

} // namespace
