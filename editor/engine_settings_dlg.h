// The engine settings dialog (Alt+F9 on the game canvas): version, window position and
// size, full screen and editor mode, and the title, each bound to a public member that the
// opener fills before showing it and reads back after OK.
#pragma once

#include <cstdint>

#include <wx/dialog.h>

class NbEngineSettingsDlg : public wxDialog {
public:
    enum {
        IdDialog = 11000,
        IdTitle = 11001,
        IdVersion = 11002,
        IdStartX = 11003,
        IdStartY = 11004,
        IdSizeX = 11005,
        IdSizeY = 11006,
        IdFullScreen = 11007,
        IdStartWithEditor = 11008,
    };

    NbEngineSettingsDlg();
    NbEngineSettingsDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();
    static bool ShowToolTips() { return true; }

    // The generic validators move these to the controls when the dialog shows, and back
    // from them on OK only.
    int StartX = 0;
    int StartY = 0;
    int SizeX = 0;
    int SizeY = 0;
    wxString Version;
    bool FullScreen = false;
    bool StartWithEditor = false;
    wxString Title;

private:
    wxDECLARE_CLASS(NbEngineSettingsDlg);
};
