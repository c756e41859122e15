// The notebook-above-OK frame of the entity edit dialogs.
#include "editor/property_notebook_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

// Builds the shared frame of the entity edit dialogs: a two-row sizer with the notebook above an
// OK button. Subclasses supply pages through AddPages and write them back through ApplyPages,
// which OnOK calls before passing the click on.
wxBEGIN_EVENT_TABLE(NbPropertyNotebookDlg, wxDialog)
    EVT_BUTTON(NbEditorIdOk, NbPropertyNotebookDlg::OnOK)
wxEND_EVENT_TABLE()

bool NbPropertyNotebookDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    if (!NbCreateEditorDialog(this, parent, id, caption, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    NbCancelOnEscapeAndClose(this);
    return true;
}

void NbPropertyNotebookDlg::CreateControls()
{
    auto* top = new wxFlexGridSizer(2, 1, 0, 0);
    top->AddGrowableRow(0);
    top->AddGrowableCol(0);
    SetSizer(top);

    Notebook = new wxNotebook(this, NotebookId, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    // Pages are added before the notebook enters the sizer, so the notebook holds them when the
    // sizer first measures it.
    AddPages();
    top->Add(Notebook, 0, wxEXPAND | wxALL, 5);

    auto* ok = new wxButton(this, NbEditorIdOk, NbEditorText("OK"));
    // As the default button, OK is pressed by Enter in the dialog.
    ok->SetDefault();
    top->Add(ok, 0, wxEXPAND | wxALL, 5);
}

void NbPropertyNotebookDlg::OnOK(wxCommandEvent& event)
{
    // Pages are written first; skipping afterwards lets the default OK handling end the dialog
    // once the entity holds the new values.
    ApplyPages();
    event.Skip();
}

wxBitmap NbPropertyNotebookDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbPropertyNotebookDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
