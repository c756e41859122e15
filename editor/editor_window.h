// The frame every editor window shares: two-step construction (the default constructor
// builds no native window; Create makes it, builds the controls, fits and centres it),
// control events kept inside the window, labels through the translation lookup, and the
// standard ids of OK, Cancel and static texts.
#pragma once

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <initializer_list>

class wxDialog;
class wxPanel;
class wxWindow;

enum NbEditorWindowIds : int {
    NbEditorIdOk = wxID_OK,
    NbEditorIdCancel = wxID_CANCEL,
    NbEditorIdStatic = wxID_STATIC,
};
static_assert(NbEditorIdOk == 5100 && NbEditorIdCancel == 5101 && NbEditorIdStatic == 5105);

// A label or default text as the window shows it: through the translation lookup.
wxString NbEditorText(const char* text);

// The native part of Create for a dialog: control events stay in the window, the window
// name is "dialog". CreateControls follows, then NbFinishEditorWindow.
bool NbCreateEditorDialog(wxDialog* dialog, wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style);

// The native part of Create for a panel: control events stay in the window, the window
// name is "panel"; a panel has no caption.
bool NbCreateEditorPanel(wxPanel* panel, wxWindow* parent, wxWindowID id, const wxPoint& position,
    const wxSize& size, long style);

// After CreateControls: fits the window to its top sizer, takes the sizer's size hints
// and, when asked (dialogs always), centres it on both axes.
void NbFinishEditorWindow(wxWindow* window, bool centre);

// For a dialog with no Cancel button: Escape and the close box end it with Cancel (5101).
// Left alone, the toolkit would click the dialog's OK button for them. Escape counts with
// the focus anywhere in the dialog, also inside its panels: call it once the controls are
// made.
void NbCancelOnEscapeAndClose(wxDialog* dialog);

// The entity edit dialogs' size rule, after their pages are filled: a client area 30
// pixels wider than the widest page (as wide as its content needs) and as high as the
// highest, centred; never smaller than the dialog's own minimum.
void NbSizeToLargestPage(wxDialog* dialog, std::initializer_list<wxWindow*> pages);
