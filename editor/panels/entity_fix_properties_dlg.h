// The panel of an entity's fixed fields (those every entity class has): a grid of label
// and value rows, each value cell with an editor of its type and a file picker on the
// four file-name rows. ApplyToEntity writes the rows the user changed back into the
// entity, refiling it in the spatial index around every change that moves or reshapes it.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/panel.h>

#include "editor/panels/value_grid.h"

class NbEntity;
class wxGrid;
class wxGridEvent;

class NbEntityFixPropertiesDlg : public wxPanel {
public:
    enum {
        IdGrid = 13501,
    };
    // The rows, in order.
    enum Row {
        RowId,
        RowName,
        RowTexture,
        RowScript,
        RowEditorScript,
        RowPos,
        RowHotSpot,
        RowHidden,
        RowInventoryItem,
        RowTransparentForCamera,
        RowFlipX,
        RowFlipY,
        RowBilinearFilter,
        RowSelectable,
        RowEventOnRender,
        RowCollisonWithBoundingBox,
        RowPositionType,
        RowLayer,
        RowTransparency,
        RowScaleX,
        RowScaleY,
        RowRotate,
        RowCollisonDetection,
        RowCounterIndex,
        RowPlayerNum,
        RowEditorPath,
        RowColour,
        RowEffect,
        RowTexturaCompression,
        RowSoundFileName,
        RowSoundDistance,
        RowAlphaTest,
        RowCount
    };

    NbEntityFixPropertiesDlg();
    NbEntityFixPropertiesDlg(
        wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    NbEntityFixPropertiesDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbEntityFixPropertiesDlg() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    // Shows the entity's fields; once, on a freshly created panel.
    void FillFromEntity(NbEntity* entity);
    // Writes the changed rows back into the entity given to FillFromEntity.
    void ApplyToEntity();
    void OnCellRightClick(wxGridEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    NbEntity* Entity = nullptr;
    wxGrid* Grid = nullptr;

private:
    NbValueRows Rows;

    wxDECLARE_CLASS(NbEntityFixPropertiesDlg);
    wxDECLARE_EVENT_TABLE();
};
