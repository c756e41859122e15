/*
 * Checks the interface entity's defaults and its fallback to the context's current font. It checks
 * how its record appends text, font file and the tied entity's id after the bytes of a plain
 * animated entity, and that a loaded id becomes a tie only through ResolveMergedTo. It also checks
 * which fields copies take, and that the area entity writes, reads and copies nothing. Each test
 * builds entities against the fixture's Context and compares records byte for byte through
 * SavedBytes, LoadBytes and RecordBytes.
 */
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/world/anim_test_support.h"
#include "tests/world/record_bytes.h"
#include "world/area_entity.h"
#include "world/interface_entity.h"

namespace {

// Animation text with one image and one looped sequence named glow, attached by the sequence and
// copy tests.
const std::string StripText
    = AniText({ "strip.tga" }, { { "glow", "LOOPED", { "0,0.5,10", "0,0.5,10" } } });

using InterfaceEntity = AnimFixture;

TEST_F(InterfaceEntity, ANewOneIsAScreenElementOnTheTopLayer)
{
    // One construction is expected to raise the fixture's first counter to exactly 1, so nothing
    // else in this test may build an entity first.
    NbInterfaceEntity entity;
    EXPECT_EQ(entity.Kind, NbEntityKindInterface);
    EXPECT_EQ(entity.Layer, 3);
    EXPECT_EQ(entity.PosType, 1);
    EXPECT_EQ(entity.TexturaCompression, 0);
    EXPECT_EQ(entity.FontTexture, -1);
    EXPECT_EQ(entity.MergedToId, -1);
    EXPECT_EQ(entity.GetMergedTo(), nullptr);
    EXPECT_EQ(entity.LetterSpacing, 1);
    EXPECT_EQ(entity.Alignment, 0);
    EXPECT_TRUE(entity.Text.empty());
    EXPECT_TRUE(entity.IsKindOf(NbAnimateEntity::ClassInfo));
    EXPECT_STREQ(entity.GetClassInfo().GetClassName(), "NbInterfaceEntity");
    EXPECT_EQ(Context.Counter(0), 1);
}

TEST_F(InterfaceEntity, WithoutAFontOfItsOwnItUsesTheGamesCurrentFont)
{
    NbInterfaceEntity entity;
    // Nothing is cached while FontTexture is -1: each call reads Context.Font again, so switching
    // 4 to 9 changes the answer at once.
    Context.Font = 4;
    EXPECT_EQ(entity.GetFontTexture(), 4);
    Context.Font = 9;
    EXPECT_EQ(entity.GetFontTexture(), 9);
    // A font file that cannot be read changes nothing and is not remembered as a font.
    entity.FontFile = "fonts/missing.tga";
    EXPECT_EQ(entity.GetFontTexture(), 9);
    EXPECT_EQ(entity.FontTexture, -1);
}

TEST_F(InterfaceEntity, ASequenceKeepsTheShiftAndThePosition)
{
    NbInterfaceEntity entity;
    Attach(entity, StripText);
    entity.X = 10;
    entity.ShiftX = 2.75f;
    entity.ShiftY = -1.5f;
    // Choosing a sequence sets the image and interval but must leave X and both fractional shifts
    // as they were.
    ASSERT_TRUE(entity.SetSequence("glow"));
    EXPECT_EQ(entity.X, 10);
    EXPECT_EQ(entity.ShiftX, 2.75f);
    EXPECT_EQ(entity.ShiftY, -1.5f);
    EXPECT_EQ(entity.Image, Image("anim/strip.tga"));
    EXPECT_EQ(entity.GetInterval(), 20);
}

TEST_F(InterfaceEntity, TheRecordEndsWithTextFontAndTheTiedEntitysId)
{
    NbEntity panel;
    panel.Id = 17;
    struct Case {
        const char* Name;
        const NbEntity* Tie;
        int32_t Written;
    };
    // A live tie writes the tied entity's Id (17), and no tie writes -1.
    const Case cases[] = { { "tied", &panel, 17 }, { "untied", nullptr, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NbInterfaceEntity entity;
        entity.CreationTime = 0;
        entity.Text = "Score";
        entity.FontFile = "fonts/big.tga";
        entity.SetMergedTo(c.Tie);
        // The reference is a plain animated entity given the interface entity's default Layer,
        // PosType and compression. CreationTime is zeroed on both, so the interface record must
        // begin with exactly these bytes.
        NbAnimateEntity animated;
        animated.CreationTime = 0;
        animated.Layer = 3;
        animated.PosType = 1;
        animated.TexturaCompression = 0;
        const std::string base = SavedBytes(animated);
        const std::string bytes = SavedBytes(entity);
        ASSERT_GT(bytes.size(), base.size());
        EXPECT_EQ(bytes.substr(0, base.size()), base);
        RecordBytes tail;
        // The expected tail is two length-prefixed strings followed by a 32-bit id.
        tail.Str("Score").Str("fonts/big.tga").I32(c.Written);
        EXPECT_EQ(Hex(bytes.substr(base.size())), Hex(tail.Bytes));
    }
}

TEST_F(InterfaceEntity, ATieToAnEntityThatIsGoneReadsAsNone)
{
    NbInterfaceEntity entity;
    {
        NbEntity panel;
        panel.Id = 17;
        entity.SetMergedTo(&panel);
        EXPECT_EQ(entity.GetMergedTo(), &panel);
    }
    // The tie does not dangle: it reads as none once the panel is gone, and the last four bytes of
    // the record then hold -1.
    EXPECT_EQ(entity.GetMergedTo(), nullptr);
    const std::string bytes = SavedBytes(entity);
    RecordBytes untied;
    untied.I32(-1);
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 4)), Hex(untied.Bytes));
}

TEST_F(InterfaceEntity, ReadingKeepsTheIdForTheLevelReaderToResolve)
{
    NbEntity panel;
    panel.Id = 17;
    NbInterfaceEntity source;
    source.Text = "Lives";
    // This is set to 1 so the test can show it does not come back: the loaded entity keeps 0.
    source.TexturaCompression = 1;
    source.SetMergedTo(&panel);
    const std::string bytes = SavedBytes(source);

    NbInterfaceEntity loaded;
    size_t consumed = 0;
    ASSERT_TRUE(LoadBytes(loaded, bytes, &consumed));
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(loaded.Text, "Lives");
    // Loading stores only the id. The pointer stays null until ResolveMergedTo finds that id in
    // Context.Entities.
    EXPECT_EQ(loaded.MergedToId, 17);
    EXPECT_EQ(loaded.GetMergedTo(), nullptr);
    EXPECT_EQ(loaded.TexturaCompression, 0);

    // Only a member of the level's entities is tied.
    loaded.ResolveMergedTo();
    EXPECT_EQ(loaded.GetMergedTo(), nullptr);
    Context.Entities[17] = &panel;
    loaded.ResolveMergedTo();
    EXPECT_EQ(loaded.GetMergedTo(), &panel);

    // Every proper prefix of the record, the empty one included, must fail to load.
    for (size_t size = 0; size < bytes.size(); ++size) {
        NbInterfaceEntity truncated;
        EXPECT_FALSE(LoadBytes(truncated, bytes.substr(0, size))) << size;
    }
}

TEST_F(InterfaceEntity, CopiesTakeTheTextPartOnlyFromAnInterfaceSource)
{
    NbEntity panel;
    NbInterfaceEntity source;
    source.Text = "Hello";
    source.FontFile = "fonts/a.tga";
    source.FontTexture = 3;
    source.LetterSpacing = 4;
    source.Alignment = 2;
    source.MergedToId = 12;
    source.SetMergedTo(&panel);
    source.Name = "greeting";

    // The copy constructor takes the name, text, font and spacing fields and the live tie, but not
    // the stored id, which it leaves at -1 instead of 12.
    NbInterfaceEntity copy(source);
    EXPECT_EQ(copy.Name, "greeting");
    EXPECT_EQ(copy.Text, "Hello");
    EXPECT_EQ(copy.FontFile, "fonts/a.tga");
    EXPECT_EQ(copy.FontTexture, 3);
    EXPECT_EQ(copy.GetFontTexture(), 3);
    EXPECT_EQ(copy.LetterSpacing, 4);
    EXPECT_EQ(copy.Alignment, 2);
    EXPECT_EQ(copy.GetMergedTo(), &panel);
    EXPECT_EQ(copy.MergedToId, -1);

    NbAnimateEntity animated;
    Attach(animated, StripText, "strip.ani");
    ASSERT_TRUE(animated.SetSequence("glow"));
    animated.Prefix = "glow";
    NbInterfaceEntity target;
    target.Text = "mine";
    target.LetterSpacing = 6;
    // CopyFrom with a plain animated source takes the prefix, library and sequence and leaves the
    // target's own Text and LetterSpacing as they were.
    target.CopyFrom(animated);
    EXPECT_EQ(target.Prefix, "glow");
    EXPECT_EQ(target.Library, animated.Library);
    EXPECT_EQ(target.CurrentSequence, animated.CurrentSequence);
    EXPECT_EQ(target.Text, "mine");
    EXPECT_EQ(target.LetterSpacing, 6);
}

using AreaEntity = AnimFixture;

TEST_F(AreaEntity, HasKindThreeAndNeitherWritesReadsNorCopies)
{
    NbAreaEntity area;
    EXPECT_EQ(area.Kind, NbEntityKindArea);
    EXPECT_TRUE(area.FirstMap.empty());
    EXPECT_TRUE(area.SecondMap.empty());
    EXPECT_STREQ(area.GetClassInfo().GetClassName(), "NbAreaEntity");
    EXPECT_TRUE(area.IsKindOf(NbEntity::ClassInfo));
    EXPECT_FALSE(area.IsKindOf(NbAnimateEntity::ClassInfo));
    // An area entity writes an empty record.
    EXPECT_TRUE(SavedBytes(area).empty());

    NbEntity source;
    source.Name = "source";
    source.X = 5;
    const std::string record = SavedBytes(source);
    // Starts at 99 so the test can see that loading really reports 0 consumed bytes, while still
    // succeeding.
    size_t consumed = 99;
    EXPECT_TRUE(LoadBytes(area, record, &consumed));
    EXPECT_EQ(consumed, 0u);
    // Neither CopyFrom nor the copy constructor carries Name or X, so both areas keep their
    // defaults.
    area.CopyFrom(source);
    NbAreaEntity copy(area);
    for (const NbAreaEntity* entity : { &area, &copy }) {
        EXPECT_EQ(entity->Name, "");
        EXPECT_EQ(entity->X, 0);
        EXPECT_EQ(entity->Kind, NbEntityKindArea);
    }
}

} // namespace
