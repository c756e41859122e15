// What the entity panels with a two-column grid of labels and values share: the grid as
// each panel builds it, the rows it fills, the texts it filled them with (so that only
// cells the user changed are read back), and the path a file picker answers made relative
// to the game folder.
#pragma once

#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxGrid;
class wxGridCellEditor;
class wxWindow;

// The grid `id` of 200 x 300 with scroll bars, 50 x 25 cells, a 25-pixel column label,
// no row labels and one row of two columns, alone in a flexible one-cell sizer (growable,
// 5-pixel border) set on `parent`.
wxGrid* NbCreateValueGrid(wxWindow* parent, int id, int proportion);

// The rows of a filled grid, with the text each value cell was filled with.
class NbValueRows {
public:
    // Labels "Name" and "Value", no row labels, column 0 40 pixels wide, the first row gone.
    void Start(wxGrid* grid);
    // Appends a row: label read-only, the value and (when given) the value cell's editor.
    int Add(const wxString& label, const wxString& value, wxGridCellEditor* editor = nullptr);
    // The value cell's text now.
    wxString Text(int row) const;
    // Whether the user changed the value cell's text since it was filled.
    bool Edited(int row) const;
    // Fills a cell anew (a picked file): what it now holds counts as changed.
    void SetText(int row, const wxString& text);
    int Count() const { return static_cast<int>(Filled.size()); }

private:
    wxGrid* Grid = nullptr;
    std::vector<wxString> Filled;
    std::vector<bool> Picked;
};

// Lets the grid ask for the width its two columns take once filled (its height stays), so
// that the dialog around it can show the value column whole.
void NbAskForColumnsWidth(wxGrid* grid);

// A chosen file as the game names it: relative to the working directory (the game's
// folder) with "/" separators; lower-cased when asked.
wxString NbGameRelativePath(const wxString& chosen, bool lowerCase);

// A choice editor over `choices` that admits no other text. An empty list would open on
// nothing: the cell's own text is then its one choice.
wxGridCellEditor* NbChoiceEditor(const wxArrayString& choices, const wxString& current);
