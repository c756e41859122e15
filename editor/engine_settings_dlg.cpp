// The engine settings dialog.
#include "editor/engine_settings_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include "editor/editor_window.h"

// Registers the class with the toolkit's run-time type information, with wxDialog as its base.
wxIMPLEMENT_CLASS(NbEngineSettingsDlg, wxDialog);

// Builds no native window, so Create must follow before the dialog is used.
NbEngineSettingsDlg::NbEngineSettingsDlg() = default;

NbEngineSettingsDlg::NbEngineSettingsDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    // Makes the native window and its controls at once, by the same steps as the two-step path.
    Create(parent, id, caption, position, size, style);
}

bool NbEngineSettingsDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    // Create resets every bound member to these defaults before any control exists. An opener that
    // wants other values sets them after Create and before showing, which is when the validators
    // copy them into the controls.
    StartX = 0;
    StartY = 0;
    SizeX = 800;
    SizeY = 600;
    Version = "1.0";
    FullScreen = false;
    StartWithEditor = true;
    Title = "Gorvash";

    if (!NbCreateEditorDialog(this, parent, id, caption, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    return true;
}

void NbEngineSettingsDlg::CreateControls()
{
    // Two columns of label and field. The row count is left to the sizer (0): the ten rows
    // hold twenty items, more than any fixed count of two would allow.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    // Both columns can grow, so any extra width is shared between the labels and the fields.
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    SetSizer(grid);

    // Every item gets a 5-pixel border on all sides. Labels sit right-aligned against their field,
    // and fields fill their cell.
    const int label = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    const int field = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
    const int centred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL;
    auto addRow = [&](const char* caption, wxWindowID id, const char* initial,
                      const wxValidator& validator, wxSize size = wxDefaultSize) {
        grid->Add(new wxStaticText(this, NbEditorIdStatic, NbEditorText(caption)), 0, label, 5);
        // The initial text shows only until the validator copies the bound member into the field
        // when the dialog shows.
        grid->Add(
            new wxTextCtrl(this, id, NbEditorText(initial), wxDefaultPosition, size, 0, validator),
            0, field, 5);
    };
    // Only the title field asks for a width, 200 pixels with the default height; the other fields
    // take the default size.
    addRow("Title", IdTitle, "Gorvash", wxGenericValidator(&Title), wxSize(200, -1));
    addRow("Version:", IdVersion, "1.0", wxGenericValidator(&Version));
    // The four position and size fields are bound to int members, so the validator converts
    // between their text and the numbers.
    addRow("Window Start X:", IdStartX, "0", wxGenericValidator(&StartX));
    addRow("Windows Start Y:", IdStartY, "0", wxGenericValidator(&StartY));
    addRow("Window Size X:", IdSizeX, "800", wxGenericValidator(&SizeX));
    addRow("Window Size Y:", IdSizeY, "600", wxGenericValidator(&SizeY));

    auto* fullScreen = new wxCheckBox(this, IdFullScreen, NbEditorText("FullScreen"),
        wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&FullScreen));
    // Like the initial texts, this state is replaced by the bound member once the validators run.
    fullScreen->SetValue(false);
    grid->Add(fullScreen, 0, field, 5);
    // A 5 by 5 spacer fills the second column, so each check box stands alone in its row.
    grid->Add(5, 5, 0, centred, 5);

    auto* withEditor = new wxCheckBox(this, IdStartWithEditor, NbEditorText("Start with Editor"),
        wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&StartWithEditor));
    withEditor->SetValue(true);
    grid->Add(withEditor, 0, field, 5);
    grid->Add(5, 5, 0, centred, 5);

    const int line = wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL;
    // Two lines, one in each column, make a single separator across the grid.
    grid->Add(
        new wxStaticLine(this, NbEditorIdStatic, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
        0, line, 5);
    grid->Add(
        new wxStaticLine(this, NbEditorIdStatic, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
        0, line, 5);

    // Because of the standard OK id, the toolkit's own handling validates, moves the values back
    // to the members and ends the dialog with OK. The Cancel id ends the dialog without moving
    // anything.
    auto* ok = new wxButton(this, NbEditorIdOk, NbEditorText("OK"));
    // Enter presses OK.
    ok->SetDefault();
    grid->Add(ok, 0, centred, 5);
    grid->Add(new wxButton(this, NbEditorIdCancel, NbEditorText("Cancel")), 0, centred, 5);
}
