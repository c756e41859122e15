// The panel of what an interface entity draws: its text, the image of its bitmap font and
// the text's alignment, with the entity it is merged to shown for information.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/panel.h>

#include "editor/panels/value_grid.h"

class NbInterfaceEntity;
class wxGrid;
class wxGridEvent;

class NbEntityInterfacePropertiesDlg : public wxPanel {
public:
    enum {
        IdGrid = 13501,
    };
    enum Row { RowText, RowFont, RowAligned, RowMergedTo, RowCount };

    NbEntityInterfacePropertiesDlg();
    NbEntityInterfacePropertiesDlg(
        wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    NbEntityInterfacePropertiesDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbEntityInterfacePropertiesDlg() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    void FillFromEntity(NbInterfaceEntity* entity);
    void ApplyToEntity();
    void OnCellRightClick(wxGridEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    NbInterfaceEntity* Entity = nullptr;
    wxGrid* Grid = nullptr;

private:
    NbValueRows Rows;

    wxDECLARE_CLASS(NbEntityInterfacePropertiesDlg);
    wxDECLARE_EVENT_TABLE();
};
