// The main frame.
#include "shell/main_frame.h"

#include <wx/menu.h>

#include "core/app_core.h"
#include "core/c_numbers.h"
#include "core/latin1_text.h"
#include "core/termination.h"
#include "editor/engine_settings_dlg.h"
#include "engine/canvas_input.h"
#include "shell/app_shell.h"

// The menu items handled here are the engine settings and the save; key down is only passed on.
wxBEGIN_EVENT_TABLE(NbMainFrame, wxFrame)
    EVT_CLOSE(NbMainFrame::OnClose)
    EVT_WINDOW_DESTROY(NbMainFrame::OnDestroy)
    EVT_MENU(NbMainFrame::IdEngineSettings, NbMainFrame::OnEngineSettings)
    EVT_MENU(NbMainFrame::IdSaveGame, NbMainFrame::OnSaveGame)
    EVT_IDLE(NbMainFrame::OnIdle)
    EVT_KEY_DOWN(NbMainFrame::OnKeyDown)
wxEND_EVENT_TABLE()

namespace {
// Null while no shell exists or before the game has set its input.
NbCanvasInput* GameInput()
{
    return HasAppShell() ? GetAppShell().Input : nullptr;
}
} // namespace

NbMainFrame::NbMainFrame(wxWindow* parent, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style, "frame")
{
}

// The shell's pointer is cleared only while it still names this frame.
NbMainFrame::~NbMainFrame()
{
    SetCursor(wxNullCursor);
    if (HasAppShell() && GetAppShell().Frame == this)
        GetAppShell().Frame = nullptr;
}

// The close event is never skipped or vetoed: termination is requested, the level stops, and the
// frame is destroyed in that order, whatever the event allows.
void NbMainFrame::OnClose(wxCloseEvent& /*event*/)
{
    // The program ends with its window: whatever runs long from here on stops early.
    NbRequestTermination();
    if (NbCanvasInput* input = GameInput())
        input->StopLevel();
    Destroy();
}

void NbMainFrame::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
}

// Also called by the canvas for Alt+F9 with a fresh event; the dialog works on copies of the
// core's fields.
void NbMainFrame::OnEngineSettings(wxCommandEvent& event)
{
    NbAppCore& app = GetAppCore();
    NbEngineSettingsDlg dialog(this, NbEngineSettingsDlg::IdDialog,
        wxGetTranslation("Engine Settings"), wxPoint(0, 0), wxSize(400, 300),
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    // The version is formatted with two decimals for the dialog's text field.
    dialog.Version = NbFromLatin1(NbFormatFixed(app.AppVersion, 5, 2));
    dialog.StartX = app.StartX;
    dialog.StartY = app.StartY;
    dialog.SizeX = app.SizeX;
    dialog.SizeY = app.SizeY;
    dialog.FullScreen = app.FullScreen != 0;
    dialog.StartWithEditor = app.EditorMode != 0;
    dialog.Title = NbFromLatin1(app.AppTitle);

    // On cancel the core keeps every value; on OK all eight are copied back, the flags turned to 1
    // or 0.
    if (dialog.ShowModal() == wxID_OK) {
        // Only in memory: nothing writes the settings file, nothing re-applies the window.
        app.AppVersion = static_cast<float>(NbLeadingDouble(NbToLatin1(dialog.Version)));
        app.StartX = dialog.StartX;
        app.StartY = dialog.StartY;
        app.SizeX = dialog.SizeX;
        app.SizeY = dialog.SizeY;
        app.FullScreen = dialog.FullScreen ? 1 : 0;
        app.EditorMode = dialog.StartWithEditor ? 1 : 0;
        app.AppTitle = NbToLatin1(dialog.Title);
    }
    event.Skip();
}

// Saving is left to the game; with no game input the item does nothing.
void NbMainFrame::OnSaveGame(wxCommandEvent& event)
{
    if (NbCanvasInput* input = GameInput())
        input->SaveGame();
    event.Skip();
}

// Runs when the event queue empties, so each burst of events ends with one redraw check by the
// shell.
void NbMainFrame::OnIdle(wxIdleEvent& event)
{
    // No further idle events are asked for: the picture is redrawn once after each burst
    // of window events, not continuously.
    if (HasAppShell())
        GetAppShell().IdleRedraw();
    event.Skip();
}

void NbMainFrame::OnKeyDown(wxKeyEvent& event)
{
    event.Skip();
}

// The menu bar is returned to the caller: the File menu holds About and Quit, the Settings menu
// holds engine settings and the save.
wxMenuBar* NbMainFrame::CreateMenuBar()
{
    auto* menuBar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(IdAbout, wxGetTranslation("About"), wxEmptyString, wxITEM_NORMAL);
    file->Append(IdQuit, wxGetTranslation("Quit"), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(file, wxGetTranslation("File"));
    auto* settings = new wxMenu;
    settings->Append(
        IdEngineSettings, wxGetTranslation("Engine Settings"), wxEmptyString, wxITEM_NORMAL);
    settings->Append(IdSaveGame, wxGetTranslation("Save Game"), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(settings, wxGetTranslation("Settings"));
    return menuBar;
}
