// The one-line settings panel of a movie level: a "Movie Name" label, a field for the
// movie file name and a "..." button. It reads and writes no object.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/panel.h>

class NbMovieLevelSettingsWnd : public wxPanel {
public:
    enum {
        IdMovieName = 10001,
        IdBrowse = 13602,
    };

    NbMovieLevelSettingsWnd();
    NbMovieLevelSettingsWnd(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbMovieLevelSettingsWnd() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

private:
    wxDECLARE_CLASS(NbMovieLevelSettingsWnd);
};
