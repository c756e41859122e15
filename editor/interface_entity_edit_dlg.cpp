// The interface-entity edit dialog.
#include "editor/interface_entity_edit_dlg.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "editor/editor_window.h"
#include "editor/panels/animate_entity_properties_dlg.h"
#include "editor/panels/entity_fix_properties_dlg.h"
#include "editor/panels/entity_interface_properties_dlg.h"
#include "editor/panels/entity_user_properties_dlg.h"
#include "world/interface_entity.h"

wxIMPLEMENT_CLASS(NbInterfaceEntityEditDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NbInterfaceEntityEditDlg, wxDialog)
    EVT_BUTTON(NbEditorIdOk, NbInterfaceEntityEditDlg::OnOK)
wxEND_EVENT_TABLE()

NbInterfaceEntityEditDlg::NbInterfaceEntityEditDlg() = default;

NbInterfaceEntityEditDlg::NbInterfaceEntityEditDlg(wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbInterfaceEntityEditDlg::~NbInterfaceEntityEditDlg() = default;

bool NbInterfaceEntityEditDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    Notebook = nullptr;
    FixedPanel = nullptr;
    AnimationPanel = nullptr;
    InterfacePanel = nullptr;
    UserPanel = nullptr;
    if (!NbCreateEditorDialog(this, parent, id, caption, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    NbCancelOnEscapeAndClose(this);
    return true;
}

void NbInterfaceEntityEditDlg::CreateControls()
{
    auto* top = new wxFlexGridSizer(2, 1, 0, 0);
    top->AddGrowableRow(0);
    top->AddGrowableCol(0);
    SetSizer(top);

    Notebook = new wxNotebook(this, IdNotebook, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    FixedPanel = new NbEntityFixPropertiesDlg(
        Notebook, 13302, wxDefaultPosition, wxSize(100, 80), wxTAB_TRAVERSAL);
    Notebook->AddPage(FixedPanel, NbEditorText("Entity"), false);
    AnimationPanel = new NbAnimateEntityPropertiesDlg(
        Notebook, 13303, wxDefaultPosition, wxSize(100, 80), wxTAB_TRAVERSAL);
    Notebook->AddPage(AnimationPanel, NbEditorText("AnimateEntity"), false);
    InterfacePanel = new NbEntityInterfacePropertiesDlg(
        Notebook, 13304, wxDefaultPosition, wxSize(100, 80), wxTAB_TRAVERSAL);
    Notebook->AddPage(InterfacePanel, NbEditorText("Interface"), false);
    UserPanel = new NbEntityUserPropertiesDlg(
        Notebook, 13305, wxDefaultPosition, wxSize(100, 80), wxTAB_TRAVERSAL);
    Notebook->AddPage(UserPanel, NbEditorText("Properties"), false);
    top->Add(Notebook, 0, wxEXPAND | wxALL, 5);

    auto* ok = new wxButton(this, NbEditorIdOk, NbEditorText("OK"));
    ok->SetDefault();
    top->Add(ok, 0, wxEXPAND | wxALL, 5);
}

void NbInterfaceEntityEditDlg::SetEntity(NbInterfaceEntity* entity)
{
    FixedPanel->FillFromEntity(entity);
    UserPanel->FillFromEntity(entity);
    AnimationPanel->FillFromEntity(entity);
    InterfacePanel->FillFromEntity(entity);
    NbSizeToLargestPage(this, { FixedPanel, UserPanel, AnimationPanel, InterfacePanel });
}

void NbInterfaceEntityEditDlg::OnOK(wxCommandEvent& event)
{
    FixedPanel->ApplyToEntity();
    UserPanel->ApplyToEntity();
    AnimationPanel->ApplyToEntity();
    InterfacePanel->ApplyToEntity();
    event.Skip();
}

wxBitmap NbInterfaceEntityEditDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbInterfaceEntityEditDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
