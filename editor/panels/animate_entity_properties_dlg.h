// The panel of an animated entity's animation set-up: its .ani library, prefix, action,
// idle action and direction (choices from the library's sequence names), and its position
// and shift for information. ApplyToEntity attaches the library and plays the sequence the
// three words name, with a message when the library has none of that name.
#pragma once

#include <memory>

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/panel.h>

#include "editor/panels/value_grid.h"

class NbAnimLibrary;
class NbAnimateEntity;
class wxGrid;
class wxGridEvent;

class NbAnimateEntityPropertiesDlg : public wxPanel {
public:
    enum {
        IdGrid = 13501,
    };
    enum Row {
        RowAnimFile,
        RowPrefix,
        RowAction,
        RowIdleAction,
        RowDirection,
        RowPosX,
        RowPosY,
        RowShiftX,
        RowShiftY,
        RowCount
    };

    NbAnimateEntityPropertiesDlg();
    NbAnimateEntityPropertiesDlg(
        wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    NbAnimateEntityPropertiesDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbAnimateEntityPropertiesDlg() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    void FillFromEntity(NbAnimateEntity* entity);
    void ApplyToEntity();
    void OnCellRightClick(wxGridEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    // The first and second words of the library's sequence names, each once.
    static void CollectWords(
        const NbAnimLibrary* library, wxArrayString& prefixes, wxArrayString& actions);

    NbAnimateEntity* Entity = nullptr;
    wxGrid* Grid = nullptr;

private:
    void SetWordEditors(const NbAnimLibrary* library);

    NbValueRows Rows;

    wxDECLARE_CLASS(NbAnimateEntityPropertiesDlg);
    wxDECLARE_EVENT_TABLE();
};
