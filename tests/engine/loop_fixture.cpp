// The recording native and the loop tests' fixture.
#include "tests/engine/loop_fixture.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/entity_factory.h"
#include "natives/native_table.h"
#include "script/native_frame.h"
#include "script/native_table.h"
#include "script/script.h"

namespace {

// Builds one record from a script's call: the calling script's file name and owner handle, or an
// empty name and 0 when NbNativeScript finds no script. It appends the record to the shared
// recorder, then runs OnRecord so a test can act while the script call is still in progress.
cell TestRecord(AMX* amx, const cell* params)
{
    const NbNativeArgs args(amx, params);
    const NbScript* script = NbNativeScript(amx);
    LoopRecord record;
    record.Script = script != nullptr ? script->GetFileName() : "";
    record.Owner = script != nullptr ? script->GetOwnerHandle() : 0;
    // Variadic arguments arrive by address.
    for (int i = 1; i <= args.Count(); ++i) {
        // The id in args[1] is stored as passed, not read through an address.
        if (i == 1) {
            record.Values.push_back(args[1]);
            continue;
        }
        cell* value = nullptr;
        // -999 marks an argument whose address amx_GetAddr rejects.
        record.Values.push_back(amx_GetAddr(amx, args[i], &value) == AMX_ERR_NONE ? *value : -999);
    }
    Recorder().Records.push_back(record);
    if (Recorder().OnRecord)
        Recorder().OnRecord(record);
    return 0;
}

} // namespace

// A function-local static, so the native and every fixture share one recorder.
LoopRecorder& Recorder()
{
    static LoopRecorder recorder;
    return recorder;
}

const AMX_NATIVE_INFO LoopTestNatives[] = {
    { "test_record", TestRecord },
    { nullptr, nullptr },
};

LoopTest::LoopTest()
{
    // Starting empty keeps records and OnRecord from an earlier test out of this one.
    Recorder() = LoopRecorder {};
    // The engine's tables plus test_record, so test scripts that call test_record can resolve it.
    std::vector<const AMX_NATIVE_INFO*> tables = GetNativeTables();
    tables.push_back(LoopTestNatives);
    SetScriptNativeTables(tables);
    // copy_file with default options throws if a script of that name is already in Dir.
    for (const auto& entry : std::filesystem::directory_iterator(NB_LOOP_SCRIPT_DIR))
        if (entry.path().extension() == ".amx")
            std::filesystem::copy_file(entry.path(), Dir / entry.path().filename().string());
    Engine.Host = &Host;
    // The default game-pad map: F1 to F10 press buttons 1 to 10.
    Game.ResetGameSettings();
}

LoopTest::~LoopTest()
{
    // The level (and its scripts) goes before the natives it may still call.
    Engine.ResetLevel();
    Engine.Host = nullptr;
    // Cleared after the level is reset, so the next test sees none of these natives.
    SetScriptNativeTables({});
    Recorder() = LoopRecorder {};
}

ProbeEntity& LoopTest::AddProbe(int32_t id, const std::string& scriptFile)
{
    auto probe = std::make_unique<ProbeEntity>();
    probe->Id = id;
    probe->IsTile = 0;
    probe->ScriptFileName = scriptFile;
    ProbeEntity& added = *probe;
    // Replaces any entity already at id; the reference stays valid while the map owns the probe.
    Engine.Entities[id] = std::move(probe);
    return added;
}

NbEntity& LoopTest::AddScripted(int32_t id, const std::string& scriptFile)
{
    NbEntity& entity = AddEntity(Engine.Entities, id);
    entity.ScriptFileName = scriptFile;
    return entity;
}

void LoopTest::SetLevelScript(const std::string& scriptFile)
{
    Engine.LevelScriptName = scriptFile;
    Engine.LevelScript = new NbScript();
    Engine.LevelScript->SetOwner(&Engine);
}

void LoopTest::WriteLevel(const std::string& path, int16_t timeOut, int16_t fadeIn, int16_t fadeOut,
    const std::string& scriptFile)
{
    std::filesystem::create_directories((Dir / path).parent_path());
    NbEngine other;
    other.TimeOut = timeOut;
    other.FadeIn = fadeIn;
    other.FadeOut = fadeOut;
    std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(NbEntityKindEntity);
    entity->Id = 40;
    entity->IsTile = 0;
    entity->ScriptFileName = scriptFile;
    other.Entities[40] = std::move(entity);
    // On failure ASSERT_TRUE returns from WriteLevel only; the calling test continues.
    ASSERT_TRUE(other.WriteLevelFile((Dir / path).string(), false));
}

std::vector<std::vector<cell>> LoopTest::RecordsOf(cell id) const
{
    std::vector<std::vector<cell>> found;
    // Records without values are skipped; for id 5, a record {5, 1, 2} yields {1, 2}.
    for (const LoopRecord& record : Recorder().Records)
        if (!record.Values.empty() && record.Values[0] == id)
            found.emplace_back(record.Values.begin() + 1, record.Values.end());
    return found;
}

std::vector<cell> LoopTest::RecordIds() const
{
    std::vector<cell> ids;
    for (const LoopRecord& record : Recorder().Records)
        ids.push_back(record.Values.empty() ? -1 : record.Values[0]);
    return ids;
}
