// The property name dialog.
#include "editor/property_name_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editor/editor_window.h"

// Builds a dialog with a name text field, an index spin control and an OK button, laid out in two
// columns. Create makes the window and lays out the controls, then hands it to
// NbCancelOnEscapeAndClose. NameField and IndexField are its only state, and whoever opens the
// dialog reads and writes them.
wxIMPLEMENT_CLASS(NbPropertyNameDlg, wxDialog);

NbPropertyNameDlg::NbPropertyNameDlg() = default;

NbPropertyNameDlg::NbPropertyNameDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbPropertyNameDlg::~NbPropertyNameDlg() = default;

bool NbPropertyNameDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    // Cleared before the window exists, so a failed Create leaves both fields null.
    NameField = nullptr;
    IndexField = nullptr;
    if (!NbCreateEditorDialog(this, parent, id, caption, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    NbCancelOnEscapeAndClose(this);
    return true;
}

void NbPropertyNameDlg::CreateControls()
{
    // Two columns of label and field; the row count is left to the sizer (0), since three
    // rows of six items do not fit a declared count of two.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    SetSizer(grid);

    const int label = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    grid->Add(new wxStaticText(this, NbEditorIdStatic, NbEditorText("Name:")), 0, label, 5);
    NameField = new wxTextCtrl(this, IdName, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    grid->Add(NameField, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, NbEditorIdStatic, NbEditorText("Index:")), 0, label, 5);
    IndexField = new wxSpinCtrl(
        this, IdIndex, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 0);
    // Unlike the name field it is not expanded, so it keeps its natural width.
    grid->Add(IndexField, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // A 5 x 5 spacer fills the label column of the last row, putting OK in the field column.
    grid->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // It carries the editor-wide OK id; this class binds no handler of its own to it.
    grid->Add(new wxButton(this, NbEditorIdOk, NbEditorText("OK")), 0,
        wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

wxBitmap NbPropertyNameDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbPropertyNameDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
