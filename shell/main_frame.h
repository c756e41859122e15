// The program's one top-level window: no caption, no border, no menu bar, filled by the GL
// canvas. It handles closing, the idle redraw and the engine settings dialog.
#pragma once

#include <wx/frame.h>

class wxMenuBar;

class NbMainFrame : public wxFrame {
public:
    enum {
        IdAbout = 10001,
        IdQuit = 10002,
        IdEngineSettings = 10003,
        IdSaveGame = 10004,
    };

    NbMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
        const wxSize& size, long style);
    ~NbMainFrame() override;

    // Closing stops the level and lets the frame go; the program ends with it.
    void OnClose(wxCloseEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    // Shows the engine settings dialog with the application's settings and copies the
    // edited values back on OK only. Alt+F9 on the canvas calls it directly.
    void OnEngineSettings(wxCommandEvent& event);
    void OnSaveGame(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    // A menu bar with the frame's two commands (and About and Quit, which do nothing); the
    // frame itself has none.
    wxMenuBar* CreateMenuBar();

private:
    wxDECLARE_EVENT_TABLE();
};
