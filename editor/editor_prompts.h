// Every modal question the editor windows ask goes through one small interface: a yes/no
// or OK message, a line of text, one choice of a list, a file to open and the property
// name dialog. The default shows the toolkit's dialogs (messages through the application's
// one message function); tests install scripted answers, so no handler blocks on a dialog.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class NbPropertyNameDlg;
class wxWindow;

class NbEditorPrompts {
public:
    NbEditorPrompts() = default;
    virtual ~NbEditorPrompts();
    NbEditorPrompts(const NbEditorPrompts&) = delete;
    NbEditorPrompts& operator=(const NbEditorPrompts&) = delete;

    // A message box; answers the toolkit's code of the button pressed (wxOK, wxYES, wxNO,
    // wxCANCEL).
    virtual int Message(const wxString& text, const wxString& caption, long style);
    // A line of text; the empty text when the user cancels.
    virtual wxString TextFromUser(
        const wxString& message, const wxString& caption, const wxString& initial);
    // One entry of `choices`, by position; -1 when the user cancels.
    virtual int SingleChoice(const wxString& message, const wxString& caption,
        const wxArrayString& choices, wxWindow* parent);
    // A file that must exist; the empty text when the user cancels.
    virtual wxString OpenFile(const wxString& title, const wxString& defaultName,
        const wxString& extension, const wxString& wildcard, wxWindow* parent);
    // Runs the property name dialog modally; answers its end code (wxID_OK, wxID_CANCEL).
    virtual int PropertyName(NbPropertyNameDlg& dialog);
};

// The prompts in use: those installed last, else the toolkit's.
NbEditorPrompts& GetEditorPrompts();
// Installs `prompts` (null: the toolkit's again); returns those it replaces. Not owned.
NbEditorPrompts* SetEditorPrompts(NbEditorPrompts* prompts);
