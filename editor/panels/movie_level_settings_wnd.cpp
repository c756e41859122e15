// The movie level settings panel.
#include "editor/panels/movie_level_settings_wnd.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editor/editor_window.h"

wxIMPLEMENT_CLASS(NbMovieLevelSettingsWnd, wxPanel);

NbMovieLevelSettingsWnd::NbMovieLevelSettingsWnd() = default;

NbMovieLevelSettingsWnd::NbMovieLevelSettingsWnd(wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbMovieLevelSettingsWnd::~NbMovieLevelSettingsWnd() = default;

bool NbMovieLevelSettingsWnd::Create(wxWindow* parent, wxWindowID id, const wxString&,
    const wxPoint& position, const wxSize& size, long style)
{
    if (!NbCreateEditorPanel(this, parent, id, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    return true;
}

void NbMovieLevelSettingsWnd::CreateControls()
{
    auto* row = new wxFlexGridSizer(0, 3, 0, 0);
    row->AddGrowableCol(1);
    SetSizer(row);

    row->Add(new wxStaticText(this, NbEditorIdStatic, NbEditorText("Movie Name")), 0,
        wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxTextCtrl(this, IdMovieName, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0),
        0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The button has no handler: the panel keeps its click from reaching the parent. It is
    // 20 pixels wide where "..." fits in that; GTK's button frame needs more, so it gets
    // the width its label needs.
    auto* browse = new wxButton(
        this, IdBrowse, NbEditorText("..."), wxDefaultPosition, wxSize(20, -1), wxBU_EXACTFIT);
    browse->SetMinSize(wxSize(std::max(20, browse->GetBestSize().x), -1));
    row->Add(browse, 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

wxBitmap NbMovieLevelSettingsWnd::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbMovieLevelSettingsWnd::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
