// The main window: opening (full screen or, when no mode fits, a window with the
// message), its canvas showing what GL draws, drawing guards, and the ways it closes.
#include "tests/shell/shell_fixture.h"

#include <csignal>
#include <string>
#include <tuple>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <wx/glcanvas.h>

#include "render/renderer.h"
#include "shell/signal_policy.h"
#include "tests/support/x_server.h"

namespace {
using MainWindow = ShellTest;

TEST_F(MainWindow, OpensAndItsCanvasShowsTheClearColour)
{
    OpenWindow(wxSize(320, 240));
    EXPECT_TRUE(Shell.Frame->IsShown());
    EXPECT_EQ(Shell.Frame->GetTitle(), "NbShellTest");
    EXPECT_EQ(Shell.Canvas->GetParent(), Shell.Frame);

    wxGLContext context(Shell.Canvas);
    ASSERT_TRUE(context.IsOK());
    ASSERT_TRUE(Shell.Canvas->SetCurrent(context));
    const wxSize client = Shell.Canvas->GetClientSize();
    glViewport(0, 0, client.GetWidth(), client.GetHeight());
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    unsigned char pixel[4] = { 0, 0, 0, 0 };
    glReadBuffer(GL_BACK);
    glReadPixels(
        client.GetWidth() / 2, client.GetHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_NEAR(pixel[0], 51, 1);
    EXPECT_NEAR(pixel[1], 102, 1);
    EXPECT_NEAR(pixel[2], 153, 1);
    EXPECT_TRUE(Shell.Canvas->SwapBuffers());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MainWindow, GoesFullScreenAtTheGamesOwnSizeWhereverTheDisplayWasNotSwitched)
{
    const auto none = [](const NbDisplayMode&) { return false; };
    const auto noRate = [](const NbDisplayMode& m) { return m.RefreshRate == 0; };
    const struct {
        const char* Name;
        NbRecordingDisplayModes::Rule Accepts;
        bool Real;
        bool Scaled;
    } cases[] = {
        { "the display really switched", nullptr, true, false },
        { "a switch only recorded", nullptr, false, true },
        { "a depth fits but no rate", noRate, true, true },
        { "no mode fits", none, true, true },
    };
    const wxSize game(400, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        UseDisplayModes(c.Accepts, c.Real);
        Core.Messages.clear();

        OpenWindow(game, wxPoint(30, 40));
        ASSERT_TRUE(Shell.InitGraphics());
        // No message: the game shows full screen in every case.
        EXPECT_TRUE(Core.Messages.empty());
        EXPECT_TRUE(Shell.Frame->IsFullScreen());
        EXPECT_EQ(Shell.ShowsScaled, c.Scaled);
        const wxSize screen = wxGetDisplaySize();
        ASSERT_TRUE(PumpUntil([&] { return Shell.Canvas->WindowSize() == screen; }));
        NbRenderer& renderer = GetRenderer();
        if (c.Scaled) {
            // The engine, the render pass and scripts see the game's size; the picture is
            // drawn at that size and scaled to the screen.
            EXPECT_EQ(Shell.Canvas->GetClientSize(), game);
            EXPECT_EQ(renderer.ViewportWidth(), game.GetWidth());
            EXPECT_EQ(renderer.ViewportHeight(), game.GetHeight());
            EXPECT_TRUE(renderer.Scaling());
        } else {
            EXPECT_EQ(Shell.Canvas->GetClientSize(), screen);
            EXPECT_FALSE(renderer.Scaling());
        }
        // Putting the display back restores exactly what was switched.
        Shell.RestoreDisplayMode();
        EXPECT_FALSE(Modes->Changed());

        Shell.Frame->Destroy();
        ASSERT_TRUE(
            PumpUntil([this] { return Shell.Frame == nullptr && Shell.Canvas == nullptr; }));
    }
}

TEST_F(MainWindow, AScaledPictureFillsTheScreenWithItsAspectKeptAndBlackBars)
{
    // A game twice as wide as high on any screen of this suite leaves bars above and below.
    UseDisplayModes(nullptr, false);
    const wxSize game(200, 100);
    OpenWindow(game);
    ASSERT_TRUE(Shell.InitGraphics());
    ASSERT_TRUE(PumpUntil([&] { return Shell.Canvas->WindowSize() == wxGetDisplaySize(); }));
    const wxSize window = Shell.Canvas->WindowSize();
    NbRenderer& renderer = GetRenderer();
    ASSERT_TRUE(renderer.Scaling());

    // The game's picture: one colour over the whole of it, another shade each frame, and
    // another colour in its top-left pixel.
    int green = 0;
    Input.DuringRender = [&] {
        renderer.FillScreen(wxColour(0, green, 0), 1.0f);
        renderer.FillRect(0, 0, 1, 1, wxColour(200, 0, 0), 1.0f);
    };
    const auto css = [](int r, int g, int b) {
        return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    };
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        green = 200 - 50 * frame;
        // What the screen should show, read as a user's screenshot would read it: the bars,
        // the game's top-left pixel covering whole window pixels at the picture's corner, and
        // the frame's colour around and beyond it.
        const auto expected = [&](const wxSize& window) {
            const int scaledHeight = window.GetWidth() / 2;
            const int top = (window.GetHeight() - scaledHeight) / 2;
            const int scale = window.GetWidth() / game.GetWidth();
            const std::string black = css(0, 0, 0), red = css(200, 0, 0),
                              frameColour = css(0, green, 0);
            return std::vector<std::tuple<const char*, int, int, std::string>> {
                { "the bar above", window.GetWidth() / 2, top / 2, black },
                { "the bar below", window.GetWidth() / 2, top + scaledHeight + top / 2, black },
                { "the corner's first pixel", 0, top, red },
                { "the corner's last pixel", scale - 1, top + scale - 1, red },
                { "past the corner", scale + 1, top + scale + 1, frameColour },
                { "the middle", window.GetWidth() / 2, window.GetHeight() / 2, frameColour },
            };
        };
        // The frame is drawn again until the screen shows all of it: a loaded X server may
        // still be settling the window at its new size and place when the first one is swapped.
        NbScreenImage screen;
        PumpUntil(
            [&] {
                Shell.RenderTick();
                screen = NbGrabScreen(getenv("DISPLAY"));
                for (const auto& [what, x, y, colour] : expected(Shell.Canvas->WindowSize()))
                    if (screen.At(x, y) != colour)
                        return false;
                return true;
            },
            30000);
        EXPECT_EQ(Shell.Canvas->WindowSize(), window);
        for (const auto& [what, x, y, colour] : expected(window))
            EXPECT_EQ(screen.At(x, y), colour) << what;
    }
}

TEST_F(MainWindow, WhereThePictureCannotBeScaledTheGameShowsInAWindowOfItsSizeWithTheMessage)
{
    UseDisplayModes(nullptr, false);
    // Wider than any offscreen picture GL makes.
    GLint largest = 0;
    {
        OpenWindow(wxSize(320, 240));
        ASSERT_TRUE(Shell.InitGraphics());
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
        ASSERT_GT(largest, 0);
        Shell.Frame->Destroy();
        ASSERT_TRUE(PumpUntil([this] { return Shell.Frame == nullptr; }));
    }
    Core.Messages.clear();
    const wxSize game(largest + 1, 64);
    OpenWindow(game, wxPoint(30, 40));
    ASSERT_TRUE(Shell.InitGraphics());
    std::vector<std::string> texts;
    for (const NbRecordedMessage& message : Core.Messages)
        texts.push_back(message.Text);
    EXPECT_EQ(texts,
        std::vector<std::string> { "The Fullscreen Mode Is Not Supported By\nYour Video Card." });
    EXPECT_FALSE(Shell.Frame->IsFullScreen());
    EXPECT_FALSE(GetRenderer().Scaling());
    EXPECT_TRUE(PumpUntil([this] { return Shell.Frame->GetPosition() == wxPoint(30, 40); }, 2000));
}

TEST_F(MainWindow, DrawsOneFrameAtATimeAndOnIdleOnlyWhileNoLevelRuns)
{
    OpenWindow();
    const struct {
        const char* Name;
        bool Suspended, Drawing, Running, Looping, Idle;
        std::vector<std::string> Calls;
    } cases[] = {
        { "render tick", false, false, true, true, false, { "render" } },
        { "render tick while suspended", true, false, true, true, false, {} },
        { "render tick inside a frame", false, true, true, true, false, {} },
        { "idle while a level runs", false, false, true, true, true, {} },
        // The game loop reading the next level: the old picture stays until the new one.
        { "idle while the loop switches levels", false, false, false, true, true, {} },
        { "idle with no level", false, false, false, false, true, { "redraw", "render" } },
        { "idle with no level, suspended", true, false, false, false, true, { "redraw" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Core.Suspended = c.Suspended;
        Core.Drawing = c.Drawing;
        Input.Running = c.Running;
        Input.Looping = c.Looping;
        Input.Calls.clear();
        if (c.Idle) {
            wxIdleEvent idle;
            Shell.Frame->GetEventHandler()->ProcessEvent(idle);
        } else {
            EXPECT_TRUE(Shell.RenderTick());
        }
        EXPECT_EQ(Input.Calls, c.Calls);
        EXPECT_EQ(Core.Drawing, c.Drawing);
    }

    // A tick from inside the frame being drawn (a script drawing directly) draws nothing.
    Core.Suspended = Core.Drawing = 0;
    Input.Looping = false;
    Input.Calls.clear();
    Input.DuringRender = [this] { Shell.RenderTick(); };
    Shell.RenderTick();
    EXPECT_EQ(Input.Calls, std::vector<std::string> { "render" });
    EXPECT_EQ(Core.Drawing, 0);
}

TEST_F(MainWindow, ClosingStopsTheLevelAndTheWindowGoes)
{
    OpenWindow();
    EXPECT_TRUE(Shell.Frame->Close());
    EXPECT_EQ(Input.GameCalls(), std::vector<std::string> { "stop" });
    ASSERT_TRUE(PumpUntil([this] { return Shell.Frame == nullptr; }));
    EXPECT_EQ(Shell.Canvas, nullptr);
}

TEST_F(MainWindow, ATerminationRequestClosesTheWindowInOrder)
{
    OpenWindow();
    NbSignalPolicy policy([this] { Shell.RequestOrderlyClose(); }, nullptr);
    raise(SIGTERM);
    ASSERT_TRUE(PumpUntil([this] { return Shell.Frame == nullptr; }));
    EXPECT_EQ(Input.GameCalls(), std::vector<std::string> { "stop" });
}

TEST_F(MainWindow, ATerminationRequestWaitsForAMessageBoxToBeAnswered)
{
    OpenWindow();
    NbSignalPolicy policy([this] { Shell.RequestOrderlyClose(); }, nullptr);
    Shell.MessageBoxesOpen = 1;
    raise(SIGTERM);
    Pump(300);
    EXPECT_NE(Shell.Frame, nullptr);
    EXPECT_TRUE(Input.GameCalls().empty());
    Shell.MessageBoxesOpen = 0;
    ASSERT_TRUE(PumpUntil([this] { return Shell.Frame == nullptr; }));
    EXPECT_EQ(Input.GameCalls(), std::vector<std::string> { "stop" });
}

TEST_F(MainWindow, ATerminationRequestCancelsTheSettingsDialogFirst)
{
    OpenWindow();
    NbSignalPolicy policy([this] { Shell.RequestOrderlyClose(); }, nullptr);
    Core.SizeX = 640;
    SettingsDialogDriver driver([](NbEngineSettingsDlg& dialog) {
        static_cast<wxTextCtrl*>(dialog.FindWindow(NbEngineSettingsDlg::IdSizeX))
            ->ChangeValue("1234");
        raise(SIGTERM);
    });
    wxCommandEvent open(wxEVT_MENU, NbMainFrame::IdEngineSettings);
    Shell.Frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(driver.Acted);
    EXPECT_EQ(Core.SizeX, 640);
    ASSERT_TRUE(PumpUntil([this] { return Shell.Frame == nullptr; }));
    EXPECT_EQ(Input.GameCalls(), std::vector<std::string> { "stop" });
}
} // namespace
