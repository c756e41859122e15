// The small dialog in which the user picks one of the three entity classes a level holds
// (plain, animated, interface). The choice is the result: the opener reads its selection
// after the dialog ended with OK.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxChoice;

class EntityClassSelectionDlg : public wxDialog {
public:
    enum {
        IdChoice = 13201,
    };

    EntityClassSelectionDlg();
    EntityClassSelectionDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~EntityClassSelectionDlg() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();
    void OnSelect(wxCommandEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    // Items "Entity", "Animated Entity", "Interface"; "Animated Entity" selected at first.
    wxChoice* ClassChoice = nullptr;

private:
    wxDECLARE_CLASS(EntityClassSelectionDlg);
    wxDECLARE_EVENT_TABLE();
};
