// The animate-entity properties panel.
#include "editor/panels/animate_entity_properties_dlg.h"

#include <wx/grid.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "core/app_core.h"
#include "core/c_numbers.h"
#include "core/data_files.h"
#include "core/data_names.h"
#include "core/latin1_text.h"
#include "editor/editor_prompts.h"
#include "editor/editor_window.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"
#include "world/spatial_index.h"

wxIMPLEMENT_CLASS(NbAnimateEntityPropertiesDlg, wxPanel);

wxBEGIN_EVENT_TABLE(NbAnimateEntityPropertiesDlg, wxPanel)
    EVT_GRID_CELL_RIGHT_CLICK(NbAnimateEntityPropertiesDlg::OnCellRightClick)
wxEND_EVENT_TABLE()

namespace {
// The eight compass words offered, translated, in the direction row's choice list.
const char* const Directions[]
    = { "north", "northeast", "east", "southeast", "south", "southwest", "west", "northwest" };

// Entity words are kept in lower case: the text is converted to Latin-1 bytes and its ASCII
// letters are lowered.
std::string LowerWord(const wxString& text)
{
    return AsciiLower(NbToLatin1(text));
}

// The library a picked file names, for its choice lists only: the cached one, or one read
// for the purpose; the entity is not attached to it before OK.
std::shared_ptr<NbAnimLibrary> PeekLibrary(const std::string& fileName)
{
    // The cached library is used when there is one. Otherwise a library is read here and is not
    // added to the cache.
    if (std::shared_ptr<NbAnimLibrary> cached = GetAnimLibraryCache().Find(fileName))
        return cached;
    // Without the application core no file is read; a null result leaves the choice lists as they
    // were.
    if (!HasAppCore())
        return nullptr;
    NbDataFile file(fileName, NbDataFile::Keep);
    if (!file)
        return nullptr;
    auto library = std::make_shared<NbAnimLibrary>();
    ReadAnimLibrary(*library, *file, 0, 0);
    return library;
}
} // namespace

NbAnimateEntityPropertiesDlg::NbAnimateEntityPropertiesDlg() = default;

NbAnimateEntityPropertiesDlg::NbAnimateEntityPropertiesDlg(
    wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, wxEmptyString, position, size, style);
}

NbAnimateEntityPropertiesDlg::NbAnimateEntityPropertiesDlg(wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbAnimateEntityPropertiesDlg::~NbAnimateEntityPropertiesDlg() = default;

bool NbAnimateEntityPropertiesDlg::Create(wxWindow* parent, wxWindowID id, const wxString&,
    const wxPoint& position, const wxSize& size, long style)
{
    // Cleared before the native window exists, so a failed Create leaves no pointer to a control.
    Grid = nullptr;
    if (!NbCreateEditorPanel(this, parent, id, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, false);
    return true;
}

void NbAnimateEntityPropertiesDlg::CreateControls()
{
    Grid = NbCreateValueGrid(this, IdGrid, 0);
}

// Splits each sequence name on spaces. The first word goes to the prefixes and the second to the
// actions, each kept once in first-seen order. A third word is ignored, a one-word name adds only
// a prefix, and a null library leaves both lists empty. Example: "man walk north", "man run
// south", "dog walk east" give prefixes man, dog and actions walk, run.
void NbAnimateEntityPropertiesDlg::CollectWords(
    const NbAnimLibrary* library, wxArrayString& prefixes, wxArrayString& actions)
{
    prefixes.clear();
    actions.clear();
    if (library == nullptr)
        return;
    for (const std::string& name : library->SequenceNames()) {
        wxStringTokenizer words(NbFromLatin1(name), " ");
        if (words.HasMoreTokens()) {
            const wxString prefix = words.GetNextToken();
            if (prefixes.Index(prefix) == wxNOT_FOUND)
                prefixes.Add(prefix);
        }
        if (words.HasMoreTokens()) {
            const wxString action = words.GetNextToken();
            if (actions.Index(action) == wxNOT_FOUND)
                actions.Add(action);
        }
    }
}

void NbAnimateEntityPropertiesDlg::SetWordEditors(const NbAnimLibrary* library)
{
    wxArrayString prefixes;
    wxArrayString actions;
    // Both action rows are offered the same list of second words.
    CollectWords(library, prefixes, actions);
    // Every cell its own editor: the grid releases each with its cell.
    Grid->SetCellEditor(RowPrefix, 1, NbChoiceEditor(prefixes, Rows.Text(RowPrefix)));
    Grid->SetCellEditor(RowAction, 1, NbChoiceEditor(actions, Rows.Text(RowAction)));
    Grid->SetCellEditor(RowIdleAction, 1, NbChoiceEditor(actions, Rows.Text(RowIdleAction)));
}

// Rows are added in the order of the Row enum, nine in all, because every later read and write
// finds a row by those constants.
void NbAnimateEntityPropertiesDlg::FillFromEntity(NbAnimateEntity* entity)
{
    Entity = entity;
    wxBusyCursor busy;
    Rows.Start(Grid);
    const NbAnimateEntity& e = *entity;
    wxArrayString directions;
    for (const char* direction : Directions)
        directions.Add(NbEditorText(direction));

    Rows.Add(NbEditorText("Anim file name"), NbFromLatin1(e.LibraryFileName));
    Rows.Add(NbEditorText("Prefix"), NbFromLatin1(e.Prefix));
    Rows.Add(NbEditorText("Action"), NbFromLatin1(e.Action));
    Rows.Add(NbEditorText("Idle Action"), NbFromLatin1(e.IdleAction));
    Rows.Add(NbEditorText("Direction"), NbFromLatin1(e.Direction),
        NbChoiceEditor(directions, NbFromLatin1(e.Direction)));
    // Position and shift are shown for information: ApplyToEntity reads no row after RowDirection.
    Rows.Add(NbEditorText("PosX"), wxString::Format("%i", e.X));
    Rows.Add(NbEditorText("PosY"), wxString::Format("%i", e.Y));
    Rows.Add(NbEditorText("ShiftX"), NbFromLatin1(NbFormatFixed(e.GetShiftX(), 0, 6)));
    Rows.Add(NbEditorText("ShiftY"), NbFromLatin1(NbFormatFixed(e.GetShiftY(), 0, 6)));
    // Word lists come from the library the entity already has; with none, the lists are empty.
    SetWordEditors(e.Library.get());

    // The grid takes its content's size, and the panel's client area follows the grid.
    Grid->AutoSize();
    NbAskForColumnsWidth(Grid);
    SetClientSize(Grid->GetSize());
    Centre(wxBOTH);
}

void NbAnimateEntityPropertiesDlg::ApplyToEntity()
{
    if (Entity == nullptr)
        return;
    NbAnimateEntity& e = *Entity;
    bool edited = false;
    // The entity counts as changed when any of the first five rows (file, prefix, action, idle
    // action, direction) was edited.
    for (int row = RowAnimFile; row <= RowDirection; ++row)
        edited = edited || Rows.Edited(row);
    // The sequence the rows name; the idle action takes no part.
    const std::string sequence = LowerWord(Rows.Text(RowPrefix)) + " "
        + LowerWord(Rows.Text(RowAction)) + " " + LowerWord(Rows.Text(RowDirection));

    bool found = false;
    if (edited) {
        {
            wxBusyCursor busy;
            e.LibraryFileName = NormaliseDataName(NbToLatin1(Rows.Text(RowAnimFile)));
            e.Prefix = LowerWord(Rows.Text(RowPrefix));
            e.Action = LowerWord(Rows.Text(RowAction));
            e.IdleAction = LowerWord(Rows.Text(RowIdleAction));
            e.Direction = LowerWord(Rows.Text(RowDirection));
            e.SequenceName = sequence;
            // The library is attached only here, on OK, from the normalised file name just stored.
            e.SetAnimLibrary(e.LibraryFileName, false);
        }
        // A new sequence changes the picture and may move the entity: it is refiled around
        // it.
        NbSpatialIndex& index = GetSpatialIndex();
        // Refiled only when the entity was in the index; one that was not stays out of it.
        const bool filed = index.IsFiled(&e);
        if (filed)
            index.Remove(e);
        found = e.SetSequence(sequence);
        if (filed)
            index.Insert(e);
    } else {
        // Nothing changed: the entity keeps its library and goes on playing where it is,
        // but a sequence its words name that its library lacks (or no library at all) is
        // said all the same.
        found = e.FindPlayableSequence(sequence) != nullptr;
    }
    // The message shows the sequence name both in the text and as the caption, with a single OK
    // button.
    if (!found) {
        const wxString name = NbFromLatin1(sequence);
        GetEditorPrompts().Message(
            wxString::Format("The sequence name ( %s ) not found in the animfile.", name), name,
            wxOK | wxCENTRE);
    }
}

void NbAnimateEntityPropertiesDlg::OnCellRightClick(wxGridEvent& event)
{
    // Only the value cell of the file row opens the picker, and only once the panel has been
    // filled.
    if (event.GetRow() == RowAnimFile && event.GetCol() == 1 && Entity != nullptr) {
        const wxString chosen = GetEditorPrompts().OpenFile(NbEditorText("Select animation file"),
            Rows.Text(RowAnimFile), "ani",
            NbEditorText("Animation files (*.ani)|*.ani|All files (*.*)|*.*"), this);
        if (!chosen.empty()) {
            // The picked file is stored in the cell as a path relative to the game.
            const wxString relative = NbGameRelativePath(chosen, true);
            Rows.SetText(RowAnimFile, relative);
            // The lists offer the picked library's words at once; the entity takes the
            // library only on OK, so leaving the dialog otherwise changes nothing.
            std::shared_ptr<NbAnimLibrary> library = PeekLibrary(NbToLatin1(relative));
            // When no library can be had, the lists keep their earlier words.
            if (library != nullptr)
                SetWordEditors(library.get());
            Grid->AutoSize();
        }
    }
    // Skipped so the grid's own right-click handling still runs.
    event.Skip();
}

// No images: answers a null bitmap for any name.
wxBitmap NbAnimateEntityPropertiesDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

// Likewise answers a null icon for any name.
wxIcon NbAnimateEntityPropertiesDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
