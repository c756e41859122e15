// The animated-entity edit dialog.
#include "editor/anim_entity_edit_dlg.h"

#include "editor/panels/animate_entity_properties_dlg.h"
#include "editor/panels/entity_fix_properties_dlg.h"
#include "editor/panels/entity_user_properties_dlg.h"
#include "world/animate_entity.h"

wxIMPLEMENT_CLASS(NbAnimEntityEditDlg, wxDialog);

// The table names NbPropertyNotebookDlg as the base, so events this table does not handle are
// looked up in that class's table.
wxBEGIN_EVENT_TABLE(NbAnimEntityEditDlg, NbPropertyNotebookDlg)
    EVT_ERASE_BACKGROUND(NbAnimEntityEditDlg::OnEraseBackground)
wxEND_EVENT_TABLE()

NbAnimEntityEditDlg::NbAnimEntityEditDlg()
    : NbPropertyNotebookDlg(IdNotebook)
{
}

NbAnimEntityEditDlg::NbAnimEntityEditDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
    : NbPropertyNotebookDlg(IdNotebook)
{
    // Creates the window at once; the default constructor leaves the window uncreated until Create
    // is called.
    Create(parent, id, caption, position, size, style);
}

void NbAnimEntityEditDlg::AddPages()
{
    // The starting size of each page; SetEntity later resizes the dialog to the largest filled
    // page.
    const wxSize size(400, 300);
    FixedPanel = AddPage<NbEntityFixPropertiesDlg>(IdPageFixed, "Entities", size);
    AnimationPanel = AddPage<NbAnimateEntityPropertiesDlg>(IdPageAnimation, "AnimateEntity", size);
    UserPanel = AddPage<NbEntityUserPropertiesDlg>(IdPageUser, "Properties", size);
}

// Each page is filled from the same entity before the dialog is sized, so the sizing measures the
// pages with their contents in them.
void NbAnimEntityEditDlg::SetEntity(NbAnimateEntity* entity)
{
    Entity = entity;
    FixedPanel->FillFromEntity(entity);
    UserPanel->FillFromEntity(entity);
    AnimationPanel->FillFromEntity(entity);
    NbSizeToLargestPage(this, { FixedPanel, UserPanel, AnimationPanel });
}

// Each page writes back to the entity it was filled from, in the order SetEntity filled them:
// fixed fields, user properties, then animation.
void NbAnimEntityEditDlg::ApplyPages()
{
    FixedPanel->ApplyToEntity();
    UserPanel->ApplyToEntity();
    AnimationPanel->ApplyToEntity();
}

void NbAnimEntityEditDlg::OnEraseBackground(wxEraseEvent& event)
{
    // Skip lets the erase go on to the default handling, so the background is still painted.
    event.Skip();
}
