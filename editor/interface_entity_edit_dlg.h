// The edit dialog of an interface entity: a notebook of its fixed fields, its animation
// set-up, its text and font and its user properties above one OK button.
// SetEntity fills every page; OK writes every page back; Escape and the close box end the
// dialog with Cancel and write nothing.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class NbInterfaceEntity;
class NbAnimateEntityPropertiesDlg;
class NbEntityFixPropertiesDlg;
class NbEntityInterfacePropertiesDlg;
class NbEntityUserPropertiesDlg;
class wxNotebook;

class NbInterfaceEntityEditDlg : public wxDialog {
public:
    enum {
        IdNotebook = 13301,
        IdPageFixed = 13302,
        IdPageAnimation = 13303,
        IdPageInterface = 13304,
        IdPageUser = 13305,
    };

    NbInterfaceEntityEditDlg();
    NbInterfaceEntityEditDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbInterfaceEntityEditDlg() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    // Fills the pages from the entity and sizes the dialog to the largest of them; once,
    // before the dialog is shown.
    void SetEntity(NbInterfaceEntity* entity);
    void OnOK(wxCommandEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxNotebook* Notebook = nullptr;
    NbEntityFixPropertiesDlg* FixedPanel = nullptr;
    NbAnimateEntityPropertiesDlg* AnimationPanel = nullptr;
    NbEntityInterfacePropertiesDlg* InterfacePanel = nullptr;
    NbEntityUserPropertiesDlg* UserPanel = nullptr;

private:
    wxDECLARE_CLASS(NbInterfaceEntityEditDlg);
    wxDECLARE_EVENT_TABLE();
};
