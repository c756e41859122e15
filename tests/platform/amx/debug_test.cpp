// The debug hook: what the machine tells a debugger while it loads and runs a file with
// debug information (no compiler at hand emits it, so the file is assembled here).
#include "tests/platform/amx/amx_test_support.h"

namespace {

// One hook call as recorded, with every field the notification does not define left at zero so the
// defaulted == can compare whole records.
struct Notification {
    int code;
    bool browsing;
    cell line, file, address, parameter, frm;
    std::string name;
    bool operator==(const Notification&) const = default;
};

// Lets gtest print both sides of a failed comparison of notification lists field by field.
std::ostream& operator<<(std::ostream& out, const Notification& n)
{
    return out << "{code " << n.code << (n.browsing ? " browsing" : "") << " line " << n.line
               << " file " << n.file << " addr " << n.address << " param " << n.parameter << " frm "
               << n.frm << " '" << n.name << "'}";
}

// Notifications are kept in call order, and the two answers set what the hook returns at init and
// at each line during a run. The hook finds the recorder through user data slot 1.
struct Recorder {
    std::vector<Notification> seen;
    int answer_to_init = AMX_ERR_NONE;
    int answer_to_run_line = AMX_ERR_NONE;
};

// The recorder comes from user data slot 1, which Load sets before amx_Init. That order matters
// because amx_Init itself calls the hook while it browses.
int RecordingHook(AMX* amx)
{
    void* data = nullptr;
    amx_GetUserData(amx, 1, &data);
    auto& recorder = *static_cast<Recorder*>(data);
    // Browsing is on while amx_Init walks the debug information and off during amx_Exec, as the
    // two expected lists in the first test show.
    const bool browsing = (amx->flags & AMX_FLAG_BROWSE) != 0;
    // Only the fields each notification defines are kept, so the expectations stay short.
    Notification n { amx->dbgcode, browsing, 0, 0, 0, 0, 0, {} };
    switch (amx->dbgcode) {
    case AMX_DBG_FILE:
        n.file = amx->curfile;
        n.name = amx->dbgname ? amx->dbgname : "";
        break;
    case AMX_DBG_LINE:
        n.line = amx->curline;
        n.file = amx->curfile;
        break;
    case AMX_DBG_SYMBOL:
        n.address = amx->dbgaddr;
        n.parameter = amx->dbgparam;
        n.name = amx->dbgname ? amx->dbgname : "";
        // The frame register is kept only while running, because browsing happens outside any
        // frame.
        n.frm = browsing ? 0 : amx->frm;
        break;
    case AMX_DBG_CALL:
        n.address = amx->dbgaddr;
        break;
    case AMX_DBG_RETURN:
        n.parameter = amx->dbgparam;
        break;
    case AMX_DBG_TERMINATE:
    case AMX_DBG_SRANGE:
        n.address = amx->dbgaddr;
        n.parameter = amx->dbgparam;
        break;
    case AMX_DBG_SYMTAG:
        n.parameter = amx->dbgparam;
        break;
    default:
        break;
    }
    recorder.seen.push_back(n);
    // Answering AMX_ERR_DEBUG here makes init leave AMX_FLAG_DEBUGGING clear, after which the hook
    // gets no further calls.
    if (amx->dbgcode == AMX_DBG_INIT)
        return recorder.answer_to_init;
    // Only lines met while running get this answer. A non-zero answer such as AMX_ERR_EXIT ends
    // the run with that code.
    if (amx->dbgcode == AMX_DBG_LINE && !browsing)
        return recorder.answer_to_run_line;
    return AMX_ERR_NONE;
}

struct DebugProgram {
    DebugProgram()
    {
        TestAssembler a;
        a.Op(NB_OP_FILE, { 12, 0 }).Name("a.sma");
        a.Op(NB_OP_SYMBOL, { 12, 0, 1 }).Name("g"); // a global variable
        a.Op(NB_OP_SRANGE, { 0, 3 }).Op(NB_OP_SYMTAG, { 5 });
        a.Op(NB_OP_SYMBOL, { 12, 0, 2 + 256 }).Name("r"); // a local: not told while browsing
        a.Label("main").Op(NB_OP_PROC).Op(NB_OP_LINE, { 3, 0 });
        a.Op(NB_OP_SYMBOL, { 12, -4, 1 + 256 }).Name("x").Op(NB_OP_SRANGE, { 0, 1 });
        a.Op(NB_OP_LINE, { 4, 0 }).Op(NB_OP_STACK, { -4 }).Op(NB_OP_STACK, { 4 });
        a.Op(NB_OP_CONST_PRI, { 7 }).Op(NB_OP_RETN);
        Main = a.Address("main");
        Image.code = a.Code();
        Image.data = { 0, 0, 0 };
        Image.main = Main;
        Image.flags = AMX_FLAG_DEBUG | AMX_FLAG_NOCHECKS;
    }
    cell Main;
    TestImage Image;
};

// Loads the program with the recorder as hook and user data 1.
int Load(AMX& amx, Recorder& recorder, const std::vector<uint8_t>& bytes)
{
    // The hook must be in place before amx_Init, or the browsing notifications sent during init
    // would be missed.
    amx_SetUserData(&amx, 1, &recorder);
    amx_SetDebugHook(&amx, RecordingHook);
    return amx_Init(&amx, bytes.data(), bytes.size());
}

Notification N(int code, bool browsing, cell line = 0, cell file = 0, cell address = 0,
    cell parameter = 0, cell frm = 0, std::string name = {})
{
    return { code, browsing, line, file, address, parameter, frm, std::move(name) };
}

TEST(DebugHook, BrowsingThenRunningSendsEachNotification)
{
    DebugProgram program;
    Recorder recorder;
    AMX amx;
    // The browse list has no entry for r, and none for x, which is only met while running.
    ASSERT_EQ(Load(amx, recorder, program.Image.Build()), AMX_ERR_NONE);
    EXPECT_TRUE(amx.flags & AMX_FLAG_DEBUGGING);
    EXPECT_FALSE(amx.flags & AMX_FLAG_BROWSE);
    const std::vector<Notification> browse = {
        N(AMX_DBG_INIT, true),
        N(AMX_DBG_FILE, true, 0, 0, 0, 0, 0, "a.sma"),
        N(AMX_DBG_SYMBOL, true, 0, 0, 0, 1, 0, "g"),
        N(AMX_DBG_SRANGE, true, 0, 0, 0, 3),
        N(AMX_DBG_SYMTAG, true, 0, 0, 0, 5),
        N(AMX_DBG_LINE, true, 3, 0),
        N(AMX_DBG_LINE, true, 4, 0),
    };
    EXPECT_EQ(recorder.seen, browse);

    // Cleared so that the run's notifications are compared on their own.
    recorder.seen.clear();
    cell result = 0;
    ASSERT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_NONE);
    EXPECT_EQ(result, 7);
    const cell frame = amx.stp - 12; // sentinel, argument count, return address, old FRM
    const std::vector<Notification> run = {
        N(AMX_DBG_CALL, false, 0, 0, program.Main),
        N(AMX_DBG_LINE, false, 3, 0),
        N(AMX_DBG_SYMBOL, false, 0, 0, -4, 1 + 256, frame, "x"),
        N(AMX_DBG_SRANGE, false, 0, 0, 0, 1),
        N(AMX_DBG_LINE, false, 4, 0),
        N(AMX_DBG_CLRSYM, false),
        N(AMX_DBG_RETURN, false, 0, 0, 0, 7),
        N(AMX_DBG_CLRSYM, false),
        N(AMX_DBG_TERMINATE, false, 0, 0, 8, 0),
    };
    EXPECT_EQ(recorder.seen, run);
    // AMX_FLAG_DEBUG is still reported after the run.
    uint16_t flags = 0;
    amx_Flags(&amx, &flags);
    EXPECT_TRUE(flags & AMX_FLAG_DEBUG);
}

TEST(DebugHook, DecliningAtInitSilencesTheHook)
{
    DebugProgram program;
    Recorder recorder;
    recorder.answer_to_init = AMX_ERR_DEBUG;
    AMX amx;
    ASSERT_EQ(Load(amx, recorder, program.Image.Build()), AMX_ERR_NONE);
    EXPECT_FALSE(amx.flags & AMX_FLAG_DEBUGGING);
    cell result = 0;
    ASSERT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_NONE);
    EXPECT_EQ(result, 7);
    // After declining, the only notification ever recorded is the init one.
    EXPECT_EQ(recorder.seen, std::vector<Notification> { N(AMX_DBG_INIT, true) });
    // Lines are still tracked without a debugger.
    EXPECT_EQ(amx.curline, 4);
}

TEST(DebugHook, AnswerToALineEndsTheRun)
{
    DebugProgram program;
    Recorder recorder;
    recorder.answer_to_run_line = AMX_ERR_EXIT;
    AMX amx;
    ASSERT_EQ(Load(amx, recorder, program.Image.Build()), AMX_ERR_NONE);
    // An ended run must restore every register and leave the result cell at 99.
    const RegisterSnapshot before(amx);
    cell result = 99;
    EXPECT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_EXIT);
    EXPECT_EQ(result, 99);
    EXPECT_EQ(RegisterSnapshot(amx), before);
}

// amx_Init still calls the hook for a compiled script without debug information. Declining it lets
// the script run normally to 55.
TEST(DebugHook, CompiledScriptsWithoutDebugInformationStillAskAtInit)
{
    Recorder recorder;
    recorder.answer_to_init = AMX_ERR_DEBUG;
    AMX amx;
    ASSERT_EQ(Load(amx, recorder, ReadCompiledScript("control")), AMX_ERR_NONE);
    cell result = 0;
    ASSERT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_NONE);
    EXPECT_EQ(result, 55);
    EXPECT_EQ(recorder.seen, std::vector<Notification> { N(AMX_DBG_INIT, true) });
}

} // namespace
