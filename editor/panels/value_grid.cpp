// The two-column value grid of the entity panels.
#include "editor/panels/value_grid.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "core/data_names.h"
#include "core/latin1_text.h"

// Helpers shared by entity panels built on a two-column label and value grid. NbCreateValueGrid
// makes the grid. NbValueRows::Start clears it, and Add appends rows while recording each filled
// text. Edited compares each cell with that record, so only changed values are read back; SetText
// forces a row to count as changed. The remaining functions widen the grid to its columns, turn a
// picked file into a game-relative path and build choice editors.
wxGrid* NbCreateValueGrid(wxWindow* parent, int id, int proportion)
{
    auto* top = new wxFlexGridSizer(1, 1, 0, 0);
    top->AddGrowableRow(0);
    top->AddGrowableCol(0);
    parent->SetSizer(top);

    auto* grid = new wxGrid(parent, id, wxDefaultPosition, wxSize(200, 300), wxHSCROLL | wxVSCROLL);
    grid->SetDefaultColSize(50);
    grid->SetDefaultRowSize(25);
    grid->SetColLabelSize(25);
    grid->SetRowLabelSize(0);
    grid->CreateGrid(1, 2, wxGrid::wxGridSelectCells);
    top->Add(grid, proportion, wxEXPAND | wxALL, 5);
    return grid;
}

void NbValueRows::Start(wxGrid* grid)
{
    Grid = grid;
    Filled.clear();
    Picked.clear();
    Grid->SetColLabelValue(0, "Name");
    Grid->SetColLabelValue(1, "Value");
    Grid->SetRowLabelSize(0);
    Grid->SetColSize(0, 40);
    // Deletes only the first row, the placeholder from CreateGrid, so that Filled and Picked index
    // from the same row 0 as the grid.
    if (Grid->GetNumberRows() > 0)
        Grid->DeleteRows(0);
}

int NbValueRows::Add(const wxString& label, const wxString& value, wxGridCellEditor* editor)
{
    Grid->AppendRows(1);
    const int row = Grid->GetNumberRows() - 1;
    Grid->SetReadOnly(row, 0);
    if (editor != nullptr)
        Grid->SetCellEditor(row, 1, editor);
    Grid->SetCellValue(row, 0, label);
    Grid->SetCellValue(row, 1, value);
    Filled.push_back(value);
    Picked.push_back(false);
    return row;
}

wxString NbValueRows::Text(int row) const
{
    return Grid->GetCellValue(row, 1);
}

bool NbValueRows::Edited(int row) const
{
    // Out-of-range rows never count as edited. Example: a cell filled with "12", retyped as "12"
    // and not picked, counts as unchanged.
    return row >= 0 && row < Count() && (Picked[row] || Grid->GetCellValue(row, 1) != Filled[row]);
}

void NbValueRows::SetText(int row, const wxString& text)
{
    Grid->SetCellValue(row, 1, text);
    // A picked file counts as changed even when it names the file the cell held.
    if (row >= 0 && row < Count())
        Picked[row] = true;
}

void NbAskForColumnsWidth(wxGrid* grid)
{
    int width = grid->GetRowLabelSize();
    for (int column = 0; column < grid->GetNumberCols(); ++column)
        width += grid->GetColSize(column);
    // Adds room for the vertical scroll bar plus 4 pixels. Example: no row labels, columns of 40
    // and 120 and a 16-pixel bar give 180.
    width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid) + 4;
    // Only widens: a larger existing minimum width is kept, and the minimum height is left as it
    // was.
    grid->SetMinSize(wxSize(std::max(width, grid->GetMinSize().x), grid->GetMinSize().y));
}

wxString NbGameRelativePath(const wxString& chosen, bool lowerCase)
{
    wxFileName file(chosen);
    wxFileName folder = wxFileName::DirName(wxGetCwd());
    // Every normalisation but letter case: names keep the case the user sees.
    const int normalise = wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE
        | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT;
    file.Normalize(normalise);
    folder.Normalize(normalise);
    // Both sides were normalised alike, so the relative path is worked out between comparable
    // absolute forms.
    file.MakeRelativeTo(folder.GetPath());
    wxString path = file.GetFullPath(wxPATH_UNIX);
    if (lowerCase)
        path = NbFromLatin1(AsciiLower(NbToLatin1(path)));
    return path;
}

wxGridCellEditor* NbChoiceEditor(const wxArrayString& choices, const wxString& current)
{
    if (!choices.empty())
        return new wxGridCellChoiceEditor(choices, false);
    wxArrayString only;
    only.Add(current);
    return new wxGridCellChoiceEditor(only, false);
}
