// What the canvas does with keys, the wheel and mouse drags, through synthesized events.
#include "tests/shell/shell_fixture.h"

namespace {
using Canvas = ShellTest;

// Builds a key event with the given modifiers and hands it to the window's own handler
// synchronously. The result is whether the handler called Skip, leaving the key to default
// processing. A false result means the canvas consumed it.
bool SendKey(wxWindow* window, wxEventType type, int keyCode, bool alt = false,
    bool control = false, bool shift = false)
{
    wxKeyEvent key(type);
    key.m_keyCode = keyCode;
    key.m_altDown = alt;
    key.m_controlDown = control;
    key.m_shiftDown = shift;
    key.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(key);
    return key.GetSkipped();
}

// Each case clears the recorded calls and sets what the game answers. It also installs a driver
// that cancels the settings dialog if one opens. The game sees keys in its own numbering: F9 as
// 350, Left as 316. Skipping follows the game's answer, except for Alt+F9 and Ctrl+F9, which never
// reach the game. Alt+F9 opens the dialog and is consumed, while Ctrl+F9 is skipped. Only the
// key-down Alt+F9 is special; its release reaches the game as "up 350 alt".
TEST_F(Canvas, KeysReachTheGameInItsNumberingExceptAltF9AndCtrlF9)
{
    OpenWindow();
    const struct {
        const char* Name;
        wxEventType Type;
        int Key;
        bool Alt, Control, Shift;
        NbKeyResult Answer;
        bool Dialog;
        std::vector<std::string> Calls;
        bool Skipped;
    } cases[] = {
        { "Alt+F9 opens the settings", wxEVT_KEY_DOWN, WXK_F9, true, false, false,
            NbKeyResult::Skipped, true, {}, false },
        { "Ctrl+F9 does nothing", wxEVT_KEY_DOWN, WXK_F9, false, true, false, NbKeyResult::Consumed,
            false, {}, true },
        { "F9 alone is a game key", wxEVT_KEY_DOWN, WXK_F9, false, false, false,
            NbKeyResult::Skipped, false, { "down 350" }, true },
        { "an arrow the game consumes", wxEVT_KEY_DOWN, WXK_LEFT, false, false, false,
            NbKeyResult::Consumed, false, { "down 316" }, false },
        { "a letter with shift", wxEVT_KEY_DOWN, 'A', false, false, true, NbKeyResult::Skipped,
            false, { "down 65 shift" }, true },
        { "Alt+F3", wxEVT_KEY_DOWN, WXK_F3, true, false, false, NbKeyResult::Skipped, false,
            { "down 344 alt" }, true },
        { "a key going up", wxEVT_KEY_UP, WXK_DOWN, false, false, false, NbKeyResult::Consumed,
            false, { "up 319" }, false },
        { "F9 going up", wxEVT_KEY_UP, WXK_F9, true, false, false, NbKeyResult::Skipped, false,
            { "up 350 alt" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Input.Calls.clear();
        Input.Answer = c.Answer;
        // A fresh driver per case, so Acted tells whether this case alone opened the dialog.
        SettingsDialogDriver driver(
            [](NbEngineSettingsDlg& dialog) { dialog.EndModal(wxID_CANCEL); });
        const bool skipped = SendKey(Shell.Canvas, c.Type, c.Key, c.Alt, c.Control, c.Shift);
        EXPECT_EQ(driver.Acted, c.Dialog);
        EXPECT_EQ(Input.GameCalls(), c.Calls);
        EXPECT_EQ(skipped, c.Skipped);
    }
}

// With no game input bound, plain keys down or up are skipped for default processing. Alt+F9 is
// still consumed and still opens the settings.
TEST_F(Canvas, WithoutAGameKeysGoToTheDefaultProcessingAndAltF9StillOpensTheSettings)
{
    OpenWindow();
    Shell.Input = nullptr;
    EXPECT_TRUE(SendKey(Shell.Canvas, wxEVT_KEY_DOWN, WXK_F9));
    EXPECT_TRUE(SendKey(Shell.Canvas, wxEVT_KEY_UP, WXK_LEFT));
    SettingsDialogDriver driver([](NbEngineSettingsDlg& dialog) { dialog.EndModal(wxID_CANCEL); });
    EXPECT_FALSE(SendKey(Shell.Canvas, wxEVT_KEY_DOWN, WXK_F9, true));
    EXPECT_TRUE(driver.Acted);
}

// Delta defaults to 120, one wheel notch; Rotation stays 0 for anything but wheel steps.
struct MouseStep {
    wxEventType Type;
    int X, Y;
    bool Left = false, Middle = false, Control = false;
    int Rotation = 0;
    int Delta = 120;
};

void Send(wxWindow* window, const MouseStep& step)
{
    wxMouseEvent mouse(step.Type);
    mouse.m_x = step.X;
    mouse.m_y = step.Y;
    mouse.m_leftDown = step.Left;
    mouse.m_middleDown = step.Middle;
    mouse.m_controlDown = step.Control;
    mouse.m_wheelRotation = step.Rotation;
    mouse.m_wheelDelta = step.Delta;
    mouse.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(mouse);
}

// The cases run one after another on the same canvas, so pointer state carries over between them.
// The wheel gives notches as minus rotation over delta: -120/120 gives "z 1" and 240/120 gives "z
// -2". A zero delta sends nothing. A middle drag moves the camera against the pointer from the
// previous point: (100,100) to (110,95) gives "camera -10 5", and on to (120,95) gives "camera -10
// 0". A left press picks at its point. A drag with Control measures from the press (60-50, then
// 70-50). A drag without Control measures from the last point (10 0, then 10 -5).
TEST_F(Canvas, TheWheelAndMouseDragsMoveTheCameraOrTheSelection)
{
    OpenWindow(wxSize(320, 240));
    const wxSize client = Shell.Canvas->GetClientSize();
    // The window is unscaled here, so the pick carries the canvas's client size.
    const std::string pick = "pick 50 50 " + std::to_string(client.GetWidth()) + " "
        + std::to_string(client.GetHeight());
    const struct {
        const char* Name;
        bool Camera;
        std::vector<MouseStep> Steps;
        std::vector<std::string> Calls;
    } cases[] = {
        { "one notch towards the user", true,
            { { wxEVT_MOUSEWHEEL, 5, 5, false, false, false, -120 } }, { "z 1", "redraw" } },
        { "two notches away", true, { { wxEVT_MOUSEWHEEL, 5, 5, false, false, false, 240 } },
            { "z -2", "redraw" } },
        { "the wheel without a camera", false,
            { { wxEVT_MOUSEWHEEL, 5, 5, false, false, false, -120 } }, {} },
        { "a wheel event without a delta", true,
            { { wxEVT_MOUSEWHEEL, 5, 5, false, false, false, -120, 0 } }, {} },
        { "middle drag", true,
            { { wxEVT_MIDDLE_DOWN, 100, 100 }, { wxEVT_MOTION, 110, 95, false, true },
                { wxEVT_MOTION, 120, 95, false, true }, { wxEVT_MIDDLE_UP, 120, 95 } },
            { "camera -10 5", "redraw", "camera -10 0", "redraw" } },
        { "middle drag without a camera", false,
            { { wxEVT_MIDDLE_DOWN, 100, 100 }, { wxEVT_MOTION, 110, 95, false, true } }, {} },
        { "left drag with control: the anchor stays", true,
            { { wxEVT_LEFT_DOWN, 50, 50 }, { wxEVT_MOTION, 60, 50, true, false, true },
                { wxEVT_MOTION, 70, 50, true, false, true } },
            { pick, "drag 10 0", "drag 20 0" } },
        { "left drag: each step from the last", true,
            { { wxEVT_LEFT_DOWN, 50, 50 }, { wxEVT_MOTION, 60, 50, true },
                { wxEVT_MOTION, 70, 45, true } },
            { pick, "drag 10 0", "drag 10 -5" } },
        { "moving with no button held", true,
            { { wxEVT_MOTION, 60, 50 }, { wxEVT_LEFT_UP, 60, 50 } }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Input.Calls.clear();
        Input.Camera = c.Camera;
        for (const MouseStep& step : c.Steps)
            Send(Shell.Canvas, step);
        EXPECT_EQ(Input.Calls, c.Calls);
    }
    // The last motion is remembered; the middle button's release forgets the anchor.
    EXPECT_EQ(Shell.Canvas->MouseX, 60);
    // Released at (1,1), yet the anchor becomes 0,0 rather than the release point.
    Send(Shell.Canvas, { wxEVT_MIDDLE_UP, 1, 1 });
    EXPECT_EQ(Shell.Canvas->LastMouseX, 0);
    EXPECT_EQ(Shell.Canvas->LastMouseY, 0);
}
TEST_F(Canvas, OnAScaledPictureThePointerSpeaksInTheGamesPixels)
{
    // A game of 320 x 240 scaled to the screen: the canvas reports the game's size and
    // every position in the game's pixels, whatever the screen measures.
    UseDisplayModes(nullptr, false);
    const wxSize game(320, 240);
    OpenWindow(game);
    // Graphics must be set up before the canvas grows to the whole display. The wait makes sure
    // the scaled window size is reached before the client size is checked.
    ASSERT_TRUE(Shell.InitGraphics());
    const wxSize screen = wxGetDisplaySize();
    ASSERT_TRUE(PumpUntil([&] { return Shell.Canvas->WindowSize() == screen; }));
    EXPECT_EQ(Shell.Canvas->GetClientSize(), game);

    // The window point at the middle of a game pixel, for a picture as large as fits.
    const double scale = std::min(
        double(screen.GetWidth()) / game.GetWidth(), double(screen.GetHeight()) / game.GetHeight());
    const double left = (screen.GetWidth() - game.GetWidth() * scale) / 2;
    const double top = (screen.GetHeight() - game.GetHeight() * scale) / 2;
    // Aims at the centre of game pixel (x,y), so truncation cannot land on a neighbour. For a
    // 1024x768 screen, scale is 3.2 with no margins, and at(50,40) is (161,129).
    const auto at = [&](int x, int y) {
        return wxPoint(int(left + (x + 0.5) * scale), int(top + (y + 0.5) * scale));
    };
    const wxPoint press = at(50, 40), step = at(60, 40), further = at(70, 35);
    Input.Calls.clear();
    for (const MouseStep& mouse : std::vector<MouseStep> { { wxEVT_LEFT_DOWN, press.x, press.y },
             { wxEVT_MOTION, step.x, step.y, true }, { wxEVT_MOTION, further.x, further.y, true } })
        Send(Shell.Canvas, mouse);
    // The same pick and drags as the unscaled test, so the canvas divides screen distances back
    // into game pixels before the game sees them.
    EXPECT_EQ(Input.GameCalls(),
        (std::vector<std::string> { "pick 50 40 320 240", "drag 10 0", "drag 10 -5" }));
    EXPECT_EQ(Shell.Canvas->MouseX, 70);
    EXPECT_EQ(Shell.Canvas->MouseY, 35);
}
} // namespace
