// The animated-entity edit dialog.
#include "editor/anim_entity_edit_dlg.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "editor/editor_window.h"
#include "editor/panels/animate_entity_properties_dlg.h"
#include "editor/panels/entity_fix_properties_dlg.h"
#include "editor/panels/entity_user_properties_dlg.h"
#include "world/animate_entity.h"

wxIMPLEMENT_CLASS(NbAnimEntityEditDlg, wxDialog);

wxBEGIN_EVENT_TABLE(NbAnimEntityEditDlg, wxDialog)
    EVT_BUTTON(NbEditorIdOk, NbAnimEntityEditDlg::OnOK)
    EVT_ERASE_BACKGROUND(NbAnimEntityEditDlg::OnEraseBackground)
wxEND_EVENT_TABLE()

NbAnimEntityEditDlg::NbAnimEntityEditDlg() = default;

NbAnimEntityEditDlg::NbAnimEntityEditDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbAnimEntityEditDlg::~NbAnimEntityEditDlg() = default;

bool NbAnimEntityEditDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    Notebook = nullptr;
    FixedPanel = nullptr;
    AnimationPanel = nullptr;
    UserPanel = nullptr;
    Entity = nullptr;
    if (!NbCreateEditorDialog(this, parent, id, caption, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    NbCancelOnEscapeAndClose(this);
    return true;
}

void NbAnimEntityEditDlg::CreateControls()
{
    auto* top = new wxFlexGridSizer(2, 1, 0, 0);
    top->AddGrowableRow(0);
    top->AddGrowableCol(0);
    SetSizer(top);

    Notebook = new wxNotebook(this, IdNotebook, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    FixedPanel = new NbEntityFixPropertiesDlg(
        Notebook, 13102, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
    Notebook->AddPage(FixedPanel, NbEditorText("Entities"), false);
    AnimationPanel = new NbAnimateEntityPropertiesDlg(
        Notebook, 13103, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
    Notebook->AddPage(AnimationPanel, NbEditorText("AnimateEntity"), false);
    UserPanel = new NbEntityUserPropertiesDlg(
        Notebook, 13104, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL);
    Notebook->AddPage(UserPanel, NbEditorText("Properties"), false);
    top->Add(Notebook, 0, wxEXPAND | wxALL, 5);

    auto* ok = new wxButton(this, NbEditorIdOk, NbEditorText("OK"));
    ok->SetDefault();
    top->Add(ok, 0, wxEXPAND | wxALL, 5);
}

void NbAnimEntityEditDlg::SetEntity(NbAnimateEntity* entity)
{
    Entity = entity;
    FixedPanel->FillFromEntity(entity);
    UserPanel->FillFromEntity(entity);
    AnimationPanel->FillFromEntity(entity);
    NbSizeToLargestPage(this, { FixedPanel, UserPanel, AnimationPanel });
}

void NbAnimEntityEditDlg::OnOK(wxCommandEvent& event)
{
    FixedPanel->ApplyToEntity();
    UserPanel->ApplyToEntity();
    AnimationPanel->ApplyToEntity();
    event.Skip();
}

void NbAnimEntityEditDlg::OnEraseBackground(wxEraseEvent& event)
{
    event.Skip();
}

wxBitmap NbAnimEntityEditDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbAnimEntityEditDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
