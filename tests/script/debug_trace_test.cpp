// The debug trace: the tables a script's debug information fills, the trace line and the
// trace log. The compiler at hand emits no debug information, so the scripts are assembled.
#include "script/debug_trace.h"
#include "tests/platform/amx/amx_test_support.h"
#include "tests/script/script_test_support.h"

namespace {

// A small program with debug information: a source file, a global, a function, two lines
// and a local. `source` is the source file (up to 7 characters) the information names.
std::vector<uint8_t> DebugImage(const std::string& source, int32_t fileNumber = 0)
{
    TestAssembler a;
    a.Op(NB_OP_FILE, { 12, fileNumber }).Name(source);
    a.Op(NB_OP_SYMBOL, { 12, 4, 1 }).Name("g"); // a global variable at data address 4
    a.Op(NB_OP_SYMBOL, { 12, "main", 9 }).Name("f"); // a function (names up to 3 characters)
    a.Label("main").Op(NB_OP_PROC).Op(NB_OP_LINE, { 3, fileNumber });
    a.Op(NB_OP_SYMBOL, { 12, -4, 1 + 256 }).Name("x"); // a local, frame-relative
    a.Op(NB_OP_LINE, { 4, fileNumber }).Op(NB_OP_STACK, { -4 }).Op(NB_OP_STACK, { 4 });
    a.Op(NB_OP_CONST_PRI, { 7 }).Op(NB_OP_RETN);
    TestImage image;
    image.code = a.Code();
    image.data = { 0, 0, 0 };
    image.main = a.Address("main");
    image.flags = AMX_FLAG_DEBUG | AMX_FLAG_NOCHECKS;
    return image.Build();
}

std::string Bytes(const std::vector<uint8_t>& image)
{
    return std::string(image.begin(), image.end());
}

class DebugTraceTest : public ScriptTest {
protected:
    DebugTraceTest()
        : InDir(Dir.Path())
    {
        CloseScriptTraceLog();
    }
    ~DebugTraceTest() override { CloseScriptTraceLog(); }

    std::string Log() const { return NbTempDir::Read(Dir / "GorvashLog.txt"); }
    bool LogExists() const { return std::filesystem::exists(Dir / "GorvashLog.txt"); }

    NbTempDir Dir;
    NbScopedWorkingDirectory InDir;
};

TEST_F(DebugTraceTest, TwoScriptsWriteTheirRecordsIntoOneLog)
{
    Core.TraceScriptDebug = 1;
    Dir.Write("one.amx", Bytes(DebugImage("one.sma")));
    Dir.Write("two.amx", Bytes(DebugImage("two.sma", 2)));
    NbScript one, two;
    ASSERT_EQ(one.LoadScript("one.amx"), AMX_ERR_NONE);
    ASSERT_EQ(two.LoadScript("two.amx"), AMX_ERR_NONE);
    // Each record reaches the file at once.
    EXPECT_EQ(Log(),
        "Load Script Source one.amx 0 one.sma\r\n"
        "Load Script Source two.amx 2 two.sma\r\n");
    EXPECT_EQ(one.RunPublic(""), 7);
    EXPECT_EQ(two.RunPublic(""), 7);
    EXPECT_EQ(Log(),
        "Load Script Source one.amx 0 one.sma\r\n"
        "Load Script Source two.amx 2 two.sma\r\n"
        "Step to line one.amx 0 3\r\n"
        "Step to line one.amx 0 4\r\n"
        "Step to line two.amx 2 3\r\n"
        "Step to line two.amx 2 4\r\n");
    EXPECT_EQ(Core.TraceLine, "Step to line two.amx 2 4\r\n");
}

TEST_F(DebugTraceTest, WithTracingOffNothingIsWrittenButTheTraceLineIsKept)
{
    Dir.Write("one.amx", Bytes(DebugImage("one.sma")));
    NbScript script;
    ASSERT_EQ(script.LoadScript("one.amx"), AMX_ERR_NONE);
    // Lines met while the machine loads are not steps.
    EXPECT_EQ(Core.TraceLine, "");
    EXPECT_EQ(script.RunPublic(""), 7);
    EXPECT_EQ(Core.TraceLine, "Step to line one.amx 0 4\r\n");
    EXPECT_FALSE(LogExists());
}

TEST_F(DebugTraceTest, TheFirstRecordOfARunEmptiesAnOldLog)
{
    Dir.Write("GorvashLog.txt", "records of the run before\r\n");
    Dir.Write("one.amx", Bytes(DebugImage("one.sma")));
    Core.TraceScriptDebug = 1;
    NbScript script;
    ASSERT_EQ(script.LoadScript("one.amx"), AMX_ERR_NONE);
    EXPECT_EQ(Log(), "Load Script Source one.amx 0 one.sma\r\n");
}

TEST_F(DebugTraceTest, DebugInformationFillsTheScriptsTables)
{
    Dir.Write("one.amx", Bytes(DebugImage("one.sma", 1)));
    NbScript script;
    ASSERT_EQ(script.LoadScript("one.amx"), AMX_ERR_NONE);
    EXPECT_EQ(script.GetSourceFiles(), (std::map<int32_t, std::string> { { 1, "one.sma" } }));
    EXPECT_EQ(script.GetGlobalSymbols(), (std::map<int32_t, std::string> { { 4, "g" } }));
    ASSERT_EQ(script.GetFunctionNames().size(), 1u);
    EXPECT_EQ(script.GetFunctionNames().begin()->second, "f");
    EXPECT_TRUE(script.GetLocalSymbols().empty()); // locals are told only while running

    ASSERT_EQ(script.RunPublic(""), 7);
    const cell frame = script.GetAmx()->stp - 12; // sentinel, argument count, return address
    EXPECT_EQ(script.GetLocalSymbols(), (std::map<int32_t, std::string> { { frame - 4, "x" } }));
}

TEST_F(DebugTraceTest, TheHookFilesLocalsByAbsoluteAddressAndAnswersEachCode)
{
    Dir.Write("one.amx", Bytes(DebugImage("one.sma")));
    NbScript script;
    ASSERT_EQ(script.LoadScript("one.amx"), AMX_ERR_NONE);
    AMX& amx = *script.GetAmx();

    amx.dbgcode = AMX_DBG_SYMBOL;
    amx.dbgparam = 3 + 256; // a local array
    amx.dbgaddr = -8;
    amx.frm = 1000;
    amx.dbgname = "arr";
    EXPECT_EQ(ScriptDebugHook(&amx), AMX_ERR_NONE);
    EXPECT_EQ(amx.dbgaddr, 992);
    EXPECT_EQ(script.GetLocalSymbols().at(992), "arr");

    amx.dbgparam = 5; // a kind the tables do not keep
    amx.dbgaddr = 40;
    amx.dbgname = nullptr;
    EXPECT_EQ(ScriptDebugHook(&amx), AMX_ERR_NONE);
    EXPECT_FALSE(script.GetGlobalSymbols().contains(40));

    amx.dbgparam = 2 + 512; // a reference of a class other than local: a global
    EXPECT_EQ(ScriptDebugHook(&amx), AMX_ERR_NONE);
    EXPECT_EQ(script.GetGlobalSymbols().at(40), "");

    amx.dbgparam = 1 + 256;
    amx.dbgaddr = INT32_MAX;
    amx.frm = 8;
    EXPECT_EQ(ScriptDebugHook(&amx), AMX_ERR_NONE); // wraps, no overflow

    for (int code = AMX_DBG_CLRSYM; code <= AMX_DBG_SYMTAG; ++code) {
        amx.dbgcode = code;
        EXPECT_EQ(ScriptDebugHook(&amx), AMX_ERR_NONE) << code;
    }
    amx.dbgcode = 10;
    EXPECT_EQ(ScriptDebugHook(&amx), AMX_ERR_DEBUG);
    // A machine no live script runs.
    AMX stranger;
    EXPECT_EQ(ScriptDebugHook(&stranger), AMX_ERR_DEBUG);
}

TEST_F(DebugTraceTest, AScriptWithoutDebugInformationIsNeitherTracedNorTabled)
{
    Core.TraceScriptDebug = 1;
    NbScopedWorkingDirectory inScripts(NB_SCRIPT_TEST_DIR);
    NbScript script;
    ASSERT_EQ(script.LoadScript("host.amx"), AMX_ERR_NONE);
    EXPECT_EQ(script.RunPublic(""), 42);
    EXPECT_EQ(ScriptDebugHook(script.GetAmx()), AMX_ERR_DEBUG);
    EXPECT_TRUE(script.GetSourceFiles().empty());
    EXPECT_TRUE(script.GetFunctionNames().empty());
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(Core.TraceLine, "");
}

} // namespace
