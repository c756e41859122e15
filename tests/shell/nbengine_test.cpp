// The program itself, run in a data folder of its own on an X server of its own and
// driven as a user would: keys through xdotool, the window closed as a window manager
// closes it, a second copy started, signals sent.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"
#include "tests/support/x_server.h"
#include "tests/world/record_bytes.h"

namespace {
using namespace std::chrono_literals;

const char* const Title = "NbE2E Game";

class Program : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(X.Ok()) << "Xvfb did not start"; }

    std::unique_ptr<NbChildProcess> Start()
    {
        NbChildOptions options;
        options.Args = { NB_BINARY_DIR "/shell/nbengine" };
        options.WorkingDirectory = Data.Path();
        // The single-instance claim lives in the home folder: each test has its own.
        options.Environment = { { "DISPLAY", X.Name() }, { "HOME", Home.Path().string() } };
        return std::make_unique<NbChildProcess>(options);
    }

    // The one window of that name (a regular expression), once it is there; 0 otherwise.
    unsigned long WaitForWindow(const std::string& name, std::chrono::milliseconds timeout = 20s)
    {
        std::vector<unsigned long> found;
        NbWaitUntil([&] { return !(found = NbFindWindows(X.Name(), name)).empty(); }, timeout);
        return found.empty() ? 0 : found.front();
    }

    bool WaitUntilGone(const std::string& name)
    {
        return NbWaitUntil([&] { return NbFindWindows(X.Name(), name).empty(); }, 10s);
    }

    void WriteSettings(const std::string& text)
    {
        Settings = text;
        Data.Write("GameEngine.cnf", text);
    }

    NbPrivateXServer X;
    NbTempDir Data;
    NbTempDir Home;
    std::string Settings;
};

TEST_F(Program, AltF9OpensTheSettingsDialogAndClosingTheWindowEndsTheProgram)
{
    WriteSettings(std::string("AppTitle=") + Title + "\nSizeX=640\nSizeY=480\n");
    auto program = Start();
    const unsigned long window = WaitForWindow(std::string("^") + Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();

    ASSERT_TRUE(NbXdotool(X.Name(), { "windowfocus", std::to_string(window) }));
    ASSERT_TRUE(NbXdotool(X.Name(), { "key", "alt+F9" }));
    const unsigned long dialog = WaitForWindow("^Engine Settings$", 10s);
    ASSERT_NE(dialog, 0u) << "Alt+F9 did not open the engine settings";
    ASSERT_TRUE(NbXdotool(X.Name(), { "windowfocus", std::to_string(dialog) }));
    ASSERT_TRUE(NbXdotool(X.Name(), { "key", "Escape" }));
    ASSERT_TRUE(WaitUntilGone("^Engine Settings$"));

    ASSERT_TRUE(NbRequestWindowClose(X.Name(), window));
    ASSERT_TRUE(program->Wait(20s)) << "the program did not end";
    EXPECT_EQ(program->KilledBy, 0) << program->Stderr();
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
    EXPECT_EQ(NbTempDir::Read(Data / "GameEngine.cnf"), Settings);
    EXPECT_FALSE(std::filesystem::exists(Home / ".nbengine.lock")) << "the claim was given back";
}

TEST_F(Program, ASecondCopyShowsTheRefusalAndEndsWhileTheFirstClosesOnATerminationRequest)
{
    WriteSettings(std::string("AppTitle=") + Title + "\n");
    auto first = Start();
    ASSERT_NE(WaitForWindow(std::string("^") + Title + "$"), 0u) << first->Stderr();

    auto second = Start();
    // The toolkit's error log shows the refusal in a box of its own.
    const unsigned long refusal = WaitForWindow("^Nbengine Error$", 10s);
    ASSERT_NE(refusal, 0u);
    ASSERT_TRUE(NbXdotool(X.Name(), { "windowfocus", std::to_string(refusal) }));
    ASSERT_TRUE(NbXdotool(X.Name(), { "key", "Return" }));
    ASSERT_TRUE(second->Wait(10s));
    EXPECT_NE(second->ExitCode, 0);
    EXPECT_EQ(NbFindWindows(X.Name(), std::string("^") + Title + "$").size(), 1u)
        << "no second main window";

    first->SendSignal(SIGTERM);
    ASSERT_TRUE(first->Wait(20s));
    EXPECT_EQ(first->KilledBy, 0) << first->Stderr();
    EXPECT_EQ(first->ExitCode, 0) << first->Stderr();
}

TEST_F(Program, TheGameSettingsFileIsReadAtStartAndWrittenBackAtExit)
{
    // A start-level name, one saved game property and a map of three slots.
    RecordBytes file;
    file.Raw("castle").Raw(std::string(122, '\0')).Byte(0xFE);
    file.U32(1).Byte(1).Str("score").U32(1).I32(0).I32(1234); // entry 0: 1234
    file.U32(3).Str("Jump").I32(1).I32(32).Str("").I32(0).I32(0).Str("Fire").I32(2).I32(65);
    const struct {
        const char* Name;
        std::string Before;
        size_t After;
    } cases[] = {
        { "no file: the defaults are written", "", 129 + 4 + 4 + 10 * (4 + 9 + 8) },
        { "a file of our own comes back unchanged", file.Bytes, file.Bytes.size() },
    };
    WriteSettings(std::string("AppTitle=") + Title + "\nSizeX=320\nSizeY=240\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(Data / "Game.cnf");
        if (!c.Before.empty())
            Data.Write("Game.cnf", c.Before);
        auto program = Start();
        const unsigned long window = WaitForWindow(std::string("^") + Title + "$");
        ASSERT_NE(window, 0u) << program->Stderr();
        ASSERT_TRUE(NbRequestWindowClose(X.Name(), window));
        ASSERT_TRUE(program->Wait(20s)) << "the program did not end";
        EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
        const std::string after = NbTempDir::Read(Data / "Game.cnf");
        EXPECT_EQ(after.size(), c.After);
        if (!c.Before.empty()) {
            EXPECT_EQ(Hex(after), Hex(c.Before));
        }
    }
}

TEST_F(Program, ProblemsWithTheSettingsFilesGoToStandardErrorAndNeverHoldTheExit)
{
    const struct {
        const char* Name;
        std::string Settings;
        bool UnwritableGameSettings;
        const char* Reported;
    } cases[] = {
        { "a line without '=' in the engine settings",
            std::string("AppTitle=") + Title + "\nSizeX=320\nSizeY=240\nno equals sign here\n",
            false, "'=' expected" },
        { "\"Game.cnf\" cannot be written",
            std::string("AppTitle=") + Title + "\nSizeX=320\nSizeY=240\n", true,
            "can't write file 'Game.cnf'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Data / "Game.cnf");
        if (c.UnwritableGameSettings)
            Data.Write("Game.cnf/in the way", "a folder where the file would go");
        WriteSettings(c.Settings);
        auto program = Start();
        ASSERT_NE(WaitForWindow(std::string("^") + Title + "$"), 0u) << program->Stderr();
        program->SendSignal(SIGTERM);
        ASSERT_TRUE(program->Wait(30s)) << "a message box holds the program";
        EXPECT_EQ(program->KilledBy, 0) << program->Stderr();
        EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
        EXPECT_NE(program->Stderr().find(c.Reported), std::string::npos) << program->Stderr();
    }
    std::filesystem::remove_all(Data / "Game.cnf");
}

class ProgramOnASwitchableDisplay : public Program {
protected:
    void SetUp() override
    {
        Program::SetUp();
        ASSERT_TRUE(NbAddScreenModes(X.Name(), 800, 600, { 60, 75 }));
        Desktop = NbCurrentScreenMode(X.Name());
    }
    NbScreenMode Desktop;
};

TEST_F(ProgramOnASwitchableDisplay, TheModeIsSwitchedAndPutBackAtExitEvenWithFullScreenOff)
{
    WriteSettings(std::string("AppTitle=") + Title + "\nSizeX=800\nSizeY=600\nFullScreen=0\n");
    auto program = Start();
    const unsigned long window = WaitForWindow(std::string("^") + Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();
    EXPECT_EQ(NbCurrentScreenMode(X.Name()), (NbScreenMode { 800, 600, 75 }));

    ASSERT_TRUE(NbRequestWindowClose(X.Name(), window));
    ASSERT_TRUE(program->Wait(20s));
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
    EXPECT_EQ(NbCurrentScreenMode(X.Name()), Desktop);
}

TEST_F(ProgramOnASwitchableDisplay, AFaultPrintsItsTextAndPutsTheDisplayBack)
{
    WriteSettings(std::string("AppTitle=") + Title + "\nSizeX=800\nSizeY=600\n");
    auto program = Start();
    ASSERT_NE(WaitForWindow(std::string("^") + Title + "$"), 0u) << program->Stderr();
    ASSERT_EQ(NbCurrentScreenMode(X.Name()).Width, 800);

    program->SendSignal(SIGSEGV);
    ASSERT_TRUE(program->Wait(20s));
    EXPECT_EQ(program->KilledBy, SIGSEGV);
    EXPECT_NE(program->Stderr().find("Fatal Error! Access violation\n"), std::string::npos)
        << program->Stderr();
    EXPECT_TRUE(NbWaitUntil([&] { return NbCurrentScreenMode(X.Name()) == Desktop; }, 5s));
}

TEST_F(ProgramOnASwitchableDisplay, ASizeWithNoModeGetsTheMessageAndAWindowOfThatSize)
{
    WriteSettings(
        std::string("AppTitle=") + Title + "\nStartX=30\nStartY=40\nSizeX=1000\nSizeY=700\n");
    auto program = Start();
    // The message box comes before the main window shows; with the toolkit's default
    // caption it carries no title of its own.
    std::vector<unsigned long> shown;
    NbWaitUntil(
        [&] {
            return !(
                shown = NbSearchWindows(X.Name(), { "--onlyvisible", "--class", "^nbengine$" }))
                        .empty();
        },
        20s);
    ASSERT_EQ(shown.size(), 1u) << program->Stderr();
    const unsigned long message = shown.front();
    EXPECT_TRUE(NbFindWindows(X.Name(), std::string("^") + Title + "$").empty()
        || NbSearchWindows(X.Name(), { "--onlyvisible", "--name", std::string("^") + Title + "$" })
               .empty());
    ASSERT_TRUE(NbXdotool(X.Name(), { "windowfocus", std::to_string(message) }));
    ASSERT_TRUE(NbXdotool(X.Name(), { "key", "Return" }));

    const unsigned long window = WaitForWindow(std::string("^") + Title + "$");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(NbCurrentScreenMode(X.Name()), Desktop);
    NbChildOptions geometry;
    geometry.Args = { "xdotool", "getwindowgeometry", std::to_string(window) };
    geometry.Environment = { { "DISPLAY", X.Name() } };
    std::string where;
    NbWaitUntil(
        [&] {
            where = NbRunProgram(geometry).Stdout;
            return where.find("Position: 30,40") != std::string::npos;
        },
        5s);
    EXPECT_NE(where.find("Position: 30,40"), std::string::npos) << where;
    EXPECT_NE(where.find("Geometry: 1000x700"), std::string::npos) << where;

    ASSERT_TRUE(NbRequestWindowClose(X.Name(), window));
    ASSERT_TRUE(program->Wait(20s));
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
}
} // namespace
