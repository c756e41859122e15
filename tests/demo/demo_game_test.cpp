// The demo game played as a player would: the real program started in a copy of the game
// folder on an X server of its own, screenshots taken with ImageMagick's import, keys sent
// and the window closed from outside. The same game is played from the whole folder, from
// the data pack alone and from the loose files alone; damaged copies are played by the
// recording build of the program, whose message boxes land on its standard error stream.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game.h"
#include "tests/demo/screenshot.h"
#include "tests/support/child_process.h"
#include "tests/support/frame_record.h"
#include "tests/support/program_on_x.h"
#include "tests/support/test_support.h"
#include "tests/support/x_server.h"
#include "tools/demo_builder/level_description.h"
#include "world/entity.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string Title = "NbEngine Demo";
const std::string PackName = Title + ".dat";
// The game's window size ("GameEngine.cnf"); the X screen has the same, so that the
// full-screen frame is exactly the game's view.
constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;

enum class Layout { WholeFolder, PackOnly, LooseFilesOnly };

const char* LayoutName(Layout layout)
{
    switch (layout) {
    case Layout::WholeFolder:
        return "WholeFolder";
    case Layout::PackOnly:
        return "PackOnly";
    default:
        return "LooseFilesOnly";
    }
}

void PrintTo(Layout layout, std::ostream* out)
{
    *out << LayoutName(layout);
}

// Copies the game the build made: both settings files, and the pack, the loose files or
// both.
void CopyGame(Layout layout, const fs::path& to)
{
    const fs::path from = NB_DEMO_GAME_DIR;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), from);
        const std::string name = relative.generic_string();
        const bool settings = name == "GameEngine.cnf" || name == "Game.cnf";
        const bool pack = name == PackName;
        const bool wanted
            = settings || (pack ? layout != Layout::LooseFilesOnly : layout != Layout::PackOnly);
        if (!wanted)
            continue;
        fs::create_directories((to / relative).parent_path());
        fs::copy_file(entry.path(), to / relative);
    }
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ino_t InodeOf(const fs::path& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The first level: its grass fills the view with no fade over it, and the player is there.
bool MeadowLook(const NbScreenshot& shot)
{
    return shot.Share(NbDemoPalette::Grass) > 0.10 && shot.Count(NbDemoPalette::HeroShirt) > 0;
}

// The second level: stone fills the view, and nothing of the meadow is left.
bool CaveLook(const NbScreenshot& shot)
{
    return shot.Share(NbDemoPalette::Stone) > 0.10 && shot.Count(NbDemoPalette::Grass) == 0;
}

double Distance(NbPoint a, NbPoint b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// The camera's position is the middle of the view: there stands the followed player's
// corner, so there his shirt shows.
const NbPoint ShirtInTheMiddle { ViewWidth / 2 + NbDemoPalette::HeroShirtMiddleX,
    ViewHeight / 2 + NbDemoPalette::HeroShirtMiddleY };

// One copy of the game and the program playing it, on a screen of the game's size unless
// told otherwise.
class DemoPlay {
public:
    explicit DemoPlay(Layout layout, int screenWidth = ViewWidth, int screenHeight = ViewHeight)
        : Session(screenWidth, screenHeight)
    {
        CopyGame(layout, Game.Path());
    }

    bool Start(const std::string& program,
        const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        if (!Session.Ok())
            return false;
        Program = Session.Start(program, Game.Path(), environment);
        Window = Session.WaitForWindow("^" + Title + "$");
        return Window != 0;
    }

    NbScreenshot Shot() const { return NbScreenshot::Take(Session.Display(), Window); }

    // Screenshots until one shows what `look` asks for; none when the time is up.
    std::optional<NbScreenshot> WaitFor(
        const std::function<bool(const NbScreenshot&)>& look, std::chrono::milliseconds timeout)
    {
        NbScreenshot shot;
        if (NbWaitUntil([&] { return look(shot = Shot()); }, timeout))
            return shot;
        return std::nullopt;
    }

    // Sends the key until the picture shows the look; keys that come while the program is
    // busy with something else are sent again.
    bool PressUntil(const std::string& key, const std::function<bool(const NbScreenshot&)>& look)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            NbXdotool(Session.Display(), { "windowfocus", std::to_string(Window) });
            NbXdotool(Session.Display(), { "key", key });
            if (WaitFor(look, 5s))
                return true;
        }
        return false;
    }

    bool Close() { return NbRequestWindowClose(Session.Display(), Window); }

    NbProgramOnX Session;
    NbTempDir Game;
    std::unique_ptr<NbChildProcess> Program;
    unsigned long Window = 0;
};

class DemoGame : public ::testing::TestWithParam<Layout> { };

TEST_P(DemoGame, PlaysFromTheFirstLevelToTheSecondAndBackAndEndsWhenClosed)
{
    DemoPlay play(GetParam());
    const std::string settingsWritten = NbTempDir::Read(play.Game / "Game.cnf");
    ASSERT_TRUE(play.Start(NB_BINARY_DIR "/shell/nbengine")) << "no window";
    auto& program = *play.Program;

    // The meadow, once it has faded in, with the camera on the player: the middle of the
    // view is the player's corner.
    const auto first = play.WaitFor(MeadowLook, 30s);
    ASSERT_TRUE(first) << "the first level never showed\n" << program.Stderr();
    ASSERT_TRUE(first->Centroid(NbDemoPalette::GemCore)) << "the gem is not there";
    const auto hero = first->Centroid(NbDemoPalette::HeroShirt);
    ASSERT_TRUE(hero) << "the player is not there";
    EXPECT_LT(Distance(*hero, ShirtInTheMiddle), 6) << "the camera does not follow the player";

    // F1 reaches the level script, which moves on to the cave, and the cave's back again.
    EXPECT_TRUE(play.PressUntil("F1", CaveLook)) << "F1 did not reach the meadow's script\n"
                                                 << program.Stderr();
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(play.PressUntil("F1", MeadowLook)) << "F1 did not reach the cave's script";

    // Every switch writes "Game.cnf"; closing the window writes it once more, with nothing
    // changed by a game in which nothing was collected.
    const ino_t beforeClose = InodeOf(play.Game / "Game.cnf");
    ASSERT_TRUE(play.Close());
    ASSERT_TRUE(program.Wait(30s)) << "closing the window did not end the program";
    EXPECT_EQ(program.KilledBy, 0) << program.Stderr();
    EXPECT_EQ(program.ExitCode, 0) << program.Stderr();
    EXPECT_NE(InodeOf(play.Game / "Game.cnf"), beforeClose) << "not written at the exit";
    EXPECT_EQ(NbTempDir::Read(play.Game / "Game.cnf"), settingsWritten);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemoGame,
    ::testing::Values(Layout::WholeFolder, Layout::PackOnly, Layout::LooseFilesOnly),
    [](const ::testing::TestParamInfo<Layout>& info) { return LayoutName(info.param); });

// ---- played with the keyboard

// Where the texts of their own colours stand on the screen.
struct ScreenArea {
    int Left, Top, Right, Bottom;
};
constexpr ScreenArea ScoreArea { 540, 8, 800, 40 };
constexpr ScreenArea TitleArea { 0, 8, 400, 40 };
constexpr ScreenArea PauseArea { 150, 190, 650, 222 };
constexpr ScreenArea LivesArea { 660, 40, 800, 70 };
// The band of the screen where the gem east of the player and the rock west of him show
// while he walks along it.
constexpr ScreenArea WalkBand { 0, 290, 800, 360 };

std::vector<bool> Shape(const NbScreenshot& shot, NbRgba colour, ScreenArea area)
{
    return shot.Where(colour, area.Left, area.Top, area.Right, area.Bottom);
}

size_t CountIn(const NbScreenshot& shot, NbRgba colour, ScreenArea area)
{
    return shot.Count(colour, area.Left, area.Top, area.Right, area.Bottom);
}

std::optional<NbPoint> CentroidIn(const NbScreenshot& shot, NbRgba colour, ScreenArea area)
{
    return shot.Centroid(colour, area.Left, area.Top, area.Right, area.Bottom);
}

bool PlayerInTheMiddle(const NbScreenshot& shot)
{
    const auto shirt = shot.Centroid(NbDemoPalette::HeroShirt);
    return shirt && Distance(*shirt, ShirtInTheMiddle) < 6;
}

// Which way the player in the middle faces, by his nose (the darker skin that only the
// side views of the east and west walk cycles have): +1 east, -1 west, 0 neither.
int PlayerFacing(const NbScreenshot& shot)
{
    constexpr NbRgba nose { 180, 150, 120 };
    const int left = ViewWidth / 2, top = ViewHeight / 2;
    const auto at = shot.Centroid(nose, left - 4, top - 4, left + 36, top + 52);
    if (!at)
        return 0;
    return at->X > left + NbDemoPalette::HeroShirtMiddleX ? 1 : -1;
}

// The score the game keeps in "Game.cnf", read by the game object.
int32_t SavedScore(const fs::path& game)
{
    NbTestAppCore core;
    NbGame settings;
    EXPECT_TRUE(settings.ReadGameSettingsFile((game / "Game.cnf").string()));
    return settings.GetGamePropertyInt("score", 0);
}

TEST(DemoPlayer, WalksCollectsAGemIsBlockedPausesSwitchesLanguageLosesTheCaveAndEndsWithEscape)
{
    DemoPlay play(Layout::WholeFolder);
    ASSERT_TRUE(play.Start(NB_BINARY_DIR "/shell/nbengine")) << "no window";
    auto& program = *play.Program;
    const std::string display = play.Session.Display();
    const std::string window = std::to_string(play.Window);
    const auto send = [&](const char* action, const char* key) {
        NbXdotool(display, { "windowfocus", window });
        NbXdotool(display, { action, key });
    };

    const auto first = play.WaitFor(MeadowLook, 30s);
    ASSERT_TRUE(first) << "the first level never showed\n" << program.Stderr();
    const auto gemBefore = CentroidIn(*first, NbDemoPalette::GemCore, WalkBand);
    ASSERT_TRUE(gemBefore) << "the gem east of the player is not there";
    const std::vector<bool> scoreBefore = Shape(*first, NbDemoPalette::ScoreText, ScoreArea);
    ASSERT_GT(CountIn(*first, NbDemoPalette::ScoreText, ScoreArea), 20u) << "no score shown";

    // Right: the player walks east in his east walk cycle, the camera with him, so the gem
    // comes nearer on the screen while he stays in the middle.
    send("keydown", "Right");
    const auto walked = play.WaitFor(
        [&](const NbScreenshot& shot) {
            const auto gem = CentroidIn(shot, NbDemoPalette::GemCore, WalkBand);
            return gem && gem->X < gemBefore->X - 30 && std::abs(gem->Y - gemBefore->Y) < 3
                && PlayerInTheMiddle(shot) && PlayerFacing(shot) == 1;
        },
        30s);
    EXPECT_TRUE(walked) << "the right arrow did not walk the player east\n" << program.Stderr();
    // Walking on into the gem collects it: the score text changes.
    const auto collected = play.WaitFor(
        [&](const NbScreenshot& shot) {
            return Shape(shot, NbDemoPalette::ScoreText, ScoreArea) != scoreBefore
                && CountIn(shot, NbDemoPalette::ScoreText, ScoreArea) > 20;
        },
        60s);
    send("keyup", "Right");
    ASSERT_TRUE(collected) << "the score did not change\n" << program.Stderr();
    const std::vector<bool> scoreAfter = Shape(*collected, NbDemoPalette::ScoreText, ScoreArea);

    // Left: he walks back west into the rock, which stops him: the rock stands still on the
    // screen, right beside him, for as long as the key is held.
    send("keydown", "Left");
    std::optional<NbPoint> rockBefore;
    auto stillSince = std::chrono::steady_clock::now();
    const bool blocked = NbWaitUntil(
        [&] {
            const NbScreenshot shot = play.Shot();
            const auto rock = CentroidIn(shot, NbDemoPalette::Rock, { 200, 290, 500, 360 });
            const bool beside = rock && rock->X > 340 && rock->X < 400 && PlayerInTheMiddle(shot)
                && PlayerFacing(shot) == -1;
            if (!beside || !rockBefore || Distance(*rock, *rockBefore) >= 1)
                stillSince = std::chrono::steady_clock::now();
            rockBefore = rock;
            if (beside && std::chrono::steady_clock::now() - stillSince >= 2s)
                return true;
            std::this_thread::sleep_for(250ms);
            return false;
        },
        60s);
    send("keyup", "Left");
    EXPECT_TRUE(blocked) << "the rock did not stop the player";

    // P: the pause script shows its text and the world stands still; P again resumes. (A
    // key that toggles is sent once and waited for, never sent again.)
    send("key", "p");
    const auto paused = play.WaitFor(
        [](const NbScreenshot& shot) {
            return CountIn(shot, NbDemoPalette::PauseText, PauseArea) > 20;
        },
        30s);
    ASSERT_TRUE(paused) << "P did not pause\n" << program.Stderr();
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(*paused == play.Shot()) << "the world moved while paused";
    send("key", "p");
    const auto resumed = play.WaitFor(
        [&](const NbScreenshot& shot) {
            return CountIn(shot, NbDemoPalette::PauseText, PauseArea) == 0 && MeadowLook(shot);
        },
        30s);
    ASSERT_TRUE(resumed) << "P did not resume";
    EXPECT_TRUE(play.WaitFor([&](const NbScreenshot& shot) { return !(shot == *resumed); }, 30s))
        << "the world did not move again";

    // L: the texts switch to the other language (the title reads otherwise).
    const std::vector<bool> title = Shape(*resumed, NbDemoPalette::MeadowTitle, TitleArea);
    send("key", "l");
    EXPECT_TRUE(play.WaitFor(
        [&](const NbScreenshot& shot) {
            return CountIn(shot, NbDemoPalette::MeadowTitle, TitleArea) > 20
                && Shape(shot, NbDemoPalette::MeadowTitle, TitleArea) != title;
        },
        30s))
        << "L did not switch the language";

    // F1: the cave, where the bat chases the player standing still. Each touch takes one of
    // the three lives drawn at the top right; with the last the cave fades out and the game
    // is back in the meadow.
    send("key", "F1");
    ASSERT_TRUE(play.WaitFor(
        [](const NbScreenshot& shot) {
            return CaveLook(shot) && CountIn(shot, NbDemoPalette::Life, LivesArea) == 3 * 400;
        },
        30s))
        << "no cave with three lives\n"
        << program.Stderr();
    EXPECT_TRUE(play.WaitFor(
        [](const NbScreenshot& shot) {
            return CaveLook(shot) && CountIn(shot, NbDemoPalette::Life, LivesArea) == 400;
        },
        90s))
        << "the bat did not take two lives";
    EXPECT_TRUE(play.WaitFor(MeadowLook, 90s)) << "the game did not go back to the meadow";

    // Escape: the picture fades out while the program still runs, then it ends by itself.
    send("key", "Escape");
    EXPECT_TRUE(play.WaitFor(
        [&](const NbScreenshot& shot) {
            return !shot.Empty() && shot.Count(NbDemoPalette::Grass) == 0 && program.Running();
        },
        30s))
        << "no fade-out before the end";
    ASSERT_TRUE(program.Wait(60s)) << "Escape did not end the program";
    EXPECT_EQ(program.KilledBy, 0) << program.Stderr();
    EXPECT_EQ(program.ExitCode, 0) << program.Stderr();
    EXPECT_EQ(SavedScore(play.Game.Path()), 1) << "the score was not kept in Game.cnf";

    // The next start shows the score kept.
    ASSERT_TRUE(play.Session.WaitUntilGone("^" + Title + "$"));
    ASSERT_TRUE(play.Start(NB_BINARY_DIR "/shell/nbengine")) << "no window the second time";
    EXPECT_TRUE(play.WaitFor(
        [&](const NbScreenshot& shot) {
            return MeadowLook(shot)
                && Shape(shot, NbDemoPalette::ScoreText, ScoreArea) == scoreAfter;
        },
        30s))
        << "the next start does not show the score kept\n"
        << play.Program->Stderr();
    ASSERT_TRUE(play.Close());
    ASSERT_TRUE(play.Program->Wait(30s)) << "closing the window did not end the program";
    EXPECT_EQ(play.Program->ExitCode, 0) << play.Program->Stderr();
}

// ---- every frame the program presents

// The game played from its whole folder with every frame recorded, from the meadow's
// first look on.
class DemoFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Play.Start(NB_BINARY_DIR "/shell/nbengine", Record.Environment()))
            << "no window";
        ASSERT_TRUE(Play.WaitFor(MeadowLook, 30s)) << "the first level never showed\n"
                                                   << Play.Program->Stderr();
    }

    DemoPlay Play { Layout::WholeFolder };
    NbFrameRecord Record;
};

TEST_F(DemoFrames, TheMeadowShowsNoBlackFrameAfterItsFadeInAndEscapeEndsOnBlack)
{
    DemoPlay& play = Play;
    const NbFrameRecord& record = Record;
    auto& program = *play.Program;
    const size_t shown = record.Frames().size();
    ASSERT_TRUE(NbWaitUntil([&] { return record.Frames().size() >= shown + 100; }, 60s));

    // Escape, once: a second press would cut the fade-out short. It is sent again only while
    // no frame has darkened (the window may not have had the focus).
    const std::vector<NbFrameColour> meadow = record.Frames();
    const size_t pressed = meadow.size();
    const int full = std::max_element(
        meadow.begin(), meadow.end(), [](const NbFrameColour& a, const NbFrameColour& b) {
            return a.Brightness() < b.Brightness();
        })->Brightness();
    const auto darkened = [&] {
        const std::vector<NbFrameColour> frames = record.Frames();
        return std::any_of(frames.begin() + static_cast<std::ptrdiff_t>(pressed), frames.end(),
            [&](const NbFrameColour& frame) { return frame.Brightness() < full / 2; });
    };
    for (int attempt = 0; attempt < 6 && !darkened() && program.Running(); ++attempt) {
        NbXdotool(play.Session.Display(), { "windowfocus", std::to_string(play.Window) });
        NbXdotool(play.Session.Display(), { "key", "Escape" });
        NbWaitUntil(darkened, 10s);
    }
    ASSERT_TRUE(program.Wait(60s)) << "Escape did not end the program";
    EXPECT_EQ(program.ExitCode, 0) << program.Stderr();

    const std::vector<NbFrameColour> frames = record.Frames();
    const std::string seen = NbDescribeFrames(frames);
    // The meadow asks for a fade-in and no more: once it has come up, no frame is dark.
    // Before the mend the level's one-millisecond fade-out drew a black frame right after.
    const auto up = std::find_if(frames.begin(), frames.end(),
        [&](const NbFrameColour& frame) { return frame.Brightness() * 100 >= full * 95; });
    const auto beforeEscape = frames.begin() + static_cast<std::ptrdiff_t>(pressed);
    ASSERT_LT(up, beforeEscape) << seen;
    EXPECT_TRUE(std::none_of(up, beforeEscape, [&](const NbFrameColour& frame) {
        return frame.Brightness() < full / 2;
    })) << seen;
    // Escape fades out to black, which stays to the end: before the mend the last frame was
    // the meadow at full brightness.
    const auto black = std::find_if(
        beforeEscape, frames.end(), [](const NbFrameColour& frame) { return frame.Black(); });
    ASSERT_NE(black, frames.end()) << "the fade-out never reached black\n" << seen;
    EXPECT_TRUE(std::all_of(black, frames.end(), [](const NbFrameColour& frame) {
        return frame.Black();
    })) << seen;
}

// The clear colour the demo's description of the level gives it.
NbFrameColour BackgroundOf(const std::string& level)
{
    std::ifstream description(fs::path(NB_DEMO_LEVEL_DIR) / (level + ".txt"));
    for (std::string line; std::getline(description, line);) {
        std::istringstream words(line);
        std::string word;
        NbFrameColour colour;
        if (words >> word && word == "background" && words >> colour.R >> colour.G >> colour.B)
            return colour;
    }
    ADD_FAILURE() << "the description of " << level << " gives no background";
    return {};
}

TEST_F(DemoFrames, F1BothWaysKeepsTheOldPictureUntilTheNewLevelDraws)
{
    DemoPlay& play = Play;
    auto& program = *play.Program;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(play.PressUntil("F1", CaveLook)) << "no cave\n" << program.Stderr();
        ASSERT_TRUE(play.PressUntil("F1", MeadowLook)) << "no meadow\n" << program.Stderr();
    }
    ASSERT_TRUE(play.Close());
    ASSERT_TRUE(program.Wait(30s)) << "closing the window did not end the program";

    // Neither level's background colour alone is ever presented: the old level's last frame
    // stays until the new one's first (the cave's fade-in starts from black). Before the
    // mend a switch often showed the old level cleared, or the new one half read.
    const NbFrameColour bare[] = { BackgroundOf("meadow"), BackgroundOf("cave") };
    const std::vector<NbFrameColour> frames = Record.Frames();
    ASSERT_FALSE(frames.empty()) << program.Stderr();
    EXPECT_TRUE(std::none_of(frames.begin(), frames.end(), [&](const NbFrameColour& frame) {
        return frame == bare[0] || frame == bare[1];
    })) << NbDescribeFrames(frames);
}

// ---- on screens of other sizes, where the display mode is not switched

// The first level replaced by a still one: the camera follows a standing player, a gem
// stands off to the lower right, and two more players stand at screen positions, one from
// the top-left corner and one from the bottom-right.
bool MakeStillLevel(const fs::path& game, std::string& error)
{
    std::string text = "background 0 0 0\ntile g tiles/grass.tga\nmap 64\n";
    for (int row = 0; row < 20; ++row)
        text.append(30, 'g').append("\n");
    text += "end\n"
            "animated anchor 960 640 anim/hero.ani \"hero idle s\" follow\n"
            "animated gem 1160 740 anim/gem.ani \"gem shine\"\n"
            "animated corner 8 8 anim/hero.ani \"hero idle s\"\n"
            "animated far -48 -48 anim/hero.ani \"hero idle s\"\n";
    NbTestAppCore core;
    NbEngine engine;
    NbLevelReferences references;
    if (!BuildLevelFromDescription(text, "still.txt", game, engine, references, error))
        return false;
    for (auto& [id, entity] : engine.Entities)
        if (entity->Name == "corner" || entity->Name == "far")
            entity->PosType = 1; // on the screen, negative from the right and bottom
    return engine.WriteLevelFile((game / "levels/meadow.level").string(), false);
}

TEST(DemoOnALargerScreen, RunsAtItsOwnSizeScaledToFillTheScreen)
{
    // 800 x 600 on 1024 x 768: everything the game places lands 1.28 times as far from
    // the top-left corner, nothing nearer the middle or the edges as a larger view would.
    DemoPlay play(Layout::LooseFilesOnly, 1024, 768);
    std::string error;
    ASSERT_TRUE(MakeStillLevel(play.Game.Path(), error)) << error;
    ASSERT_TRUE(play.Start(NB_BINARY_DIR "/shell/nbengine")) << "no window";
    const double scale = 1024.0 / ViewWidth;
    // Where the middle of a player's shirt shows for a player drawn at (x, y) of the game.
    const auto shirtAt = [&](double x, double y) {
        return NbPoint { (x + NbDemoPalette::HeroShirtMiddleX + 0.5) * scale - 0.5,
            (y + NbDemoPalette::HeroShirtMiddleY + 0.5) * scale - 0.5 };
    };
    const auto corner = [](const NbScreenshot& shot) {
        return shot.Centroid(NbDemoPalette::HeroShirt, 0, 0, 200, 200);
    };
    const auto far = [](const NbScreenshot& shot) {
        return shot.Centroid(NbDemoPalette::HeroShirt, 824, 568, 1024, 768);
    };
    const auto middle = [](const NbScreenshot& shot) {
        return shot.Centroid(NbDemoPalette::HeroShirt, 412, 284, 612, 484);
    };
    const auto shot = play.WaitFor(
        [&](const NbScreenshot& s) {
            return s.Share(NbDemoPalette::Grass) > 0.5 && corner(s) && far(s) && middle(s)
                && s.Centroid(NbDemoPalette::GemCore);
        },
        30s);
    ASSERT_TRUE(shot) << "the level never showed whole\n" << play.Program->Stderr();
    EXPECT_EQ(shot->Width(), 1024);
    EXPECT_EQ(shot->Height(), 768);
    // The picture fills the screen: the meadow reaches every edge.
    EXPECT_GT(shot->Share(NbDemoPalette::Grass), 0.5);
    for (const auto& [x, y] : { std::pair { 2, 2 }, { 1021, 2 }, { 2, 765 }, { 1021, 765 } }) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_FALSE(shot->AllOf(NbRgba { 0, 0, 0 }, x - 2, y - 2, x + 3, y + 3));
    }
    EXPECT_LT(Distance(*corner(*shot), shirtAt(8, 8)), 3) << "the entity at (8, 8)";
    EXPECT_LT(Distance(*far(*shot), shirtAt(ViewWidth - 48, ViewHeight - 48)), 3)
        << "the entity at (-48, -48)";
    EXPECT_LT(Distance(*middle(*shot), shirtAt(ViewWidth / 2, ViewHeight / 2)), 3)
        << "the followed entity";

    ASSERT_TRUE(play.Close());
    ASSERT_TRUE(play.Program->Wait(30s)) << "closing the window did not end the program";
    EXPECT_EQ(play.Program->ExitCode, 0) << play.Program->Stderr();
}

TEST(DemoOnAWiderScreen, ShowsTheGameBetweenBarsThatStayBlack)
{
    // 800 x 600 on 1280 x 720: the picture is 960 x 720 in the middle, 160 black columns on
    // each side, frame after frame while the gems sparkle and the villager strolls.
    DemoPlay play(Layout::WholeFolder, 1280, 720);
    ASSERT_TRUE(play.Start(NB_BINARY_DIR "/shell/nbengine")) << "no window";
    const NbRgba black { 0, 0, 0 };
    const auto barsBlack = [&](const NbScreenshot& shot) {
        return shot.AllOf(black, 0, 0, 160, 720) && shot.AllOf(black, 1120, 0, 1280, 720);
    };
    // The window may show the game once at its own size before it fills the screen; the
    // meadow shows at once (it does not fade in), so wait for the full-screen picture.
    const auto first = play.WaitFor(
        [](const NbScreenshot& shot) { return shot.Width() == 1280 && MeadowLook(shot); }, 30s);
    ASSERT_TRUE(first) << "the first level never showed\n" << play.Program->Stderr();
    EXPECT_TRUE(barsBlack(*first));
    EXPECT_FALSE(first->AllOf(black, 160, 0, 161, 720)) << "the picture starts at the bar";
    EXPECT_FALSE(first->AllOf(black, 1119, 0, 1120, 720)) << "and ends at the other";
    // Pictures that differ, each with its bars black.
    int frames = 0;
    NbScreenshot before = *first;
    const bool walked = NbWaitUntil(
        [&] {
            const NbScreenshot shot = play.Shot();
            if (shot.Empty() || shot == before)
                return false;
            EXPECT_TRUE(barsBlack(shot)) << "picture " << frames;
            before = shot;
            return ++frames >= 3;
        },
        60s);
    EXPECT_TRUE(walked) << "the picture did not change";

    ASSERT_TRUE(play.Close());
    ASSERT_TRUE(play.Program->Wait(30s)) << "closing the window did not end the program";
    EXPECT_EQ(play.Program->ExitCode, 0) << play.Program->Stderr();
}

// ---- damaged copies

// Where the bytes of a pack entry's zlib stream lie in the pack.
struct PackSpan {
    size_t Offset = 0;
    size_t Length = 0;
};

uint32_t ReadU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
    return value;
}

std::optional<PackSpan> FindPackEntry(const std::string& pack, const std::string& wanted)
{
    const uint32_t base = ReadU32(pack, 0);
    const uint32_t count = ReadU32(pack, 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t nameLength = static_cast<uint8_t>(pack.at(at))
            | (static_cast<size_t>(static_cast<uint8_t>(pack.at(at + 1))) << 8);
        const std::string name = pack.substr(at + 2, nameLength);
        at += 2 + nameLength;
        const uint32_t offset = ReadU32(pack, at + 4);
        at += 8;
        if (name == wanted) {
            const size_t block = static_cast<size_t>(base) + offset;
            return PackSpan { block + 4, ReadU32(pack, block) };
        }
    }
    return std::nullopt;
}

// Turns the middle bytes of a range over, so that a zlib stream fails its checks.
void Spoil(std::string& bytes, size_t offset, size_t length)
{
    const size_t from = offset + length / 3;
    for (size_t i = from; i < from + length / 3 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
}

struct DamageCase {
    const char* Name;
    Layout Copy;
    std::function<void(const fs::path& game)> Damage;
    // What the program says on standard error (never in a box); empty when it says nothing.
    std::string Said;
    // F1 is pressed in the meadow, which asks for the cave.
    bool AsksForTheCave;
    // The game goes on to the cave in spite of it.
    bool ReachesTheCave;
};

const DamageCase DamageCases[] = {
    { "StartLevelIsNoLevel", Layout::LooseFilesOnly,
        [](const fs::path& game) { WriteBytes(game / "levels/meadow.level", "no level here"); },
        "nbengine: data file levels/meadow.level: damaged or cannot be read", false, false },
    { "NextLevelSpoilt", Layout::LooseFilesOnly,
        [](const fs::path& game) {
            std::string level = NbTempDir::Read(game / "levels/cave.level");
            Spoil(level, 0, level.size());
            WriteBytes(game / "levels/cave.level", level);
        },
        "nbengine: data file levels/cave.level: damaged or cannot be read", true, false },
    { "PackEntrySpoilt", Layout::PackOnly,
        [](const fs::path& game) {
            std::string pack = NbTempDir::Read(game / PackName);
            const auto entry = FindPackEntry(pack, "levels/meadow.level");
            ASSERT_TRUE(entry);
            Spoil(pack, entry->Offset, entry->Length);
            WriteBytes(game / PackName, pack);
        },
        "nbengine: data file levels/meadow.level (" + PackName + "): damaged or cannot be read",
        false, false },
    { "PackCutShort", Layout::PackOnly,
        [](const fs::path& game) {
            WriteBytes(game / PackName, NbTempDir::Read(game / PackName).substr(0, 100));
        },
        "nbengine: data file " + PackName + ": damaged or cannot be read", false, false },
    // A script that cannot be loaded is not shown in a box: its entity plays without it.
    { "EntityScriptIsNoScript", Layout::LooseFilesOnly,
        [](const fs::path& game) { WriteBytes(game / "scripts/hero.amx", "no script here"); }, "",
        true, true },
};

void PrintTo(const DamageCase& damage, std::ostream* out)
{
    *out << damage.Name;
}

class DamagedGame : public ::testing::TestWithParam<DamageCase> { };

TEST_P(DamagedGame, IsReportedAndThePlayGoesOnUntilTheWindowIsClosed)
{
    const DamageCase& damage = GetParam();
    DemoPlay play(damage.Copy);
    damage.Damage(play.Game.Path());
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(play.Start(NB_BINARY_DIR "/tests/demo/nbengine_recording")) << "no window";
    auto& program = *play.Program;
    const std::string& said = damage.Said;

    if (damage.AsksForTheCave) {
        ASSERT_TRUE(play.WaitFor(MeadowLook, 30s)) << program.Stderr();
        EXPECT_TRUE(play.PressUntil("F1", [&](const NbScreenshot& shot) {
            return damage.ReachesTheCave ? CaveLook(shot)
                                         : program.Stderr().find(said) != std::string::npos;
        })) << program.Stderr();
    }
    if (!damage.Said.empty()) {
        EXPECT_TRUE(
            NbWaitUntil([&] { return program.Stderr().find(said) != std::string::npos; }, 30s))
            << program.Stderr();
    }
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(program.Running()) << "the program ended by itself\n" << program.Stderr();
    EXPECT_EQ(program.Stderr().find("message box:"), std::string::npos) << program.Stderr();

    ASSERT_TRUE(play.Close());
    ASSERT_TRUE(program.Wait(30s)) << "closing the window did not end the program";
    EXPECT_EQ(program.KilledBy, 0) << program.Stderr();
    EXPECT_EQ(program.ExitCode, 0) << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedGame, ::testing::ValuesIn(DamageCases),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.Name; });

} // namespace
