// The edit dialog of an animated entity: a notebook of its fixed fields, its animation
// set-up and its user properties above one OK button.
// SetEntity fills every page; OK writes every page back; Escape and the close box end the
// dialog with Cancel and write nothing.
#pragma once

#include "editor/property_notebook_dlg.h"

class NbAnimateEntity;
class NbAnimateEntityPropertiesDlg;
class NbEntityFixPropertiesDlg;
class NbEntityUserPropertiesDlg;

class NbAnimEntityEditDlg : public NbPropertyNotebookDlg {
public:
    enum {
        IdNotebook = 13101,
        IdPageFixed = 13102,
        IdPageAnimation = 13103,
        IdPageUser = 13104,
    };

    NbAnimEntityEditDlg();
    NbAnimEntityEditDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);

    // Fills the pages from the entity and sizes the dialog to the largest of them; once,
    // before the dialog is shown.
    void SetEntity(NbAnimateEntity* entity);
    void OnEraseBackground(wxEraseEvent& event);

    NbEntityFixPropertiesDlg* FixedPanel = nullptr;
    NbAnimateEntityPropertiesDlg* AnimationPanel = nullptr;
    NbEntityUserPropertiesDlg* UserPanel = nullptr;
    // Kept for the opener; the panels work on the entity they were filled from.
    NbAnimateEntity* Entity = nullptr;

private:
    void AddPages() override;
    void ApplyPages() override;

    wxDECLARE_CLASS(NbAnimEntityEditDlg);
    wxDECLARE_EVENT_TABLE();
};
