// The animation and interface panels: the choice lists a library offers, what OK writes
// back and plays, the not-found message, a library picked by right click (attached only on
// OK) and the alignment words.
#include <string>
#include <vector>

#include <wx/grid.h>

#include "editor/panels/animate_entity_properties_dlg.h"
#include "editor/panels/entity_interface_properties_dlg.h"
#include "tests/editor/entity_edit_fixture.h"

namespace {
using Anim = NbAnimateEntityPropertiesDlg;
using Face = NbEntityInterfacePropertiesDlg;

// Tests the animation panel on entities made by the fixture; each test edits grid cells and then
// calls ApplyToEntity to stand in for OK.
class AnimPanel : public EntityEditTest {
protected:
    Anim* Make(NbAnimateEntity& entity)
    {
        // The panel is a child of the fixture's frame, and FillFromEntity copies the entity's
        // current values into the grid rows.
        auto* panel = new Anim(Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        panel->FillFromEntity(&entity);
        return panel;
    }

    // Applies the panel, OK answering any message, and checks that it said the library lacks
    // the sequence `missing`, or said nothing where `missing` is null.
    void ApplySayingMissing(Anim* panel, const char* missing)
    {
        // Asked is cleared so that only messages from this apply are counted, and exactly one OK
        // answer is queued for a possible message.
        Prompts.Asked.clear();
        Prompts.MessageAnswers = { wxOK };
        panel->ApplyToEntity();
        if (missing == nullptr) {
            EXPECT_TRUE(Prompts.Asked.empty());
            // Removes the unused answer so that it cannot answer a message in a later step.
            Prompts.MessageAnswers.clear();
            return;
        }
        ASSERT_EQ(Prompts.Asked.size(), 1u);
        EXPECT_EQ(Prompts.Asked[0].Text,
            std::string("The sequence name ( ") + missing + " ) not found in the animfile.");
        EXPECT_EQ(Prompts.Asked[0].Caption, missing);
    }

    // The texts a cell's choice editor offers.
    static std::vector<std::string> Choices(wxGrid* grid, int row)
    {
        std::vector<std::string> texts;
        // The editor returned here is reference-counted, and the DecRef below releases it on both
        // branches, including when it is not a choice editor.
        wxGridCellEditor* editor = grid->GetCellEditor(row, 1);
        auto* choice = dynamic_cast<wxGridCellChoiceEditor*>(editor);
        if (choice != nullptr) {
            // The editor makes its control on first use; open it on the cell to read it.
            grid->SetGridCursor(row, 1);
            // Starting the edit creates the editor's control, and only then can its entries be
            // read.
            grid->EnableCellEditControl();
            if (auto* control = dynamic_cast<wxItemContainer*>(choice->GetWindow()))
                for (unsigned i = 0; i < control->GetCount(); ++i)
                    texts.push_back(std::string(control->GetString(i).utf8_str()));
            grid->DisableCellEditControl();
        }
        editor->DecRef();
        return texts;
    }
};

TEST_F(AnimPanel, ShowsTheAnimationFieldsAndTheLibrarysWordsOnce)
{
    NbAnimateEntity& hero = AddHero(20);
    hero.ShiftX = 0.5f;
    Anim* panel = Make(hero);
    wxGrid* grid = panel->Grid;
    // There is one value per row, in row order; the float ShiftX of 0.5 is shown with six
    // decimals.
    ASSERT_EQ(grid->GetNumberRows(), Anim::RowCount);
    const char* values[]
        = { "anim/hero.ani", "hero", "walk", "idle", "north", "100", "60", "0.500000", "0.000000" };
    for (int row = 0; row < Anim::RowCount; ++row)
        EXPECT_EQ(grid->GetCellValue(row, 1), values[row]) << row;
    EXPECT_EQ(grid->GetCellValue(Anim::RowIdleAction, 0), "Idle Action");

    wxArrayString prefixes;
    wxArrayString actions;
    // CollectWords collects the library's prefixes and actions with each word listed once: one
    // prefix and three actions here.
    Anim::CollectWords(hero.Library.get(), prefixes, actions);
    EXPECT_EQ(prefixes.size(), 1u);
    EXPECT_EQ(actions.size(), 3u);
    EXPECT_NE(actions.Index("walk"), wxNOT_FOUND);
    EXPECT_NE(actions.Index("run"), wxNOT_FOUND);
    EXPECT_NE(actions.Index("idle"), wxNOT_FOUND);
    // The direction list is always the eight compass words, clockwise from north, whatever the
    // library holds.
    EXPECT_EQ(Choices(grid, Anim::RowDirection),
        (std::vector<std::string> { "north", "northeast", "east", "southeast", "south", "southwest",
            "west", "northwest" }));
    EXPECT_EQ(Choices(grid, Anim::RowPrefix), (std::vector<std::string> { "hero" }));
}

TEST_F(AnimPanel, AnEntityWithoutALibraryGetsChoicesThatNeverOpenOnNothing)
{
    auto& bare = AddEntity<NbAnimateEntity>(21, NbEntityKindAnimate, "bare");
    bare.Prefix = "ghost";
    Anim* panel = Make(bare);
    // Without a library, the prefix list holds just the entity's own prefix and the action list
    // holds one empty entry, so neither list is ever empty.
    EXPECT_EQ(Choices(panel->Grid, Anim::RowPrefix), (std::vector<std::string> { "ghost" }));
    EXPECT_EQ(Choices(panel->Grid, Anim::RowAction), (std::vector<std::string> { "" }));
}

TEST_F(AnimPanel, OkPlaysTheSequenceTheWordsNameOrSaysItIsMissing)
{
    struct Case {
        const char* Name;
        int Row;
        const char* Text;
        const char* Missing; // the sequence the message names; null: no message
        const char* Sequence; // the sequence played afterwards
    };
    // Typing "Run" plays "hero run north". A direction the library lacks gives a message and keeps
    // "hero walk north". A typed position is not applied. A new library path is normalised to
    // "anim/villager.ani", which lacks "hero walk north", so it gives a message and no sequence is
    // checked.
    const Case cases[] = {
        { "run", Anim::RowAction, "Run", nullptr, "hero run north" },
        { "south is missing", Anim::RowDirection, "south", "hero walk south", "hero walk north" },
        { "position is not read", Anim::RowPosX, "999", nullptr, "hero walk north" },
        { "another library", Anim::RowAnimFile, "Anim\\\\Villager.ANI", "hero walk north",
            nullptr },
    };
    // Each case uses a fresh hero with the next id, starting at 51.
    int32_t id = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NbAnimateEntity& hero = AddHero(++id);
        Anim* panel = Make(hero);
        SetValue(panel->Grid, c.Row, c.Text);
        ApplySayingMissing(panel, c.Missing);
        if (c.Sequence != nullptr) {
            EXPECT_EQ(hero.CurrentSequence, hero.Library->FindSequence(c.Sequence));
        }
        // X stays 100 in every case, including the one where 999 was typed into the position row.
        EXPECT_EQ(hero.X, 100);
        // After any apply, the entity is still filed in the spatial index.
        EXPECT_TRUE(GetSpatialIndex().IsFiled(&hero));
        panel->Destroy();
    }
    // After the loop, id holds the last case's hero, which received the other library.
    NbAnimateEntity& last = static_cast<NbAnimateEntity&>(*Engine.FindEntity(id));
    EXPECT_EQ(last.LibraryFileName, "anim/villager.ani");
    EXPECT_EQ(last.Library, GetAnimLibraryCache().Find("anim/villager.ani"));
}

TEST_F(AnimPanel, ANewSequenceIsFiledWithItsNewPicture)
{
    NbAnimateEntity& hero = AddHero(22);
    const NbTexture* walking = hero.Image;
    Anim* panel = Make(hero);
    SetValue(panel->Grid, Anim::RowAction, "run");
    panel->ApplyToEntity();
    ASSERT_NE(hero.Image, walking);

    NbAnimateEntity& reference = AddHero(23);
    // The reference is taken out of the index, given the new sequence and put back, so that its
    // entry reflects the new picture; FiledAlike then compares the two entries.
    GetSpatialIndex().Remove(reference);
    reference.SetSequence("hero run north");
    GetSpatialIndex().Insert(reference);
    EXPECT_TRUE(FiledAlike(hero, reference));
}

TEST_F(AnimPanel, APickedLibraryFillsTheListsButIsAttachedOnlyOnOk)
{
    NbAnimateEntity& hero = AddHero(24);
    const std::string before = Snapshot(hero);
    Anim* panel = Make(hero);
    // The file dialog's answer contains ".." and capitals; the cell then shows it relative to the
    // game folder and in lower case.
    Prompts.FileAnswers = { (Dir / "Anim/../anim/VILLAGER.ani").string() };
    // A right click on row 0, column 1 (the library file row) opens the file picker.
    wxGridEvent click(panel->Grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, panel->Grid, 0, 1);
    panel->Grid->ProcessWindowEvent(click);
    EXPECT_EQ(panel->Grid->GetCellValue(0, 1), "anim/villager.ani");
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Prompts.Asked[0].Text, "Select animation file");
    // The picker starts at the file currently named in the cell.
    EXPECT_EQ(Prompts.Asked[0].Initial, "anim/hero.ani");
    EXPECT_EQ(
        Choices(panel->Grid, Anim::RowPrefix), (std::vector<std::string> { "farmer", "villager" }));
    // The prefix list already comes from the picked library, but the entity itself is still
    // unchanged.
    EXPECT_EQ(Snapshot(hero), before) << "nothing attached before OK";

    SetValue(panel->Grid, Anim::RowPrefix, "villager");
    SetValue(panel->Grid, Anim::RowAction, "stroll");
    SetValue(panel->Grid, Anim::RowDirection, "south");
    panel->ApplyToEntity();
    EXPECT_TRUE(Prompts.MessageAnswers.empty());
    EXPECT_EQ(hero.LibraryFileName, "anim/villager.ani");
    ASSERT_NE(hero.Library, nullptr);
    EXPECT_EQ(hero.CurrentSequence, hero.Library->FindSequence("villager stroll south"));
}

TEST_F(AnimPanel, OkWithoutEditsLeavesTheAnimationWhereItIs)
{
    NbAnimateEntity& hero = AddHero(25);
    // The animation is advanced and ShiftX is changed so that the snapshot would catch any reset
    // of the frame or the shift.
    hero.AdvanceAnimation(0.05f);
    hero.ShiftX = 0.75f;
    const std::string before = Snapshot(hero);
    Anim* panel = Make(hero);
    panel->ApplyToEntity();
    EXPECT_EQ(Snapshot(hero), before);
    EXPECT_TRUE(Prompts.Asked.empty());
}

TEST_F(AnimPanel, OkWithoutEditsStillSaysASequenceTheEntityCannotPlay)
{
    struct Case {
        const char* Name;
        const char* Library; // "": none
        const char* Words; // prefix, action and direction as the entity holds them
        const char* Missing; // the sequence the message names; null: no message
    };
    // The message names the sequence built from the entity's three words; with three empty words,
    // this gives two spaces.
    const Case cases[] = {
        { "the library holds it", "anim/hero.ani", "hero walk north", nullptr },
        { "the library lacks it", "anim/hero.ani", "hero walk south", "hero walk south" },
        { "no library", "", "hero walk north", "hero walk north" },
        { "no library and no words", "", "", "  " },
        { "a library that could not be read", "anim/gone.ani", "hero walk north",
            "hero walk north" },
    };
    int32_t id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto& e = AddEntity<NbAnimateEntity>(++id, NbEntityKindAnimate, "walker");
        e.SetAnimLibrary(c.Library, false);
        e.LibraryFileName = c.Library; // kept as a level file names it, read or not
        // The playing sequence is set before the words, so in the "lacks it" case the sequence and
        // the words differ.
        e.SetSequence("hero walk north");
        e.SetSequenceWords(c.Words);
        const std::string before = Snapshot(e);
        Anim* panel = Make(e);
        ApplySayingMissing(panel, c.Missing);
        // Even when a message is shown, the entity keeps its state, because none of its fields was
        // edited.
        EXPECT_EQ(Snapshot(e), before) << "nothing was edited";
        panel->Destroy();
    }
}

// ---- the interface panel

class FacePanel : public EntityEditTest {
protected:
    Face* Make(NbInterfaceEntity& entity)
    {
        // Builds the interface panel and fills it from the entity, in the same way as the
        // animation panel.
        auto* panel = new Face(Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        panel->FillFromEntity(&entity);
        return panel;
    }
};

TEST_F(FacePanel, AlignmentWordsAndValuesWithoutOne)
{
    struct Case {
        int32_t Stored;
        const char* Shown;
        const char* Typed; // null: untouched
        int32_t Applied;
    };
    // The stored values 0, 1 and 2 are shown as Left, Right and Center; any other value is shown
    // as a number and kept when left untouched. Typing "Centre" leaves 2, and typing "Left" over 7
    // gives 0.
    const Case cases[] = {
        { 1, "Right", "Center", 2 },
        { 0, "Left", "Right", 1 },
        { 2, "Center", "Left", 0 },
        { 2, "Center", "Centre", 2 },
        { 7, "7", nullptr, 7 },
        { -1, "-1", nullptr, -1 },
        { 7, "7", "Left", 0 },
    };
    int32_t id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        auto& face = AddEntity<NbInterfaceEntity>(++id, NbEntityKindInterface, "face");
        face.Alignment = c.Stored;
        Face* panel = Make(face);
        EXPECT_EQ(panel->Grid->GetCellValue(Face::RowAligned, 1), c.Shown);
        if (c.Typed != nullptr)
            SetValue(panel->Grid, Face::RowAligned, c.Typed);
        panel->ApplyToEntity();
        EXPECT_EQ(face.Alignment, c.Applied);
        panel->Destroy();
    }
}

TEST_F(FacePanel, TextAndFontAsTypedAndTheMergeLinkShownOnly)
{
    NbEntity& target = AddEntity(12, NbEntityKindEntity, "Panel");
    auto& face = AddEntity<NbInterfaceEntity>(31, NbEntityKindInterface, "face");
    auto& loose = AddEntity<NbInterfaceEntity>(32, NbEntityKindInterface, "loose");
    face.SetMergedTo(&target);
    face.Text = "Score";
    face.FontFile = "fonts/Big.tga";
    face.FontTexture = 5;
    Face* panel = Make(face);
    // The merge link is shown as "id - name", and an entity without a link shows " - ".
    EXPECT_EQ(panel->Grid->GetCellValue(Face::RowMergedTo, 1), "12 - Panel");
    EXPECT_EQ(Make(loose)->Grid->GetCellValue(Face::RowMergedTo, 1), " - ");

    SetValue(panel->Grid, Face::RowText, "Lives: 3");
    // The typed link is not applied, because GetMergedTo still returns the original target after
    // OK.
    SetValue(panel->Grid, Face::RowMergedTo, "99 - Other");
    // The picked font path is shown relative to the game folder with its letter case kept, and it
    // is applied only on OK.
    Prompts.FileAnswers = { (Dir / "Fonts/Small.TGA").string() };
    wxGridEvent click(
        panel->Grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, panel->Grid, Face::RowFont, 1);
    panel->Grid->ProcessWindowEvent(click);
    EXPECT_EQ(panel->Grid->GetCellValue(Face::RowFont, 1), "Fonts/Small.TGA");
    EXPECT_EQ(face.FontFile, "fonts/Big.tga") << "not before OK";
    panel->ApplyToEntity();
    EXPECT_EQ(face.Text, "Lives: 3");
    EXPECT_EQ(face.FontFile, "Fonts/Small.TGA");
    // Applying a new font file name leaves FontTexture at 5.
    EXPECT_EQ(face.FontTexture, 5) << "the loaded font stays in use";
    EXPECT_EQ(face.GetMergedTo(), &target);
}
} // namespace
