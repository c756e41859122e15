// The edit dialog of a plain entity: a notebook of its fixed fields and its user
// properties above one OK button.
// SetEntity fills every page; OK writes every page back; Escape and the close box end the
// dialog with Cancel and write nothing.
#pragma once

#include "editor/property_notebook_dlg.h"

class NbEntity;
class NbEntityFixPropertiesDlg;
class NbEntityUserPropertiesDlg;

class NbEntityEditDlg : public NbPropertyNotebookDlg {
public:
    enum {
        IdNotebook = 13001,
        IdPageFixed = 13002,
        IdPageUser = 13003,
    };

    NbEntityEditDlg();
    NbEntityEditDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);

    // Fills the pages from the entity and sizes the dialog to the largest of them; once,
    // before the dialog is shown.
    void SetEntity(NbEntity* entity);

    NbEntityFixPropertiesDlg* FixedPanel = nullptr;
    NbEntityUserPropertiesDlg* UserPanel = nullptr;
    // Kept for the opener; the panels work on the entity they were filled from.
    NbEntity* Entity = nullptr;

private:
    void AddPages() override;
    void ApplyPages() override;

    wxDECLARE_CLASS(NbEntityEditDlg);
};
