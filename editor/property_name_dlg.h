// The dialog that names a new user-property value: a property name and the index shown
// for it. The opener writes both fields before showing it and reads them after OK.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxSpinCtrl;
class wxTextCtrl;

class NbPropertyNameDlg : public wxDialog {
public:
    enum {
        IdDialog = 13400,
        IdName = 13401,
        IdIndex = 13402,
    };

    NbPropertyNameDlg();
    NbPropertyNameDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbPropertyNameDlg() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxTextCtrl* NameField = nullptr;
    // 0 to 1000.
    wxSpinCtrl* IndexField = nullptr;

private:
    wxDECLARE_CLASS(NbPropertyNameDlg);
};
