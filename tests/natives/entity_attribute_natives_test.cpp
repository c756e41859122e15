// The entity attribute natives: what each setter stores and its getters answer, which of
// them raise the entity's changed flag (only on a real change) and the game's redraw flag,
// refiling around a change of position type, and nothing at all for handles of nothing.
#include <functional>
#include <vector>

#include "tests/natives/entity_natives_fixture.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"

namespace {

// One getter native, called by its public name with the entity's handle, and the cell it must
// answer.
struct Getter {
    const char* Public;
    cell Expected;
};

// One setter call on a fresh entity, with what its getters answer afterwards and which of the two
// flags it raises.
struct AttributeCase {
    const char* Setter;
    // Only the first three cells reach the native, because CallWith passes at most three after the
    // handle.
    std::vector<cell> Args; // after the entity
    std::vector<Getter> Getters;
    bool Changed; // the entity's changed flag goes up
    bool Redraw; // the game's redraw flag goes up
    // For the flags without a getter: the stored field.
    std::function<cell(const NbEntity&)> Stored = nullptr;
    // Compared only when Stored is set, since those setters have no getter to ask.
    cell StoredValue = 0;
};

// Every setter on a fresh entity (all attributes at their defaults, the changed flag clear).
const std::vector<AttributeCase>& AttributeCases()
{
    // Built once on first use and shared by both tests. In the first doSetRGB case 256 answers 0,
    // -1 answers 255 and 300 answers 44, which are their low eight bits. A nonzero argument to
    // doSetFilter, doSetHidden, doSetEffect and the like reads back as 1.
    static const std::vector<AttributeCase> cases = {
        { "doSetLayer", { 3 }, { { "doGetLayer", 3 } }, false, true },
        { "doSetLayer", { 7 }, { { "doGetLayer", 7 } }, false, true }, // no range check
        { "doSetFlip", { 5, 0 }, { { "doGetFlipX", 1 }, { "doGetFlipY", 0 } }, true, true },
        { "doSetFlip", { 0, 0 }, { { "doGetFlipX", 0 }, { "doGetFlipY", 0 } }, false, true },
        { "doSetRGB", { 256, -1, 300 },
            { { "doGetRed", 0 }, { "doGetGreen", 255 }, { "doGetBlue", 44 } }, true, true },
        // 511 and -1 keep 255 in their low bits: the default white, so no change.
        { "doSetRGB", { 255, 511, -1 },
            { { "doGetRed", 255 }, { "doGetGreen", 255 }, { "doGetBlue", 255 } }, false, true },
        { "doSetTransparency", { FloatCell(2.5f) }, { { "doGetTransparency", FloatCell(2.5f) } },
            true, true },
        { "doSetTransparency", { FloatCell(1.0f) }, { { "doGetTransparency", FloatCell(1.0f) } },
            false, true },
        { "doSetScale", { FloatCell(1.0f), FloatCell(1.0f) },
            { { "doGetScaleX", FloatCell(1.0f) }, { "doGetScaleY", FloatCell(1.0f) } }, false,
            true },
        { "doSetScale", { FloatCell(1.0f), FloatCell(-3.0f) },
            { { "doGetScaleX", FloatCell(1.0f) }, { "doGetScaleY", FloatCell(-3.0f) } }, true,
            true },
        { "doSetRotate", { FloatCell(90.0f) }, { { "doGetRotate", FloatCell(90.0f) } }, true,
            true },
        { "doSetRotate", { FloatCell(0.0f) }, { { "doGetRotate", FloatCell(0.0f) } }, false, true },
        { "doSetFilter", { 9 }, { { "doGetFilter", 1 } }, true, true },
        { "doSetFilter", { 0 }, { { "doGetFilter", 0 } }, false, true },
        { "doSetHotSpot", { -4, 9 }, { { "doGetHotSpotX", -4 }, { "doGetHotSpotY", 9 } }, false,
            true },
        { "doSetPosTyp", { 5 }, { { "doGetPosTyp", 5 } }, false, false },
        { "doSetPlayerNum", { -2 }, { { "doGetPlayerNum", -2 } }, false, false },
        { "doSetHidden", { 3 }, { { "doIsHidden", 1 } }, false, true },
        { "doSetEffect", { 2 }, { { "doGetEffect", 1 } }, false, false },
        { "doSetEventOnRender", { -1 }, { { "doGetEventOnRender", 1 } }, false, false },
        { "doSetForceVisible", { 1 }, { { "doGetForceVisible", 1 } }, false, true },
        { "doSetAsInventoryItem", { 8 }, { { "doIsAsInventoryItem", 1 } }, false, true },
        { "doSetCollisonDetection", { 0 }, { { "doGetCollisonDetection", 0 } }, false, false },
        { "doSetCollisonWithBoundingBox", { 4 }, {}, false, false,
            [](const NbEntity& e) { return cell(e.CollisonWithBoundingBox); }, 1 },
        { "doSetTexturaCompression", { 6 }, {}, false, false,
            [](const NbEntity& e) { return cell(e.TexturaCompression); }, 1 },
    };
    return cases;
}

class EntityAttributeNativesTest : public EntityNativesTest {
protected:
    cell CallWith(const char* name, cell entity, const std::vector<cell>& args)
    {
        // Zero-filled so that a setter given fewer than three cells sees zeros in the unused
        // places; the native is always called with four cells after its name.
        cell a[3] = {};
        for (size_t i = 0; i < args.size() && i < 3; ++i)
            a[i] = args[i];
        return Call(*Script, name, entity, a[0], a[1], a[2]);
    }
};

TEST_F(EntityAttributeNativesTest, EachSetterStoresAndAnnouncesAsItsRuleSays)
{
    int32_t id = 100;
    // Ids run on from 100 so that every case gets its own entity and no case inherits another's
    // attributes.
    for (const AttributeCase& c : AttributeCases()) {
        SCOPED_TRACE(testing::Message() << c.Setter << " " << testing::PrintToString(c.Args));
        NbEntity& entity = AddEntity(id++, "probe");
        // Both flags are cleared before the call, so anything raised afterwards comes from this
        // setter alone.
        entity.Changed = 0;
        Game.Redraw = 0;
        // Every setter answers 0, whether or not it changed anything.
        EXPECT_EQ(CallWith(c.Setter, Handle(entity), c.Args), 0);
        for (const Getter& getter : c.Getters)
            EXPECT_EQ(Call(*Script, getter.Public, Handle(entity)), getter.Expected)
                << getter.Public;
        // Only the setters without a getter carry a Stored reader.
        if (c.Stored) {
            EXPECT_EQ(c.Stored(entity), c.StoredValue);
        }
        EXPECT_EQ(entity.Changed, c.Changed ? 1 : 0) << "changed flag";
        EXPECT_EQ(Game.Redraw, c.Redraw ? 1 : 0) << "redraw flag";
        // No attribute setter marks the level as modified, whatever happens to the two flags.
        EXPECT_EQ(Engine.Modified, 0);
    }
}

TEST_F(EntityAttributeNativesTest, HandlesOfNothingAreNeitherReadNorChanged)
{
    NbEntity& bystander = AddEntity(100, "bystander");
    bystander.Changed = 0;
    // Four handles that name nothing: 0, the engine's own handle, a handle whose entity is gone,
    // and a live handle shifted by 1000.
    const cell handles[] = { 0, static_cast<cell>(NbEntityRegistry::EngineHandle), GoneHandle(),
        Handle(bystander) + 1000 };
    for (const cell handle : handles) {
        SCOPED_TRACE(handle);
        for (const AttributeCase& c : AttributeCases()) {
            Game.Redraw = 0;
            // Each setter still answers 0, each getter answers 0, and the redraw flag stays down.
            EXPECT_EQ(CallWith(c.Setter, handle, c.Args), 0) << c.Setter;
            for (const Getter& getter : c.Getters)
                EXPECT_EQ(Call(*Script, getter.Public, handle), 0) << getter.Public;
            EXPECT_EQ(Game.Redraw, 0) << c.Setter;
        }
    }
    // The bystander keeps its default layer of 1 and a clear changed flag, so the shifted handle
    // never reached it.
    EXPECT_EQ(bystander.Changed, 0);
    EXPECT_EQ(bystander.Layer, 1);
}

TEST_F(EntityAttributeNativesTest, AnimatedEntitiesAnswerTheirFramesFlipScaleAndRotation)
{
    auto& hero = static_cast<NbAnimateEntity&>(AddEntity(20, "Hero", NbEntityKindAnimate));
    // Pointing CurrentSequence at this local sequence makes the entity count as playing. It is
    // cleared at the end, before the sequence goes out of scope.
    NbAnimSequence playing;
    hero.CurrentSequence = &playing;
    hero.CurrentFrame.ScaleX = 2.0f;
    hero.CurrentFrame.ScaleY = 0.5f;
    hero.CurrentFrame.Rotation = 45.0f;
    hero.CurrentFrame.FlipX = true;
    const cell h = Handle(hero);
    Call(*Script, "doSetScale", h, FloatCell(3.0f), FloatCell(4.0f));
    Call(*Script, "doSetRotate", h, FloatCell(10.0f));
    // The setters still run, but while a sequence plays the scale, rotation and flip getters
    // answer from CurrentFrame. That is why FlipX still reads 1 after this call asked for 0.
    Call(*Script, "doSetFlip", h, 0, 1);
    Call(*Script, "doSetTransparency", h, FloatCell(0.25f));
    Call(*Script, "doSetRGB", h, 1, 2, 3);
    const Getter answers[] = {
        { "doGetScaleX", FloatCell(2.0f) },
        { "doGetScaleY", FloatCell(0.5f) },
        { "doGetRotate", FloatCell(45.0f) },
        { "doGetFlipX", 1 },
        { "doGetFlipY", 0 },
        // Transparency and colour read back what was set, for every class.
        { "doGetTransparency", FloatCell(0.25f) },
        { "doGetRed", 1 },
        { "doGetGreen", 2 },
        { "doGetBlue", 3 },
    };
    for (const Getter& getter : answers)
        EXPECT_EQ(Call(*Script, getter.Public, h), getter.Expected) << getter.Public;
    EXPECT_EQ(hero.ScaleX, 3.0f) << "the entity's own value is stored all the same";
    // With no sequence playing, doGetScaleX falls back to the entity's own ScaleX, which is 3.0
    // from the earlier doSetScale.
    hero.CurrentSequence = nullptr;
    EXPECT_EQ(Call(*Script, "doGetScaleX", h), FloatCell(3.0f));
}

TEST_F(EntityAttributeNativesTest, PositionTypeRefilesTheEntityBetweenWorldAndScreen)
{
    NbEntity& entity = AddEntity(20, "Hero");
    entity.SetPosX(300);
    entity.SetPosY(300);
    NbSpatialIndex& index = GetSpatialIndex();
    // Position type starts at 0, so the insert files the entity in the world group.
    index.Insert(entity);
    // Since x and y are both 300, one grid index serves for both axes.
    const int32_t at = NbSpatialIndex::GridIndex(300);
    ASSERT_TRUE(index.Holds(NbSpatialGroupWorld, at, at, &entity));

    // Switching to 1 moves the entity to the screen group in the same cell and takes it out of the
    // world group.
    Call(*Script, "doSetPosTyp", Handle(entity), 1);
    EXPECT_TRUE(index.Holds(NbSpatialGroupScreen, at, at, &entity));
    EXPECT_FALSE(index.Holds(NbSpatialGroupWorld, at, at, &entity));
    // Any other value is a world position.
    Call(*Script, "doSetPosTyp", Handle(entity), 5);
    EXPECT_TRUE(index.Holds(NbSpatialGroupWorld, at, at, &entity));
    EXPECT_FALSE(index.Holds(NbSpatialGroupScreen, at, at, &entity));

    // Erasing the entity from the engine's map must also unfile it from every group of the index.
    Engine.Entities.erase(20);
    EXPECT_EQ(index.CountCellsHolding(&entity), 0) << "nothing of it is left behind";
}

TEST_F(EntityAttributeNativesTest, TextureCompressionGoesToTheSharedImageWithoutAnUpload)
{
    NbTexture& image = AddImage(5, "shared.tga", 4, 4);
    NbEntity& first = AddEntity(20, "first");
    NbEntity& second = AddEntity(21, "second");
    first.Image = second.Image = &image;
    // The renderer handle is saved so the test can show that the image was not uploaded again.
    const int32_t handle = image.Handle;
    Call(*Script, "doSetTexturaCompression", Handle(first), 1);
    EXPECT_TRUE(image.Compressed);
    EXPECT_EQ(first.TexturaCompression, 1);
    EXPECT_EQ(second.TexturaCompression, 0) << "only the entity's own flag";
    EXPECT_EQ(image.Handle, handle) << "nothing is uploaded again";
    // The compressed state belongs to the shared image, so the last call wins. This call clears it
    // even though the second entity's own flag was already 0.
    Call(*Script, "doSetTexturaCompression", Handle(second), 0);
    EXPECT_FALSE(image.Compressed);
}

} // namespace
