/*
 * Checks NbEntity against the current NbBasicWorldContext: constructor defaults, per-index
 * counters, cleanup when an entity is destroyed, registry handles, the choice of texture handle,
 * CopyFrom, the property calls, and the binary record written by SavedBytes and read by LoadBytes.
 * Record tests build the expected bytes with RecordBytes and HandBuiltRecord and check exact
 * offsets, fields that depend on the version, and failure on damaged input, with the allocation
 * probe bounding what a load may allocate. Fixture tests run with a test application core and an
 * empty temporary folder as the working directory. The context each test creates is the one
 * GetWorldContext returns, and the tests read its counters, selectors, Modified flag and Version.
 */
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tests/world/allocation_probe.h"
#include "tests/world/record_bytes.h"
#include "world/entity.h"
#include "world/entity_registry.h"
#include "world/texture.h"
#include "world/world_context.h"

namespace {

// A record as a given level version lays it out, with a distinct value in every field.
// clang-format off
std::string HandBuiltRecord(int32_t version, uint32_t propertyCount = 0)
{
    // The fields come in the order the loader reads them, each value distinct: Id 77, DrawOrder
    // 500, TextureId 3, then MaskTextureId 4 only above version 7, then PosType 1, X, Y, Z and
    // Layer 2.
    RecordBytes r;
    r.I32(77).I32(500).I32(3);
    if (version > 7)
        r.I32(4);
    r.I32(1).I32(-20).I32(30).I32(-40).I32(2);
    // Three flag bytes, then the colour as red 10, green 20 and blue 30.
    r.Byte(1).Byte(1).Byte(1).Byte(10).Byte(20).Byte(30);
    // Transparency, the two flip bytes, hot spot 6 and 7, and the camera transparency byte.
    r.F32(0.5f).Byte(1).Byte(1).I32(6).I32(7).Byte(1);
    // ScaleX, ScaleY and Rotate.
    r.F32(2.0f).F32(3.0f).F32(45.0f);
    // Name, texture name, an empty script name, then the creation time in whole seconds: 86400
    // seconds loads as 86400000 milliseconds.
    r.Str("Door").Str("Images\\Door.TGA").Str("").I32(86400);
    // Four flag bytes, the editor script name, and CollisonDetection as 0.
    r.Byte(1).Byte(1).Byte(1).Byte(1).Str("edit.sma").Byte(0);
    // CounterIndex 6, PlayerNum 2 and the editor path.
    r.I32(6).I32(2).Str("group/doors");
    // Effect appears from version 4, TexturaCompression from 9, and the sound distance and file
    // from 10, matching the table of older versions below.
    if (version > 3)
        r.Byte(1);
    if (version > 8)
        r.Byte(1);
    if (version > 9)
        r.F32(12.5f).Str("door.wav");
    // With a non-zero count, the caller appends that many property records after the record.
    r.U32(propertyCount);
    return r.Bytes;
}
// clang-format on

// Records that name a script load it through the data files: an application core is there,
// with an empty folder as the game's data.
struct EntityFixture : ::testing::Test {
    NbTestAppCore App;
    NbTempDir Data;
    NbScopedWorkingDirectory InData { Data.Path() };
    // The context is declared last, so it is built after the working directory is set and is the
    // current one during each test.
    NbBasicWorldContext Context;
};

} // namespace

using EntityDefaults = EntityFixture;
TEST_F(EntityDefaults, ANewEntityHoldsTheConstructorValuesAndIsCounted)
{
    NbEntity entity;
    EXPECT_EQ(entity.Id, 0);
    EXPECT_EQ(entity.TextureId, -1);
    EXPECT_EQ(entity.MaskTextureId, -1);
    EXPECT_EQ(entity.DrawOrder, 1000);
    EXPECT_EQ(entity.Layer, 1);
    EXPECT_EQ(entity.Kind, NbEntityKindEntity);
    EXPECT_EQ(entity.RenderList, -1);
    EXPECT_EQ(entity.GetColour().Red, 255);
    EXPECT_EQ(entity.GetColour().Green, 255);
    EXPECT_EQ(entity.GetColour().Blue, 255);
    EXPECT_EQ(entity.Transparency, 1.0f);
    EXPECT_EQ(entity.ScaleX, 1.0f);
    EXPECT_EQ(entity.ScaleY, 1.0f);
    EXPECT_EQ(entity.Rotate, 0.0f);
    const uint8_t setFlags[]
        = { entity.IsTile, entity.CollisonDetection, entity.Active, entity.Changed };
    for (uint8_t flag : setFlags)
        EXPECT_EQ(flag, 1);
    const uint8_t clearFlags[] = { entity.ForceVisible, entity.InventoryItem,
        entity.TransparentForCamera, entity.Selectable, entity.EventOnRender,
        entity.CollisonWithBoundingBox, entity.Effect, entity.Hidden, entity.TexturaCompression,
        entity.BilinearFilter, entity.FlipX, entity.FlipY };
    for (uint8_t flag : clearFlags)
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(entity.Script, nullptr);
    EXPECT_EQ(entity.Image, nullptr);
    EXPECT_TRUE(entity.Properties.Empty());
    // CreationTime is kept in milliseconds but holds whole seconds, like the seconds field of the
    // record.
    EXPECT_EQ(entity.CreationTime % 1000, 0) << "whole seconds";
    // Each new entity counts into index 0 of the current context.
    EXPECT_EQ(Context.Counter(0), 1);
    EXPECT_STREQ(entity.GetClassInfo().GetClassName(), "NbEntity");
    // The font texture comes from the context, and is −1 until Context.Font is set.
    EXPECT_EQ(entity.GetFontTexture(), -1);
    Context.Font = 4;
    EXPECT_EQ(entity.GetFontTexture(), 4);
}

TEST(EntityContext, WithoutAContextOfItsOwnAnEntityUsesTheProcessWideOne)
{
    // Contexts nest: constructing one makes it current, and destroying it restores the one before,
    // down to the process-wide fallback.
    NbWorldContext& fallback = GetWorldContext();
    {
        NbBasicWorldContext context;
        EXPECT_EQ(&GetWorldContext(), &context);
        {
            NbBasicWorldContext inner;
            EXPECT_EQ(&GetWorldContext(), &inner);
        }
        EXPECT_EQ(&GetWorldContext(), &context);
    }
    EXPECT_EQ(&GetWorldContext(), &fallback);
    NbEntity entity; // counts into the fallback, and must not crash doing it
}

using EntityCounters = EntityFixture;
TEST_F(EntityCounters, BalanceOverConstructionCopyChangeAndDestruction)
{
    {
        NbEntity a;
        // SetCounterIndex moves the entity's count from its old index to the new one.
        a.SetCounterIndex(5);
        EXPECT_EQ(Context.Counter(0), 0);
        EXPECT_EQ(Context.Counter(5), 1);
        // A copy-constructed entity takes the source's index and adds its own count there.
        NbEntity b(a);
        EXPECT_EQ(b.CounterIndex, 5);
        EXPECT_EQ(Context.Counter(5), 2);
        NbEntity c;
        // CopyFrom moves the target's count from index 0 to the source's index 5, which then holds
        // 3.
        c.CopyFrom(a);
        EXPECT_EQ(Context.Counter(0), 0);
        EXPECT_EQ(Context.Counter(5), 3);
        c.SetCounterIndex(-2);
        EXPECT_EQ(Context.Counter(-2), 1);
        // A record moves the count from the index the entity had to the one it holds.
        NbEntity loaded;
        // HandBuiltRecord stores CounterIndex 6, so loading moves this entity's count from 0 to 6.
        ASSERT_TRUE(LoadBytes(loaded, HandBuiltRecord(10)));
        EXPECT_EQ(loaded.CounterIndex, 6);
        EXPECT_EQ(Context.Counter(0), 0);
        EXPECT_EQ(Context.Counter(6), 1);
    }
    // Each destructor takes its count back, so every index touched ends at zero.
    for (const auto& [index, count] : Context.Counters)
        EXPECT_EQ(count, 0) << "counter index " << index;
}

using EntityDestruction = EntityFixture;
TEST_F(EntityDestruction, LeavesSelectorsAndTheIndexAndFreesItsHandle)
{
    auto entity = std::make_unique<NbEntity>();
    entity->Id = 9;
    // Id 9 sits in two selectors and not in the third.
    Context.Selectors["enemies"] = { 3, 9 };
    Context.Selectors["doors"] = { 9 };
    Context.Selectors["other"] = { 4 };
    const uint32_t handle = entity->GetHandle();
    EXPECT_EQ(GetEntityRegistry().Resolve(handle), entity.get());
    // Destroying the entity removes Id 9 from each selector but keeps emptied selectors in the
    // map. It reports the handle once as a spatial removal and once as forgotten, and frees it in
    // the registry.
    entity.reset();

    EXPECT_EQ(Context.Selectors["enemies"], (std::set<int32_t> { 3 }));
    EXPECT_TRUE(Context.Selectors["doors"].empty()) << "the selector itself stays";
    EXPECT_EQ(Context.Selectors["other"], (std::set<int32_t> { 4 }));
    EXPECT_EQ(Context.SpatialRemovals, (std::vector<uint32_t> { handle }));
    EXPECT_EQ(Context.Forgotten, (std::vector<uint32_t> { handle }));
    EXPECT_EQ(GetEntityRegistry().Resolve(handle), nullptr);
}

TEST(EntityRegistry, HandlesAreNonZeroUniqueAndNeverGivenAgain)
{
    NbBasicWorldContext context;
    std::set<uint32_t> seen;
    // Fresh entities in each of three rounds check that handles freed at the end of a round are
    // not given again: the set must take all nine handles.
    for (int round = 0; round < 3; ++round) {
        NbEntity a, b;
        for (NbEntity* e : { &a, &b }) {
            EXPECT_NE(e->GetHandle(), NbEntityRegistry::NoHandle);
            EXPECT_NE(e->GetHandle(), NbEntityRegistry::EngineHandle);
            EXPECT_TRUE(seen.insert(e->GetHandle()).second) << "handle given twice";
            EXPECT_EQ(GetEntityRegistry().Resolve(e->GetHandle()), e);
            // ScriptOwnerHandle gives the same value, so a script owned by the entity is keyed by
            // its registry handle.
            EXPECT_EQ(e->ScriptOwnerHandle(), e->GetHandle());
        }
        NbEntity copy(a);
        EXPECT_NE(copy.GetHandle(), a.GetHandle()) << "a copy is an entity of its own";
        seen.insert(copy.GetHandle());
    }
    // Once the entities of every round are destroyed, none of their handles resolves.
    for (uint32_t handle : seen)
        EXPECT_EQ(GetEntityRegistry().Resolve(handle), nullptr);
    EXPECT_EQ(GetEntityRegistry().Resolve(NbEntityRegistry::NoHandle), nullptr);
    EXPECT_EQ(GetEntityRegistry().Resolve(NbEntityRegistry::EngineHandle), nullptr);
    // A handle value that was never given also resolves to null.
    EXPECT_EQ(GetEntityRegistry().Resolve(0xFFFFFFFFu), nullptr);
}

TEST(EntityRegistry, AnOwnerIsActiveUntilFlaggedForDeletion)
{
    NbBasicWorldContext context;
    NbEntity entity;
    const NbScriptOwner& owner = entity;
    EXPECT_TRUE(owner.IsActiveScriptOwner());
    // With Active at 0, the owner interface reports the entity as inactive.
    entity.Active = 0;
    EXPECT_FALSE(owner.IsActiveScriptOwner());
}

using EntityTextureHandle = EntityFixture;
TEST_F(EntityTextureHandle, FollowsTheMaskDrawingTable)
{
    NbTexture image, mask, maskWithoutTexture;
    image.Handle = 11;
    mask.Handle = 22;
    // The mask's handle is chosen only when there is an image, the entity is on layer 1 rather
    // than 2, RenderMaskOn is set, the mask has its Handle set, and the switch for the entity's
    // kind is on: TileMaskOn when IsTile is 1, EntityMaskOn when it is 0. Rows set the other
    // kind's switch the opposite way to show it is ignored. Without an image the result is −1;
    // otherwise it is the image's 11.
    struct Case {
        const char* Name;
        bool HasImage;
        NbTexture* Mask;
        int32_t Layer;
        bool RenderMask;
        uint8_t IsTile;
        bool TileSwitch;
        bool EntitySwitch;
        int32_t Expected;
    } cases[] = {
        { "no image", false, &mask, 1, true, 1, true, true, -1 },
        { "layer 2 ignores the setting", true, &mask, 2, true, 1, true, true, 11 },
        { "setting off", true, &mask, 1, false, 1, true, true, 11 },
        { "no mask", true, nullptr, 1, true, 1, true, true, 11 },
        { "mask without texture", true, &maskWithoutTexture, 1, true, 1, true, true, 11 },
        { "tile shows mask", true, &mask, 1, true, 1, true, false, 22 },
        { "tile switch off", true, &mask, 1, true, 1, false, true, 11 },
        { "entity shows mask", true, &mask, 1, true, 0, false, true, 22 },
        { "entity switch off", true, &mask, 1, true, 0, true, false, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Context switches carry over between rows, so every row sets all three again.
        NbEntity entity;
        entity.Image = c.HasImage ? &image : nullptr;
        entity.MaskImage = c.Mask;
        entity.Layer = c.Layer;
        entity.IsTile = c.IsTile;
        Context.RenderMaskOn = c.RenderMask;
        Context.TileMaskOn = c.TileSwitch;
        Context.EntityMaskOn = c.EntitySwitch;
        EXPECT_EQ(entity.GetTextureHandle(), c.Expected);
    }
}

using EntityCopy = EntityFixture;
TEST_F(EntityCopy, KeepsIdentityAndSharesImages)
{
    NbTexture image;
    NbEntity source;
    source.Id = 5;
    source.Kind = 3;
    source.Selectable = 1;
    source.Active = 0;
    source.RenderList = 8;
    source.Image = &image;
    source.X = 10;
    source.Name = "Hero";
    source.IsTile = 0;
    source.ScriptFileName = "hero.amx";
    source.Effect = 1;
    source.Changed = 0;
    source.SetCounterIndex(4);

    NbEntity target;
    target.Id = 6;
    target.Changed = 0;
    target.CopyFrom(source);
    // The target keeps its own Id. Kind, Selectable, Active and RenderList end as 0, 0, 1 and −1
    // instead of following the source. Position, name, IsTile, Effect and the image pointer are
    // taken from the source, and the image is shared rather than duplicated.
    EXPECT_EQ(target.Id, 6);
    EXPECT_EQ(target.Kind, 0);
    EXPECT_EQ(target.Selectable, 0);
    EXPECT_EQ(target.Active, 1);
    EXPECT_EQ(target.RenderList, -1);
    EXPECT_EQ(target.Image, &image);
    EXPECT_EQ(target.X, 10);
    EXPECT_EQ(target.Name, "Hero");
    EXPECT_EQ(target.IsTile, 0);
    EXPECT_EQ(target.Effect, 1);
    EXPECT_EQ(target.ScriptFileName, "hero.amx");
    EXPECT_EQ(target.Script, nullptr) << "no script object is made";
    // Changed is set although both entities had it cleared, and the counter index 4 is taken with
    // the target's count moved from index 0.
    EXPECT_EQ(target.Changed, 1);
    EXPECT_EQ(target.CounterIndex, 4);
    EXPECT_EQ(Context.Counter(4), 2);
    EXPECT_EQ(Context.Counter(0), 0);
}

TEST_F(EntityCopy, ReplacesPropertiesOfTheSameNameAndKeepsOthers)
{
    NbEntity source;
    source.AddPropertyInt("hp", 3);
    // A second add under the same name appends a value, so hp holds 3 and 4.
    source.AddPropertyInt("hp", 4);
    source.FindProperty("hp")->Save = false;
    NbEntity target;
    target.AddPropertyString("hp", "full");
    target.AddPropertyFloat("speed", 1.5);

    // The source's hp replaces the target's string hp whole, as an int with both values, and Save
    // comes out true although the source's was false. The speed property, absent from the source,
    // stays.
    target.CopyFrom(source);
    NbProperty* hp = target.FindProperty("hp");
    ASSERT_NE(hp, nullptr);
    EXPECT_TRUE(hp->IsKindOf(NbPropertyInt::ClassInfo));
    EXPECT_EQ(hp->GetCount(), 2u);
    EXPECT_EQ(hp->GetInt(1), 4);
    EXPECT_TRUE(hp->Save);
    EXPECT_NE(hp, source.FindProperty("hp")) << "properties are duplicated, not shared";
    EXPECT_EQ(target.GetPropertyFloat("speed", 0), 1.5);
    EXPECT_EQ(target.Properties.Size(), 2u);

    // Copying an entity onto itself changes nothing.
    target.CopyFrom(target);
    EXPECT_EQ(target.GetPropertyCount("hp"), 2u);
    EXPECT_EQ(target.Properties.Size(), 2u);
}

TEST_F(EntityCopy, TexturaCompressionReachesTheImageWhenThereIsOne)
{
    NbEntity bare;
    // Without an image the flag is simply stored; with one, SetTexturaCompression also sets or
    // clears the image's Compressed either way.
    bare.SetTexturaCompression(1);
    EXPECT_EQ(bare.TexturaCompression, 1);
    NbTexture image;
    NbEntity withImage;
    withImage.Image = &image;
    withImage.SetTexturaCompression(1);
    EXPECT_TRUE(image.Compressed);
    withImage.SetTexturaCompression(0);
    EXPECT_FALSE(image.Compressed);
}

using EntityProperties = EntityFixture;
TEST_F(EntityProperties, SettersCreateTheirTypeAndAlwaysMarkTheLevelModified)
{
    NbEntity entity;
    // Index −1 appends a value, creating the property when the name is new. The new property has
    // Save true, and Context.Modified is set.
    entity.SetPropertyInt("hp", 5, -1);
    NbProperty* hp = entity.FindProperty("hp");
    ASSERT_NE(hp, nullptr);
    EXPECT_TRUE(hp->IsKindOf(NbPropertyInt::ClassInfo));
    EXPECT_EQ(hp->Name, "hp");
    EXPECT_TRUE(hp->Save);
    EXPECT_EQ(entity.GetPropertyInt("hp", 0), 5);
    EXPECT_TRUE(Context.Modified);
    EXPECT_EQ(entity.FindProperty("HP"), nullptr) << "names are case-sensitive";

    // Each row writes hp with another type. The int property is left with its one value 5, yet
    // Modified is set every time.
    struct Mismatch {
        const char* Name;
        void (*Apply)(NbEntity&);
    } mismatches[] = {
        { "set string", [](NbEntity& e) { e.SetPropertyString("hp", "abc", 0); } },
        { "add string", [](NbEntity& e) { e.AddPropertyString("hp", "abc"); } },
        { "set float", [](NbEntity& e) { e.SetPropertyFloat("hp", 1.5, 0); } },
        { "add float", [](NbEntity& e) { e.AddPropertyFloat("hp", 1.5); } },
        { "set entity", [](NbEntity& e) { e.SetPropertyEntity("hp", nullptr, 0); } },
        { "add entity", [](NbEntity& e) { e.AddPropertyEntity("hp", &e); } },
        { "set entity by id", [](NbEntity& e) { e.SetPropertyEntityById("hp", 3, -1); } },
    };
    for (const Mismatch& m : mismatches) {
        SCOPED_TRACE(m.Name);
        Context.Modified = false;
        m.Apply(entity);
        EXPECT_TRUE(Context.Modified);
        EXPECT_EQ(entity.FindProperty("hp"), hp);
        EXPECT_EQ(hp->GetCount(), 1u);
        EXPECT_EQ(entity.GetPropertyInt("hp", 0), 5);
    }

    // Reads create nothing and leave the flag alone.
    Context.Modified = false;
    EXPECT_EQ(entity.GetPropertyString("missing", 0), "");
    EXPECT_EQ(entity.GetPropertyInt("missing", 0), 0);
    EXPECT_EQ(entity.GetPropertyFloat("missing", 0), 0.0);
    EXPECT_EQ(entity.GetPropertyEntity("missing", 0), nullptr);
    EXPECT_EQ(entity.GetPropertyCount("missing"), 0u);
    // Reading hp as a string or a float gives "" and 0.0 rather than converting the int 5.
    EXPECT_EQ(entity.GetPropertyString("hp", 0), "");
    EXPECT_EQ(entity.GetPropertyFloat("hp", 0), 0.0);
    EXPECT_FALSE(Context.Modified);
    EXPECT_EQ(entity.Properties.Size(), 1u);
}

TEST_F(EntityProperties, DeletingTheLastValueRemovesTheProperty)
{
    NbEntity entity;
    entity.AddPropertyInt("hp", 5);
    Context.Modified = false;
    entity.DeleteProperty("missing", 0);
    EXPECT_FALSE(Context.Modified) << "a missing name leaves the flag alone";

    // Index 7 is past hp's one value: nothing is removed, yet Modified is set.
    entity.DeleteProperty("hp", 7);
    EXPECT_TRUE(Context.Modified);
    EXPECT_EQ(entity.GetPropertyCount("hp"), 1u);

    entity.AddPropertyInt("hp", 6);
    // Deleting index 0 moves the second value, 6, down to index 0.
    entity.DeleteProperty("hp", 0);
    EXPECT_EQ(entity.GetPropertyInt("hp", 0), 6);
    // Removing the last value removes the property itself.
    entity.DeleteProperty("hp", 0);
    EXPECT_EQ(entity.FindProperty("hp"), nullptr);
    EXPECT_EQ(entity.GetPropertyCount("hp"), 0u);
    entity.AddPropertyString("hp", "again");
    EXPECT_TRUE(entity.FindProperty("hp")->IsKindOf(NbPropertyString::ClassInfo))
        << "a deleted name can come back with another type";
}

TEST_F(EntityProperties, EntityReferencesFollowTheLevelsLiveEntities)
{
    NbEntity holder;
    auto target = std::make_unique<NbEntity>();
    target->Id = 40;
    // Context.Entities maps ids to the level's entities, and setting by id looks the id up there.
    Context.Entities[40] = target.get();
    // With index −1 each of the three calls appends, giving values at 0, 1 and 2.
    holder.SetPropertyEntity("friend", target.get(), -1);
    holder.SetPropertyEntityById("friend", 40, -1);
    holder.SetPropertyEntityById("friend", 41, -1);
    EXPECT_EQ(holder.GetPropertyEntity("friend", 0), target.get());
    EXPECT_EQ(holder.GetPropertyEntity("friend", 1), target.get());
    // Id 41 is not in Context.Entities, so the third value is stored as 0.
    EXPECT_EQ(holder.GetPropertyInt("friend", 2), 0) << "an id of no entity stores none";

    target.reset();
    // The stored value stays the id 40, but once the entity is destroyed, reading it as an entity
    // gives null.
    EXPECT_EQ(holder.GetPropertyEntity("friend", 0), nullptr);
    EXPECT_EQ(holder.GetPropertyInt("friend", 0), 40);
}

using EntityRecord = EntityFixture;
TEST_F(EntityRecord, AFreshEntityWritesTheDocumented120Bytes)
{
    NbEntity entity;
    entity.CreationTime = 5000;
    // 5000 milliseconds are written as 5 seconds at offset 81.
    const std::string bytes = SavedBytes(entity);
    // 120 bytes are 69 fixed bytes plus 51 more. Those cover three empty strings, each a zero
    // 4-byte length, the creation time, four flags, the editor script name, CollisonDetection,
    // CounterIndex, PlayerNum, the editor path, Effect, TexturaCompression, the sound fields and
    // the property count.
    ASSERT_EQ(bytes.size(), 120u);
    // clang-format off
    const std::string fixed = RecordBytes()
                                  .I32(0).I32(1000).I32(-1).I32(-1)
                                  .I32(0).I32(0).I32(0).I32(0).I32(1)
                                  .Byte(0).Byte(0).Byte(0).Byte(255).Byte(255).Byte(255)
                                  .F32(1.0f).Byte(0).Byte(0).I32(0).I32(0).Byte(0)
                                  .F32(1.0f).F32(1.0f).F32(0.0f)
                                  .Bytes;
    // clang-format on
    ASSERT_EQ(fixed.size(), 69u);
    // Nine 4-byte integers, six bytes, 15 bytes of transparency, flips, hot spot and a flag, and
    // three floats make 36 + 6 + 15 + 12 = 69.
    EXPECT_EQ(Hex(bytes.substr(0, 69)), Hex(fixed));
    // clang-format off
    const std::string tail = RecordBytes()
                                 .U32(0).U32(0).U32(0).I32(5)
                                 .Byte(0).Byte(0).Byte(0).Byte(0).U32(0).Byte(1)
                                 .I32(0).I32(0).U32(0).Byte(0).Byte(0)
                                 .F32(0.0f).U32(0).U32(0)
                                 .Bytes;
    // clang-format on
    EXPECT_EQ(Hex(bytes.substr(69)), Hex(tail));
}

TEST_F(EntityRecord, RoundTripsEveryFieldAtVersion10)
{
    NbEntity source;
    source.Id = 123;
    source.DrawOrder = -7;
    source.TextureId = 8;
    source.MaskTextureId = 9;
    source.PosType = 1;
    source.X = -100000;
    source.Y = 2;
    source.Z = 3;
    source.Layer = 0;
    source.ForceVisible = source.InventoryItem = source.BilinearFilter = 1;
    source.Red = 1;
    source.Green = 2;
    source.Blue = 3;
    source.Transparency = 0.25f;
    source.FlipX = source.FlipY = 1;
    source.HotSpotX = 11;
    source.HotSpotY = 12;
    source.TransparentForCamera = 1;
    source.ScaleX = -1.5f;
    source.ScaleY = 0.1f;
    source.Rotate = 359.5f;
    source.Name = "Gate Keeper";
    source.TextureFileName = "images/gate.tga";
    source.ScriptFileName = "gate.amx";
    source.CreationTime = 1234567000;
    source.Hidden = source.Selectable = source.EventOnRender = source.CollisonWithBoundingBox = 1;
    source.EditorScript = "gate.sma";
    source.CollisonDetection = 0;
    source.SetCounterIndex(3);
    source.PlayerNum = 2;
    source.EditorPath = "castle/gates";
    source.Effect = 1;
    source.TexturaCompression = 1;
    source.SoundDistance = 99.5f;
    source.SoundFileName = "creak.ogg";
    source.AddPropertyFloat("weight", 0.1);
    source.AddPropertyString("unsaved", "x");
    source.FindProperty("unsaved")->Save = false;
    source.AddPropertyInt("keys", 1);
    source.AddPropertyInt("keys", 2);

    const std::string bytes = SavedBytes(source);
    NbEntity back;
    // Changed is cleared first so that the load is seen to set it.
    back.Changed = 0;
    size_t consumed = 0;
    ASSERT_TRUE(LoadBytes(back, bytes, &consumed));
    // consumed reports how far the read went; matching the size means no byte was left over.
    EXPECT_EQ(consumed, bytes.size());

    EXPECT_EQ(back.Id, 123);
    EXPECT_EQ(back.DrawOrder, -7);
    EXPECT_EQ(back.TextureId, 8);
    EXPECT_EQ(back.MaskTextureId, 9);
    EXPECT_EQ(back.PosType, 1);
    EXPECT_EQ(back.X, -100000);
    EXPECT_EQ(back.Y, 2);
    EXPECT_EQ(back.Z, 3);
    EXPECT_EQ(back.Layer, 0);
    EXPECT_EQ(back.ForceVisible + back.InventoryItem + back.BilinearFilter, 3);
    EXPECT_EQ(back.Red + back.Green * 10 + back.Blue * 100, 321);
    EXPECT_EQ(back.Transparency, 0.25f);
    EXPECT_EQ(back.FlipX + back.FlipY, 2);
    EXPECT_EQ(back.HotSpotX, 11);
    EXPECT_EQ(back.HotSpotY, 12);
    EXPECT_EQ(back.TransparentForCamera, 1);
    EXPECT_EQ(back.ScaleX, -1.5f);
    EXPECT_EQ(back.ScaleY, 0.1f);
    EXPECT_EQ(back.Rotate, 359.5f);
    EXPECT_EQ(back.Name, "Gate Keeper");
    EXPECT_EQ(back.TextureFileName, "images/gate.tga");
    EXPECT_EQ(back.ScriptFileName, "gate.amx");
    EXPECT_EQ(back.Script, nullptr) << "a loaded entity has no script object";
    EXPECT_EQ(back.CreationTime, 1234567000);
    EXPECT_EQ(back.Hidden + back.Selectable + back.EventOnRender + back.CollisonWithBoundingBox, 4);
    EXPECT_EQ(back.EditorScript, "gate.sma");
    EXPECT_EQ(back.CollisonDetection, 0);
    EXPECT_EQ(back.CounterIndex, 3);
    EXPECT_EQ(back.PlayerNum, 2);
    EXPECT_EQ(back.EditorPath, "castle/gates");
    EXPECT_EQ(back.Effect, 1);
    EXPECT_EQ(back.TexturaCompression, 1);
    EXPECT_EQ(back.SoundDistance, 99.5f);
    EXPECT_EQ(back.SoundFileName, "creak.ogg");
    EXPECT_EQ(back.Changed, 1);

    // The unsaved property is not written, so only weight and keys come back.
    EXPECT_EQ(back.Properties.Size(), 2u);
    EXPECT_EQ(back.FindProperty("unsaved"), nullptr);
    double weight = back.GetPropertyFloat("weight", 0), expected = 0.1;
    // memcmp compares the double bit for bit, so 0.1 survives the record exactly.
    EXPECT_EQ(std::memcmp(&weight, &expected, sizeof weight), 0);
    EXPECT_EQ(back.GetPropertyCount("keys"), 2u);
    EXPECT_EQ(back.GetPropertyInt("keys", 1), 2);
    EXPECT_EQ(SavedBytes(back), bytes) << "written again, the record is the same";
}

TEST_F(EntityRecord, OlderVersionsReadTheirOwnLayout)
{
    struct Case {
        int32_t Version;
        int32_t MaskTextureId;
        uint8_t Effect;
        uint8_t Compression;
        float SoundDistance;
        const char* SoundFile;
    } cases[] = {
        { 3, -1, 0, 0, 0.0f, "" },
        { 5, -1, 1, 0, 0.0f, "" },
        { 7, -1, 1, 0, 0.0f, "" },
        { 8, 4, 1, 0, 0.0f, "" },
        { 9, 4, 1, 1, 0.0f, "" },
        { 10, 4, 1, 1, 12.5f, "door.wav" },
        { 11, 4, 1, 1, 12.5f, "door.wav" },
    };
    // Version 11 has no layout of its own and reads like 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        // The loader picks the layout from Context.Version, not from the bytes.
        Context.Version = c.Version;
        const std::string bytes = HandBuiltRecord(c.Version) + "trailing";
        NbEntity entity;
        size_t consumed = 0;
        ASSERT_TRUE(LoadBytes(entity, bytes, &consumed));
        EXPECT_EQ(consumed, bytes.size() - 8) << "the record ends where its layout does";
        EXPECT_EQ(entity.Id, 77);
        EXPECT_EQ(entity.DrawOrder, 500);
        EXPECT_EQ(entity.TextureId, 3);
        EXPECT_EQ(entity.MaskTextureId, c.MaskTextureId);
        EXPECT_EQ(entity.PosType, 1);
        EXPECT_EQ(entity.X, -20);
        EXPECT_EQ(entity.Y, 30);
        EXPECT_EQ(entity.Z, -40);
        EXPECT_EQ(entity.Layer, 2);
        EXPECT_EQ(entity.Blue, 30);
        EXPECT_EQ(entity.Transparency, 0.5f);
        EXPECT_EQ(entity.HotSpotY, 7);
        EXPECT_EQ(entity.Rotate, 45.0f);
        EXPECT_EQ(entity.Name, "Door");
        EXPECT_EQ(entity.TextureFileName, "Images\\Door.TGA") << "taken as stored";
        EXPECT_EQ(entity.CreationTime, 86400000);
        EXPECT_EQ(entity.EditorScript, "edit.sma");
        EXPECT_EQ(entity.CollisonDetection, 0);
        EXPECT_EQ(entity.CounterIndex, 6);
        EXPECT_EQ(entity.PlayerNum, 2);
        EXPECT_EQ(entity.EditorPath, "group/doors");
        EXPECT_EQ(entity.Effect, c.Effect);
        EXPECT_EQ(entity.TexturaCompression, c.Compression);
        EXPECT_EQ(entity.SoundDistance, c.SoundDistance);
        EXPECT_EQ(entity.SoundFileName, c.SoundFile);
    }
}

TEST_F(EntityRecord, WritingNormalisesTheTextureNameInTheEntity)
{
    NbEntity entity;
    entity.TextureFileName = "Images\\\\Hero.TGA";
    const std::string bytes = SavedBytes(entity);
    // Writing changes the entity's own TextureFileName: the pair of backslashes becomes one slash
    // and the name is lowercased, so the stored name becomes "images/hero.tga".
    EXPECT_EQ(entity.TextureFileName, "images/hero.tga");
    EXPECT_NE(bytes.find("images/hero.tga"), std::string::npos);
}

TEST_F(EntityRecord, CreationTimesOutsideTheRecordsRangeAreWrittenAsMinusOne)
{
    // Milliseconds are divided by 1000, dropping the remainder, so 5999 writes 5. Negative times
    // and 2147483647 seconds are written as −1, which reads back as −1000, while 2147483646
    // seconds still fits.
    struct Case {
        int64_t Milliseconds;
        int32_t Written;
        int64_t ReadBack;
    } cases[] = {
        { 5000, 5, 5000 },
        { 5999, 5, 5000 },
        { -1, -1, -1000 },
        { -86400000, -1, -1000 },
        { int64_t(2147483646) * 1000, 2147483646, int64_t(2147483646) * 1000 },
        { int64_t(2147483647) * 1000, -1, -1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Milliseconds);
        NbEntity entity;
        entity.CreationTime = c.Milliseconds;
        const std::string bytes = SavedBytes(entity);
        // Offset 81 is the creation time: 69 fixed bytes plus three empty strings of 4 bytes each.
        EXPECT_EQ(bytes.substr(81, 4), RecordBytes().I32(c.Written).Bytes);
        NbEntity back;
        ASSERT_TRUE(LoadBytes(back, bytes));
        EXPECT_EQ(back.CreationTime, c.ReadBack);
    }
}

TEST_F(EntityRecord, EmptyStringsLeaveFieldsAsTheyWere)
{
    NbEntity entity;
    entity.Name = "kept";
    entity.SoundFileName = "kept.wav";
    // A fresh entity's record has an empty Name and SoundFileName, and loading it into this entity
    // keeps the values already there.
    ASSERT_TRUE(LoadBytes(entity, SavedBytes(*std::make_unique<NbEntity>())));
    EXPECT_EQ(entity.Name, "kept");
    EXPECT_EQ(entity.SoundFileName, "kept.wav");
}

TEST_F(EntityRecord, PropertyLoopSkipsUnknownTypeBytesAndReplacesRepeatedNames)
{
    // A property record is a type byte (1 for an int, 3 for a string here), the name, a value
    // count, then an index and a value for each value.
    const std::string intRecord = RecordBytes().Byte(1).Str("hp").U32(1).I32(0).I32(7).Bytes;
    const std::string laterRecord = RecordBytes().Byte(3).Str("hp").U32(1).I32(0).Str("new").Bytes;
    {
        NbEntity entity;
        // The lone byte 5 is skipped as an unknown type, yet it uses up one of the two counted
        // properties; otherwise the loader would need a third record and fail.
        ASSERT_TRUE(LoadBytes(entity, HandBuiltRecord(10, 2) + "\x05" + intRecord));
        EXPECT_EQ(entity.GetPropertyInt("hp", 0), 7);
        EXPECT_EQ(entity.Properties.Size(), 1u);
    }
    {
        NbEntity entity;
        // Both records are named hp, and the later string record replaces the int one instead of
        // adding a second property.
        ASSERT_TRUE(LoadBytes(entity, HandBuiltRecord(10, 2) + intRecord + laterRecord));
        ASSERT_EQ(entity.Properties.Size(), 1u) << "the later record replaces the earlier";
        EXPECT_EQ(entity.GetPropertyString("hp", 0), "new");
    }
}

TEST_F(EntityRecord, AWriteCountsOnlyPropertiesThatAreSaved)
{
    NbEntity entity;
    entity.AddPropertyInt("a", 1);
    entity.AddPropertyInt("b", 2);
    entity.AddPropertyInt("c", 3);
    entity.FindProperty("b")->Save = false;
    const std::string bytes = SavedBytes(entity);
    const std::string record = RecordBytes().Byte(1).Str("a").U32(1).I32(0).I32(1).Bytes;
    // Offset 116 holds the property count, just before the records: b is left out, so it reads 2.
    EXPECT_EQ(bytes.substr(116, 4), RecordBytes().U32(2).Bytes);
    // Each of a and c gives a record the same size as the one built here, with a one-letter name
    // and one int value.
    EXPECT_EQ(bytes.size(), 120u + 2 * record.size());
}

TEST_F(EntityRecord, DamagedAndTruncatedRecordsFailWithoutLoopingOrHugeAllocations)
{
    const std::string whole = HandBuiltRecord(10);
    const std::string hugeCount
        = whole.substr(0, whole.size() - 4) + RecordBytes().U32(0xFFFFFFFF).Bytes;
    // The cases are an empty input, cuts inside the fixed fields, a cut followed by corrupt bytes,
    // a record one byte short, a huge property count with and without filler, and a property whose
    // value count is huge.
    std::vector<std::string> cases = {
        "",
        whole.substr(0, 3),
        whole.substr(0, 69),
        whole.substr(0, 71) + "\xFF\xFF\xFF\x7F" + "name",
        whole.substr(0, whole.size() - 1),
        hugeCount,
        hugeCount + std::string(1000, '\x07'),
        hugeCount + RecordBytes().Byte(1).Str("x").U32(0x7FFFFFFF).Bytes,
    };
    // Every cut of a record with properties.
    const std::string withProperties = HandBuiltRecord(10, 2)
        + RecordBytes().Byte(1).Str("hp").U32(1).I32(0).I32(7).Bytes
        + RecordBytes().Byte(3).Str("s").U32(2).I32(0).Str("abc").I32(1).Str("").Bytes;
    // Every prefix shorter than the whole, from zero bytes up, must fail.
    for (size_t cut = 0; cut < withProperties.size(); ++cut)
        cases.push_back(withProperties.substr(0, cut));

    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        NbEntity entity;
        ResetLargestAllocation();
        EXPECT_FALSE(LoadBytes(entity, bytes));
        // During each failed load, the largest single allocation stays under 4096 bytes, even with
        // the huge counts.
        EXPECT_LT(LargestAllocation(), 4096u);
    }
    NbEntity whole2;
    // The full record does load, so each failure comes from the cut alone.
    EXPECT_TRUE(LoadBytes(whole2, withProperties));
}
