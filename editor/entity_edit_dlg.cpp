// The plain-entity edit dialog.
#include "editor/entity_edit_dlg.h"

#include "editor/panels/entity_fix_properties_dlg.h"
#include "editor/panels/entity_user_properties_dlg.h"
#include "world/entity.h"

wxIMPLEMENT_CLASS(NbEntityEditDlg, wxDialog);

// The notebook id goes to the base, which builds the notebook the pages are added to.
NbEntityEditDlg::NbEntityEditDlg()
    : NbPropertyNotebookDlg(IdNotebook)
{
}

NbEntityEditDlg::NbEntityEditDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
    : NbPropertyNotebookDlg(IdNotebook)
{
    Create(parent, id, caption, position, size, style);
}

void NbEntityEditDlg::AddPages()
{
    // Default size: the dialog's size is settled later, in SetEntity, from the filled pages.
    FixedPanel = AddPage<NbEntityFixPropertiesDlg>(IdPageFixed, "Entities", wxDefaultSize);
    UserPanel = AddPage<NbEntityUserPropertiesDlg>(IdPageUser, "Properties", wxDefaultSize);
}

void NbEntityEditDlg::SetEntity(NbEntity* entity)
{
    Entity = entity;
    // Each panel keeps the entity for ApplyPages. Sizing comes after filling because a page's
    // width depends on its filled content.
    FixedPanel->FillFromEntity(entity);
    UserPanel->FillFromEntity(entity);
    NbSizeToLargestPage(this, { FixedPanel, UserPanel });
}

void NbEntityEditDlg::ApplyPages()
{
    // Fixed fields are written first, then the user properties.
    FixedPanel->ApplyToEntity();
    UserPanel->ApplyToEntity();
}
