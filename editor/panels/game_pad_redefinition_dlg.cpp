// The game-pad redefinition panel.
#include "editor/panels/game_pad_redefinition_dlg.h"

#include <algorithm>

#include <wx/grid.h>
#include <wx/sizer.h>

#include "core/latin1_text.h"
#include "editor/editor_numbers.h"
#include "editor/editor_window.h"
#include "engine/engine.h"
#include "engine/game.h"

// Shows the current engine's game pad map in a two-column grid and writes edited key codes back
// into it. Create builds the grid with one placeholder row. FillFromSettings replaces that row
// with one row per slot and sets Filled. ApplyToSettings does nothing until Filled is set; after
// that it reads column 1 back into PadKeys by row index. Grid row and slot share one index
// throughout, and both passes stop at the shorter of PadNames and PadKeys.
wxIMPLEMENT_DYNAMIC_CLASS(NbGamePadRedefinitionDlg, wxPanel);

wxBEGIN_EVENT_TABLE(NbGamePadRedefinitionDlg, wxPanel)
    EVT_GRID_CELL_RIGHT_CLICK(NbGamePadRedefinitionDlg::OnCellRightClick)
wxEND_EVENT_TABLE()

namespace {
// The slots the map really holds: a map read from "Game.cnf" may have fewer than ten.
size_t SlotCount(const NbGame& game)
{
    // Example: 10 names and 8 key codes give 8 slots, so neither vector is indexed past its end.
    return std::min(game.PadNames.size(), game.PadKeys.size());
}
} // namespace

NbGamePadRedefinitionDlg::NbGamePadRedefinitionDlg() = default;

NbGamePadRedefinitionDlg::NbGamePadRedefinitionDlg(
    wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, position, size, style);
}

NbGamePadRedefinitionDlg::~NbGamePadRedefinitionDlg() = default;

bool NbGamePadRedefinitionDlg::Create(
    wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
{
    // Reset before the window exists, so a failed Create leaves Filled false and ApplyToSettings a
    // no-op.
    Grid = nullptr;
    Filled = false;
    if (!NbCreateEditorPanel(this, parent, id, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, false);
    return true;
}

void NbGamePadRedefinitionDlg::CreateControls()
{
    auto* top = new wxFlexGridSizer(1, 1, 0, 0);
    top->AddGrowableRow(0);
    top->AddGrowableCol(0);
    SetSizer(top);

    Grid = new wxGrid(this, IdGrid, wxDefaultPosition, wxSize(200, 300), wxHSCROLL | wxVSCROLL);
    Grid->SetDefaultColSize(50);
    Grid->SetDefaultRowSize(25);
    Grid->SetColLabelSize(25);
    Grid->SetRowLabelSize(0);
    Grid->CreateGrid(1, 2, wxGrid::wxGridSelectCells);
    top->Add(Grid, 0, wxEXPAND | wxALL, 5);
}

NbGame* NbGamePadRedefinitionDlg::EditedGame()
{
    NbEngine* engine = GetCurrentEngine();
    return engine != nullptr ? engine->Game : nullptr;
}

void NbGamePadRedefinitionDlg::FillFromSettings()
{
    Grid->SetColLabelValue(0, "Settings");
    Grid->SetColLabelValue(1, "Value");
    Grid->SetRowLabelSize(0);
    Grid->SetColSize(0, 40);
    // Removes the single placeholder row that CreateGrid made, so slot rows start at row 0 and row
    // equals slot below.
    if (Grid->GetNumberRows() > 0)
        Grid->DeleteRows(0);

    if (NbGame* game = EditedGame()) {
        const size_t slots = SlotCount(*game);
        for (size_t slot = 0; slot < slots; ++slot) {
            const int row = static_cast<int>(slot);
            Grid->AppendRows(1);
            // Only the name column is locked; the key column stays editable.
            Grid->SetReadOnly(row, 0);
            Grid->SetCellValue(row, 0, NbFromLatin1(game->PadNames[slot]));
            Grid->SetCellValue(row, 1, wxString::Format("%i", game->PadKeys[slot]));
        }
    }
    Grid->AutoSizeColumns();
    Grid->AutoSizeRows();
    SetClientSize(Grid->GetSize());
    Filled = true;
}

void NbGamePadRedefinitionDlg::ApplyToSettings()
{
    NbGame* game = EditedGame();
    // Without a game or a fill, the grid rows do not correspond to slots.
    if (!Filled || game == nullptr)
        return;
    const size_t rows = static_cast<size_t>(Grid->GetNumberRows());
    // Bounds both sides again, since by the time OK is pressed the map may hold fewer slots than
    // the grid has rows.
    const size_t slots = std::min(rows, SlotCount(*game));
    for (size_t slot = 0; slot < slots; ++slot)
        game->PadKeys[slot] = NbEditorLeadingInt(Grid->GetCellValue(static_cast<int>(slot), 1));
}

void NbGamePadRedefinitionDlg::OnCellRightClick(wxGridEvent& event)
{
    event.Skip();
}

wxBitmap NbGamePadRedefinitionDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbGamePadRedefinitionDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
