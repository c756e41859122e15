// Test natives and the base fixture of the script host's tests.
#include "tests/script/script_test_support.h"

#include "core/fault.h"
#include "script/native_frame.h"
#include "script/native_table.h"

namespace {

// Builds one RecordedCall from the calling script and args[1] as its Id. It then reads each
// further argument through its address, so a call with only an id records no Args. An address
// amx_GetAddr rejects is recorded as -999. The call is appended to Calls before OnRecord runs, so
// the hook already finds it there.
cell TestRecord(AMX* amx, const cell* params)
{
    const NbNativeArgs args(amx, params);
    RecordedCall call { NbNativeScript(amx), args[1], {} };
    // Variadic arguments arrive by address.
    for (int i = 2; i <= args.Count(); ++i) {
        cell* value = nullptr;
        call.Args.push_back(amx_GetAddr(amx, args[i], &value) == AMX_ERR_NONE ? *value : -999);
    }
    TestNatives().Calls.push_back(call);
    if (TestNatives().OnRecord)
        TestNatives().OnRecord(call);
    return 0;
}

// Looks up args[1] in Answers and returns the stored value; an id with no entry gives 0.
cell TestAnswer(AMX* amx, const cell* params)
{
    const auto& answers = TestNatives().Answers;
    const auto found = answers.find(NbNativeArgs(amx, params)[1]);
    return found == answers.end() ? 0 : found->second;
}

// No frame of its own: the fault reaches the call into the script.
cell TestFault(AMX*, const cell*)
{
    throw NbFault(TestNatives().FaultCode);
}

// Unlike TestFault, the throw happens inside NbNativeFrame under the name
// NbScript_TestFramedFault, so tests can compare the two paths of the same fault code.
cell TestFramedFault(AMX*, const cell*)
{
    return NbNativeFrame(
        "NbScript_TestFramedFault", -1, []() -> cell { throw NbFault(TestNatives().FaultCode); });
}

// A null running-code mark is stored as an empty string, so MarkSeen never holds a dangling
// pointer.
cell TestMark(AMX*, const cell*)
{
    const char* mark = NbRunningScriptCode::Current();
    TestNatives().MarkSeen = mark ? mark : "";
    return 1;
}

} // namespace

// A function-local static, so one state outlives every fixture; ScriptTest resets it on both
// construction and destruction.
TestNativeState& TestNatives()
{
    static TestNativeState state;
    return state;
}

// The null pair ends the table.
const AMX_NATIVE_INFO TestNativeTable[] = {
    { "test_record", TestRecord },
    { "test_answer", TestAnswer },
    { "test_fault", TestFault },
    { "test_framed_fault", TestFramedFault },
    { "test_mark", TestMark },
    { nullptr, nullptr },
};

ScriptTest::ScriptTest(std::vector<const AMX_NATIVE_INFO*> extraTables)
    : InScripts(NB_SCRIPT_TEST_DIR)
    , InEnvironment(Environment)
{
    // Reset before binding, so Calls, Answers or an OnRecord hook left by an earlier test cannot
    // reach this one.
    TestNatives() = TestNativeState {};
    extraTables.push_back(TestNativeTable);
    SetScriptNativeTables(std::move(extraTables));
}

ScriptTest::~ScriptTest()
{
    // Natives are unbound before the state is cleared, so no script call can reach an OnRecord
    // that captured this fixture.
    SetScriptNativeTables({});
    TestNatives() = TestNativeState {};
}

std::unique_ptr<NbScript> ScriptTest::Load(const std::string& name, NbScriptOwner* owner)
{
    auto script = std::make_unique<NbScript>();
    // A failed load is reported with the script's name, but the script is still returned, so the
    // test goes on.
    EXPECT_EQ(script->LoadScript(name + ".amx"), AMX_ERR_NONE) << name;
    if (owner)
        script->SetOwner(owner);
    return script;
}

std::vector<std::string> ScriptTest::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const auto& message : Core.Messages)
        texts.push_back(message.Text);
    return texts;
}
