/*
 * Tests how NbAnimateEntity plays, saves, loads, copies and collides, using ".ani" texts that are
 * attached from memory through the fixture's Attach or read from files in the temporary data
 * folder. A test usually attaches a library, picks a sequence with SetSequence, drives it with
 * Tick and then checks the shift, the frame index, the image and the events recorded in
 * Context.Events. Context.OnEvent lets a test run a handler while a tick fires its events. The
 * collision tests file entities in the process-wide spatial index from GetSpatialIndex, so what
 * one test inserts stays there unless it is removed.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/script_event.h"
#include "tests/world/anim_test_support.h"
#include "tests/world/record_bytes.h"
#include "tests/world/synthetic_images.h"
#include "world/animate_entity.h"
#include "world/interface_entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

// Two frames of 0.5 s at 10 pixels a second (5 pixels each), on two different images.
const std::string WalkText = AniText({ "frame0.tga", "frame1.tga" },
    { { "walk single", "SINGLE", { "0,0.5,10", "1,0.5,10" } },
        { "walk looped", "LOOPED", { "0,0.5,10", "1,0.5,10" } },
        { "walk pingpong", "PINGPONG", { "0,0.5,10", "1,0.5,10" } },
        { "stand still", "LOOPED", { "1,1,0,0,2,3,45,1,0,frame1_mask.tga" } },
        { "hero walk left", "LOOPED", { "0,0.5,10" } }, { "empty", "LOOPED", {} } });

using AnimateEntityPlay = AnimFixture;

// The expected state after one quarter-second tick: the accumulated shift, the entity's
// FrameIndex, which entry of the test's frames array is shown, and the running count of
// end-of-sequence events.
struct WalkStep {
    float ShiftX;
    uint32_t FrameIndex;
    int ShownFrame;
    size_t EndEvents;
};

// A sequence of WalkText by name, with its expected steps in tick order.
struct WalkCase {
    const char* Sequence;
    std::vector<WalkStep> Steps;
};

// Counts only NBEVENT_ONENDSEQUENCE events, over everything recorded since Context.Events was last
// cleared, so the count is cumulative across ticks.
size_t EndSequenceEvents(const NbBasicWorldContext& context)
{
    size_t count = 0;
    for (const auto& event : context.Events)
        count += event.Kind == NBEVENT_ONENDSEQUENCE ? 1 : 0;
    return count;
}

// Each WalkText frame moves 10 pixels a second for 0.5 s, so a 0.25 s tick adds 2.5 pixels and a
// frame ends every second tick. For "walk single" the fourth tick ends the pass (FrameIndex 2, one
// event), and later ticks leave the shift at 10. "walk pingpong" gets its second end event only at
// tick 8, after the pass back.
TEST_F(AnimateEntityPlay, TheWalkOfTwoHalfSecondFramesInQuarterSecondTicks)
{
    // Float32 sums of quarter seconds and halves of 5 are exact, so shifts compare exactly.
    const WalkCase cases[] = {
        { "walk single",
            { { 2.5f, 0, 0, 0 }, { 5.0f, 1, 0, 0 }, { 7.5f, 1, 1, 0 }, { 10.0f, 2, 1, 1 },
                { 10.0f, 2, 1, 1 }, { 10.0f, 2, 1, 1 } } },
        { "walk looped",
            { { 2.5f, 0, 0, 0 }, { 5.0f, 1, 0, 0 }, { 7.5f, 1, 1, 0 }, { 10.0f, 0, 1, 1 },
                { 12.5f, 0, 0, 1 } } },
        { "walk pingpong",
            { { 2.5f, 0, 0, 0 }, { 5.0f, 1, 1, 0 }, { 7.5f, 1, 1, 0 }, { 10.0f, 1, 1, 1 },
                { 12.5f, 1, 1, 1 }, { 15.0f, 0, 1, 1 }, { 17.5f, 0, 0, 1 }, { 20.0f, 0, 0, 2 },
                { 22.5f, 0, 0, 2 } } },
    };
    // The registry's textures under the parser's "anim/" paths, so the entity's Image pointer can
    // be compared directly; ShownFrame indexes this array.
    NbTexture* frames[] = { Image("anim/frame0.tga"), Image("anim/frame1.tga") };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.Sequence);
        // Cleared for each case because EndSequenceEvents counts everything recorded.
        Context.Events.clear();
        NbAnimateEntity entity;
        Attach(entity, WalkText);
        ASSERT_TRUE(entity.SetSequence(c.Sequence));
        EXPECT_EQ(entity.Image, frames[0]);
        EXPECT_EQ(entity.ShiftX, 0.0f);
        for (size_t step = 0; step < c.Steps.size(); ++step) {
            SCOPED_TRACE("tick " + std::to_string(step + 1));
            // 0.25 s at 10 pixels a second: 2.5 pixels, a quarter of the walk's 10.
            entity.Tick(0.25f);
            const WalkStep& expected = c.Steps[step];
            EXPECT_EQ(entity.ShiftX, expected.ShiftX);
            EXPECT_EQ(entity.ShiftY, 0.0f);
            EXPECT_EQ(entity.FrameIndex, expected.FrameIndex);
            EXPECT_EQ(entity.Image, frames[expected.ShownFrame]);
            EXPECT_EQ(entity.TextureId, frames[expected.ShownFrame]->Id);
            EXPECT_EQ(EndSequenceEvents(Context), expected.EndEvents);
        }
        // The pass's end names the entity as target and as the other entity.
        for (const auto& event : Context.Events) {
            // No obstacle exists here, so every recorded event is an end of pass; each must name
            // the entity both as target and as other, with parameter 0.
            EXPECT_EQ(event.Target, entity.GetHandle());
            EXPECT_EQ(event.Other, entity.GetHandle());
            EXPECT_EQ(event.Parameter, 0);
        }
    }
}

// Four quarter ticks make one 1 s pass over both frames. The direction turns to -1 with the
// sequence time back at 0, and after four more ticks the return pass turns it back to 1.
TEST_F(AnimateEntityPlay, PingPongTurnsWithThePingPongDirection)
{
    NbAnimateEntity entity;
    Attach(entity, WalkText);
    ASSERT_TRUE(entity.SetSequence("walk pingpong"));
    for (int tick = 0; tick < 4; ++tick)
        entity.Tick(0.25f);
    EXPECT_EQ(entity.PingPongDirection, -1);
    EXPECT_EQ(entity.SequenceTime, 0.0f);
    for (int tick = 0; tick < 4; ++tick)
        entity.Tick(0.25f);
    EXPECT_EQ(entity.PingPongDirection, 1);
}

// One 1.25 s tick spans the 1 s pass, so exactly one end event fires within a single call.
TEST_F(AnimateEntityPlay, ALongTickWalksEveryFrameItPasses)
{
    NbAnimateEntity entity;
    Attach(entity, WalkText);
    ASSERT_TRUE(entity.SetSequence("walk looped"));
    // 1.25 s: both frames whole (end of pass, back to frame 0), then half of frame 0 again.
    entity.Tick(1.25f);
    EXPECT_EQ(EndSequenceEvents(Context), 1u);
    EXPECT_EQ(entity.ShiftX, 10.0f);
    EXPECT_EQ(entity.FrameIndex, 0u);
    EXPECT_EQ(entity.SequenceTime, 0.0f);
}

// The entity's own scale, rotation and flips show through the getters until a sequence plays.
TEST_F(AnimateEntityPlay, FramesLendTheirLookWhileASequencePlays)
{
    NbAnimateEntity entity;
    entity.ScaleX = 4.0f;
    entity.Rotate = 10.0f;
    entity.FlipY = 1;
    Attach(entity, WalkText);
    EXPECT_EQ(entity.GetScaleX(), 4.0f);
    EXPECT_EQ(entity.GetRotate(), 10.0f);
    EXPECT_TRUE(entity.GetFlipY());

    // The "stand still" frame "1,1,0,0,2,3,45,1,0,frame1_mask.tga" gives scale 2 by 3, rotation
    // 45, FlipX on, FlipY off and a mask, and these replace the entity's own values in the
    // getters.
    ASSERT_TRUE(entity.SetSequence("stand still"));
    EXPECT_EQ(entity.GetScaleX(), 2.0f);
    EXPECT_EQ(entity.GetScaleY(), 3.0f);
    EXPECT_EQ(entity.GetRotate(), 45.0f);
    EXPECT_TRUE(entity.GetFlipX());
    EXPECT_FALSE(entity.GetFlipY());
    EXPECT_EQ(entity.MaskImage, Image("anim/frame1_mask.tga"));
    EXPECT_EQ(entity.MaskTextureId, Image("anim/frame1_mask.tga")->Id);
    // The entity's own values stay for when no sequence plays.
    EXPECT_EQ(entity.ScaleX, 4.0f);
}

// The position is X + Shift, truncated toward zero. For example 10 + -0.5 = 9.5 gives 9, and -1 +
// 0.5 = -0.5 gives 0, not -1.
TEST_F(AnimateEntityPlay, PositionIsTheShiftedPositionTruncatedTowardZero)
{
    struct Case {
        int32_t X;
        float Shift;
        int32_t Expected;
    };
    // The int32 limits that the saturating cases expect back.
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        { 10, -0.5f, 9 },
        { 10, 0.7f, 10 },
        { -1, 0.5f, 0 },
        { -10, -0.7f, -10 },
        { 0, -0.99f, 0 },
        { 3, 1e-9f, 3 },
        // Summed as single floats: 2^24 + 1 is not a float.
        { 16777217, 0.0f, 16777216 },
        // A shift that ran off saturates instead of overflowing.
        { Max, 1e10f, Max },
        { Min, -1e10f, Min },
        { 7, std::numeric_limits<float>::infinity(), Max },
        { 7, std::numeric_limits<float>::quiet_NaN(), 7 },
    };
    // Each case is applied to both axes, so one table checks GetPosX and GetPosY.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + " + " + std::to_string(c.Shift));
        NbAnimateEntity entity;
        entity.X = c.X;
        entity.ShiftX = c.Shift;
        entity.Y = c.X;
        entity.ShiftY = c.Shift;
        EXPECT_EQ(entity.GetPosX(), c.Expected);
        EXPECT_EQ(entity.GetPosY(), c.Expected);
    }
}

// A setter clears only its own axis's shift; Z has no shift, so SetPosZ just stores the value.
TEST_F(AnimateEntityPlay, PositionSettersDropTheShiftOfTheirAxis)
{
    NbAnimateEntity entity;
    entity.ShiftX = 1.5f;
    entity.ShiftY = 2.5f;
    entity.SetPosX(4);
    EXPECT_EQ(entity.ShiftX, 0.0f);
    EXPECT_EQ(entity.ShiftY, 2.5f);
    entity.SetPosY(5);
    EXPECT_EQ(entity.ShiftY, 0.0f);
    entity.SetPosZ(6);
    EXPECT_EQ(entity.GetPosZ(), 6);
}

// A switch folds the shift into the position with the same truncation as the getters: 10 + 2.75 =
// 12.75 gives 12, and -3 + -1.5 = -4.5 gives -4.
TEST_F(AnimateEntityPlay, ANewSequenceFoldsTheWholeShiftIntoThePositionAndRestarts)
{
    NbAnimateEntity entity;
    Attach(entity, WalkText);
    ASSERT_TRUE(entity.SetSequence("walk looped"));
    entity.Tick(0.25f);
    entity.X = 10;
    entity.ShiftX = 2.75f;
    entity.Y = -3;
    entity.ShiftY = -1.5f;
    // The redraw count and Changed are taken or reset first, so a later increase can only come
    // from the switch.
    const int redraws = Context.RedrawRequests;
    entity.Changed = 0;

    // The name is given in another case; the stored name comes back lower-cased.
    ASSERT_TRUE(entity.SetSequence("Walk Single"));
    EXPECT_EQ(entity.X, 12);
    EXPECT_EQ(entity.ShiftX, 0.0f);
    EXPECT_EQ(entity.Y, -4);
    EXPECT_EQ(entity.ShiftY, 0.0f);
    EXPECT_EQ(entity.SequenceName, "walk single");
    EXPECT_EQ(entity.FrameIndex, 0u);
    EXPECT_EQ(entity.SequenceTime, 0.0f);
    EXPECT_EQ(entity.PartialMove, 0.0f);
    EXPECT_EQ(entity.Image, Image("anim/frame0.tga"));
    EXPECT_EQ(entity.AnimationInterval, 20);
    EXPECT_EQ(entity.GetInterval(), 20);
    EXPECT_FALSE(entity.IsOneShot());
    EXPECT_EQ(entity.Changed, 1);
    EXPECT_GT(Context.RedrawRequests, redraws);
}

// Asking for the playing sequence under another spelling keeps the shift, time and progress. It
// also keeps the stopped interval of 0 that Stop set.
TEST_F(AnimateEntityPlay, TheCurrentSequenceInAnotherCaseRestartsNothing)
{
    NbAnimateEntity entity;
    Attach(entity, WalkText);
    ASSERT_TRUE(entity.SetSequence("walk looped"));
    entity.Tick(0.25f);
    entity.Stop();
    ASSERT_TRUE(entity.SetSequence("WALK LOOPED"));
    EXPECT_EQ(entity.ShiftX, 2.5f);
    EXPECT_EQ(entity.PartialMove, 0.5f);
    EXPECT_EQ(entity.SequenceTime, 0.25f);
    EXPECT_EQ(entity.AnimationInterval, 0);
}

// With no library the lookup fails, but the name is still stored.
TEST_F(AnimateEntityPlay, UnknownOrFramelessSequencesLeaveThePlayAsItWas)
{
    NbAnimateEntity entity;
    EXPECT_FALSE(entity.SetSequence("walk looped")); // no library yet
    EXPECT_EQ(entity.SequenceName, "walk looped");
    Attach(entity, WalkText);
    ASSERT_TRUE(entity.SetSequence("walk looped"));
    entity.Tick(0.25f);
    const NbAnimSequence* playing = entity.CurrentSequence;
    // An unknown name and a sequence with no frames fail alike. Each overwrites SequenceName but
    // leaves the playing sequence, its shift and its image untouched.
    for (const char* name : { "nothing here", "empty" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(entity.SetSequence(name));
        EXPECT_EQ(entity.SequenceName, name);
        EXPECT_EQ(entity.CurrentSequence, playing);
        EXPECT_EQ(entity.ShiftX, 2.5f);
        EXPECT_EQ(entity.Image, Image("anim/frame0.tga"));
    }
}

// Each word setter rebuilds the lower-cased name from prefix, action and direction, separated by
// blanks. It returns true only once that name is a sequence: after two words the name is "hero
// walk ", which names nothing. The getters return the words as given, case kept.
TEST_F(AnimateEntityPlay, ChangingAWordPlaysTheSequenceTheThreeWordsName)
{
    NbAnimateEntity entity;
    Attach(entity, WalkText);
    EXPECT_FALSE(entity.ChangePrefix("Hero"));
    EXPECT_FALSE(entity.ChangeAction("walk"));
    EXPECT_EQ(entity.SequenceName, "hero walk ");
    EXPECT_TRUE(entity.ChangeDirection("Left"));
    EXPECT_EQ(entity.GetSequenceName(), "Hero walk Left");
    EXPECT_EQ(entity.SequenceName, "hero walk left");
    EXPECT_EQ(entity.GetAnimPrefixName(), "Hero");
    EXPECT_EQ(entity.GetAnimAction(), "walk");
    EXPECT_EQ(entity.GetAnimDirection(), "Left");
    // A word that names nothing stays stored.
    EXPECT_FALSE(entity.ChangeAction("run"));
    EXPECT_EQ(entity.GetAnimAction(), "run");
    EXPECT_EQ(entity.CurrentSequence, entity.Library->FindSequence("hero walk left"));
}

// SetSequenceWords takes the first three blank-separated words with their case kept. Words that
// are missing become empty, and extra words such as "d e" are dropped.
TEST_F(AnimateEntityPlay, TheWordsOfANameAreItsFirstThreeBlankSeparatedWords)
{
    struct Case {
        const char* Name;
        const char* Prefix;
        const char* Action;
        const char* Direction;
    };
    const Case cases[] = {
        { "hero walk left", "hero", "walk", "left" },
        { "  hero   walk left  ", "hero", "walk", "left" },
        { "hero walk", "hero", "walk", "" },
        { "hero", "hero", "", "" },
        { "", "", "", "" },
        { "   ", "", "", "" },
        { "a b c d e", "a", "b", "c" },
        { "Mixed Case Kept", "Mixed", "Case", "Kept" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        NbAnimateEntity entity;
        // Every field starts as "old", so a missing word that became empty is visible.
        entity.Prefix = entity.Action = entity.Direction = "old";
        entity.SequenceName = "old old old";
        entity.SetSequenceWords(test.Name);
        EXPECT_EQ(entity.Prefix, test.Prefix);
        EXPECT_EQ(entity.Action, test.Action);
        EXPECT_EQ(entity.Direction, test.Direction);
        EXPECT_EQ(entity.SequenceName, "old old old") << "the sequence is not touched";
    }
}

// Start(10, true) rewinds the sequence but keeps the 2.5 pixel shift and sets the interval to 10.
// One tick then adds 2.5 more and the one-shot stops, with the interval at 0.
TEST_F(AnimateEntityPlay, AOneShotStartAdvancesOneStepThenStops)
{
    NbAnimateEntity entity;
    Attach(entity, WalkText);
    ASSERT_TRUE(entity.SetSequence("walk looped"));
    entity.Tick(0.25f);
    EXPECT_TRUE(entity.Start(10, true));
    // Start rewinds the sequence but keeps the frame shown and the shift.
    EXPECT_EQ(entity.FrameIndex, 0u);
    EXPECT_EQ(entity.SequenceTime, 0.0f);
    EXPECT_EQ(entity.PartialMove, 0.0f);
    EXPECT_EQ(entity.ShiftX, 2.5f);
    EXPECT_EQ(entity.GetInterval(), 10);

    entity.Tick(0.25f);
    EXPECT_EQ(entity.ShiftX, 5.0f);
    EXPECT_EQ(entity.AnimationInterval, 0);
    EXPECT_EQ(entity.GetInterval(), 0);
}

// With Active at 0, a tick neither moves nor advances time; it only leaves the interval at 0.
TEST_F(AnimateEntityPlay, AnInactiveEntityOnlyStops)
{
    NbAnimateEntity entity;
    Attach(entity, WalkText);
    ASSERT_TRUE(entity.SetSequence("walk looped"));
    entity.Active = 0;
    entity.Tick(0.25f);
    EXPECT_EQ(entity.ShiftX, 0.0f);
    EXPECT_EQ(entity.SequenceTime, 0.0f);
    EXPECT_EQ(entity.GetInterval(), 0);
}

// A handler that switches sequence during the end event folds the finished loop's 10 pixels into
// X. The new sequence then starts at its first frame with no leftover time, as the later 2.5 pixel
// tick shows.
TEST_F(AnimateEntityPlay, AnEndOfSequenceHandlerThatSwitchesStartsTheNewSequenceAtItsStart)
{
    NbAnimateEntity entity;
    Attach(entity, WalkText);
    ASSERT_TRUE(entity.SetSequence("walk looped"));
    // Called for each event as the tick fires it, so the switch happens inside Tick.
    Context.OnEvent = [&entity](const NbBasicWorldContext::FiredEvent& event) {
        if (event.Kind == NBEVENT_ONENDSEQUENCE)
            entity.SetSequence("walk pingpong");
    };
    entity.Tick(1.0f);
    ASSERT_EQ(EndSequenceEvents(Context), 1u);
    EXPECT_EQ(entity.SequenceName, "walk pingpong");
    EXPECT_EQ(entity.FrameIndex, 0u);
    EXPECT_EQ(entity.SequenceTime, 0.0f);
    EXPECT_EQ(entity.PingPongDirection, 1);
    EXPECT_EQ(entity.Image, Image("anim/frame0.tga"));
    // The loop's 10 pixels were folded into the position by the switch.
    EXPECT_EQ(entity.X, 10);
    EXPECT_EQ(entity.ShiftX, 0.0f);

    Context.OnEvent = nullptr;
    entity.Tick(0.25f);
    EXPECT_EQ(entity.ShiftX, 2.5f);
    EXPECT_EQ(entity.FrameIndex, 0u);
}

using AnimateEntityRecord = AnimFixture;

// A new animated entity differs from a plain NbEntity in kind, IsTile 0 and TexturaCompression 1.
// It starts with no sequence, a default frame of scale 1, ping-pong direction 1 and interval 0.
TEST_F(AnimateEntityRecord, ANewAnimatedEntityChangesThreeBaseDefaults)
{
    NbAnimateEntity entity;
    EXPECT_EQ(entity.Kind, NbEntityKindAnimate);
    EXPECT_EQ(entity.IsTile, 0);
    EXPECT_EQ(entity.TexturaCompression, 1);
    EXPECT_TRUE(entity.IsKindOf(NbEntity::ClassInfo));
    EXPECT_STREQ(entity.GetClassInfo().GetClassName(), "NbAnimateEntity");
    EXPECT_EQ(entity.CurrentSequence, nullptr);
    EXPECT_EQ(entity.CurrentFrame.ScaleX, 1.0f);
    EXPECT_EQ(entity.PingPongDirection, 1);
    EXPECT_EQ(entity.AnimationInterval, 0);
    EXPECT_EQ(Context.Counter(0), 1);
}

// The saved record is the base record of a plain entity, followed by five strings: the library
// file name, prefix, action, direction and sequence name.
TEST_F(AnimateEntityRecord, TheExtensionFollowsTheBaseRecord)
{
    NbAnimateEntity entity;
    entity.CreationTime = 0;
    // The source text holds two backslashes; saving turns the name into "anim/hero.ani", lower
    // case with a single forward slash.
    entity.LibraryFileName = "Anim\\\\Hero.ANI";
    entity.Prefix = "Hero";
    entity.Action = "walk";
    entity.Direction = "";
    entity.SequenceName = "hero walk ";

    // The plain entity gets the animated defaults and the same creation time, so its bytes can
    // only match the prefix if the base part is unchanged.
    NbEntity plain;
    plain.CreationTime = 0;
    plain.IsTile = 0;
    plain.TexturaCompression = 1;
    const std::string base = SavedBytes(plain);
    const std::string bytes = SavedBytes(entity);
    ASSERT_GT(bytes.size(), base.size());
    EXPECT_EQ(bytes.substr(0, base.size()), base);
    RecordBytes extension;
    extension.Str("anim/hero.ani").Str("Hero").Str("walk").Str("").Str("hero walk ");
    EXPECT_EQ(Hex(bytes.substr(base.size())), Hex(extension.Bytes));
    // Saving normalised the entity's own name.
    EXPECT_EQ(entity.LibraryFileName, "anim/hero.ani");
}

// Loading lower-cases the prefix, action and sequence name and copies the action into IdleAction.
// It then reads the library from the data folder and starts the sequence, which sets the interval
// to 20.
TEST_F(AnimateEntityRecord, ReadingLowerCasesTheWordsAndAttachesTheSequence)
{
    Data.Write("anim/hero.ani", WalkText);
    NbAnimateEntity source;
    source.X = 30;
    source.LibraryFileName = "anim/hero.ani";
    source.Prefix = "WALK";
    source.Action = "Looped";
    source.SequenceName = "Walk Looped";
    const std::string bytes = SavedBytes(source);

    NbAnimateEntity loaded;
    size_t consumed = 0;
    ASSERT_TRUE(LoadBytes(loaded, bytes, &consumed));
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_EQ(loaded.X, 30);
    EXPECT_EQ(loaded.Prefix, "walk");
    EXPECT_EQ(loaded.Action, "looped");
    EXPECT_EQ(loaded.IdleAction, "looped");
    EXPECT_EQ(loaded.SequenceName, "walk looped");
    ASSERT_NE(loaded.Library, nullptr);
    ASSERT_NE(loaded.CurrentSequence, nullptr);
    EXPECT_EQ(loaded.CurrentSequence, loaded.Library->FindSequence("walk looped"));
    EXPECT_EQ(loaded.Image, Image("anim/frame0.tga"));
    EXPECT_EQ(loaded.GetInterval(), 20);
}

// An empty saved sequence name is rebuilt from the three words as "hero walk left". Without a
// library file name nothing is attached.
TEST_F(AnimateEntityRecord, AnEmptySequenceNameIsBuiltFromTheThreeWords)
{
    NbAnimateEntity source;
    source.Prefix = "Hero";
    source.Action = "Walk";
    source.Direction = "Left";
    const std::string bytes = SavedBytes(source);
    NbAnimateEntity loaded;
    ASSERT_TRUE(LoadBytes(loaded, bytes));
    EXPECT_EQ(loaded.SequenceName, "hero walk left");
    EXPECT_EQ(loaded.Library, nullptr);
}

// Each strict prefix of a good record must fail to load; the loop stops before the full size.
TEST_F(AnimateEntityRecord, EveryTruncationFailsCleanly)
{
    Data.Write("anim/hero.ani", WalkText);
    NbAnimateEntity source;
    source.LibraryFileName = "anim/hero.ani";
    source.SequenceName = "walk looped";
    const std::string bytes = SavedBytes(source);
    for (size_t size = 0; size < bytes.size(); ++size) {
        NbAnimateEntity loaded;
        EXPECT_FALSE(LoadBytes(loaded, bytes.substr(0, size))) << size;
    }
}

using AnimateEntityCopy = AnimFixture;

// The copy constructor shares the source's library pointer and copies the file name and prefix,
// but not IdleAction. The position goes through the setters, so the 3.5 shift is dropped, and
// switching to the sequence restarts it at interval 20.
TEST_F(AnimateEntityCopy, AnAnimatedSourceLendsItsLibraryAndSequence)
{
    Data.Write("anim/hero.ani", WalkText);
    NbAnimateEntity source;
    source.SetAnimLibrary("anim/hero.ani", false);
    source.Prefix = "walk";
    source.Action = "looped";
    source.IdleAction = "idle";
    ASSERT_TRUE(source.SetSequence("walk looped"));
    source.Tick(0.25f);
    source.Start(10, false);
    source.X = 7;
    source.ShiftX = 3.5f;

    NbAnimateEntity copy(source);
    EXPECT_EQ(copy.Library, source.Library);
    EXPECT_EQ(copy.LibraryFileName, "anim/hero.ani");
    EXPECT_EQ(copy.Prefix, "walk");
    EXPECT_EQ(copy.IdleAction, "");
    EXPECT_EQ(copy.CurrentSequence, source.CurrentSequence);
    // The position comes through the setters: the shift is not copied.
    EXPECT_EQ(copy.X, 7);
    EXPECT_EQ(copy.ShiftX, 0.0f);
    EXPECT_EQ(copy.FrameIndex, 0u);
    EXPECT_EQ(copy.Image, Image("anim/frame0.tga"));
    // Switching to the sequence started it at 20 ms over the copied 10.
    EXPECT_EQ(copy.AnimationInterval, 20);
}

// CopyFrom with a plain NbEntity copies only base fields such as Name; the animation state, the
// prefix and the library name stay as they were.
TEST_F(AnimateEntityCopy, APlainSourceCopiesOnlyTheBase)
{
    NbAnimateEntity target;
    Attach(target, WalkText);
    ASSERT_TRUE(target.SetSequence("walk looped"));
    target.Prefix = "keep";
    NbEntity plain;
    plain.Name = "plain";
    target.CopyFrom(plain);
    EXPECT_EQ(target.Name, "plain");
    EXPECT_EQ(target.Prefix, "keep");
    EXPECT_NE(target.CurrentSequence, nullptr);
    EXPECT_EQ(target.LibraryFileName, "test.ani");
}

} // namespace

// Moving among other objects, with the one spatial index of the process.
namespace {

// Adds real pixels for the mover's image and mask and keeps the obstacles' textures alive, since
// entities hold only raw texture pointers.
struct CollisionFixture : AnimFixture {
    std::vector<std::unique_ptr<NbTexture>> Images;

    CollisionFixture()
    {
        Context.RegisterImage("anim/mover.tga", MakeImage(8, 8, { 255, 255, 255, 255 }));
        Context.RegisterImage("anim/mover_mask.tga", MakeImage(8, 8, SolidMask));
    }

    // 20 pixels a second to the right: 5 pixels a quarter second.
    static std::string MoverText()
    {
        // 20 pixels a second over a 0.5 s frame: 5 pixels per quarter tick, to the left in "walk
        // left".
        return AniText({ "mover.tga" },
            { { "walk right", "LOOPED", { "0,0.5,20,0,1,1,0,0,0,mover_mask.tga" } },
                { "walk left", "LOOPED", { "0,0.5,-20,0,1,1,0,0,0,mover_mask.tga" } } });
    }

    // Takes ownership for the fixture's lifetime and returns the raw pointer that the entity
    // stores.
    NbTexture* Keep(std::unique_ptr<NbTexture> image)
    {
        Images.push_back(std::move(image));
        return Images.back().get();
    }

    // An 8 x 8 obstacle at (x, y) whose mask pushes by `red` - 128 along x.
    void MakeObstacle(NbEntity& obstacle, int32_t id, int32_t x, int32_t y, uint8_t red)
    {
        // The obstacle is inserted into the process-wide index, so the mover's tick can find it.
        obstacle.Id = id;
        obstacle.X = x;
        obstacle.Y = y;
        obstacle.IsTile = 0;
        obstacle.Image = Keep(MakeImage(8, 8, { 255, 255, 255, 255 }));
        obstacle.MaskImage = Keep(MakeImage(8, 8, { red, 128, 0, 255 }));
        GetSpatialIndex().Insert(obstacle);
    }
};

} // namespace

using AnimateEntityCollision = CollisionFixture;

// The mover at X 2 with hot spot 7 steps 5 pixels, which would put the hot spot at 14, inside the
// obstacle spanning 10 to 17. Blocking pushes by red 120 - 128 = -8, so the shift becomes 5 - 8 =
// -3. Hidden objects and items raise only a touch event and keep the full 5.
TEST_F(AnimateEntityCollision, WhatTheMoverRunsIntoDecidesTheEventAndThePush)
{
    struct Case {
        const char* Name;
        bool Hidden;
        bool Item;
        int32_t Kind;
        float ShiftAfter;
    };
    const Case cases[] = {
        // Hidden objects and items are only touched; anything else blocks and pushes back
        // by the push vector under the hot spot (red 120: 8 pixels to the left).
        { "hidden obstacle", true, false, NBEVENT_ONTOUCHHIDDEN, 5.0f },
        { "inventory item", false, true, NBEVENT_ONTOUCHITEM, 5.0f },
        { "blocking obstacle", false, false, NBEVENT_ONBLOCKED, -3.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Context.Events.clear();
        NbEntity obstacle;
        MakeObstacle(obstacle, 2, 10, 0, 120);
        obstacle.Hidden = c.Hidden;
        obstacle.InventoryItem = c.Item;
        NbAnimateEntity mover;
        mover.Id = 1;
        mover.X = 2;
        mover.HotSpotX = 7;
        Attach(mover, MoverText());
        ASSERT_TRUE(mover.SetSequence("walk right"));

        mover.Tick(0.25f);
        EXPECT_EQ(mover.ShiftX, c.ShiftAfter);
        ASSERT_EQ(Context.Events.size(), 1u);
        const auto& event = Context.Events[0];
        EXPECT_EQ(event.Kind, c.Kind);
        EXPECT_EQ(event.Target, mover.GetHandle());
        // The obstacle's handle travels as the parameter, while target and other both name the
        // mover.
        EXPECT_EQ(event.Parameter, static_cast<int32_t>(obstacle.GetHandle()));
        EXPECT_EQ(event.Other, mover.GetHandle());
        // The position before the step.
        EXPECT_EQ(event.Value1, 2);
        EXPECT_EQ(event.Value2, 0);
        EXPECT_EQ(event.Value3, 0);
        // Filed where it now stands.
        EXPECT_TRUE(GetSpatialIndex().IsFiled(&mover));
        EXPECT_TRUE(GetSpatialIndex().Holds(NbSpatialGroupCollision, 0, 0, &mover));
    }
}

// With the obstacle at X 40, the mover's 5-pixel step from 0 reaches nothing, so no event fires.
TEST_F(AnimateEntityCollision, NothingInTheWayOrNoStepMeansNoEvent)
{
    NbEntity obstacle;
    MakeObstacle(obstacle, 2, 40, 0, 120);
    NbAnimateEntity mover;
    mover.Id = 1;
    Attach(mover, MoverText());
    ASSERT_TRUE(mover.SetSequence("walk right"));
    mover.Tick(0.25f);
    EXPECT_TRUE(Context.Events.empty());
    EXPECT_EQ(mover.ShiftX, 5.0f);

    // Right up against the obstacle, but a step that changes nothing tests nothing.
    NbAnimateEntity still;
    // Without a sequence AdvanceAnimation reports no change, so no collision test runs, yet the
    // tick still files the entity.
    still.X = 36;
    EXPECT_FALSE(still.AdvanceAnimation(0.25f));
    still.Tick(0.25f);
    EXPECT_TRUE(Context.Events.empty());
    EXPECT_TRUE(GetSpatialIndex().IsFiled(&still));
}

// After one tick the mover stands at 124 + 5 = 129. The index then holds it in column 1 only, not
// column 0.
TEST_F(AnimateEntityCollision, ANewSequenceRefilesAFiledEntityWhereItNowStands)
{
    NbAnimateEntity mover;
    mover.Id = 1;
    Attach(mover, MoverText());
    ASSERT_TRUE(mover.SetSequence("walk right"));
    mover.X = 124;
    mover.Tick(0.25f); // now at 129: column 1 only
    ASSERT_TRUE(GetSpatialIndex().Holds(NbSpatialGroupWorld, 1, 0, &mover));
    EXPECT_FALSE(GetSpatialIndex().Holds(NbSpatialGroupWorld, 0, 0, &mover));
    // A shift written directly to the field must still be folded: 124 + -10 = 114, and the entity
    // is refiled into column 0.
    mover.ShiftX = -10.0f; // set directly, as a native would between remove and insert

    ASSERT_TRUE(mover.SetSequence("walk left"));
    EXPECT_EQ(mover.X, 114);
    EXPECT_TRUE(GetSpatialIndex().Holds(NbSpatialGroupWorld, 0, 0, &mover));
    EXPECT_FALSE(GetSpatialIndex().Holds(NbSpatialGroupWorld, 1, 0, &mover));
    // Inserting again leaves the count of cells unchanged, so the refiling left no duplicate
    // entries.
    const int32_t cells = GetSpatialIndex().CountCellsHolding(&mover);
    GetSpatialIndex().Insert(mover);
    EXPECT_EQ(GetSpatialIndex().CountCellsHolding(&mover), cells);

    // An entity that is not filed is not filed by a new sequence.
    NbAnimateEntity loose;
    // A sequence switch does not file an entity that was never filed.
    Attach(loose, MoverText());
    ASSERT_TRUE(loose.SetSequence("walk left"));
    EXPECT_FALSE(GetSpatialIndex().IsFiled(&loose));
}

// From X 118, one 0.5 s tick moves 10 pixels and ends the pass. The handler runs while the mover
// is filed, and its switch folds the 10 pixels into X, giving 128.
TEST_F(AnimateEntityCollision, AHandlerSwitchingAtTheEndOfAPassLeavesTheEntityFiledOnce)
{
    NbAnimateEntity mover;
    mover.Id = 1;
    mover.X = 118;
    Attach(mover, MoverText());
    ASSERT_TRUE(mover.SetSequence("walk right"));
    bool filedDuringHandler = false;
    Context.OnEvent = [&](const NbBasicWorldContext::FiredEvent& event) {
        if (event.Kind != NBEVENT_ONENDSEQUENCE)
            return;
        // Handlers find the entity in the index.
        filedDuringHandler = GetSpatialIndex().IsFiled(&mover);
        mover.SetSequence("walk left");
    };
    mover.Tick(0.5f); // one whole frame: 10 pixels, end of the pass
    Context.OnEvent = nullptr;
    EXPECT_TRUE(filedDuringHandler);
    EXPECT_EQ(mover.SequenceName, "walk left");
    EXPECT_EQ(mover.FrameIndex, 0u);
    EXPECT_EQ(mover.SequenceTime, 0.0f);
    EXPECT_EQ(mover.X, 128);
    // Filed exactly where it stands: refiling from scratch changes nothing.
    EXPECT_FALSE(GetSpatialIndex().Holds(NbSpatialGroupWorld, 0, 0, &mover));
    const int32_t cells = GetSpatialIndex().CountCellsHolding(&mover);
    // Removing it empties every cell, and inserting it again restores the same count, so it was
    // filed exactly once.
    GetSpatialIndex().Remove(mover);
    EXPECT_EQ(GetSpatialIndex().CountCellsHolding(&mover), 0);
    GetSpatialIndex().Insert(mover);
    EXPECT_EQ(GetSpatialIndex().CountCellsHolding(&mover), cells);
}
