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

    // Mouse positions in canvas pixels: at the last press or drag step, and of the last
    // motion event.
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

private:
    wxDECLARE_EVENT_TABLE();
};
