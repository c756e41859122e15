// The GL canvas and its input handlers.
#include "shell/gl_canvas.h"

#include <wx/joystick.h>

#include "engine/canvas_input.h"
#include "render/renderer.h"
#include "render/scaled_screen.h"
#include "shell/app_shell.h"
#include "shell/key_codes.h"
#include "shell/main_frame.h"

// Mouse and key events the canvas has no use for go to handlers that only skip them, so the
// toolkit's default processing and the parent frame still see them; only the background erase is
// not skipped.
wxBEGIN_EVENT_TABLE(NbGLCanvas, wxGLCanvas)
    EVT_CLOSE(NbGLCanvas::OnClose)
    EVT_SIZE(NbGLCanvas::OnSize)
    EVT_MOTION(NbGLCanvas::OnMouseMove)
    EVT_LEFT_DOWN(NbGLCanvas::OnLeftDown)
    EVT_LEFT_UP(NbGLCanvas::OnLeftUp)
    EVT_LEFT_DCLICK(NbGLCanvas::OnSkipMouse)
    EVT_MIDDLE_DOWN(NbGLCanvas::OnMiddleDown)
    EVT_MIDDLE_UP(NbGLCanvas::OnMiddleUp)
    EVT_MIDDLE_DCLICK(NbGLCanvas::OnSkipMouse)
    EVT_RIGHT_DOWN(NbGLCanvas::OnSkipMouse)
    EVT_RIGHT_UP(NbGLCanvas::OnSkipMouse)
    EVT_RIGHT_DCLICK(NbGLCanvas::OnSkipMouse)
    EVT_ENTER_WINDOW(NbGLCanvas::OnSkipMouse)
    EVT_LEAVE_WINDOW(NbGLCanvas::OnSkipMouse)
    EVT_MOUSEWHEEL(NbGLCanvas::OnMouseWheel)
    EVT_KEY_DOWN(NbGLCanvas::OnKeyDown)
    EVT_KEY_UP(NbGLCanvas::OnKeyUp)
    EVT_CHAR(NbGLCanvas::OnSkipKey)
    EVT_WINDOW_DESTROY(NbGLCanvas::OnDestroy)
    EVT_PAINT(NbGLCanvas::OnPaint)
    EVT_JOY_BUTTON_DOWN(NbGLCanvas::OnJoyButtonDown)
    EVT_ERASE_BACKGROUND(NbGLCanvas::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {
// Null while no shell exists or before the game has set its input, so each handler checks the
// result before handing anything on.
NbCanvasInput* GameInput()
{
    return HasAppShell() ? GetAppShell().Input : nullptr;
}

// The key in the game's numbering, with Shift, Control and Alt, as the game's key handlers take
// it.
NbKeyPress KeyPressOf(const wxKeyEvent& event)
{
    return { NbGameKeyCode(event.GetKeyCode()), event.ShiftDown(), event.ControlDown(),
        event.AltDown() };
}

// F9 in the game's numbering (F1 is 342 there); key codes are compared only after translation.
constexpr int GameKeyF9 = 350;
} // namespace

// The full format is asked for first; a display without aux or accumulation buffers gets the plain
// double-buffered RGBA format with a 16-bit depth buffer instead.
wxGLAttributes NbGLCanvas::PixelFormat()
{
    wxGLAttributes full;
    full.PlatformDefaults()
        .DoubleBuffer()
        .RGBA()
        .BufferSize(16)
        .Depth(16)
        .AuxBuffers(4)
        .MinAcumRGBA(16, 16, 16, 16)
        .EndList();
    if (wxGLCanvas::IsDisplaySupported(full))
        return full;
    wxGLAttributes plain;
    plain.PlatformDefaults().DoubleBuffer().RGBA().BufferSize(16).Depth(16).EndList();
    return plain;
}

// The pixel format is chosen afresh for each canvas, before the GL window exists.
NbGLCanvas::NbGLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxGLCanvas(parent, PixelFormat(), id, position, size, 0, "GLCanvas")
{
}

// A side of zero or less turns scaling off: (0, 480) becomes wxDefaultSize, and the canvas reports
// the window's own size again.
void NbGLCanvas::SetGameSize(const wxSize& size)
{
    ScaledGameSize = size.GetWidth() > 0 && size.GetHeight() > 0 ? size : wxDefaultSize;
}

// GetClientSize goes through here, so while scaled a 1920x1080 window reports 640x480 for a
// 640x480 game; either pointer may be null.
void NbGLCanvas::DoGetClientSize(int* width, int* height) const
{
    if (ScaledGameSize == wxDefaultSize) {
        wxGLCanvas::DoGetClientSize(width, height);
        return;
    }
    if (width)
        *width = ScaledGameSize.GetWidth();
    if (height)
        *height = ScaledGameSize.GetHeight();
}

// Calls the base class directly, skipping the override above that would report the game's size.
wxSize NbGLCanvas::WindowSize() const
{
    int width = 0, height = 0;
    wxGLCanvas::DoGetClientSize(&width, &height);
    return wxSize(width, height);
}

// The letterbox is worked out from the window's current size on each call, so a resize needs no
// cached state here.
wxPoint NbGLCanvas::ToGame(const wxPoint& window) const
{
    if (ScaledGameSize == wxDefaultSize)
        return window;
    const wxSize own = WindowSize();
    const int gameWidth = ScaledGameSize.GetWidth(), gameHeight = ScaledGameSize.GetHeight();
    const NbLetterbox box
        = NbPlaceLetterbox(gameWidth, gameHeight, own.GetWidth(), own.GetHeight());
    const NbGamePoint point = NbWindowToGame(box, gameWidth, gameHeight, window.x, window.y);
    return wxPoint(point.X, point.Y);
}

// The shell's pointer is cleared only while it still names this canvas, so a canvas built later
// keeps its entry.
NbGLCanvas::~NbGLCanvas()
{
    SetCursor(wxNullCursor);
    if (HasAppShell() && GetAppShell().Canvas == this)
        GetAppShell().Canvas = nullptr;
}

// The level stops first; skipping lets the default close processing go on.
void NbGLCanvas::OnClose(wxCloseEvent& event)
{
    if (NbCanvasInput* input = GameInput())
        input->StopLevel();
    event.Skip();
}

// With scaling on but no shell, neither the picture is fitted nor the viewport set; a redraw is
// still asked for.
void NbGLCanvas::OnSize(wxSizeEvent& event)
{
    // A scaled picture keeps the game's size: the shell fits it to the new window.
    if (ScaledGameSize != wxDefaultSize && HasAppShell())
        GetAppShell().FitPicture();
    else if (ScaledGameSize == wxDefaultSize)
        GetRenderer().SetViewport(event.GetSize().GetWidth(), event.GetSize().GetHeight());
    if (NbCanvasInput* input = GameInput())
        input->SetRedraw();
    event.Skip();
}

// A middle drag takes precedence over a left drag when both buttons are down.
void NbGLCanvas::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint at = ToGame(event.GetPosition());
    MouseX = at.x;
    MouseY = at.y;
    NbCanvasInput* input = GameInput();
    if (event.MiddleIsDown()) {
        if (input && input->HasActiveCamera()) {
            SetCursor(wxCursor(wxCURSOR_HAND));
            // The pan is the anchor minus the new position: moving from x 100 to 105 pans by -5,
            // and the anchor moves on, so each step pans only by its own movement.
            input->MoveActiveCamera(LastMouseX - MouseX, LastMouseY - MouseY);
            LastMouseX = MouseX;
            LastMouseY = MouseY;
            input->SetRedraw();
        }
    } else if (event.LeftIsDown()) {
        // Worked out before the anchor moves, so the step is measured from the previous position
        // (or from the press while Control is held).
        const int dx = MouseX - LastMouseX;
        const int dy = MouseY - LastMouseY;
        // With Control held the anchor stays at the press, so the delta grows from there.
        if (!event.ControlDown()) {
            LastMouseX = MouseX;
            LastMouseY = MouseY;
        }
        if (input)
            input->DragSelection(dx, dy);
    }
    event.Skip();
}

// Skipped first so the default processing still runs; the client size handed on is the game's
// while the picture is scaled.
void NbGLCanvas::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint at = ToGame(event.GetPosition());
    LastMouseX = at.x;
    LastMouseY = at.y;
    if (NbCanvasInput* input = GameInput()) {
        const wxSize client = GetClientSize();
        input->OnLeftDown(LastMouseX, LastMouseY, client.GetWidth(), client.GetHeight());
    }
    // Keyboard focus goes to the canvas so its key handlers get the keys.
    SetFocus();
}

void NbGLCanvas::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    SetFocus();
}

// Sets the anchor a middle-button pan measures from.
void NbGLCanvas::OnMiddleDown(wxMouseEvent& event)
{
    const wxPoint at = ToGame(event.GetPosition());
    LastMouseX = at.x;
    LastMouseY = at.y;
    event.Skip();
}

// Puts back the cursor the pan set and clears the anchor.
void NbGLCanvas::OnMiddleUp(wxMouseEvent& event)
{
    SetCursor(*wxSTANDARD_CURSOR);
    LastMouseX = 0;
    LastMouseY = 0;
    event.Skip();
}

void NbGLCanvas::OnMouseWheel(wxMouseEvent& event)
{
    NbCanvasInput* input = GameInput();
    // The toolkit always reports a delta; a zero one from elsewhere turns nothing.
    if (input && input->HasActiveCamera() && event.GetWheelDelta() != 0) {
        // Whole notches only, turned upward by the sign: rotation 240 with delta 120 adds -2, and
        // 60 with 120 adds nothing.
        input->AddToActiveCameraZ(-(event.GetWheelRotation() / event.GetWheelDelta()));
        input->SetRedraw();
    }
    event.Skip();
}

// Alt+F9 opens the engine settings dialog, Control+F9 skips the game, and every other key goes to
// the game first.
void NbGLCanvas::OnKeyDown(wxKeyEvent& event)
{
    const NbKeyPress key = KeyPressOf(event);
    if (key.KeyCode == GameKeyF9 && key.Alt) {
        // Nothing else sees the key.
        if (HasAppShell() && GetAppShell().Frame) {
            wxCommandEvent fresh;
            GetAppShell().Frame->OnEngineSettings(fresh);
        }
        event.Skip(false);
        return;
    }
    if (key.KeyCode == GameKeyF9 && key.Control) {
        event.Skip();
        return;
    }
    NbCanvasInput* input = GameInput();
    // Passed on to the toolkit only when there is no game or the game did not take the key.
    event.Skip(!input || input->OnGamePadDown(key) == NbKeyResult::Skipped);
}

void NbGLCanvas::OnKeyUp(wxKeyEvent& event)
{
    NbCanvasInput* input = GameInput();
    // Key up follows the same rule as key down, without the F9 cases.
    event.Skip(!input || input->OnGamePadUp(KeyPressOf(event)) == NbKeyResult::Skipped);
}

void NbGLCanvas::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
}

// Asks the game for a redraw; the drawing itself happens in a later pass.
void NbGLCanvas::OnPaint(wxPaintEvent& event)
{
    // No paint context: the default processing validates the window, the next pass draws.
    if (NbCanvasInput* input = GameInput())
        input->SetRedraw();
    event.Skip();
}

void NbGLCanvas::OnJoyButtonDown(wxJoystickEvent& event)
{
    // The game is told only that a button went down; the button and position are not passed.
    if (NbCanvasInput* input = GameInput())
        input->OnJoyButtonDown();
    event.Skip();
}

void NbGLCanvas::OnEraseBackground(wxEraseEvent& event)
{
    // Never erased: the whole canvas is drawn each frame.
    event.Skip(false);
}

// Shared by every mouse event in the table that the canvas does not handle.
void NbGLCanvas::OnSkipMouse(wxMouseEvent& event)
{
    event.Skip();
}

// Character events are passed on untouched; the game gets keys through key down and key up only.
void NbGLCanvas::OnSkipKey(wxKeyEvent& event)
{
    event.Skip();
}
