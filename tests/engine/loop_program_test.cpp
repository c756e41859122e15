// The program playing a level of our own on an X server of its own, with the real engine
// timer: the start level named in "Game.cnf" loads and runs, a key sent with xdotool
// reaches the entity script's handler, and closing the window ends the program and writes
// "Game.cnf".
#include <filesystem>
#include <set>
#include <string>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/entity_factory.h"
#include "engine/game.h"
#include "tests/engine/game_folder.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"
#include "world/entity.h"

namespace {
using namespace std::chrono_literals;

const std::string Title = "NbLoopGame";

// The names of the files opened in a folder, as the kernel reports them.
class OpenedFiles {
public:
    explicit OpenedFiles(const std::filesystem::path& folder)
        : Fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (Fd >= 0)
            inotify_add_watch(Fd, folder.c_str(), IN_OPEN);
    }
    ~OpenedFiles()
    {
        if (Fd >= 0)
            close(Fd);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool Ok() const { return Fd >= 0; }
    // True once `name` has been opened (also before this call), within the time.
    bool Wait(const std::string& name, std::chrono::milliseconds timeout)
    {
        return NbWaitUntil(
            [&] {
                Drain();
                return Seen.count(name) != 0;
            },
            timeout);
    }

private:
    void Drain()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(Fd, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    Seen.insert(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int Fd;
    std::set<std::string> Seen;
};

ino_t InodeOf(const std::filesystem::path& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class PlayingProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Session.Ok()) << "Xvfb did not start";
        Data.Write("GameEngine.cnf", "AppTitle=" + Title + "\nSizeX=320\nSizeY=240\n");
        for (const char* script : { "keys.amx", "pressed.amx" })
            std::filesystem::copy_file(
                std::filesystem::path(NB_PROGRAM_SCRIPT_DIR) / script, Data / script);

        // The level and the settings that name it, written by the engine's own writers.
        NbScopedWorkingDirectory inData(Data.Path());
        NbGame game;
        std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(NbEntityKindEntity);
        entity->Id = 7;
        entity->IsTile = 0;
        entity->ScriptFileName = "keys.amx";
        game.Engine.Entities[7] = std::move(entity);
        ASSERT_TRUE(NbWriteStartLevel(game, "play.level"));
        SettingsWritten = NbTempDir::Read(Data / "Game.cnf");
    }

    NbTestAppCore Core;
    NbProgramOnX Session;
    NbTempDir Data;
    std::string SettingsWritten;
};

TEST_F(PlayingProgram, AKeyReachesTheLevelsScriptAndClosingTheWindowEndsTheGame)
{
    OpenedFiles opened(Data.Path());
    ASSERT_TRUE(opened.Ok());
    const ino_t settingsBefore = InodeOf(Data / "Game.cnf");
    auto program = Session.Start(NB_BINARY_DIR "/shell/nbengine", Data.Path());
    const unsigned long window = Session.WaitForWindow("^" + Title + "$");
    ASSERT_NE(window, 0u) << program->Stderr();
    EXPECT_TRUE(opened.Wait("keys.amx", 10s)) << "the start level's entity got its script";

    // The handler acts only once the loop has ticked its timer; until then keys are tried
    // again.
    bool reached = false;
    for (int attempt = 0; attempt < 40 && !reached; ++attempt) {
        ASSERT_TRUE(NbXdotool(Session.Display(), { "windowfocus", std::to_string(window) }));
        ASSERT_TRUE(NbXdotool(Session.Display(), { "key", "F3" }));
        reached = opened.Wait("pressed.amx", 250ms);
    }
    EXPECT_TRUE(reached) << "F3 did not reach the script's key handler\n" << program->Stderr();
    EXPECT_TRUE(program->Running()) << "the level has no time-out: it plays on";

    ASSERT_TRUE(NbRequestWindowClose(Session.Display(), window));
    ASSERT_TRUE(program->Wait(20s)) << "closing the window did not end the program";
    EXPECT_EQ(program->KilledBy, 0) << program->Stderr();
    EXPECT_EQ(program->ExitCode, 0) << program->Stderr();
    EXPECT_NE(InodeOf(Data / "Game.cnf"), settingsBefore) << "written anew at the exit";
    EXPECT_EQ(NbTempDir::Read(Data / "Game.cnf"), SettingsWritten);
}

} // namespace
