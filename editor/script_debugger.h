// The script debugger window: a tool bar with a Play tool above a tree, a list and a grid
// over a list box, arranged by three splitters. It holds no link to the scripts; its
// controls stay empty and its handlers pass their events on. Closing it asks first.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxGrid;
class wxGridEvent;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxTreeCtrl;
class wxTreeEvent;

class NbScriptDebugger : public wxDialog {
public:
    enum {
        IdOuterSplitter = 13901,
        IdTree = 13902,
        IdMiddleSplitter = 13903,
        IdList = 13904,
        IdInnerSplitter = 13905,
        IdGrid = 13906,
        IdListBox = 13907,
        IdToolBar = 13908,
        IdPlay = 13909,
    };

    NbScriptDebugger();
    NbScriptDebugger(wxWindow* parent, wxWindowID id, const wxString& caption,
        const wxPoint& position, const wxSize& size, long style);
    ~NbScriptDebugger() override;
    // Unlike the other editor windows the debugger keeps the position and size it is
    // created with: it is neither fitted to its sizer nor centred.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
        const wxSize& size, long style);
    void CreateControls();

    void OnClose(wxCloseEvent& event);
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnListRightClick(wxListEvent& event);
    void OnListKeyDown(wxListEvent& event);
    void OnGridEditorHidden(wxGridEvent& event);

    static bool ShowToolTips() { return true; }
    // "Play.bmp" (exactly so) gives the 16 x 16 play symbol, any other name the null bitmap.
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    wxTreeCtrl* Tree = nullptr;
    wxListCtrl* List = nullptr;
    wxGrid* Grid = nullptr;
    wxListBox* ListBox = nullptr;

private:
    wxDECLARE_CLASS(NbScriptDebugger);
    wxDECLARE_EVENT_TABLE();
};
