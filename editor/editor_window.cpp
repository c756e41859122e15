// The shared editor-window frame.
#include "editor/editor_window.h"

#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "core/latin1_text.h"

wxString NbEditorText(const char* text)
{
    return wxGetTranslation(NbFromLatin1(text));
}

bool NbCreateEditorDialog(wxDialog* dialog, wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
{
    dialog->SetExtraStyle(dialog->GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    return dialog->Create(parent, id, caption, position, size, style, "dialog");
}

void NbFinishEditorWindow(wxWindow* window, bool centre)
{
    if (wxSizer* sizer = window->GetSizer()) {
        sizer->Fit(window);
        sizer->SetSizeHints(window);
    }
    if (centre)
        window->Centre(wxBOTH);
}
