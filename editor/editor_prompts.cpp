// The toolkit's dialogs behind the editor windows' prompt interface.
#include "editor/editor_prompts.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/textdlg.h>

#include "core/app_core.h"
#include "editor/property_name_dlg.h"

namespace {
// When this is set, GetEditorPrompts returns it instead of the toolkit's dialogs; it is not
// deleted here.
NbEditorPrompts* Installed = nullptr;
}

NbEditorPrompts::~NbEditorPrompts() = default;

int NbEditorPrompts::Message(const wxString& text, const wxString& caption, long style)
{
    return GetAppCore().ShowMessage(text, caption, style);
}

wxString NbEditorPrompts::TextFromUser(
    const wxString& message, const wxString& caption, const wxString& initial)
{
    // The dialog has no parent and is centred; a cancelled dialog gives an empty string.
    return wxGetTextFromUser(
        message, caption, initial, nullptr, wxDefaultCoord, wxDefaultCoord, true);
}

int NbEditorPrompts::SingleChoice(const wxString& message, const wxString& caption,
    const wxArrayString& choices, wxWindow* parent)
{
    // An empty list returns -1 without a dialog, the same value as a cancelled choice.
    if (choices.empty())
        return -1;
    return wxGetSingleChoiceIndex(
        message, caption, choices, parent, wxDefaultCoord, wxDefaultCoord, true, 200, 150);
}

wxString NbEditorPrompts::OpenFile(const wxString& title, const wxString& defaultName,
    const wxString& extension, const wxString& wildcard, wxWindow* parent)
{
    // Only an existing file can be picked; a cancel gives an empty string.
    return wxFileSelector(title, wxEmptyString, defaultName, extension, wildcard,
        wxFD_OPEN | wxFD_FILE_MUST_EXIST, parent);
}

int NbEditorPrompts::PropertyName(NbPropertyNameDlg& dialog)
{
    return dialog.ShowModal();
}

NbEditorPrompts& GetEditorPrompts()
{
    // Built on the first call and used whenever nothing is installed.
    static NbEditorPrompts toolkit;
    return Installed != nullptr ? *Installed : toolkit;
}

// Returns the one it replaces so the caller can put it back; null goes back to the toolkit's
// dialogs.
NbEditorPrompts* SetEditorPrompts(NbEditorPrompts* prompts)
{
    NbEditorPrompts* previous = Installed;
    Installed = prompts;
    return previous;
}
