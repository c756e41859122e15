// The user-properties panel: its rows, the value prompts, deleting and adding rows, and
// what OK writes back (only the properties whose rows changed, bit for bit otherwise).
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "editor/panels/entity_user_properties_dlg.h"
#include "tests/editor/entity_edit_fixture.h"

namespace {
using User = NbEntityUserPropertiesDlg;

// Fixture for the user-properties panel; its helpers drive the panel through list, key and button
// events, as a user would.
class UserPanel : public EntityEditTest {
protected:
    User* Make(NbEntity& entity)
    {
        auto* panel = new User(Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        panel->FillFromEntity(&entity);
        return panel;
    }

    // Row reads the four columns: name, value, index and type text.
    static std::vector<std::string> Row(User* panel, long row)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < 4; ++column)
            cells.push_back(std::string(panel->List->GetItemText(row, column).utf8_str()));
        return cells;
    }

    static void Activate(User* panel, long row)
    {
        // The event carries User::IdList, so the panel's activation handler for its list receives
        // it, as it would after a double click.
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, User::IdList);
        event.m_itemIndex = row;
        event.SetEventObject(panel->List);
        panel->List->ProcessWindowEvent(event);
    }

    // Select clears every row first, so afterwards exactly the given rows are selected, whatever
    // order they are listed in.
    static void Select(User* panel, std::initializer_list<long> rows)
    {
        for (long row = 0; row < panel->List->GetItemCount(); ++row)
            panel->List->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            panel->List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    // PressDelete sends a Delete key event through the list, the way the panel's key handler would
    // see it.
    static void PressDelete(User* panel)
    {
        wxListEvent event(wxEVT_LIST_KEY_DOWN, User::IdList);
        event.m_code = WXK_DELETE;
        event.SetEventObject(panel->List);
        panel->List->ProcessWindowEvent(event);
    }

    static void ClickAdd(User* panel)
    {
        wxCommandEvent click(wxEVT_BUTTON, User::IdAdd);
        // The Add button is found by its id so the click event comes from the real button.
        wxWindow* button = panel->FindWindow(User::IdAdd);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    // The name dialog answered as a user would.
    static std::function<int(NbPropertyNameDlg&)> Name(
        const char* name, int index, int end = wxID_OK)
    {
        // Captured by value so the texts outlive the call; the returned end code decides the
        // outcome, and wxID_CANCEL cancels.
        return [=](NbPropertyNameDlg& dialog) {
            dialog.NameField->SetValue(name);
            dialog.IndexField->SetValue(index);
            return end;
        };
    }
};

TEST_F(UserPanel, ListsEveryValueByNameWithItsIndexAndType)
{
    NbEntity& e = AddEntity(3, NbEntityKindEntity, "rock");
    e.AddPropertyString("tag", "a");
    e.AddPropertyString("tag", "b");
    e.AddPropertyInt("hp", 5);
    e.AddPropertyFloat("Speed", 1.5);
    e.AddPropertyEntity("none", nullptr);
    e.AddPropertyInt("empty", 1);
    // Deleting the only value of "empty" leaves no row for it: six values added, one deleted, five
    // rows.
    e.DeleteProperty("empty", 0);
    User* panel = Make(e);
    ASSERT_EQ(panel->List->GetItemCount(), 5);
    // Rows come in byte order of name, so "Speed" precedes "hp", then by index; each value of a
    // property has its own row, a null entity shows as "0", and floats show six decimals.
    const std::vector<std::vector<std::string>> rows = {
        { "Speed", "1.500000", "0", "Float" },
        { "hp", "5", "0", "Integer" },
        { "none", "0", "0", "Entity" },
        { "tag", "a", "0", "String" },
        { "tag", "b", "1", "String" },
    };
    for (long row = 0; row < 5; ++row)
        EXPECT_EQ(Row(panel, row), rows[static_cast<size_t>(row)]) << row;
    // Item data holds each row's type code; deleting a row replaces it with NbPropertyRowDeleted,
    // as a later test checks.
    EXPECT_EQ(panel->List->GetItemData(0), NbPropertyRowFloat);
    EXPECT_EQ(panel->List->GetItemData(4), NbPropertyRowString);
}

TEST_F(UserPanel, OkWithoutEditsChangesNothingNotEvenTheModifiedFlag)
{
    AddEntity(17, NbEntityKindEntity, "Big Rock");
    NbEntity& e = AddEntity(3, NbEntityKindEntity, "rock");
    AddProperties(e, 17);
    // Modified is cleared so any marking done by an apply with no edits would show.
    Engine.Modified = 0;
    const std::string before = Snapshot(e);
    User* panel = Make(e);
    panel->ApplyToEntity();
    EXPECT_EQ(Snapshot(e), before);
    // Besides the snapshot, the second value of "target" is read straight from the property and
    // must still be 999.
    EXPECT_EQ(static_cast<NbPropertyEntity*>(e.FindProperty("target"))->Values[1], 999);
    EXPECT_EQ(Engine.Modified, 0);
}

TEST_F(UserPanel, EditedValuesAreReadByTheirRowType)
{
    struct Case {
        const char* Property;
        const char* Typed;
        std::function<void(NbEntity&)> Check;
    };
    // Typed text is read by the row's type: integers take the leading digits ("12ab" gives 12,
    // "abc" gives 0), floats accept an exponent ("2.5e1" gives 25), and strings are taken whole,
    // spaces included.
    const Case cases[] = {
        { "hp", "12ab", [](NbEntity& e) { EXPECT_EQ(e.GetPropertyInt("hp", 0), 12); } },
        { "hp", "abc", [](NbEntity& e) { EXPECT_EQ(e.GetPropertyInt("hp", 0), 0); } },
        { "speed", "2.5e1",
            [](NbEntity& e) {
                EXPECT_EQ(e.GetPropertyFloat("speed", 0), 25.0);
                // The float value nobody edited must still be exactly 0.1.
                EXPECT_EQ(e.GetPropertyFloat("speed", 1), 0.1) << "the untouched value, exactly";
            } },
        { "tag", "c d",
            [](NbEntity& e) {
                EXPECT_EQ(e.GetPropertyString("tag", 0), "c d");
                EXPECT_EQ(e.GetPropertyString("tag", 1), "b");
            } },
        { "scratch", "4",
            [](NbEntity& e) {
                EXPECT_EQ(e.GetPropertyInt("scratch", 0), 4);
                // Editing a value keeps the property's own settings, such as its save flag.
                EXPECT_FALSE(e.FindProperty("scratch")->Save) << "the save flag survives";
            } },
    };
    // Entity 17 is added once for every case; each case gets a new entity of its own with
    // AddProperties.
    AddEntity(17, NbEntityKindEntity, "Big Rock");
    int32_t id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Property) + " " + c.Typed);
        NbEntity& e = AddEntity(++id, NbEntityKindEntity, "rock");
        AddProperties(e, 17);
        User* panel = Make(e);
        long row = 0;
        // The first row with the name is its index-0 value, since rows are sorted by name and then
        // by index.
        while (panel->List->GetItemText(row, 0) != c.Property)
            ++row;
        Prompts.TextAnswers = { c.Typed };
        Activate(panel, row);
        ASSERT_FALSE(Prompts.Asked.empty());
        // The value prompt is captioned with the property's name.
        EXPECT_EQ(Prompts.Asked.back().Caption, c.Property);
        EXPECT_EQ(Prompts.Asked.back().Text, "Property value:");
        panel->ApplyToEntity();
        c.Check(e);
        EXPECT_EQ(static_cast<NbPropertyEntity*>(e.FindProperty("target"))->Values[1], 999)
            << "other properties untouched";
        panel->Destroy();
    }
}

TEST_F(UserPanel, EntityValuesArePickedFromTheLevelsEntities)
{
    NbEntity& big = AddEntity(17, NbEntityKindEntity, "Big Rock");
    NbEntity& e = AddEntity(3, NbEntityKindEntity, "rock");
    e.AddPropertyEntity("target", &big);
    User* panel = Make(e);
    // An entity value shows the target's id.
    EXPECT_EQ(panel->List->GetItemText(0, 1), "17");

    Prompts.ChoiceAnswers = { "0 - No Entity" };
    Activate(panel, 0);
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    // The choices start with "0 - No Entity", followed by the level's entities as "name - id";
    // picking the first writes 0 into the row.
    EXPECT_EQ(Prompts.Asked[0].Choices,
        (std::vector<std::string> { "0 - No Entity", "Big Rock - 17", "rock - 3" }));
    EXPECT_EQ(panel->List->GetItemText(0, 1), "0");

    Prompts.ChoiceAnswers = { "Big Rock - 17" };
    Activate(panel, 0);
    EXPECT_EQ(panel->List->GetItemText(0, 1), "17");
    // An empty answer makes the choice prompt return -1, and the row keeps its value.
    Prompts.ChoiceAnswers = { "" }; // cancelled: the row stays
    Activate(panel, 0);
    EXPECT_EQ(panel->List->GetItemText(0, 1), "17");

    Prompts.ChoiceAnswers = { "rock - 3" };
    Activate(panel, 0);
    panel->ApplyToEntity();
    // The chosen id is turned into the entity on apply, and an entity may point at itself.
    EXPECT_EQ(e.GetPropertyEntity("target", 0), &e);
}

TEST_F(UserPanel, DeletingFlagsTheTopmostSelectedRowAndOkRemovesIt)
{
    NbEntity& e = AddEntity(3, NbEntityKindEntity, "rock");
    e.AddPropertyString("tag", "a");
    e.AddPropertyString("tag", "b");
    e.AddPropertyInt("hp", 5);
    User* panel = Make(e);

    PressDelete(panel); // nothing selected: nothing asked
    EXPECT_TRUE(Prompts.Asked.empty());

    // Rows 2 and 1 are both selected, and the prompt names the topmost, row 1, which holds tag
    // index 0, as "name [ index ] Delete?".
    Select(panel, { 2, 1 });
    Prompts.MessageAnswers = { wxNO };
    PressDelete(panel);
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Prompts.Asked[0].Text, "tag [ 0 ] Delete?");
    EXPECT_EQ(Prompts.Asked[0].Caption, "Delete?");
    // Answering No leaves the row as it was.
    EXPECT_EQ(panel->List->GetItemText(1, 1), "a");

    Prompts.MessageAnswers = { wxYES };
    PressDelete(panel);
    EXPECT_EQ(
        Row(panel, 1), (std::vector<std::string> { "tag", "!!! Deleted !!!", "0", "String" }));
    EXPECT_EQ(panel->List->GetItemData(1), NbPropertyRowDeleted);
    panel->ApplyToEntity();
    EXPECT_EQ(e.GetPropertyCount("tag"), 1u);
    // After the apply, "b" is the only tag value and now sits at index 0.
    EXPECT_EQ(e.GetPropertyString("tag", 0), "b");

    NbEntity& other = AddEntity(4, NbEntityKindEntity, "rock");
    other.AddPropertyString("tag", "a");
    other.AddPropertyString("tag", "b");
    User* second = Make(other);
    // Deleting both values row by row removes the whole property on apply.
    for (long row : { 0L, 1L }) {
        Select(second, { row });
        Prompts.MessageAnswers = { wxYES };
        PressDelete(second);
    }
    second->ApplyToEntity();
    EXPECT_EQ(other.FindProperty("tag"), nullptr);
}

TEST_F(UserPanel, AddingTakesTheNameAndTypeAndAppendsARow)
{
    NbEntity& e = AddEntity(3, NbEntityKindEntity, "rock");
    e.AddPropertyString("tag", "a");
    e.AddPropertyString("tag", "b");
    User* panel = Make(e);

    // With tag's second row selected the dialog offers tag and 2; the type is tag's.
    Select(panel, { 1 });
    Prompts.NameAnswers = { Name("tag", 2) };
    ClickAdd(panel);
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Prompts.Asked[0].Kind, "name");
    EXPECT_EQ(Prompts.Asked[0].Initial, "tag|2");
    ASSERT_EQ(panel->List->GetItemCount(), 3);
    // The new row is appended at the end, not sorted in, with an empty value and tag's String
    // type; no choice answer is queued, so a type prompt here would fail.
    EXPECT_EQ(Row(panel, 2), (std::vector<std::string> { "tag", "", "2", "String" }));

    // Another letter case takes the topmost row's type and keeps its own case.
    Prompts.NameAnswers = { Name("Tag", 0) };
    ClickAdd(panel);
    EXPECT_EQ(Row(panel, 3), (std::vector<std::string> { "Tag", "", "0", "String" }));

    // A new name asks for the type; cancelling it, an empty name or a cancelled dialog
    // adds nothing.
    Select(panel, {});
    // Four dialogs are answered for four clicks: "speed" with its type prompt cancelled, an empty
    // name and a cancelled dialog add nothing, and the last "speed" is given Float.
    Prompts.NameAnswers
        = { Name("speed", 0), Name("", 0), Name("x", 0, wxID_CANCEL), Name("speed", 0) };
    Prompts.ChoiceAnswers = { "", "Float" };
    ClickAdd(panel);
    ClickAdd(panel);
    ClickAdd(panel);
    EXPECT_EQ(panel->List->GetItemCount(), 4);
    ClickAdd(panel);
    ASSERT_EQ(panel->List->GetItemCount(), 5);
    EXPECT_EQ(Row(panel, 4), (std::vector<std::string> { "speed", "", "0", "Float" }));
    // The type prompt lists the four types in this order.
    EXPECT_EQ(Prompts.Asked.back().Choices,
        (std::vector<std::string> { "String", "Integer", "Float", "Entity" }));

    // The new Float row gets its value by activation; after the apply, tag has an empty third
    // value and "Tag" is a separate property with one value.
    Prompts.TextAnswers = { "0.25" };
    Activate(panel, 4);
    panel->ApplyToEntity();
    ASSERT_EQ(e.GetPropertyCount("tag"), 3u);
    EXPECT_EQ(e.GetPropertyString("tag", 2), "");
    EXPECT_EQ(e.GetPropertyCount("Tag"), 1u);
    EXPECT_EQ(e.GetPropertyFloat("speed", 0), 0.25);
}

TEST_F(UserPanel, AFlaggedTopmostRowMakesTheTypeAskedAgain)
{
    NbEntity& e = AddEntity(3, NbEntityKindEntity, "rock");
    e.AddPropertyString("tag", "a");
    User* panel = Make(e);
    Select(panel, { 0 });
    Prompts.MessageAnswers = { wxYES };
    PressDelete(panel);
    Select(panel, {});
    Prompts.NameAnswers = { Name("tag", 0) };
    Prompts.ChoiceAnswers = { "Integer" };
    // Tag's only row is flagged as deleted, so the add cannot take its type and asks; Integer is
    // chosen.
    ClickAdd(panel);
    EXPECT_EQ(Row(panel, 1), (std::vector<std::string> { "tag", "", "0", "Integer" }));
    Prompts.TextAnswers = { "9" };
    Activate(panel, 1);
    panel->ApplyToEntity();
    EXPECT_EQ(e.GetPropertyInt("tag", 0), 9);
    // After the apply, tag is an integer property holding 9: the flagged string value is gone, and
    // the new row's type is used.
    EXPECT_TRUE(e.FindProperty("tag")->IsKindOf(NbPropertyInt::ClassInfo));
}
} // namespace
