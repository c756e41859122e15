// The interface-entity properties panel.
#include "editor/panels/entity_interface_properties_dlg.h"

#include <wx/grid.h>
#include <wx/utils.h>

#include "core/latin1_text.h"
#include "editor/editor_prompts.h"
#include "editor/editor_window.h"
#include "world/interface_entity.h"

wxIMPLEMENT_CLASS(NbEntityInterfacePropertiesDlg, wxPanel);

wxBEGIN_EVENT_TABLE(NbEntityInterfacePropertiesDlg, wxPanel)
    EVT_GRID_CELL_RIGHT_CLICK(NbEntityInterfacePropertiesDlg::OnCellRightClick)
wxEND_EVENT_TABLE()

namespace {
// The position of each word is the Alignment value it stands for (0, 1 or 2); FillFromEntity
// offers these words in the choice editor, and ApplyToEntity turns the chosen word back into the
// number.
const char* const AlignmentWords[] = { "Left", "Right", "Center" };
}

NbEntityInterfacePropertiesDlg::NbEntityInterfacePropertiesDlg() = default;

NbEntityInterfacePropertiesDlg::NbEntityInterfacePropertiesDlg(
    wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, wxEmptyString, position, size, style);
}

NbEntityInterfacePropertiesDlg::NbEntityInterfacePropertiesDlg(wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbEntityInterfacePropertiesDlg::~NbEntityInterfacePropertiesDlg() = default;

bool NbEntityInterfacePropertiesDlg::Create(wxWindow* parent, wxWindowID id, const wxString&,
    const wxPoint& position, const wxSize& size, long style)
{
    // Grid is cleared first, so that if panel creation fails it stays null rather than pointing at
    // an earlier grid.
    Grid = nullptr;
    if (!NbCreateEditorPanel(this, parent, id, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    return true;
}

void NbEntityInterfacePropertiesDlg::CreateControls()
{
    Grid = NbCreateValueGrid(this, IdGrid, 1);
}

void NbEntityInterfacePropertiesDlg::FillFromEntity(NbInterfaceEntity* entity)
{
    Entity = entity;
    // The busy cursor lasts until the function returns, covering the grid fill and resize.
    wxBusyCursor busy;
    Rows.Start(Grid);
    const NbInterfaceEntity& e = *entity;

    wxArrayString words;
    for (const char* word : AlignmentWords)
        words.Add(NbEditorText(word));
    // Scripts can store any alignment: one without a word shows its number and stays
    // unless the user picks a word.
    const wxString aligned = e.Alignment >= 0 && e.Alignment <= 2
        ? words[static_cast<size_t>(e.Alignment)]
        : wxString::Format("%i", e.Alignment);
    // The merged-to entity is shown as "id - name", for example "12 - Door", or " - " when there
    // is none; ApplyToEntity never reads this row back.
    const NbEntity* merged = e.GetMergedTo();
    const wxString mergedText = merged != nullptr
        ? wxString::Format("%li - %s", long(merged->Id), NbFromLatin1(merged->Name))
        : wxString(" - ");

    // Rows are added in the order of the Row enum, because ApplyToEntity and OnCellRightClick
    // address them by those values.
    Rows.Add(NbEditorText("Text"), NbFromLatin1(e.Text));
    Rows.Add(NbEditorText("Font"), NbFromLatin1(e.FontFile));
    // Passing false to the choice editor allows only the listed words, with no free text.
    Rows.Add(NbEditorText("Aligned"), aligned, new wxGridCellChoiceEditor(words, false));
    Rows.Add(NbEditorText("Merged to Entity"), mergedText);

    // The grid is sized to its contents first, so that the panel's client size can then be taken
    // from the grid.
    Grid->AutoSize();
    NbAskForColumnsWidth(Grid);
    SetClientSize(Grid->GetSize());
    Centre(wxBOTH);
}

void NbEntityInterfacePropertiesDlg::ApplyToEntity()
{
    if (Entity == nullptr)
        return;
    wxBusyCursor busy;
    NbInterfaceEntity& e = *Entity;
    // Only edited rows are written, so fields the user left alone keep their exact values, such as
    // an alignment of 7 that has no word.
    if (Rows.Edited(RowText))
        e.Text = NbToLatin1(Rows.Text(RowText));
    if (Rows.Edited(RowFont))
        e.FontFile = NbToLatin1(Rows.Text(RowFont));
    if (Rows.Edited(RowAligned)) {
        const wxString word = Rows.Text(RowAligned);
        // Any word other than Left or Right is stored as 2.
        e.Alignment = word == "Left" ? 0 : word == "Right" ? 1 : 2;
    }
}

void NbEntityInterfacePropertiesDlg::OnCellRightClick(wxGridEvent& event)
{
    // Only the value column of the font row opens the file picker; right-clicks on other cells
    // just pass on.
    if (event.GetRow() == RowFont && event.GetCol() == 1) {
        const wxString chosen
            = GetEditorPrompts().OpenFile(NbEditorText("Select texture file"), Rows.Text(RowFont),
                "tga", NbEditorText("Texture files (*.tga)|*.tga|All files (*.*)|*.*"), this);
        if (!chosen.empty()) {
            // The chosen path is stored as converted by NbGameRelativePath, not as the absolute
            // path that the picker returned.
            Rows.SetText(RowFont, NbGameRelativePath(chosen, false));
            Grid->AutoSize();
        }
    }
    event.Skip();
}

wxBitmap NbEntityInterfacePropertiesDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbEntityInterfacePropertiesDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
