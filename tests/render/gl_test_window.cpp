// The GL test window: a frame without decorations whose client area is the canvas.
#include "tests/render/gl_test_window.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/utils.h>

NbGLTestWindow::NbGLTestWindow(int width, int height)
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    if (!wxGLCanvas::IsDisplaySupported(attributes))
        return;
    Window = new wxFrame(
        nullptr, wxID_ANY, "renderer test", wxPoint(0, 0), wxDefaultSize, wxBORDER_NONE);
    Window->SetClientSize(width, height);
    GLCanvas = new wxGLCanvas(Window, attributes, wxID_ANY, wxPoint(0, 0), wxSize(width, height));
    Window->Show();
    // The X window behind the canvas exists once GTK has realised and mapped it.
    for (int i = 0; i < 200 && !GLCanvas->IsShownOnScreen(); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    wxTheApp->Yield(true);
    IsReady = GLCanvas->IsShownOnScreen() && GLCanvas->GetClientSize() == wxSize(width, height);
}

NbGLTestWindow::~NbGLTestWindow()
{
    Close();
}

void NbGLTestWindow::Close()
{
    if (!Window)
        return;
    delete Window;
    Window = nullptr;
    GLCanvas = nullptr;
    IsReady = false;
}
