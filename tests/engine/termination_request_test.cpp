// A termination request reaching the level's long loops: the rest of a level is neither
// read nor started, and the cut is not reported as damage.
#include <filesystem>

#include "core/termination.h"
#include "engine/entity_factory.h"
#include "script/script.h"
#include "script/script_event.h"
#include "tests/engine/loop_fixture.h"

namespace {

class TerminationRequest : public LoopTest {
protected:
    ~TerminationRequest() override { NbClearTerminationRequest(); }
};

TEST_F(TerminationRequest, LeavesTheEntitiesOfALevelUnstarted)
{
    SetLevelScript("recorder.amx");
    NbEntity& first = AddScripted(5, "recorder.amx");
    NbEntity& second = AddScripted(6, "recorder.amx");
    NbRequestTermination();
    Engine.StartLevel();
    EXPECT_EQ(first.Script, nullptr);
    EXPECT_EQ(second.Script, nullptr);
    // The level script's main and its start event still run: they are short.
    EXPECT_EQ(RecordIds(), (std::vector<cell> { 0, NBEVENT_ONSTARTLEVEL }));
    EXPECT_EQ(Engine.Running, 1);
}

TEST_F(TerminationRequest, LeavesTheRestOfALevelUnreadAndSaysNothing)
{
    {
        NbEngine other;
        for (int32_t id : { 40, 41, 42 }) {
            std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(NbEntityKindEntity);
            entity->Id = id;
            entity->IsTile = 0;
            other.Entities[id] = std::move(entity);
        }
        std::filesystem::create_directories(Dir / "levels");
        ASSERT_TRUE(other.WriteLevelFile((Dir / "levels/three.level").string(), false));
    }
    NbRequestTermination();
    EXPECT_FALSE(Engine.ReadLevelFile("levels/three.level"));
    EXPECT_NE(Engine.FindEntity(40), nullptr);
    EXPECT_EQ(Engine.FindEntity(41), nullptr) << "read no further than the first record";
    EXPECT_TRUE(Core.Diagnostics.empty()) << "cut short, not damaged";
    EXPECT_TRUE(Core.Messages.empty());

    NbClearTerminationRequest();
    EXPECT_TRUE(Engine.ReadLevelFile("levels/three.level"));
    EXPECT_NE(Engine.FindEntity(42), nullptr);
}

} // namespace
