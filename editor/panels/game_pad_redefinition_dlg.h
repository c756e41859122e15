// The game-pad panel: the game's pad map as a grid of slot names and key codes (in the
// numbering the map and "Game.cnf" store), with edited key codes written back into the
// map in memory. FillFromSettings once after Create; ApplyToSettings on the user's OK.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/panel.h>

class NbGame;
class wxGrid;
class wxGridEvent;

class NbGamePadRedefinitionDlg : public wxPanel {
public:
    enum {
        IdGrid = 14001,
    };

    NbGamePadRedefinitionDlg();
    NbGamePadRedefinitionDlg(
        wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    ~NbGamePadRedefinitionDlg() override;
    bool Create(
        wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    void CreateControls();

    // One row per slot the map holds: the slot's name (read-only) and its key code.
    void FillFromSettings();
    // Column 1 back into the key codes of the slots that were shown; nothing before the
    // panel was filled. Names and joystick buttons stay as they are.
    void ApplyToSettings();
    void OnCellRightClick(wxGridEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxGrid* Grid = nullptr;

private:
    // The game whose map the panel edits: the current engine's.
    static NbGame* EditedGame();

    bool Filled = false;

    wxDECLARE_DYNAMIC_CLASS(NbGamePadRedefinitionDlg);
    wxDECLARE_EVENT_TABLE();
};
