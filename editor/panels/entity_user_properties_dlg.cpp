// The user-properties panel.
#include "editor/panels/entity_user_properties_dlg.h"

#include <algorithm>
#include <set>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "core/c_numbers.h"
#include "core/data_names.h"
#include "core/latin1_text.h"
#include "editor/editor_numbers.h"
#include "editor/editor_prompts.h"
#include "editor/editor_window.h"
#include "editor/property_name_dlg.h"
#include "engine/engine.h"
#include "world/entity.h"
#include "world/property.h"
#include "world/world_context.h"

wxIMPLEMENT_CLASS(NbEntityUserPropertiesDlg, wxPanel);

wxBEGIN_EVENT_TABLE(NbEntityUserPropertiesDlg, wxPanel)
    EVT_LIST_ITEM_ACTIVATED(
        NbEntityUserPropertiesDlg::IdList, NbEntityUserPropertiesDlg::OnItemActivated)
    EVT_LIST_KEY_DOWN(NbEntityUserPropertiesDlg::IdList, NbEntityUserPropertiesDlg::OnListKeyDown)
    EVT_BUTTON(NbEntityUserPropertiesDlg::IdAdd, NbEntityUserPropertiesDlg::OnNewProperty)
wxEND_EVENT_TABLE()

namespace {
// This text only labels the value cell of a row flagged for deletion; RowChanged and ApplyToEntity
// recognise such a row by its item-data type, not by this text.
const char* const DeletedText = "!!! Deleted !!!";

// The labels for the Type column; any code other than the four property types, including the
// deleted flag, gives an empty label.
const char* TypeWord(int type)
{
    switch (type) {
    case NbPropertyRowString:
        return "String";
    case NbPropertyRowInteger:
        return "Integer";
    case NbPropertyRowFloat:
        return "Float";
    case NbPropertyRowEntity:
        return "Entity";
    default:
        return "";
    }
}

// Maps the property's runtime class to a row type code; any other kind gives 0, and FillFromEntity
// then adds no rows for that property.
int RowTypeOf(const NbProperty& property)
{
    if (property.IsKindOf(NbPropertyString::ClassInfo))
        return NbPropertyRowString;
    if (property.IsKindOf(NbPropertyInt::ClassInfo))
        return NbPropertyRowInteger;
    if (property.IsKindOf(NbPropertyFloat::ClassInfo))
        return NbPropertyRowFloat;
    if (property.IsKindOf(NbPropertyEntity::ClassInfo))
        return NbPropertyRowEntity;
    return 0;
}

// Names are compared after Latin-1 conversion and ASCII lowercasing, so "Speed" and "SPEED" count
// as the same property.
bool SameIgnoringCase(const wxString& a, const wxString& b)
{
    return AsciiLower(NbToLatin1(a)) == AsciiLower(NbToLatin1(b));
}
} // namespace

NbEntityUserPropertiesDlg::NbEntityUserPropertiesDlg() = default;

NbEntityUserPropertiesDlg::NbEntityUserPropertiesDlg(
    wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, wxEmptyString, position, size, style);
}

NbEntityUserPropertiesDlg::NbEntityUserPropertiesDlg(wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbEntityUserPropertiesDlg::~NbEntityUserPropertiesDlg() = default;

bool NbEntityUserPropertiesDlg::Create(wxWindow* parent, wxWindowID id, const wxString&,
    const wxPoint& position, const wxSize& size, long style)
{
    List = nullptr;
    if (!NbCreateEditorPanel(this, parent, id, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, true);
    return true;
}

void NbEntityUserPropertiesDlg::CreateControls()
{
    // There are two rows in one column: the list in row 0 grows with the panel, and the Add button
    // sits below it.
    auto* top = new wxFlexGridSizer(2, 1, 0, 0);
    top->AddGrowableRow(0);
    top->AddGrowableCol(0);
    SetSizer(top);

    List = new wxListCtrl(this, IdList, wxDefaultPosition, wxSize(100, 100), wxLC_REPORT);
    top->Add(List, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxFlexGridSizer(1, 1, 0, 0);
    top->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(
        new wxButton(this, IdAdd, NbEditorText("Add"), wxDefaultPosition, wxDefaultSize, 0), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// Columns are name, value, index and type word, and the type code is kept as item data. Rows are
// only ever appended, so row equals the old item count and Originals gains exactly one slot,
// keeping it indexed like the list.
void NbEntityUserPropertiesDlg::AppendRow(
    const wxString& name, const wxString& value, long index, int type, const RowValue& original)
{
    const long row = List->InsertItem(List->GetItemCount(), name);
    List->SetItem(row, 1, value);
    List->SetItem(row, 2, wxString::Format("%li", index));
    List->SetItem(row, 3, TypeWord(type));
    List->SetItemData(row, type);
    Originals.resize(static_cast<size_t>(row) + 1);
    Originals[static_cast<size_t>(row)] = original;
}

// The columns are inserted here, so the function must be called only once, on a fresh panel.
void NbEntityUserPropertiesDlg::FillFromEntity(NbEntity* entity)
{
    Entity = entity;
    List->InsertColumn(0, NbEditorText("Name"), wxLIST_FORMAT_LEFT, 100);
    List->InsertColumn(1, NbEditorText("Value"), wxLIST_FORMAT_RIGHT, 50);
    List->InsertColumn(2, NbEditorText("Index"), wxLIST_FORMAT_RIGHT, 50);
    List->InsertColumn(3, NbEditorText("Type"), wxLIST_FORMAT_LEFT, 100);

    std::vector<std::string> names;
    for (size_t i = 0; i < entity->Properties.Size(); ++i) {
        const NbProperty* property = entity->Properties.At(i);
        if (property->GetCount() != 0)
            names.push_back(property->Name);
    }
    // By character code, as the toolkit's string arrays sort.
    std::sort(names.begin(), names.end());

    // Each name is looked up again after sorting; properties with no values were skipped above, so
    // they get no rows.
    for (const std::string& name : names) {
        const NbProperty* property = entity->FindProperty(name);
        if (property == nullptr)
            continue;
        const int type = RowTypeOf(*property);
        // Each value gets its own row; for example, a property holding three values gives rows
        // with index 0, 1 and 2.
        for (uint32_t i = 0; i < property->GetCount(); ++i) {
            const int32_t index = static_cast<int32_t>(i);
            RowValue original;
            // The original keeps the exact stored value next to its shown text: RowChanged
            // compares the cell against ShownText, and ApplyToEntity writes back the exact value
            // when the text is unchanged.
            original.FromEntity = true;
            switch (type) {
            case NbPropertyRowString:
                original.Text = property->GetString(index);
                original.ShownText = NbFromLatin1(original.Text);
                break;
            case NbPropertyRowInteger:
            case NbPropertyRowEntity:
                original.Int = property->GetInt(index);
                original.ShownText = wxString::Format("%i", original.Int);
                break;
            case NbPropertyRowFloat:
                original.Float = property->GetFloat(index);
                // A float is shown with NbFormatFixed, but an unedited row writes Float back, so
                // this display rounding never changes the stored number.
                original.ShownText = NbFromLatin1(NbFormatFixed(original.Float, 0, 6));
                break;
            default:
                continue;
            }
            AppendRow(NbFromLatin1(name), original.ShownText, index, type, original);
        }
    }
    SetClientSize(List->GetSize());
    Centre(wxBOTH);
}

wxString NbEntityUserPropertiesDlg::Column(long row, int column) const
{
    return List->GetItemText(row, column);
}

int NbEntityUserPropertiesDlg::RowType(long row) const
{
    return static_cast<int>(List->GetItemData(row));
}

// A row counts as changed if it was added in this panel, is flagged deleted, or its value text
// differs from the shown original.
bool NbEntityUserPropertiesDlg::RowChanged(long row) const
{
    const RowValue& original = Originals[static_cast<size_t>(row)];
    return !original.FromEntity || RowType(row) == NbPropertyRowDeleted
        || Column(row, 1) != original.ShownText;
}

void NbEntityUserPropertiesDlg::OnItemActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (row < 0 || row >= List->GetItemCount()) {
        event.Skip();
        return;
    }
    const wxString name = Column(row, 0);
    const wxString value = Column(row, 1);
    // Entity rows offer a sorted list of "name - id" entries, and the number after the last space
    // of the picked entry becomes the value; for example, "Big Door - 12" gives " 12", parsed to
    // 12.
    if (RowType(row) == NbPropertyRowEntity) {
        wxArrayString entries;
        entries.Add("0 - No Entity");
        if (NbEngine* engine = GetCurrentEngine())
            for (const auto& [id, entity] : engine->Entities)
                entries.Add(
                    wxString::Format("%s - %li", NbFromLatin1(entity->Name), long(entity->Id)));
        entries.Sort();
        const int chosen = GetEditorPrompts().SingleChoice(
            NbEditorText("Property value:"), NbEditorText("Property value"), entries, nullptr);
        if (chosen >= 0) {
            const wxString entry = entries[static_cast<size_t>(chosen)];
            const int blank = entry.Find(' ', true);
            const wxString number
                = blank == wxNOT_FOUND ? entry : entry.Mid(static_cast<size_t>(blank));
            List->SetItem(row, 1, wxString::Format("%li", long(NbEditorLeadingInt(number))));
        }
    } else {
        const wxString answer
            = GetEditorPrompts().TextFromUser(NbEditorText("Property value:"), name, value);
        // An empty answer is taken as a cancel, so this prompt cannot set a value to empty text.
        if (!answer.empty())
            List->SetItem(row, 1, answer);
    }
    event.Skip();
}

void NbEntityUserPropertiesDlg::OnListKeyDown(wxListEvent& event)
{
    // Delete flags only the first selected row. The row stays in the list with its type set to
    // NbPropertyRowDeleted, so ApplyToEntity rebuilds the property without that value.
    if (event.GetKeyCode() == WXK_DELETE) {
        const long row = List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (row >= 0) {
            const wxString text = wxString::Format(
                "%s [ %li ] Delete?", Column(row, 0), long(NbEditorLeadingInt(Column(row, 2))));
            if (GetEditorPrompts().Message(text, "Delete?", wxYES_NO) == wxYES) {
                List->SetItem(row, 1, DeletedText);
                List->SetItemData(row, NbPropertyRowDeleted);
            }
        }
    }
    event.Skip();
}

void NbEntityUserPropertiesDlg::OnNewProperty(wxCommandEvent& event)
{
    wxString name;
    long index = 0;
    // By default the dialog proposes the selected row's name with the next index, or an empty name
    // with index 0.
    const long selected = List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0) {
        name = Column(selected, 0);
        index = NbEditorLeadingInt(Column(selected, 2)) + 1;
    }

    NbPropertyNameDlg dialog(this, NbPropertyNameDlg::IdDialog, NbEditorText("New property"),
        wxDefaultPosition, wxSize(400, 300),
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    dialog.NameField->SetValue(name);
    // The index typed here only fills the Index column; ApplyToEntity re-adds values in list
    // order, so a new row becomes the last value of its name.
    dialog.IndexField->SetValue(static_cast<int>(std::clamp(index, 0L, 1000L)));
    if (GetEditorPrompts().PropertyName(dialog) != wxID_OK
        || dialog.NameField->GetValue().empty()) {
        event.Skip();
        return;
    }
    name = dialog.NameField->GetValue();
    index = dialog.IndexField->GetValue();

    // The topmost row of the name (letter case aside) decides the type.
    int type = -1;
    // The scan runs from the bottom up so that the topmost matching row is assigned last. Reusing
    // its type keeps all values of one property the same type; the user picks a type only for new
    // names or names whose top row is deleted.
    for (long row = List->GetItemCount() - 1; row >= 0; --row)
        if (SameIgnoringCase(Column(row, 0), name))
            type = RowType(row);
    if (type == -1 || type == NbPropertyRowDeleted) {
        wxArrayString types;
        for (int code = NbPropertyRowString; code <= NbPropertyRowEntity; ++code)
            types.Add(NbEditorText(TypeWord(code)));
        const int chosen = GetEditorPrompts().SingleChoice(
            NbEditorText("Property type:"), NbEditorText("Property type"), types, this);
        if (chosen < 0) {
            event.Skip();
            return;
        }
        // The list position is turned into a type code by adding one, so position 0 becomes code
        // 1.
        type = chosen + 1;
    }
    // An empty RowValue has FromEntity false, so RowChanged always treats this row as changed and
    // ApplyToEntity adds it.
    AppendRow(name, wxEmptyString, index, type, RowValue {});
    event.Skip();
}

// Works in three passes over the changed names: clear them, re-add their surviving rows in list
// order, then restore each name's Save flag.
void NbEntityUserPropertiesDlg::ApplyToEntity()
{
    if (Entity == nullptr)
        return;
    NbEntity& entity = *Entity;
    const long rows = List->GetItemCount();

    // Only the properties whose rows changed (a value edited, a row flagged as deleted or
    // added) are rebuilt; the others stay exactly as they are, in their place in the map.
    std::vector<std::string> names;
    std::set<std::string> changed;
    for (long row = 0; row < rows; ++row) {
        const std::string name = NbToLatin1(Column(row, 0));
        // The set removes duplicate names, while the vector keeps the order in which each name
        // first appears.
        if (RowChanged(row) && changed.insert(name).second)
            names.push_back(name);
    }

    // Clearing, remembering whether each property is written to level files.
    std::vector<bool> saved;
    for (const std::string& name : names) {
        const NbProperty* property = entity.FindProperty(name);
        // A name the entity does not have yet, as for a newly added property, counts as saved.
        saved.push_back(property == nullptr || property->Save);
        // Index 0 is deleted until the count reaches zero, which removes every value whatever the
        // count was.
        while (entity.GetPropertyCount(name) != 0)
            entity.DeleteProperty(name, 0);
    }

    // Re-adding every row of those names, in list order.
    for (long row = 0; row < rows; ++row) {
        const std::string name = NbToLatin1(Column(row, 0));
        if (!changed.contains(name))
            continue;
        const RowValue& original = Originals[static_cast<size_t>(row)];
        // Unchanged rows of a changed name are re-added from their originals, so they come back
        // exactly as they were, not reparsed from text.
        const bool untouched = !RowChanged(row);
        const wxString text = Column(row, 1);
        switch (RowType(row)) {
        case NbPropertyRowString:
            entity.AddPropertyString(name, untouched ? original.Text : NbToLatin1(text));
            break;
        case NbPropertyRowInteger:
            entity.AddPropertyInt(name, untouched ? original.Int : NbEditorLeadingInt(text));
            break;
        case NbPropertyRowFloat:
            entity.AddPropertyFloat(name, untouched ? original.Float : NbEditorLeadingDouble(text));
            break;
        case NbPropertyRowEntity:
            if (untouched) {
                // The id as it was, also one that names no entity of this level (yet).
                const uint32_t before = entity.GetPropertyCount(name);
                // The entity is added as null, and the new last value is then overwritten with the
                // original id. The overwrite happens only when the property is an entity property
                // that grew by exactly one, so an id with no matching entity survives.
                entity.AddPropertyEntity(name, nullptr);
                NbProperty* property = entity.FindProperty(name);
                if (property != nullptr && property->IsKindOf(NbPropertyEntity::ClassInfo)
                    && property->GetCount() == before + 1)
                    static_cast<NbPropertyEntity*>(property)->Values.back() = original.Int;
            } else {
                // An edited id is looked up among the level's entities, and whatever
                // FindLevelEntity returns is stored.
                entity.AddPropertyEntity(
                    name, GetWorldContext().FindLevelEntity(NbEditorLeadingInt(text)));
            }
            break;
        // Deleted rows fall here and add nothing, which is how a deletion takes effect.
        default:
            break;
        }
    }

    // A rebuilt property is written to level files as the one it replaces was.
    for (size_t i = 0; i < names.size(); ++i)
        if (NbProperty* property = entity.FindProperty(names[i]))
            property->Save = saved[i];
}

wxBitmap NbEntityUserPropertiesDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon NbEntityUserPropertiesDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
