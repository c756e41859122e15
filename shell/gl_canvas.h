// The OpenGL canvas that fills the main frame. It takes the keyboard (in the game's key
// numbering), the mouse and the joystick's buttons and hands them to the game, the active
// camera and the engine settings dialog.
#pragma once

#include <wx/glcanvas.h>

class NbGLCanvas : public wxGLCanvas {
public:
    enum { IdCanvas = 32000 };

    NbGLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
    ~NbGLCanvas() override;

    // The pixel format: double-buffered RGBA with a 16-bit depth buffer, with the aux and
    // accumulation buffers of old when the display has such a format.
    static wxGLAttributes PixelFormat();

    // While the game's picture is scaled to a window of another size, the canvas reports
    // the game's size as its client size, so the engine, the render pass and scripts see
    // exactly the size the game runs at, and mouse positions come in the game's
    // coordinates. wxDefaultSize: the window's own size and positions.
    void SetGameSize(const wxSize& size);
    wxSize GameSize() const { return ScaledGameSize; }
    // The window's own client size, whatever the game's is.
    wxSize WindowSize() const;
    // A window position in the game's coordinates.
    wxPoint ToGame(const wxPoint& window) const;

    // Mouse positions in canvas pixels (the game's): at the last press or drag step, and
    // of the last motion event.
    int LastMouseX = 0;
    int LastMouseY = 0;
    int MouseX = 0;
    int MouseY = 0;

    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMiddleDown(wxMouseEvent& event);
    void OnMiddleUp(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnJoyButtonDown(wxJoystickEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnSkipMouse(wxMouseEvent& event);
    void OnSkipKey(wxKeyEvent& event);

protected:
    void DoGetClientSize(int* width, int* height) const override;

private:
    wxSize ScaledGameSize = wxDefaultSize;
    wxDECLARE_EVENT_TABLE();
};
