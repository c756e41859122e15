// The plain-entity edit dialog.
#include "editor/entity_edit_dlg.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "editor/editor_window.h"
#include "editor/panels/entity_fix_properties_dlg.h"
#include "editor/panels/entity_user_properties_dlg.h"
#include "world/entity.h"

wxIMPLEMENT_CLASS(NbEntityEditDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NbEntityEditDlg, wxDialog)
    EVT_BUTTON(NbEditorIdOk, NbEntityEditDlg::OnOK)
wxEND_EVENT_TABLE()

NbEntityEditDlg::NbEntityEditDlg() = default;

NbEntityEditDlg::NbEntityEditDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbEntityEditDlg::~NbEntityEditDlg() = default;

bool NbEntityEditDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    Notebook = nullptr;
    FixedPanel = nullptr;
    UserPanel = nullptr;
    Entity = nullptr;
    if (!NbCreateEditorDialog(this, parent, id, caption, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    NbCancelOnEscapeAndClose(this);
    return true;
}

void NbEntityEditDlg::CreateControls()
{
    auto* top = new wxFlexGridSizer(2, 1, 0, 0);
    top->AddGrowableRow(0);
    top->AddGrowableCol(0);
    SetSizer(top);

    Notebook = new wxNotebook(this, IdNotebook, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    FixedPanel = new NbEntityFixPropertiesDlg(
        Notebook, 13002, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    Notebook->AddPage(FixedPanel, NbEditorText("Entities"), false);
    UserPanel = new NbEntityUserPropertiesDlg(
        Notebook, 13003, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    Notebook->AddPage(UserPanel, NbEditorText("Properties"), false);
    top->Add(Notebook, 0, wxEXPAND | wxALL, 5);

    auto* ok = new wxButton(this, NbEditorIdOk, NbEditorText("OK"));
    ok->SetDefault();
    top->Add(ok, 0, wxEXPAND | wxALL, 5);
}

void NbEntityEditDlg::SetEntity(NbEntity* entity)
{
    Entity = entity;
    FixedPanel->FillFromEntity(entity);
    UserPanel->FillFromEntity(entity);
    NbSizeToLargestPage(this, { FixedPanel, UserPanel });
}

void NbEntityEditDlg::OnOK(wxCommandEvent& event)
{
    FixedPanel->ApplyToEntity();
    UserPanel->ApplyToEntity();
    event.Skip();
}

wxBitmap NbEntityEditDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbEntityEditDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
