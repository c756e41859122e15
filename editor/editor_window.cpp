// The shared editor-window frame.
#include "editor/editor_window.h"

#include <algorithm>

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/panel.h>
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

bool NbCreateEditorPanel(wxPanel* panel, wxWindow* parent, wxWindowID id, const wxPoint& position,
    const wxSize& size, long style)
{
    panel->SetExtraStyle(panel->GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    return panel->Create(parent, id, position, size, style, wxPanelNameStr);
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

namespace {
// A key travels from the focused control up to the dialog only as far as the first window
// that keeps its controls' events to itself (every editor panel does, and the entity edit
// dialogs' pages are such panels): each of those hears it too.
template <class Handler> void BindInWindowsThatKeepEvents(wxWindow* window, const Handler& handler)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        if (child->HasExtraStyle(wxWS_EX_BLOCK_EVENTS))
            child->Bind(wxEVT_CHAR_HOOK, handler);
        BindInWindowsThatKeepEvents(child, handler);
    }
}
} // namespace

void NbCancelOnEscapeAndClose(wxDialog* dialog)
{
    // With no escape id the toolkit's close handling ends the dialog with Cancel instead of
    // looking for a button to click; Escape is turned into that same close request,
    // wherever in the dialog the focus is.
    dialog->SetEscapeId(wxID_NONE);
    const auto cancelOnEscape = [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
            dialog->Close();
        else
            event.Skip();
    };
    dialog->Bind(wxEVT_CHAR_HOOK, cancelOnEscape);
    BindInWindowsThatKeepEvents(dialog, cancelOnEscape);
}

void NbSizeToLargestPage(wxDialog* dialog, std::initializer_list<wxWindow*> pages)
{
    int width = 0;
    int height = 0;
    for (wxWindow* page : pages) {
        // A page's width is what its filled content needs: the notebook has already
        // squeezed every page to its own width, which would hide the value column.
        const wxSize size = page->GetSize();
        width = std::max({ width, size.x, page->GetBestSize().x });
        height = std::max(height, size.y);
    }
    dialog->SetClientSize(width + 30, height);
    dialog->Centre(wxBOTH);
}
