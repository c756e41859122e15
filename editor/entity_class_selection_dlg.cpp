// The entity class selection dialog.
#include "editor/entity_class_selection_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>

#include "editor/editor_window.h"

wxIMPLEMENT_CLASS(EntityClassSelectionDlg, wxDialog);

// The Select button carries the OK id, so a click reaches OnSelect before the base dialog's
// handling.
wxBEGIN_EVENT_TABLE(EntityClassSelectionDlg, wxDialog)
    EVT_BUTTON(NbEditorIdOk, EntityClassSelectionDlg::OnSelect)
wxEND_EVENT_TABLE()

EntityClassSelectionDlg::EntityClassSelectionDlg() = default;

EntityClassSelectionDlg::EntityClassSelectionDlg(wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

EntityClassSelectionDlg::~EntityClassSelectionDlg() = default;

bool EntityClassSelectionDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    // Cleared before the native window exists, so a failed Create leaves no pointer to a control.
    ClassChoice = nullptr;
    if (!NbCreateEditorDialog(this, parent, id, caption, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    // Called after CreateControls, as it requires. Because there is no Cancel button, this makes
    // Escape and the close box end the dialog with Cancel.
    NbCancelOnEscapeAndClose(this);
    return true;
}

void EntityClassSelectionDlg::CreateControls()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);

    wxArrayString classes;
    classes.Add(NbEditorText("Entity"));
    classes.Add(NbEditorText("Animated Entity"));
    classes.Add(NbEditorText("Interface"));
    ClassChoice = new wxChoice(this, IdChoice, wxDefaultPosition, wxDefaultSize, classes, 0);
    // Selected by its translated text, the same text the item was added with, so the lookup
    // matches under any translation.
    ClassChoice->SetStringSelection(NbEditorText("Animated Entity"));
    column->Add(ClassChoice, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* select = new wxButton(this, NbEditorIdOk, NbEditorText("Select"));
    select->SetDefault();
    column->Add(select, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// Skips the event so the base dialog's own OK handling still runs and ends the dialog with OK.
void EntityClassSelectionDlg::OnSelect(wxCommandEvent& event)
{
    event.Skip();
}

// No images: answers a null bitmap for any name.
wxBitmap EntityClassSelectionDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

// Likewise answers a null icon for any name.
wxIcon EntityClassSelectionDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
