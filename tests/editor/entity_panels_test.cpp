// The entity property panels on their own, against level entities of a small game: what
// each shows, what each writes back (and what it leaves alone), the spatial index around
// the changes, and the prompts and file pickers they ask through.
#include <functional>
#include <string>

#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "editor/panels/animate_entity_properties_dlg.h"
#include "editor/panels/entity_fix_properties_dlg.h"
#include "editor/panels/entity_interface_properties_dlg.h"
#include "editor/panels/entity_user_properties_dlg.h"
#include "tests/editor/entity_edit_fixture.h"

namespace {
using Fix = NbEntityFixPropertiesDlg;

// Fixture for the fixed-properties panel; each test adds its entities to the fixture's engine and
// builds panels as children of the fixture's frame.
class FixedPanel : public EntityEditTest {
protected:
    // Make builds the panel under Frame and fills it at once, so the grid already shows the
    // entity; ApplyToEntity later writes back to that same entity.
    Fix* Make(NbEntity& entity)
    {
        auto* panel = new Fix(Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        panel->FillFromEntity(&entity);
        return panel;
    }
};

TEST_F(FixedPanel, ShowsEachFieldInItsRowWithItsEditor)
{
    NbEntity& rock = AddEntity(42, NbEntityKindEntity, "rock");
    rock.X = 5;
    rock.Y = -3;
    rock.Z = 0;
    rock.Red = 1;
    rock.Green = 20;
    rock.Blue = 255;
    rock.ScaleX = 1.5f;
    rock.PosType = 2;
    rock.FlipY = 1;
    Fix* panel = Make(rock);
    wxGrid& grid = *panel->Grid;
    // ASSERT rather than EXPECT, so the fixed row indexes used below never address rows the grid
    // lacks.
    ASSERT_EQ(grid.GetNumberRows(), Fix::RowCount);
    EXPECT_EQ(grid.GetNumberRows(), 32);
    struct Row {
        int Index;
        const char* Label;
        const char* Value;
    };
    // The expected texts show the formatting rules: the id is padded to five digits (42 gives
    // "00042"), each position part is padded to three characters with the sign counted (5,-3,0
    // gives "005,-03,000"), colour bytes take three digits, and floats show six decimals (1.5
    // gives "1.500000").
    const Row rows[] = {
        { Fix::RowId, "ID", "00042" },
        { Fix::RowName, "Name", "rock" },
        { Fix::RowTexture, "Texture", "images/rock.tga" },
        { Fix::RowPos, "Pos", "005,-03,000" },
        { Fix::RowHotSpot, "HotSpot", "000,000" },
        { Fix::RowFlipX, "FlipX", "0" },
        { Fix::RowFlipY, "FlipY", "1" },
        { Fix::RowPositionType, "Position type", "2" },
        { Fix::RowLayer, "Layer", "1" },
        { Fix::RowScaleX, "ScaleX", "1.500000" },
        { Fix::RowCollisonDetection, "CollisonDetection", "1" },
        { Fix::RowColour, "Color (RGB)", "001,020,255" },
        { Fix::RowSoundDistance, "Sound distance (innent\xc3\xb5l hallkul a hang!!!)", "0.000000" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Label);
        EXPECT_EQ(grid.GetCellValue(row.Index, 0), wxString::FromUTF8(row.Label));
        EXPECT_EQ(grid.GetCellValue(row.Index, 1), wxString::FromUTF8(row.Value));
    }
    // Column 0 holds the labels and must be read-only on every row; in the value column, ID is
    // read-only while Name stays editable.
    for (int row = 0; row < Fix::RowCount; ++row)
        EXPECT_TRUE(grid.IsReadOnly(row, 0)) << row;
    EXPECT_TRUE(grid.IsReadOnly(Fix::RowId, 1));
    EXPECT_FALSE(grid.IsReadOnly(Fix::RowName, 1));

    // Every value cell has its own editor of its kind (a shared one would be released twice).
    struct Kind {
        int Row;
        bool (*Is)(wxGridCellEditor*);
    };
    // Each entry pairs a row with a test on its editor's class: bool editors for the check-box
    // rows, a choice editor for position type, a number editor for layer, a float editor for
    // transparency and a text editor for name.
    const Kind kinds[] = {
        { Fix::RowHidden,
            [](wxGridCellEditor* e) { return dynamic_cast<wxGridCellBoolEditor*>(e) != nullptr; } },
        { Fix::RowAlphaTest,
            [](wxGridCellEditor* e) { return dynamic_cast<wxGridCellBoolEditor*>(e) != nullptr; } },
        { Fix::RowPositionType,
            [](wxGridCellEditor* e) {
                return dynamic_cast<wxGridCellChoiceEditor*>(e) != nullptr;
            } },
        { Fix::RowLayer,
            [](wxGridCellEditor* e) {
                return dynamic_cast<wxGridCellNumberEditor*>(e) != nullptr;
            } },
        { Fix::RowTransparency,
            [](wxGridCellEditor* e) {
                return dynamic_cast<wxGridCellFloatEditor*>(e) != nullptr;
            } },
        { Fix::RowName,
            [](wxGridCellEditor* e) { return dynamic_cast<wxGridCellTextEditor*>(e) != nullptr; } },
    };
    for (const Kind& kind : kinds) {
        wxGridCellEditor* editor = grid.GetCellEditor(kind.Row, 1);
        EXPECT_TRUE(kind.Is(editor)) << kind.Row;
        // Each row's editor is compared with a second row's editor: RowInventoryItem when the row
        // under test is RowHidden, RowHidden otherwise, so no row is ever compared with itself.
        wxGridCellEditor* other = grid.GetCellEditor(
            kind.Row == Fix::RowHidden ? Fix::RowInventoryItem : Fix::RowHidden, 1);
        EXPECT_NE(editor, other);
        // wxGrid::GetCellEditor hands back an editor with a reference added for the caller, so
        // both editors must be released here or they leak.
        other->DecRef();
        editor->DecRef();
    }
}

// One edited row each, and what it does to the entity.
TEST_F(FixedPanel, AppliesEachEditedRowAsItsParsingRuleSays)
{
    // Prepare runs before the panel is filled, so the grid shows the prepared state; Check runs
    // after ApplyToEntity.
    struct Case {
        const char* Name;
        int Row;
        const char* Text;
        std::function<void(NbEntity&)> Prepare;
        std::function<void(NbEntity&)> Check;
    };
    const auto none = [](NbEntity&) {};
    const Case cases[] = {
        { "move x and y only", Fix::RowPos, "10,20", none,
            [](NbEntity& e) {
                EXPECT_EQ(e.X, 10);
                EXPECT_EQ(e.Y, 20);
                // "10,20" has no third part, so Z keeps the 7 set in the loop: a missing part
                // leaves its field alone, while an empty part between commas (next case) writes 0.
                EXPECT_EQ(e.Z, 7);
            } },
        { "empty part gives 0", Fix::RowPos, "10,,3", none,
            [](NbEntity& e) {
                EXPECT_EQ(e.Y, 0);
                EXPECT_EQ(e.Z, 3);
            } },
        { "hot spot x only", Fix::RowHotSpot, "7", none,
            [](NbEntity& e) {
                EXPECT_EQ(e.HotSpotX, 7);
                // HotSpotY keeps the loop's 4 because "7" gives only the first part.
                EXPECT_EQ(e.HotSpotY, 4);
            } },
        { "colour bytes wrap", Fix::RowColour, "300,0,0", [](NbEntity& e) { e.Changed = 0; },
            [](NbEntity& e) {
                // Each colour part is stored as a byte, so 300 wraps to 300 - 256 = 44; Prepare
                // clears Changed, so the 1 here can only come from this edit.
                EXPECT_EQ(e.Red, 44);
                EXPECT_EQ(e.Green, 0);
                EXPECT_EQ(e.Blue, 0);
                EXPECT_EQ(e.Changed, 1);
            } },
        { "scale raises changed", Fix::RowScaleX, "1.5", [](NbEntity& e) { e.Changed = 0; },
            [](NbEntity& e) {
                EXPECT_EQ(e.ScaleX, 1.5f);
                EXPECT_EQ(e.Changed, 1);
            } },
        { "equal scale keeps changed", Fix::RowScaleX, "1.0", [](NbEntity& e) { e.Changed = 0; },
            [](NbEntity& e) {
                EXPECT_EQ(e.ScaleX, 1.0f);
                // The typed 1.0 equals the current scale, and Changed stays 0: only a differing
                // value raises the flag.
                EXPECT_EQ(e.Changed, 0);
            } },
        { "letters give 0", Fix::RowTransparency, "abc", none,
            [](NbEntity& e) { EXPECT_EQ(e.Transparency, 0.0f); } },
        { "flip raises changed", Fix::RowFlipX, "1", [](NbEntity& e) { e.Changed = 0; },
            [](NbEntity& e) {
                EXPECT_EQ(e.FlipX, 1);
                EXPECT_EQ(e.Changed, 1);
            } },
        { "cleared check box", Fix::RowCollisonDetection, "", none,
            [](NbEntity& e) { EXPECT_EQ(e.CollisonDetection, 0); } },
        { "interface", Fix::RowPositionType, "Interface", none,
            [](NbEntity& e) { EXPECT_EQ(e.PosType, 1); } },
        { "picking an entry replaces kind 2", Fix::RowPositionType, "Non Interface",
            [](NbEntity& e) { e.PosType = 2; }, [](NbEntity& e) { EXPECT_EQ(e.PosType, 0); } },
        { "layer", Fix::RowLayer, "3", none, [](NbEntity& e) { EXPECT_EQ(e.Layer, 3); } },
        { "name", Fix::RowName, "Big Rock", none,
            [](NbEntity& e) { EXPECT_EQ(e.Name, "Big Rock"); } },
        { "script cleared", Fix::RowScript, "",
            [](NbEntity& e) { e.SetScript("scripts/missing.amx"); },
            [](NbEntity& e) {
                // Clearing the script row drops both the loaded script and its name, while
                // renaming (next case) changes only the name and keeps the script object.
                EXPECT_EQ(e.Script, nullptr);
                EXPECT_EQ(e.ScriptFileName, "");
            } },
        { "script renamed only", Fix::RowScript, "scripts/other.amx",
            [](NbEntity& e) { e.SetScript("scripts/missing.amx"); },
            [](NbEntity& e) {
                EXPECT_NE(e.Script, nullptr);
                EXPECT_EQ(e.ScriptFileName, "scripts/other.amx");
            } },
        { "texture", Fix::RowTexture, "Images/BIG.tga", none,
            [this](NbEntity& e) {
                // The texture name is stored lower-cased ("Images/BIG.tga" gives
                // "images/big.tga"), the image is loaded, and TextureId follows the loaded image's
                // Id.
                EXPECT_EQ(e.TextureFileName, "images/big.tga");
                ASSERT_NE(e.Image, nullptr);
                EXPECT_EQ(e.Image->Width, 200);
                EXPECT_EQ(e.TextureId, e.Image->Id);
                EXPECT_NE(e.MaskImage, nullptr) << "the mask name is registered too";
                // The mask name comes from the texture name with "_mask" before the extension, and
                // it is registered in the engine's texture ids as well.
                EXPECT_EQ(Engine.TextureIds.count("images/big_mask.tga"), 1u);
            } },
        { "empty texture keeps the images", Fix::RowTexture, "", none,
            [this](NbEntity& e) {
                // Empty texture text leaves Image as the engine's image for the original
                // "images/rock.tga".
                EXPECT_EQ(e.Image, Engine.GetOrLoadImage("images/rock.tga", nullptr, false, false));
            } },
    };
    // Each case gets a new entity (ids from 101 up), so no edit carries over into the next case.
    int32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NbEntity& e = AddEntity(++id, NbEntityKindEntity, "rock");
        // Z and HotSpotY are set to values other than 0, so the cases with partial text can show
        // that these fields are kept.
        e.Z = 7;
        e.HotSpotY = 4;
        c.Prepare(e);
        Fix* panel = Make(e);
        // SetValue puts the text in the cell as an edit would; nothing reaches the entity until
        // ApplyToEntity parses it.
        SetValue(panel->Grid, c.Row, c.Text);
        panel->ApplyToEntity();
        c.Check(e);
        // Whatever the row changed, the entity must still be filed in the spatial index after the
        // apply.
        EXPECT_TRUE(GetSpatialIndex().IsFiled(&e));
        // Destroyed each round, so the frame does not keep one panel for every case.
        panel->Destroy();
    }
}

TEST_F(FixedPanel, TheCounterCountMovesWithTheEntity)
{
    NbEntity& e = AddEntity(5, NbEntityKindEntity, "rock");
    // SetCounterIndex puts the entity into counter 1, and the baselines are read after that, so
    // they include it.
    e.SetCounterIndex(1);
    const int32_t inOne = Engine.Counters[1];
    const int32_t inThree = Engine.Counters[3];
    Fix* panel = Make(e);
    SetValue(panel->Grid, Fix::RowCounterIndex, "3");
    panel->ApplyToEntity();
    EXPECT_EQ(e.CounterIndex, 3);
    // Moving to counter 3 takes exactly one from the old count and adds exactly one to the new.
    EXPECT_EQ(Engine.Counters[1], inOne - 1);
    EXPECT_EQ(Engine.Counters[3], inThree + 1);
}

TEST_F(FixedPanel, UntouchedRowsKeepEveryBitAndKindTwo)
{
    NbEntity& e = AddEntity(6, NbEntityKindEntity, "rock");
    // These values would not come back bit for bit from the grid's six-decimal text (1e-7 would
    // read back as 0), so the snapshot only matches if rows the user left alone are not written
    // back.
    e.Transparency = 0.123456789f;
    e.ScaleY = 1e-7f;
    e.SoundDistance = 12345.678f;
    // PosType 2 must also survive, although picking a Position type entry replaces it, as an
    // earlier case shows.
    e.PosType = 2;
    // Changed is cleared so that a flag raised by an apply with no edits would show in the
    // snapshot.
    e.Changed = 0;
    const std::string before = Snapshot(e);
    Fix* panel = Make(e);
    panel->ApplyToEntity();
    EXPECT_EQ(Snapshot(e), before);
}

// Moved, put on another layer, made selectable and given a larger image through the panel,
// the entity is filed exactly as the same entity set up directly would be, and goes from
// the index when it is destroyed.
TEST_F(FixedPanel, TheIndexFindsTheEditedEntityWhereThePanelPutItAndNowhereElse)
{
    NbEntity& e = AddEntity(8, NbEntityKindEntity, "rock");
    Fix* panel = Make(e);
    // Four rows are edited before a single apply, which must refile the entity with all four
    // changes at once.
    SetValue(panel->Grid, Fix::RowPos, "300,500,2");
    SetValue(panel->Grid, Fix::RowLayer, "2");
    SetValue(panel->Grid, Fix::RowSelectable, "1");
    SetValue(panel->Grid, Fix::RowTexture, "images/big.tga");
    panel->ApplyToEntity();

    NbEntity& reference = AddEntity(9, NbEntityKindEntity, "reference");
    // The reference is taken out of the index before its fields change and put back afterwards, so
    // its filing reflects only the final state.
    GetSpatialIndex().Remove(reference);
    reference.X = 300;
    reference.Y = 500;
    reference.Z = 2;
    reference.Layer = 2;
    reference.Selectable = 1;
    // Sharing the edited entity's images gives the reference the same size, and the size decides
    // which cells an entity covers.
    reference.Image = e.Image;
    reference.MaskImage = e.MaskImage;
    GetSpatialIndex().Insert(reference);
    EXPECT_TRUE(FiledAlike(e, reference));
    EXPECT_EQ(
        GetSpatialIndex().CountCellsHolding(&e), GetSpatialIndex().CountCellsHolding(&reference));

    std::vector<NbEntity*> found;
    // A query over the rectangle that the message calls the old place must not find the entity:
    // refiling has to remove the old cells, not just add new ones.
    GetSpatialIndex().CollectInRect(NbSpatialGroupEntities, NbRect { 100, 60, 8, 8 }, found);
    EXPECT_EQ(std::count(found.begin(), found.end(), &e), 0) << "nothing left at the old place";

    const NbEntity* gone = &e;
    // Erasing the map entry destroys the entity, and the index must drop it then; gone is kept
    // only to ask the index about that address.
    Engine.Entities.erase(8);
    EXPECT_EQ(GetSpatialIndex().CountCellsHolding(gone), 0);
    EXPECT_FALSE(GetSpatialIndex().IsFiled(gone));
}

TEST_F(FixedPanel, AFilePickedByRightClickIsWrittenRelativeToTheGameFolder)
{
    NbEntity& e = AddEntity(10, NbEntityKindEntity, "rock");
    Fix* panel = Make(e);
    const std::string before = Snapshot(e);
    struct Case {
        int Row;
        const char* Answer; // "" cancels
        const char* Cell; // expected cell text afterwards
        const char* Title;
    };
    // Picked paths lie under the game folder Dir; the cell must get the part relative to Dir, with
    // its case kept ("Big.TGA") and the "sound/../sound" step collapsed.
    const std::string picked = (Dir / "images/Big.TGA").string();
    const std::string sound = (Dir / "sound/../sound/hit.ogg").string();
    const Case cases[] = {
        { Fix::RowTexture, picked.c_str(), "images/Big.TGA", "Select texture file" },
        { Fix::RowScript, "", "", "Select script file" },
        { Fix::RowSoundFileName, sound.c_str(), "sound/hit.ogg", "Select sound file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // One file answer is queued for each click; the empty answer cancels the pick, so the
        // script row keeps its empty text.
        Prompts.FileAnswers = { c.Answer };
        Prompts.Asked.clear();
        // The right-click event carries the row and value column 1 and goes through the grid's own
        // handlers, just as a real click would.
        wxGridEvent click(panel->Grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, panel->Grid, c.Row, 1);
        panel->Grid->ProcessWindowEvent(click);
        ASSERT_EQ(Prompts.Asked.size(), 1u);
        EXPECT_EQ(Prompts.Asked[0].Text, c.Title);
        EXPECT_EQ(panel->Grid->GetCellValue(c.Row, 1), c.Cell);
    }
    // Not a file row, or not the value column: nothing is asked.
    Prompts.Asked.clear();
    // The Name value cell and the Texture label cell are not file cells; no answers are queued for
    // them, so any prompt would also fail through the scripted prompts.
    for (auto [row, column] : { std::pair { Fix::RowName, 1 }, std::pair { Fix::RowTexture, 0 } }) {
        wxGridEvent click(
            panel->Grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, panel->Grid, row, column);
        panel->Grid->ProcessWindowEvent(click);
    }
    EXPECT_TRUE(Prompts.Asked.empty());
    // The picked names stay in the grid only: the entity matches its earlier snapshot until
    // ApplyToEntity.
    EXPECT_EQ(Snapshot(e), before) << "nothing reaches the entity before OK";
}
} // namespace
