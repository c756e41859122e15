// The interface-entity edit dialog.
#include "editor/interface_entity_edit_dlg.h"

#include "editor/panels/animate_entity_properties_dlg.h"
#include "editor/panels/entity_fix_properties_dlg.h"
#include "editor/panels/entity_interface_properties_dlg.h"
#include "editor/panels/entity_user_properties_dlg.h"
#include "world/interface_entity.h"

wxIMPLEMENT_CLASS(NbInterfaceEntityEditDlg, wxDialog);

NbInterfaceEntityEditDlg::NbInterfaceEntityEditDlg()
    : NbPropertyNotebookDlg(IdNotebook)
{
}

NbInterfaceEntityEditDlg::NbInterfaceEntityEditDlg(wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
    : NbPropertyNotebookDlg(IdNotebook)
{
    Create(parent, id, caption, position, size, style);
}

void NbInterfaceEntityEditDlg::AddPages()
{
    // A small start size for all four pages; SetEntity later sizes the dialog to their filled
    // content.
    const wxSize size(100, 80);
    FixedPanel = AddPage<NbEntityFixPropertiesDlg>(IdPageFixed, "Entity", size);
    AnimationPanel = AddPage<NbAnimateEntityPropertiesDlg>(IdPageAnimation, "AnimateEntity", size);
    InterfacePanel = AddPage<NbEntityInterfacePropertiesDlg>(IdPageInterface, "Interface", size);
    UserPanel = AddPage<NbEntityUserPropertiesDlg>(IdPageUser, "Properties", size);
}

void NbInterfaceEntityEditDlg::SetEntity(NbInterfaceEntity* entity)
{
    // One entity feeds all four pages, and each panel takes it as the base type it edits.
    FixedPanel->FillFromEntity(entity);
    UserPanel->FillFromEntity(entity);
    AnimationPanel->FillFromEntity(entity);
    InterfacePanel->FillFromEntity(entity);
    // Sized only after every page is filled, since the widths come from the filled content.
    NbSizeToLargestPage(this, { FixedPanel, UserPanel, AnimationPanel, InterfacePanel });
}

void NbInterfaceEntityEditDlg::ApplyPages()
{
    // Pages are written back in the order they were filled. The animation page may refile the
    // entity in the spatial index and may show a message when no sequence matches.
    FixedPanel->ApplyToEntity();
    UserPanel->ApplyToEntity();
    AnimationPanel->ApplyToEntity();
    InterfacePanel->ApplyToEntity();
}
