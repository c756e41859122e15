// The entity's own script: made, replaced and destroyed with the entity.
#include <gtest/gtest.h>

#include "script/script.h"
#include "tests/support/test_support.h"
#include "tests/world/record_bytes.h"
#include "world/entity.h"
#include "world/entity_registry.h"
#include "world/world_context.h"

namespace {

// The working directory is the folder holding the test scripts, so relative names such as
// entity_main.amx and missing.amx are looked for there. App collects any messages the engine
// reports.
struct EntityScript : ::testing::Test {
    NbTestAppCore App;
    NbScopedWorkingDirectory Folder { NB_WORLD_SCRIPT_DIR };
    NbBasicWorldContext Context;
};

} // namespace

TEST_F(EntityScript, SetScriptLoadsTheFileAndOwnsTheScript)
{
    NbEntity entity;
    entity.SetScript("entity_main.amx");
    ASSERT_NE(entity.Script, nullptr);
    EXPECT_TRUE(entity.Script->IsLoaded());
    EXPECT_EQ(entity.Script->GetOwner(), &entity);
    EXPECT_EQ(entity.Script->GetOwnerHandle(), entity.GetHandle());
    // The owner handle resolves through the registry back to this entity, so the owner can be
    // reached by handle as well as by pointer.
    EXPECT_EQ(GetEntityRegistry().Resolve(entity.Script->GetOwnerHandle()), &entity);
    EXPECT_EQ(entity.ScriptFileName, "entity_main.amx");
}

TEST_F(EntityScript, AMissingFileLeavesAnUnloadedScriptAndTheName)
{
    NbEntity entity;
    // A file that is not there still gives a script object, unloaded and owned by the entity, and
    // the name is kept.
    entity.SetScript("missing.amx");
    ASSERT_NE(entity.Script, nullptr);
    EXPECT_FALSE(entity.Script->IsLoaded());
    EXPECT_EQ(entity.Script->GetOwner(), &entity);
    EXPECT_EQ(entity.ScriptFileName, "missing.amx");
    EXPECT_TRUE(App.Messages.empty()) << "nothing is reported";
}

TEST_F(EntityScript, AnEmptyNameDeletesTheScript)
{
    NbEntity entity;
    entity.SetScript("entity_main.amx");
    entity.SetScript("missing.amx");
    EXPECT_FALSE(entity.Script->IsLoaded()) << "the new script replaces the old";
    // The empty name deletes the object and also clears ScriptFileName.
    entity.SetScript("");
    EXPECT_EQ(entity.Script, nullptr);
    EXPECT_EQ(entity.ScriptFileName, "");
}

TEST_F(EntityScript, ALoadedRecordKeepsTheNameButNoScriptObject)
{
    NbEntity source;
    source.ScriptFileName = "entity_main.amx";
    NbEntity loaded;
    // Only the file name travels in a record, so loading makes no script object.
    ASSERT_TRUE(LoadBytes(loaded, SavedBytes(source)));
    EXPECT_EQ(loaded.ScriptFileName, "entity_main.amx");
    EXPECT_EQ(loaded.Script, nullptr);
}

TEST_F(EntityScript, AnEntityDestroyedWhileItsScriptRunsLeavesNoOwnerBehind)
{
    auto entity = std::make_unique<NbEntity>();
    entity->SetScript("entity_main.amx");
    NbScript* script = entity->Script;
    {
        // While an NbScriptUse holds the script, destroying the entity detaches the script and
        // clears its owner pointer and handle rather than deleting it under the running use.
        NbScriptUse running(*script);
        entity.reset();
        EXPECT_TRUE(script->IsDetached());
        EXPECT_EQ(script->GetOwner(), nullptr);
        EXPECT_EQ(script->GetOwnerHandle(), 0u);
    }
    // The script went with the end of its use; ASan would see a use or a leak.
}
