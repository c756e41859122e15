// The frame the entity edit dialogs share: a notebook of property pages above one OK
// button. Each dialog adds its own pages, fills them from its entity and writes them back
// on OK; Escape and the close box end the dialog with Cancel and write nothing.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/notebook.h>

#include "editor/editor_window.h"

// It keeps no class record of its own: each dialog's record names wxDialog as its base.
class NbPropertyNotebookDlg : public wxDialog {
public:
    // Makes the window, then the notebook with the dialog's pages and the OK button, fits
    // and centres it. Called from the dialog's own constructor, once its members are set.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();
    // Writes every page back, then lets the toolkit end the modal run with OK.
    void OnOK(wxCommandEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxNotebook* Notebook = nullptr;

protected:
    explicit NbPropertyNotebookDlg(int notebookId)
        : NotebookId(notebookId)
    {
    }

    // Creates the pages in page order, each with AddPage.
    virtual void AddPages() = 0;
    // Writes the pages back into the entity, in the dialog's own order.
    virtual void ApplyPages() = 0;

    // A page of the notebook: made with the notebook as parent, tab traversal, the given id
    // and size, and added unselected with its translated title.
    template <class Panel> Panel* AddPage(int id, const char* title, const wxSize& size)
    {
        auto* page = new Panel(Notebook, id, wxDefaultPosition, size, wxTAB_TRAVERSAL);
        Notebook->AddPage(page, NbEditorText(title), false);
        return page;
    }

private:
    const int NotebookId;

    wxDECLARE_EVENT_TABLE();
};
