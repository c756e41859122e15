// The window side of the application object: the main frame and its GL canvas, the
// display mode they switched, the render tick, and the orderly close. NbApp is one; a test
// builds one on the stack beside its application core.
#pragma once

#include <memory>

#include <wx/gdicmn.h>
#include <wx/string.h>

class NbCanvasInput;
class NbDisplayModeSwitcher;
class NbGLCanvas;
class NbMainFrame;
class wxTimer;
class wxWindow;

class NbAppShell {
public:
    NbAppShell();
    virtual ~NbAppShell();
    NbAppShell(const NbAppShell&) = delete;
    NbAppShell& operator=(const NbAppShell&) = delete;

    // Set when the window is created; each goes back to null when its window is destroyed.
    NbMainFrame* Frame = nullptr;
    NbGLCanvas* Canvas = nullptr;
    // Where the canvas hands its input and who draws a frame: the game, once there is one.
    NbCanvasInput* Input = nullptr;
    // The display-mode layer; the program's own unless a test put one here first.
    std::unique_ptr<NbDisplayModeSwitcher> DisplayModes;
    // Message boxes showing now (their modal loops run above the frame on the stack).
    int MessageBoxesOpen = 0;
    // The size the game runs at (the window's size asked for), and whether its picture is
    // drawn at that size and scaled to the full-screen window because the display was not
    // really switched to it.
    wxSize GameSize;
    bool ShowsScaled = false;

    // The frame (borderless, blank cursor) with its canvas, the full-screen switch, shown.
    // The parent is not used: the frame is always top-level.
    NbGLCanvas* CreateMainWindow(wxWindow* parent, wxWindowID id, const wxString& title,
        const wxPoint& position, const wxSize& size);
    // The same with the engine settings' position, size and title.
    NbGLCanvas* CreateMainWindowFromSettings();
    // GL for the canvas at the game's size, the picture scaled to the window where the
    // display was not switched. Where it cannot be scaled, the frame becomes a window of
    // the game's size and the user is told that full screen is not supported. False when
    // GL could not be set up.
    bool InitGraphics();
    // Fits the scaled picture to the canvas's window as it measures now.
    void FitPicture();
    // The frame goes (at the toolkit's next idle time), the canvas with it.
    void DestroyMainWindow();
    void DestroyCanvasAndFrame();

    // Draws one frame unless drawing is suspended or a frame is being drawn; always true.
    bool RenderTick();
    // While no level runs the picture is redrawn after each burst of window events.
    void IdleRedraw();

    // What a termination request does: the same close as the user's, once no modal loop
    // runs above the frame (each modal dialog, message boxes included, is cancelled first).
    // Only the first request closes the frame.
    void RequestOrderlyClose();
    // Puts back whatever display mode the window switched to.
    void RestoreDisplayMode();

private:
    void DrawFrame();
    void FillScreen();
    void ShowAsWindow();
    wxPoint WindowPosition;
    std::unique_ptr<wxTimer> CloseRetry;
    bool CloseSent = false;
};

// The one shell: the NbApp of the program, or the one a test built.
NbAppShell& GetAppShell();
bool HasAppShell();
