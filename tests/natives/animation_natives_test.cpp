// The animation natives on animated entities of a level, with an ".ani" library in the
// game's data: the library's name as stored, sequences chosen by their three words, words
// kept when the sequence is missing, the words read back, and every native's answer for an
// entity that is not animated or is gone.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/natives/natives_data_fixture.h"
#include "tests/world/anim_test_support.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"
#include "world/entity.h"

namespace {

class AnimationNativesTest : public NativesDataTest {
protected:
    AnimationNativesTest()
    {
        GetAnimLibraryCache().Clear();
        const std::vector<std::string> images { "hero1.tga", "hero2.tga" };
        const std::vector<std::string> frames { "0,0.1,0,0,1,1,0,0,0,", "1,0.1,0,0,1,1,0,0,0," };
        Data.Write("anim/hero.ani",
            AniText(images,
                {
                    { "Hero Walk Left", "LOOPED", frames },
                    { "hero walk right", "LOOPED", frames },
                    { "villager stroll right", "LOOPED", frames },
                    { "hero idle", "SINGLE", frames },
                    { "hero  walk left", "SINGLE", frames },
                }));
        Data.Write("anim/other.ani", AniText(images, { { "hero walk left", "SINGLE", frames } }));
        Script = Load("anims");
    }
    ~AnimationNativesTest() override { GetAnimLibraryCache().Clear(); }

    NbAnimateEntity& NewAnimated(uint8_t kind = NbEntityKindAnimate)
    {
        return static_cast<NbAnimateEntity&>(*Engine.CreateEntityOfType(kind, nullptr, 0));
    }
    static cell HandleOf(const NbEntity& entity) { return static_cast<cell>(entity.GetHandle()); }

    NbEngine Engine;
    std::unique_ptr<NbScript> Script;
};

TEST_F(AnimationNativesTest, AddAnimLibraryStoresTheNormalisedNameAndStartsTheAnimation)
{
    struct Case {
        const char* Given;
        const char* Stored;
        bool Loads;
    };
    const Case cases[] = {
        { "anim/hero.ani", "anim/hero.ani", true },
        { "Anim\\HERO.Ani", "anim/hero.ani", true },
        { "anim//hero.ani", "anim/hero.ani", true },
        { "anim\\\\hero.ani", "anim/hero.ani", true },
        // One pass: three make two (the data files read it as one all the same).
        { "anim///hero.ani", "anim//hero.ani", true },
        { "anim/missing.ani", "anim/missing.ani", false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Given);
        NbAnimateEntity& entity = NewAnimated();
        ASSERT_EQ(entity.GetInterval(), 0);
        DirectCall call(*Script);
        EXPECT_EQ(call("AddAnimLibrary", { HandleOf(entity), call.String(test.Given) }), 0);
        EXPECT_EQ(entity.LibraryFileName, test.Stored);
        EXPECT_EQ(entity.Library != nullptr, test.Loads);
        EXPECT_EQ(entity.GetInterval(), 20) << "started, even without a library";
    }

    // An entity already animating keeps its interval.
    NbAnimateEntity& running = NewAnimated();
    running.Start(10, false);
    EXPECT_EQ(Call(*Script, "add_library", HandleOf(running)), 0);
    EXPECT_EQ(running.GetInterval(), 10);
    ASSERT_NE(running.Library, nullptr);

    // A file that cannot be read keeps the library the entity has.
    DirectCall call(*Script);
    EXPECT_EQ(call("AddAnimLibrary", { HandleOf(running), call.String("nothere.ani") }), 0);
    EXPECT_EQ(running.LibraryFileName, "nothere.ani");
    ASSERT_NE(running.Library, nullptr);
    EXPECT_EQ(call("PrepareAnim", { HandleOf(running), call.String("hero walk right") }), 0);
}

TEST_F(AnimationNativesTest, PrepareAnimTakesTheWordsButLooksUpTheWholeLowerCasedName)
{
    struct Case {
        const char* Name;
        cell Answer;
        const char* Prefix;
        const char* Action;
        const char* Direction;
    };
    const Case cases[] = {
        { "Hero Walk Left", 0, "hero", "walk", "left" },
        { "hero walk right", 0, "hero", "walk", "right" },
        { "HERO IDLE", 0, "hero", "idle", "" }, // two words: no direction
        { "  hero walk left ", -2, "hero", "walk", "left" }, // looked up with its blanks
        { "hero  walk left", 0, "hero", "walk", "left" }, // a sequence written so exists
        { "hero walk left again", -2, "hero", "walk", "left" },
        { "villager", -2, "villager", "", "" },
        { "", -2, "villager", "", "" }, // the current words: "villager  " is no sequence
    };
    NbAnimateEntity& entity = NewAnimated();
    EXPECT_EQ(Call(*Script, "add_library", HandleOf(entity)), 0);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        entity.Stop();
        DirectCall call(*Script);
        EXPECT_EQ(call("PrepareAnim", { HandleOf(entity), call.String(test.Name) }), test.Answer);
        EXPECT_EQ(entity.Prefix, test.Prefix);
        EXPECT_EQ(entity.Action, test.Action);
        EXPECT_EQ(entity.Direction, test.Direction);
        // A sequence found starts the animation; a missing one leaves it as it was.
        EXPECT_EQ(entity.GetInterval(), test.Answer == 0 ? 20 : 0);
    }

    // The empty name selects the current words again.
    entity.Prefix = "hero";
    entity.Action = "walk";
    entity.Direction = "right";
    DirectCall call(*Script);
    EXPECT_EQ(call("PrepareAnim", { HandleOf(entity), call.String("") }), 0);
    EXPECT_EQ(entity.CurrentSequence, entity.Library->FindSequence("hero walk right"));

    // Without a library nothing can be selected; the words are taken all the same.
    NbAnimateEntity& bare = NewAnimated();
    EXPECT_EQ(call("PrepareAnim", { HandleOf(bare), call.String("hero walk left") }), -2);
    EXPECT_EQ(bare.Direction, "left");
}

TEST_F(AnimationNativesTest, EachWordStaysWhenItsSequenceIsMissingSoALaterWordCanCompleteIt)
{
    NbAnimateEntity& entity = NewAnimated();
    Call(*Script, "add_library", HandleOf(entity));
    EXPECT_EQ(Call(*Script, "prepare", HandleOf(entity)), 0);
    entity.Stop();

    // "villager walk left" does not exist, "villager stroll left" neither, but
    // "villager stroll right" does.
    EXPECT_EQ(Call(*Script, "change_prefix", HandleOf(entity)), -2);
    EXPECT_EQ(entity.Prefix, "villager");
    EXPECT_EQ(Call(*Script, "change_action", HandleOf(entity)), -2);
    EXPECT_EQ(entity.Action, "stroll");
    EXPECT_EQ(entity.CurrentSequence, entity.Library->FindSequence("hero walk left"));
    EXPECT_EQ(Call(*Script, "change_direction", HandleOf(entity)), 0);
    EXPECT_EQ(entity.Direction, "right") << "stored lower-cased";
    EXPECT_EQ(entity.CurrentSequence, entity.Library->FindSequence("villager stroll right"));
}

TEST_F(AnimationNativesTest, OnlyThePrefixIsReadBackLowerCased)
{
    // As a level file may hold them.
    NbAnimateEntity& entity = NewAnimated(NbEntityKindInterface);
    entity.Prefix = "Hero";
    entity.Action = "Walk";
    entity.Direction = "LeftUp";
    EXPECT_EQ(Call(*Script, "words", HandleOf(entity)), 4 + 4 + 6);
    ASSERT_EQ(TestNatives().Calls.size(), 2u);
    EXPECT_EQ(TestNatives().Calls[0].Args, (std::vector<cell> { 4, 4, 6 }));
    EXPECT_EQ(TestNatives().Calls[1].Args, (std::vector<cell> { 'h', 0, 'W', 'L' }));

    // A word longer than the script's memory holds is cut at its end.
    entity.Direction = "southwest";
    DirectCall call(*Script);
    const cell last = Script->GetAmx()->hea - 12;
    EXPECT_EQ(call("GetAnimDirection", { HandleOf(entity), last }), 2);
    EXPECT_EQ(call.Text(last), "so");
    EXPECT_EQ(call("GetAnimAction", { HandleOf(entity), Script->GetAmx()->stp + 400 }), 0);
}

TEST_F(AnimationNativesTest, AnEntityThatIsNotAnimatedOrIsGoneGetsTheNotAnimatedAnswers)
{
    NbEntity& plain = *Engine.CreateEntityOfType(NbEntityKindEntity, nullptr, 0);
    NbAnimateEntity& doomed = NewAnimated();
    const cell stale = HandleOf(doomed);
    Engine.Entities.erase(doomed.Id);
    const cell handles[] = { HandleOf(plain), stale, 0, 12345 };
    for (const cell handle : handles) {
        SCOPED_TRACE(handle);
        DirectCall call(*Script);
        const cell name = call.String("anim/hero.ani");
        const cell words = call.Array(8, "unused");
        EXPECT_EQ(call("AddAnimLibrary", { handle, name }), 0);
        for (const char* native :
            { "PrepareAnim", "ChangeDirection", "ChangeAction", "ChangePrefix" })
            EXPECT_EQ(call(native, { handle, call.String("hero walk left") }), -1) << native;
        for (const char* native : { "GetAnimPrefixName", "GetAnimDirection", "GetAnimAction" }) {
            EXPECT_EQ(call(native, { handle, words }), 0) << native;
            EXPECT_EQ(call.Text(words), "unused") << native << " wrote nothing";
        }
    }
    EXPECT_EQ(plain.GetInterval(), 0);
    EXPECT_TRUE(MessageTexts().empty());
}

} // namespace
