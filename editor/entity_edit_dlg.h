// The edit dialog of a plain entity: a notebook of its fixed fields and its user
// properties above one OK button.
// SetEntity fills every page; OK writes every page back; Escape and the close box end the
// dialog with Cancel and write nothing.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class NbEntity;
class NbEntityFixPropertiesDlg;
class NbEntityUserPropertiesDlg;
class wxNotebook;

class NbEntityEditDlg : public wxDialog {
public:
    enum {
        IdNotebook = 13001,
        IdPageFixed = 13002,
        IdPageUser = 13003,
    };

    NbEntityEditDlg();
    NbEntityEditDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbEntityEditDlg() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    // Fills the pages from the entity and sizes the dialog to the largest of them; once,
    // before the dialog is shown.
    void SetEntity(NbEntity* entity);
    void OnOK(wxCommandEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxNotebook* Notebook = nullptr;
    NbEntityFixPropertiesDlg* FixedPanel = nullptr;
    NbEntityUserPropertiesDlg* UserPanel = nullptr;
    // Kept for the opener; the panels work on the entity they were filled from.
    NbEntity* Entity = nullptr;

private:
    wxDECLARE_CLASS(NbEntityEditDlg);
    wxDECLARE_EVENT_TABLE();
};
