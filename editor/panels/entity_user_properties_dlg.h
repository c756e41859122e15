// The panel of an entity's user properties: one list row per value (name, value, index,
// type), edited through prompts, flagged as deleted with the Delete key and added through
// the property name dialog. The list is the working copy; ApplyToEntity rebuilds the
// properties whose rows changed and leaves the others exactly as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/panel.h>

class NbEntity;
class wxListCtrl;
class wxListEvent;

// The panel's own row codes (not the type codes of property records).
enum NbPropertyRowType : int {
    NbPropertyRowString = 1,
    NbPropertyRowInteger = 2,
    NbPropertyRowFloat = 3,
    NbPropertyRowEntity = 4,
    NbPropertyRowDeleted = 999,
};

class NbEntityUserPropertiesDlg : public wxPanel {
public:
    enum {
        IdList = 13601,
        IdAdd = 13602,
    };

    NbEntityUserPropertiesDlg();
    NbEntityUserPropertiesDlg(
        wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
    NbEntityUserPropertiesDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbEntityUserPropertiesDlg() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    void FillFromEntity(NbEntity* entity);
    void ApplyToEntity();
    void OnItemActivated(wxListEvent& event);
    void OnListKeyDown(wxListEvent& event);
    void OnNewProperty(wxCommandEvent& event);

    static bool ShowToolTips() { return true; }
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    NbEntity* Entity = nullptr;
    wxListCtrl* List = nullptr;

private:
    // What the list cannot hold of a row: the value it was filled with, exactly, so that a
    // row the user did not touch is written back bit for bit.
    struct RowValue {
        bool FromEntity = false;
        wxString ShownText;
        std::string Text;
        int32_t Int = 0;
        double Float = 0.0;
    };

    void AppendRow(const wxString& name, const wxString& value, long index, int type,
        const RowValue& original);
    bool RowChanged(long row) const;
    int RowType(long row) const;
    wxString Column(long row, int column) const;

    std::vector<RowValue> Originals;

    wxDECLARE_CLASS(NbEntityUserPropertiesDlg);
    wxDECLARE_EVENT_TABLE();
};
