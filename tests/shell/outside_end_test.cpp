// The game's progress kept whatever ends the program beside its own close: its main window
// destroyed by another client, its connection to the X server lost (the server gone, or the
// connection killed), and a close whose final save a busy disk makes slower than the close
// may take. Each time "Game.cnf" is written whole with what the level did, and the program
// says on standard error what ended it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/game.h"
#include "tests/engine/game_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"
#include "tests/support/x_server.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string Title = "NbOutsideEnd";
// Far longer than an orderly close takes, even under the sanitizers on a loaded machine.
constexpr auto EndBound = 20s;
// The time the program gives its close before it ends the process anyway.
#ifdef NB_SANITIZED
constexpr auto CloseGrace = 16s;
#else
constexpr auto CloseGrace = 4s;
#endif

class OutsideEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Session.Ok()) << "Xvfb did not start";
        // The game switches the display, so that its end shows whether the mode is put back.
        ASSERT_TRUE(NbAddScreenModes(Session.Display(), 800, 600, { 60, 75 }));
        Desktop = NbCurrentScreenMode(Session.Display());
        Data.Write("GameEngine.cnf", "AppTitle=" + Title + "\nSizeX=800\nSizeY=600\n");
        fs::copy_file(fs::path(NB_ENDING_SCRIPT_DIR) / "progress.amx", Data / "progress.amx");
        NbScopedWorkingDirectory inData(Data.Path());
        NbGame game;
        game.Engine.LevelScriptName = "progress.amx";
        ASSERT_TRUE(NbWriteStartLevel(game, "start.level"));
    }

    // Starts the program and waits until its level script has made progress; its window.
    unsigned long Play(const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        Program = Session.Start(NB_BINARY_DIR "/shell/nbengine", Data.Path(), environment);
        const unsigned long window = Session.WaitForWindow("^" + Title + "$");
        EXPECT_NE(window, 0u) << Program->Stderr();
        EXPECT_TRUE(NbWaitUntil(
            [&] { return Program->Stderr().find("reached-progress.amx") != std::string::npos; },
            60s))
            << Program->Stderr();
        return window;
    }

    bool Said(const std::string& text) const
    {
        return Program->Stderr().find(text) != std::string::npos;
    }

    // The values of the game property "progress" as "Game.cnf" holds them now.
    std::vector<int32_t> Progress()
    {
        NbGame game;
        game.ResetGameSettings();
        EXPECT_TRUE(game.ReadGameSettingsFile((Data / "Game.cnf").string()));
        std::vector<int32_t> values;
        for (uint32_t i = 0; i < game.GameProperties.GetCount("progress"); ++i)
            values.push_back(game.GameProperties.GetInt("progress", static_cast<int32_t>(i)));
        return values;
    }

    bool ModePutBack() const
    {
        return NbWaitUntil([&] { return NbCurrentScreenMode(Session.Display()) == Desktop; }, 5s);
    }

    // A connection lost: the game written, the program ended with a line that says so.
    void ExpectEndOfLostConnection()
    {
        ASSERT_TRUE(Program->Wait(EndBound)) << "still running\n" << Program->Stderr();
        EXPECT_EQ(Program->KilledBy, 0) << Program->Stderr();
        EXPECT_EQ(Program->ExitCode, 1) << Program->Stderr();
        EXPECT_TRUE(Said("nbengine: the connection to the display is lost; \"Game.cnf\" is "
                         "written and the program ends\n"))
            << Program->Stderr();
        EXPECT_EQ(Progress(), std::vector<int32_t> { 1 }) << Program->Stderr();
    }

    NbTestAppCore Core;
    NbProgramOnX Session;
    NbTempDir Data;
    NbScreenMode Desktop;
    std::unique_ptr<NbChildProcess> Program;
};

TEST_F(OutsideEnd, MainWindowDestroyedByAnotherClientEndsTheGameAsAClose)
{
    const unsigned long window = Play();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(NbXdotool(Session.Display(), { "windowclose", std::to_string(window) }));

    ASSERT_TRUE(Program->Wait(EndBound)) << "still running\n" << Program->Stderr();
    EXPECT_EQ(Program->KilledBy, 0) << Program->Stderr();
    EXPECT_EQ(Program->ExitCode, 0) << Program->Stderr();
    EXPECT_TRUE(Said("nbengine: the main window was destroyed by another program; the game "
                     "ends as when it is closed\n"))
        << Program->Stderr();
    EXPECT_FALSE(Said("X Window System error")) << Program->Stderr();
    EXPECT_EQ(Progress(), std::vector<int32_t> { 1 });
    EXPECT_TRUE(ModePutBack()) << "the display mode was not put back";
}

TEST_F(OutsideEnd, XServerGoneStillWritesTheGame)
{
    ASSERT_NE(Play(), 0u);
    ASSERT_TRUE(Session.X.Stop());
    ExpectEndOfLostConnection();
}

TEST_F(OutsideEnd, ConnectionKilledStillWritesTheGameAndPutsTheModeBack)
{
    const unsigned long window = Play();
    ASSERT_NE(window, 0u);
    // The X server closes the connection of the client that owns the window.
    ASSERT_TRUE(NbXdotool(Session.Display(), { "windowkill", std::to_string(window) }));
    ExpectEndOfLostConnection();
    EXPECT_TRUE(ModePutBack()) << "the display mode was not put back";
}

TEST_F(OutsideEnd, FinalSaveSlowerThanTheCloseMayTakeIsKept)
{
    // Writing "Game.cnf" at the end takes longer than the whole close may.
    const auto slowSave = CloseGrace + 4s;
    ASSERT_NE(
        Play({ { "LD_PRELOAD", NB_SLOW_FSYNC }, { "NB_SLOW_FSYNC_PREFIX", "Game.cnf.nbsave-" },
            { "NB_SLOW_FSYNC_MS", std::to_string(std::chrono::milliseconds(slowSave).count()) } }),
        0u);
    Program->SendSignal(SIGTERM);

    ASSERT_TRUE(Program->Wait(slowSave + EndBound)) << "still running\n" << Program->Stderr();
    EXPECT_TRUE(Said("slow fsync: Game.cnf.nbsave-")) << "the save was not slowed\n"
                                                      << Program->Stderr();
    EXPECT_FALSE(Said("did not close within")) << Program->Stderr();
    EXPECT_EQ(Program->KilledBy, 0) << Program->Stderr();
    EXPECT_EQ(Program->ExitCode, 0) << Program->Stderr();
    EXPECT_EQ(Progress(), std::vector<int32_t> { 1 });
    for (const fs::directory_entry& entry : fs::directory_iterator(Data.Path()))
        EXPECT_EQ(entry.path().filename().string().find("Game.cnf.nbsave-"), std::string::npos)
            << "a temporary was left: " << entry.path();
}

} // namespace
