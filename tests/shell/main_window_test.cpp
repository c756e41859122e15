// The main window: opening (full screen or, when no mode fits, a window with the
// message), its canvas showing what GL draws, drawing guards, and the ways it closes.
#include "tests/shell/shell_fixture.h"

#include <csignal>

#include <wx/glcanvas.h>

#include "shell/signal_policy.h"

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

TEST_F(MainWindow, GoesFullScreenWhenAModeFitsAndStaysAWindowWithTheMessageWhenNone)
{
    const struct {
        const char* Name;
        NbRecordingDisplayModes::Rule Accepts;
        bool FullScreen;
        std::vector<std::string> Messages;
    } cases[] = {
        { "a mode fits", nullptr, true, {} },
        { "a depth fits but no rate", [](const NbDisplayMode& m) { return m.RefreshRate == 0; },
            true, {} },
        { "no mode fits", [](const NbDisplayMode&) { return false; }, false,
            { "The Fullscreen Mode Is Not Supported By\nYour Video Card." } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto modes = std::make_unique<NbRecordingDisplayModes>(c.Accepts);
        Modes = modes.get();
        Shell.DisplayModes = std::move(modes);
        Core.Messages.clear();

        OpenWindow(wxSize(1000, 700), wxPoint(30, 40));
        std::vector<std::string> texts;
        for (const NbRecordedMessage& message : Core.Messages) {
            texts.push_back(message.Text);
            EXPECT_EQ(message.Caption, "Message");
            EXPECT_EQ(message.Style, wxOK | wxCENTRE);
        }
        EXPECT_EQ(texts, c.Messages);
        EXPECT_EQ(Shell.Frame->IsFullScreen(), c.FullScreen);
        EXPECT_EQ(Modes->Changed(), c.Accepts == nullptr);
        if (!c.FullScreen) {
            EXPECT_TRUE(
                PumpUntil([this] { return Shell.Frame->GetPosition() == wxPoint(30, 40); }, 2000));
            EXPECT_EQ(Shell.Frame->GetSize(), wxSize(1000, 700));
        }
        // Putting the display back restores exactly what was switched.
        Shell.RestoreDisplayMode();
        EXPECT_FALSE(Modes->Changed());

        Shell.Frame->Destroy();
        ASSERT_TRUE(
            PumpUntil([this] { return Shell.Frame == nullptr && Shell.Canvas == nullptr; }));
    }
}

TEST_F(MainWindow, DrawsOneFrameAtATimeAndOnIdleOnlyWhileNoLevelRuns)
{
    OpenWindow();
    const struct {
        const char* Name;
        bool Suspended, Drawing, Running, Idle;
        std::vector<std::string> Calls;
    } cases[] = {
        { "render tick", false, false, true, false, { "render" } },
        { "render tick while suspended", true, false, true, false, {} },
        { "render tick inside a frame", false, true, true, false, {} },
        { "idle while a level runs", false, false, true, true, {} },
        { "idle with no level", false, false, false, true, { "redraw", "render" } },
        { "idle with no level, suspended", true, false, false, true, { "redraw" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Core.Suspended = c.Suspended;
        Core.Drawing = c.Drawing;
        Input.Running = c.Running;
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
