// The program itself, run in a data folder of its own on an X server of its own and
// driven as a user would: keys through xdotool, the window closed as a window manager
// closes it, a second copy started, signals sent.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"
#include "tests/support/x_server.h"
#include "tests/world/record_bytes.h"

namespace {
using namespace std::chrono_literals;

// Title is written into each settings file as AppTitle and also spliced unescaped into window-name
// regular expressions, so it must stay free of regex special characters.
const char* const Title = "NbE2E Game";

class Program : public ::testing::Test {
protected:
    // Session has to be built before X can bind to Session.X. Member initialisation follows
    // declaration order, so Session must stay declared above X.
    explicit Program(int screenWidth = 1280, int screenHeight = 1024)
        : Session(screenWidth, screenHeight)
        , X(Session.X)
    {
    }

    // The assertion stops the test in SetUp, before Start tries to launch anything on a display
    // that is not there.
    void SetUp() override { ASSERT_TRUE(Session.Ok()) << "Xvfb did not start"; }

    std::unique_ptr<NbChildProcess> Start()
    {
        return Session.Start(NB_BINARY_DIR "/shell/nbengine", Data.Path());
    }

    // The one window of that name (a regular expression), once it is there; 0 otherwise.
    unsigned long WaitForWindow(const std::string& name, std::chrono::milliseconds timeout = 30s)
    {
        return Session.WaitForWindow(name, timeout);
    }

    bool WaitUntilGone(const std::string& name) { return Session.WaitUntilGone(name); }

    // Settings keeps the exact text written, so a test can check after exit that the program left
    // GameEngine.cnf unchanged.
    void WriteSettings(const std::string& text)
    {
        Settings = text;
        Data.Write("GameEngine.cnf", text);
    }

    NbProgramOnX Session;
    NbPrivateXServer& X;
    NbTempDir Data;
    std::string Settings;
};

TEST_F(Program, AltF9OpensTheSettingsDialogAndClosingTheWindowEndsTheProgram)
{
    WriteSettings(std::string("AppTitle=") + Title + "\nSizeX=640\nSizeY=480\n");
    auto program = Start();
    // The ^ and $ anchors restrict the match to the exact title, not to any window whose name
    // merely contains it.
    const unsigned long window = WaitForWindow(std::string("^") + Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();

    // The window is focused first because xdotool's key command sends keys to the focused window.
    ASSERT_TRUE(NbXdotool(X.Name(), { "windowfocus", std::to_string(window) }));
    ASSERT_TRUE(NbXdotool(X.Name(), { "key", "alt+F9" }));
    const unsigned long dialog = WaitForWindow("^Engine Settings$");
    ASSERT_NE(dialog, 0u) << "Alt+F9 did not open the engine settings";
    ASSERT_TRUE(NbXdotool(X.Name(), { "windowfocus", std::to_string(dialog) }));
    ASSERT_TRUE(NbXdotool(X.Name(), { "key", "Escape" }));
    ASSERT_TRUE(WaitUntilGone("^Engine Settings$"));

    // The close is requested the way a window manager would ask for it, rather than by killing the
    // program, so the program's normal exit path runs.
    ASSERT_TRUE(NbRequestWindowClose(X.Name(), window));
    ASSERT_TRUE(program->Wait(30s)) << "the program did not end";
    EXPECT_EQ(program->KilledBy, 0) << program->Stderr();
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
    EXPECT_EQ(NbTempDir::Read(Data / "GameEngine.cnf"), Settings);
    // The lock file in Home marks the running copy; after a clean exit it must be removed.
    EXPECT_FALSE(std::filesystem::exists(Session.Home / ".nbengine.lock"))
        << "the claim was given back";
}

TEST_F(Program, ASecondCopyShowsTheRefusalAndEndsWhileTheFirstClosesOnATerminationRequest)
{
    WriteSettings(std::string("AppTitle=") + Title + "\n");
    auto first = Start();
    ASSERT_NE(WaitForWindow(std::string("^") + Title + "$"), 0u) << first->Stderr();

    // The second copy finds the first running, reports its refusal in an error box, and waits
    // until the box is dismissed with Return.
    auto second = Start();
    // The toolkit's error log shows the refusal in a box of its own.
    const unsigned long refusal = WaitForWindow("^Nbengine Error$");
    ASSERT_NE(refusal, 0u);
    ASSERT_TRUE(NbXdotool(X.Name(), { "windowfocus", std::to_string(refusal) }));
    ASSERT_TRUE(NbXdotool(X.Name(), { "key", "Return" }));
    ASSERT_TRUE(second->Wait(30s));
    EXPECT_NE(second->ExitCode, 0);
    EXPECT_EQ(NbFindWindows(X.Name(), std::string("^") + Title + "$").size(), 1u)
        << "no second main window";

    // A SIGTERM must end the first copy by its own exit with code 0, not by the signal itself.
    first->SendSignal(SIGTERM);
    ASSERT_TRUE(first->Wait(30s));
    EXPECT_EQ(first->KilledBy, 0) << first->Stderr();
    EXPECT_EQ(first->ExitCode, 0) << first->Stderr();
}

TEST_F(Program, TheGameSettingsFileIsReadAtStartAndWrittenBackAtExit)
{
    // A start-level name, one saved game property and a map of three slots.
    RecordBytes file;
    // A 6-byte name padded with 122 zero bytes to 128, then one 0xFE byte: a 129-byte head.
    file.Raw("castle").Raw(std::string(122, '\0')).Byte(0xFE);
    file.U32(1).Byte(1).Str("score").U32(1).I32(0).I32(1234); // entry 0: 1234
    // Three map slots, the middle one with an empty name and zero values, so the round trip also
    // covers an empty slot between two named ones.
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
        // Removing the file first keeps each case from seeing the file the previous case's run
        // wrote back. A missing file is not an error here.
        std::filesystem::remove(Data / "Game.cnf");
        if (!c.Before.empty())
            Data.Write("Game.cnf", c.Before);
        auto program = Start();
        const unsigned long window = WaitForWindow(std::string("^") + Title + "$");
        ASSERT_NE(window, 0u) << program->Stderr();
        ASSERT_TRUE(NbRequestWindowClose(X.Name(), window));
        ASSERT_TRUE(program->Wait(30s)) << "the program did not end";
        EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
        const std::string after = NbTempDir::Read(Data / "Game.cnf");
        EXPECT_EQ(after.size(), c.After);
        // With no starting file only the size is checked; a given file must come back byte for
        // byte.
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
        // remove_all is needed because the previous case may have left Game.cnf as a folder.
        std::filesystem::remove_all(Data / "Game.cnf");
        if (c.UnwritableGameSettings)
            Data.Write("Game.cnf/in the way", "a folder where the file would go");
        WriteSettings(c.Settings);
        auto program = Start();
        ASSERT_NE(WaitForWindow(std::string("^") + Title + "$"), 0u) << program->Stderr();
        // A termination request is used instead of a close. If a problem raised a message box
        // instead of only printing to stderr, the wait below would time out.
        program->SendSignal(SIGTERM);
        ASSERT_TRUE(program->Wait(30s)) << "a message box holds the program";
        EXPECT_EQ(program->KilledBy, 0) << program->Stderr();
        EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
        EXPECT_NE(program->Stderr().find(c.Reported), std::string::npos) << program->Stderr();
    }
    // Removes the folder the last case may have left.
    std::filesystem::remove_all(Data / "Game.cnf");
}

// Adds 800×600 modes at 60 and 75 Hz before each test and records the desktop mode, so tests can
// check that it is put back.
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
    // The 75 Hz mode is expected, the higher of the two added, even though FullScreen=0.
    EXPECT_EQ(NbCurrentScreenMode(X.Name()), (NbScreenMode { 800, 600, 75 }));

    ASSERT_TRUE(NbRequestWindowClose(X.Name(), window));
    ASSERT_TRUE(program->Wait(30s));
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
    EXPECT_EQ(NbCurrentScreenMode(X.Name()), Desktop);
}

TEST_F(ProgramOnASwitchableDisplay, AFaultPrintsItsTextAndPutsTheDisplayBack)
{
    WriteSettings(std::string("AppTitle=") + Title + "\nSizeX=800\nSizeY=600\n");
    auto program = Start();
    ASSERT_NE(WaitForWindow(std::string("^") + Title + "$"), 0u) << program->Stderr();
    ASSERT_EQ(NbCurrentScreenMode(X.Name()).Width, 800);

    // A segmentation fault is sent from outside. The program must print its fault text, still die
    // by that signal, and then have the desktop mode back.
    program->SendSignal(SIGSEGV);
    ASSERT_TRUE(program->Wait(30s));
    EXPECT_EQ(program->KilledBy, SIGSEGV);
    EXPECT_NE(program->Stderr().find("Fatal Error! Access violation\n"), std::string::npos)
        << program->Stderr();
    // Polled for up to 5 s rather than checked once.
    EXPECT_TRUE(NbWaitUntil([&] { return NbCurrentScreenMode(X.Name()) == Desktop; }, 5s));
}

// No mode of 1000×700 exists, so the game is scaled onto the whole screen at (0, 0) despite
// StartX=30 and StartY=40, and the display mode is left alone.
TEST_F(ProgramOnASwitchableDisplay, ASizeWithNoModeIsShownFullScreenWithoutAMessage)
{
    WriteSettings(
        std::string("AppTitle=") + Title + "\nStartX=30\nStartY=40\nSizeX=1000\nSizeY=700\n");
    auto program = Start();
    const unsigned long window = WaitForWindow(std::string("^") + Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();
    // The game runs at its own size, scaled to the screen: the frame covers the screen
    // and no message box comes up.
    EXPECT_TRUE(NbWaitUntil(
        [&] {
            return NbWindowGeometry(X.Name(), window) == NbWindowBox { 0, 0, 1280, 1024 };
        },
        10s));
    // Exactly one visible window of class nbengine, the main one, proves no message box came up.
    EXPECT_EQ(NbSearchWindows(X.Name(), { "--onlyvisible", "--class", "^nbengine$" }),
        std::vector<unsigned long> { window });
    EXPECT_EQ(NbCurrentScreenMode(X.Name()), Desktop);

    ASSERT_TRUE(NbRequestWindowClose(X.Name(), window));
    ASSERT_TRUE(program->Wait(30s));
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
}

// The screen is exactly the game's 800×600, so no scaling or mode switch is involved.
class ProgramOnAScreenOfTheGamesSize : public Program {
protected:
    ProgramOnAScreenOfTheGamesSize()
        : Program(800, 600)
    {
    }
};

TEST_F(ProgramOnAScreenOfTheGamesSize, TheWindowAndItsCanvasMeasureExactlyTheScreen)
{
    WriteSettings(std::string("AppTitle=") + Title + "\nSizeX=800\nSizeY=600\n");
    auto program = Start();
    const unsigned long window = WaitForWindow(std::string("^") + Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();
    // The toolkit's full screen without a window manager is a pixel larger each way until
    // the program puts it right; the canvas is the frame's largest child.
    const auto measured = [&] {
        NbWindowBox canvas;
        for (unsigned long child : NbChildWindows(X.Name(), window)) {
            const NbWindowBox box = NbWindowGeometry(X.Name(), child);
            if (box.Width * box.Height > canvas.Width * canvas.Height)
                canvas = box;
        }
        return std::make_pair(NbWindowGeometry(X.Name(), window), canvas);
    };
    const auto exact
        = std::make_pair(NbWindowBox { 0, 0, 800, 600 }, NbWindowBox { 0, 0, 800, 600 });
    // The geometry is polled until it is exact, then checked again after a synced focus, so a
    // resize arriving later would still fail the test.
    EXPECT_TRUE(NbWaitUntil([&] { return measured() == exact; }, 10s));
    // Still so once everything has settled.
    ASSERT_TRUE(NbXdotool(X.Name(), { "windowfocus", "--sync", std::to_string(window) }));
    EXPECT_EQ(measured(), exact);

    program->SendSignal(SIGTERM);
    ASSERT_TRUE(program->Wait(30s));
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
}

// Settings files that once crashed the start or held it for minutes: the program starts
// with the defaults for what it refuses, says what it refused on its standard error, and
// ends on a termination request.
struct RefusedSettings {
    const char* Name;
    std::string (*File)();
    std::vector<std::string> Said; // on standard error
};

// Google Test calls this to print a parameter, so failures show the case name instead of its
// bytes.
void PrintTo(const RefusedSettings& settings, std::ostream* out)
{
    *out << settings.Name;
}

std::string TitleLine()
{
    return std::string("AppTitle=") + Title + "\n";
}

const std::string RefusedFile = "GameEngine.cnf is not read: ";

// Sizes must lie in 1 to 8192; out of range falls back to 800 and 600. 2147483647 is the largest
// 32-bit signed int. 10 << 20 is 10485760 bytes, and 200000 lines of at least 7 bytes ("Key0=0\n")
// come to over 1.4 MB. Both are far over 64 KiB.
const RefusedSettings RefusedSettingsCases[] = {
    { "SizesZeroAndMinusOne", [] { return TitleLine() + "SizeX=0\nSizeY=-1\n"; },
        { "SizeX=0 is outside 1 to 8192; 800 is used.",
            "SizeY=-1 is outside 1 to 8192; 600 is used." } },
    { "AGameOfOnePixel", [] { return TitleLine() + "SizeX=1\nSizeY=1\n"; }, {} },
    { "SizesFarTooLargeFullScreenOn",
        [] { return TitleLine() + "SizeX=100000\nSizeY=100000\nFullScreen=1\n"; },
        { "SizeX=100000 is outside", "SizeY=100000 is outside" } },
    { "TheLargestIntegers", [] { return TitleLine() + "SizeX=2147483647\nSizeY=2147483647\n"; },
        { "SizeX=2147483647 is outside", "SizeY=2147483647 is outside" } },
    { "APlainTextFile", [] { return TitleLine() + "SizeX=640\nSizeY=480\n"; }, {} },
    { "RandomBytes",
        [] {
            std::string bytes(4096, '\0');
            uint32_t seed = 12345;
            for (char& byte : bytes) {
                // The seed wraps modulo 2^32 through unsigned overflow, and its top byte becomes
                // each file byte, so every run writes the same 4096 bytes.
                seed = seed * 1664525u + 1013904223u;
                byte = static_cast<char>(seed >> 24);
            }
            return bytes;
        },
        { RefusedFile + "it is not a text file" } },
    { "ALineOf10MiB", [] { return TitleLine() + "AppDir=" + std::string(10 << 20, 'x') + "\n"; },
        { RefusedFile + "it is larger than 64 KiB" } },
    { "TwoHundredThousandKeys",
        [] {
            std::string keys = TitleLine();
            for (int i = 0; i < 200000; ++i)
                keys += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
            return keys;
        },
        { RefusedFile + "it is larger than 64 KiB" } },
};

class RefusedSettingsProgram : public Program,
                               public ::testing::WithParamInterface<RefusedSettings> { };

TEST_P(RefusedSettingsProgram, StartsWithTheDefaultsSaysWhatItRefusedAndEnds)
{
    const RefusedSettings& c = GetParam();
    const std::string file = c.File();
    WriteSettings(file);
    auto program = Start();
    // The window is named after the title, or after the program with the defaults.
    const unsigned long window = WaitForWindow(std::string("^(") + Title + "|nbengine)$");
    ASSERT_NE(window, 0u) << program->Stderr();
    for (const std::string& said : c.Said)
        EXPECT_NE(program->Stderr().find(said), std::string::npos) << program->Stderr();
    // When nothing is expected to be refused, stderr must not mention the settings file at all.
    if (c.Said.empty()) {
        EXPECT_EQ(program->Stderr().find("GameEngine.cnf"), std::string::npos) << program->Stderr();
    }
    program->SendSignal(SIGTERM);
    ASSERT_TRUE(program->Wait(30s)) << "the termination request did not end the program";
    EXPECT_EQ(program->KilledBy, 0) << program->Stderr();
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
    // The program never rewrites the engine settings file, not even a refused one.
    EXPECT_EQ(NbTempDir::Read(Data / "GameEngine.cnf"), file) << "the file stays as it was";
    ASSERT_TRUE(WaitUntilGone(std::string("^(") + Title + "|nbengine)$"));
}

// The fourth argument names each instance after its case, so names must stay letters, digits and
// underscores, as Google Test requires.
INSTANTIATE_TEST_SUITE_P(Settings, RefusedSettingsProgram,
    ::testing::ValuesIn(RefusedSettingsCases),
    [](const ::testing::TestParamInfo<RefusedSettings>& info) { return info.param.Name; });
} // namespace
