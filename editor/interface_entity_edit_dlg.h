// The edit dialog of an interface entity: a notebook of its fixed fields, its animation
// set-up, its text and font and its user properties above one OK button.
// SetEntity fills every page; OK writes every page back; Escape and the close box end the
// dialog with Cancel and write nothing.
#pragma once

#include "editor/property_notebook_dlg.h"

class NbInterfaceEntity;
class NbAnimateEntityPropertiesDlg;
class NbEntityFixPropertiesDlg;
class NbEntityInterfacePropertiesDlg;
class NbEntityUserPropertiesDlg;

class NbInterfaceEntityEditDlg : public NbPropertyNotebookDlg {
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

    // Fills the pages from the entity and sizes the dialog to the largest of them; once,
    // before the dialog is shown.
    void SetEntity(NbInterfaceEntity* entity);

    NbEntityFixPropertiesDlg* FixedPanel = nullptr;
    NbAnimateEntityPropertiesDlg* AnimationPanel = nullptr;
    NbEntityInterfacePropertiesDlg* InterfacePanel = nullptr;
    NbEntityUserPropertiesDlg* UserPanel = nullptr;

private:
    void AddPages() override;
    void ApplyPages() override;

    wxDECLARE_CLASS(NbInterfaceEntityEditDlg);
};
