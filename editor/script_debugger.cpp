// The script debugger window.
#include "editor/script_debugger.h"

#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include "editor/editor_prompts.h"
#include "editor/editor_window.h"

namespace {
// The Play tool: a right-pointing triangle shaded from light to dark blue with a grey
// outline, on a grey field; no colour is transparent.
const char* const PlayXpm[] = {
    "16 16 7 1",
    ". c #C0C0C0",
    "o c #404040",
    "a c #A0C8FF",
    "b c #6496E6",
    "c c #3264C8",
    "d c #1E3C8C",
    "g c #808080",
    "................",
    "...oo...........",
    "...oao..........",
    "...oaao.........",
    "...oabbo........",
    "...oabbco.......",
    "...oabbcco......",
    "...oabbccdo.....",
    "...obbccddgo....",
    "...obbccdgo.....",
    "...obccddo......",
    "...occddo.......",
    "...ocddo........",
    "...oddo.........",
    "...ogo..........",
    "...oo...........",
};
} // namespace

wxIMPLEMENT_CLASS(NbScriptDebugger, wxDialog);

// Only the close event does anything; the tree, list and grid handlers below just pass their
// events on.
wxBEGIN_EVENT_TABLE(NbScriptDebugger, wxDialog)
    EVT_CLOSE(NbScriptDebugger::OnClose)
    EVT_TREE_SEL_CHANGED(NbScriptDebugger::IdTree, NbScriptDebugger::OnTreeSelChanged)
    EVT_LIST_ITEM_RIGHT_CLICK(NbScriptDebugger::IdList, NbScriptDebugger::OnListRightClick)
    EVT_LIST_KEY_DOWN(NbScriptDebugger::IdList, NbScriptDebugger::OnListKeyDown)
    EVT_GRID_EDITOR_HIDDEN(NbScriptDebugger::OnGridEditorHidden)
wxEND_EVENT_TABLE()

NbScriptDebugger::NbScriptDebugger() = default;

NbScriptDebugger::NbScriptDebugger(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbScriptDebugger::~NbScriptDebugger() = default;

bool NbScriptDebugger::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
    const wxPoint& position, const wxSize& size, long style)
{
    // Cleared before the window exists, so a failed Create leaves all four control pointers null.
    Tree = nullptr;
    List = nullptr;
    Grid = nullptr;
    ListBox = nullptr;
    if (!NbCreateEditorDialog(this, parent, id, caption, position, size, style))
        return false;
    CreateControls();
    return true;
}

void NbScriptDebugger::CreateControls()
{
    // Two rows, the tool bar and then the splitters; only row 1 grows, so extra height goes to the
    // splitters.
    auto* top = new wxFlexGridSizer(2, 1, 0, 0);
    top->AddGrowableRow(1);
    top->AddGrowableCol(0);
    SetSizer(top, true);

    auto* tools = new wxToolBar(
        this, IdToolBar, wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_HORIZONTAL);
    // Asks for the one name GetBitmapResource answers with a real bitmap.
    tools->AddTool(IdPlay, wxEmptyString, GetBitmapResource("Play.bmp"), wxNullBitmap,
        wxITEM_NORMAL, wxEmptyString, wxEmptyString);
    // Without Realize the added tool is not laid out or shown.
    tools->Realize();
    top->Add(tools, 0, wxEXPAND | wxALL, 5);

    // Three nested splitters: the outer one splits the tree from the middle one, the middle one
    // splits the list from the inner one, and the inner one puts the grid above the list box. Each
    // child is created with its splitter as parent before the splits are made.
    auto* outer = new wxSplitterWindow(this, IdOuterSplitter, wxDefaultPosition, wxSize(100, 100),
        wxSP_3DSASH | wxNO_BORDER, "splitter");
    Tree = new wxTreeCtrl(outer, IdTree, wxDefaultPosition, wxSize(100, 100), 0);
    auto* middle = new wxSplitterWindow(outer, IdMiddleSplitter, wxDefaultPosition,
        wxSize(100, 100), wxSP_3DSASH | wxNO_BORDER, "splitter");
    List = new wxListCtrl(middle, IdList, wxDefaultPosition, wxSize(100, 100), wxLC_REPORT);
    auto* inner = new wxSplitterWindow(middle, IdInnerSplitter, wxDefaultPosition, wxSize(100, 100),
        wxSP_3DSASH | wxSP_3DBORDER | wxNO_BORDER, "splitter");

    Grid = new wxGrid(inner, IdGrid, wxDefaultPosition, wxSize(200, 150), 0);
    Grid->SetDefaultColSize(50);
    Grid->SetDefaultRowSize(25);
    Grid->SetColLabelSize(25);
    // Unlike the value grid, this one shows 50-pixel row labels and starts with 5 rows.
    Grid->SetRowLabelSize(50);
    Grid->CreateGrid(5, 2, wxGrid::wxGridSelectCells);

    ListBox = new wxListBox(
        inner, IdListBox, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);

    // Sash positions: the grid gets 200 pixels of height, and the list and the tree get 50 pixels
    // of width each.
    inner->SplitHorizontally(Grid, ListBox, 200);
    middle->SplitVertically(List, inner, 50);
    outer->SplitVertically(Tree, middle, 50);
    // Only the outer splitter goes into the sizer; the inner splitters are sized by their parents.
    top->Add(outer, 1, wxEXPAND | wxALL, 5);
}

void NbScriptDebugger::OnClose(wxCloseEvent& event)
{
    // A close that cannot be refused (the program ending, a forced close) is not asked
    // about: the answer could not change it.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    // Yes lets the default close handling go ahead; any other answer vetoes it and the window
    // stays open.
    if (GetEditorPrompts().Message("Close Debugger window?", "ScriptDebugger", wxYES_NO) == wxYES)
        event.Skip();
    else
        event.Veto();
}

void NbScriptDebugger::OnTreeSelChanged(wxTreeEvent& event)
{
    // Skip hands the event on to any other handler; these four handlers do nothing else.
    event.Skip();
}

void NbScriptDebugger::OnListRightClick(wxListEvent& event)
{
    event.Skip();
}

void NbScriptDebugger::OnListKeyDown(wxListEvent& event)
{
    event.Skip();
}

void NbScriptDebugger::OnGridEditorHidden(wxGridEvent& event)
{
    event.Skip();
}

wxBitmap NbScriptDebugger::GetBitmapResource(const wxString& name)
{
    // An exact, case-sensitive comparison: "play.bmp" gets the null bitmap.
    if (name == "Play.bmp")
        return wxBitmap(PlayXpm);
    return wxNullBitmap;
}

wxIcon NbScriptDebugger::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
