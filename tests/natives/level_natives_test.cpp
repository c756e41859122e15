// The level natives, called by a compiled script: the next level's name and the request
// for the switch land in the current engine, and nothing else changes.
#include "engine/engine.h"
#include "tests/natives/natives_fixture.h"

namespace {

class LevelNativesTest : public NativesTest {
protected:

};

TEST_F(LevelNativesTest, TheNextLevelAndTheRequestLandInTheCurrentEngine)
{
    struct Case {
        const char* Public;
        const char* NextLevel; // after the call; the engine starts with "start.level"
        uint8_t Request;
    };
    const Case cases[] = {
        { "name_next", "bonus.level", 0 },
        { "clear_next", "", 0 },
        { "load_named", "cave.level", 1 },
        { "load_kept", "start.level", 1 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Public);
        NbEngine engine;
        engine.NextLevelName = "start.level";
        engine.TimeOut = 4;
        auto script = Load("levelnatives");
        EXPECT_EQ(Call(*script, test.Public), 10);
        EXPECT_EQ(engine.NextLevelName, test.NextLevel);
        EXPECT_EQ(engine.NextLevelRequest, test.Request);
        // Only the loop acts on the request: the level and its times are as they were.
        EXPECT_EQ(engine.TimeOut, 4);
        EXPECT_EQ(engine.Running, 0);
    }
}

TEST_F(LevelNativesTest, TheEngineMadeLastIsTheOneActedOnUntilItGoes)
{
    NbEngine first;
    auto script = Load("levelnatives");
    {
        NbEngine second;
        Call(*script, "load_named");
        EXPECT_EQ(second.NextLevelRequest, 1);
        EXPECT_EQ(first.NextLevelRequest, 0);
    }
    Call(*script, "name_next");
    EXPECT_EQ(first.NextLevelName, "bonus.level");
}

TEST_F(LevelNativesTest, WithoutAnEngineTheNativesDoNothing)
{
    ASSERT_EQ(GetCurrentEngine(), nullptr);
    auto script = Load("levelnatives");
    EXPECT_EQ(Call(*script, "load_named"), 10);
    EXPECT_EQ(Call(*script, "name_next"), 10);
    EXPECT_TRUE(MessageTexts().empty());
}

} // namespace
