// A shown top-level window holding a GL canvas of a known size, for the tests and
// benchmarks that draw and read pixels back. Needs the toolkit's GUI started (X server).
#pragma once

class wxFrame;
class wxGLCanvas;

class NbGLTestWindow {
public:
    NbGLTestWindow(int width, int height);
    ~NbGLTestWindow();
    NbGLTestWindow(const NbGLTestWindow&) = delete;
    NbGLTestWindow& operator=(const NbGLTestWindow&) = delete;

    // The canvas exists and is realised, so a GL context can be made current on it.
    bool Ready() const { return IsReady; }
    wxGLCanvas* Canvas() const { return GLCanvas; }
    wxFrame* Frame() const { return Window; }
    // Destroys the window now (and with it the canvas).
    void Close();

private:
    wxFrame* Window = nullptr;
    wxGLCanvas* GLCanvas = nullptr;
    bool IsReady = false;
};
