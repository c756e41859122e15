// The three entity edit dialogs: their notebooks and pages, the size rule, OK writing every
// page back (and nothing when nothing was edited), Escape and the close box writing
// nothing, and a picture of each.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "editor/anim_entity_edit_dlg.h"
#include "editor/entity_edit_dlg.h"
#include "editor/interface_entity_edit_dlg.h"
#include "editor/panels/animate_entity_properties_dlg.h"
#include "editor/panels/entity_fix_properties_dlg.h"
#include "editor/panels/entity_interface_properties_dlg.h"
#include "editor/panels/entity_user_properties_dlg.h"
#include "tests/editor/entity_edit_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/private_x_copy.h"
#include "tests/support/x_server.h"

namespace {
// Every dialog gets a caption and a close box, so the close box can be used to end it.
const long DialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

// One expected notebook page: its tab text, its window id, and the class it must be an instance
// of.
struct Page {
    const char* Title;
    int Id;
    const wxClassInfo* Kind;
};

// Builds one dialog of each entity class over the fixture's engine. Each dialog is parented to the
// host frame, and each test destroys its own dialogs.
class EditDialogs : public EntityEditTest {
protected:
    // The transparency carries more digits than short text keeps, so any write-back through
    // rounded text would change the snapshot.
    NbEntity& Plain()
    {
        NbEntity& e = AddEntity(3, NbEntityKindEntity, "rock");
        e.Transparency = 0.123456789f;
        AddProperties(e, 17);
        return e;
    }
    // The shift and the advanced animation give the frame and time state values other than their
    // defaults, so a rewrite of the sequence would show in the snapshot.
    NbAnimateEntity& Animated()
    {
        NbAnimateEntity& hero = AddHero(20);
        hero.ShiftX = 0.25f;
        hero.AdvanceAnimation(0.05f);
        AddProperties(hero, 17);
        return hero;
    }
    NbInterfaceEntity& Interface()
    {
        auto& face = AddEntity<NbInterfaceEntity>(30, NbEntityKindInterface, "face");
        face.Alignment = 7;
        face.Text = "Score";
        // Entity 17 must already exist; MakeAll adds it before calling this.
        face.SetMergedTo(Engine.FindEntity(17));
        AddProperties(face, 17);
        return face;
    }

    // The dialogs, each made for its entity, with what a user edits on every page.
    struct Made {
        wxDialog* Dialog;
        NbEntity* Entity;
        // The edits are made through the same controls a user changes: grid cells, and the list's
        // value prompt.
        std::function<void()> EditEveryPage;
    };

    std::vector<Made> MakeAll()
    {
        // Entity 17 is added first so that AddProperties' entity property and the interface
        // entity's merge both resolve to a real entity.
        AddEntity(17, NbEntityKindEntity, "Big Rock");
        std::vector<Made> all;
        {
            NbEntity& e = Plain();
            auto* dialog = new NbEntityEditDlg(
                Frame, wxID_ANY, "Entity", wxDefaultPosition, wxDefaultSize, DialogStyle);
            dialog->SetEntity(&e);
            all.push_back(
                { dialog, &e, [this, dialog] {
                     // OkWritesEveryPageBack expects this to set X to 1 and Z to 3.
                     SetValue(dialog->FixedPanel->Grid, NbEntityFixPropertiesDlg::RowPos, "1,2,3");
                     EditUser(dialog->UserPanel);
                 } });
        }
        {
            NbAnimateEntity& e = Animated();
            auto* dialog = new NbAnimEntityEditDlg(
                Frame, wxID_ANY, "Animated", wxDefaultPosition, wxDefaultSize, DialogStyle);
            dialog->SetEntity(&e);
            all.push_back(
                { dialog, &e, [this, dialog] {
                     // With prefix "hero" and direction "north", the action "run" must select the
                     // sequence "hero run north" on OK.
                     SetValue(dialog->FixedPanel->Grid, NbEntityFixPropertiesDlg::RowLayer, "3");
                     SetValue(dialog->AnimationPanel->Grid, NbAnimateEntityPropertiesDlg::RowAction,
                         "run");
                     EditUser(dialog->UserPanel);
                 } });
        }
        {
            NbInterfaceEntity& e = Interface();
            auto* dialog = new NbInterfaceEntityEditDlg(
                Frame, wxID_ANY, "Interface", wxDefaultPosition, wxDefaultSize, DialogStyle);
            dialog->SetEntity(&e);
            all.push_back(
                { dialog, &e, [this, dialog] {
                     SetValue(dialog->FixedPanel->Grid, NbEntityFixPropertiesDlg::RowName, "other");
                     SetValue(dialog->AnimationPanel->Grid,
                         NbAnimateEntityPropertiesDlg::RowDirection, "south");
                     // The alignment text "Left" is expected to be stored as Alignment 0 on OK.
                     SetValue(dialog->InterfacePanel->Grid,
                         NbEntityInterfacePropertiesDlg::RowAligned, "Left");
                     EditUser(dialog->UserPanel);
                 } });
        }
        return all;
    }

    // Changes the first value of the user-properties list through its prompt.
    void EditUser(NbEntityUserPropertiesDlg* panel)
    {
        // This queues the text the value prompt will answer. Activating an item opens that prompt.
        Prompts.TextAnswers.push_back("42");
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, NbEntityUserPropertiesDlg::IdList);
        // Item 0 is the first listed property, "hp", per OkWritesEveryPageBack.
        event.m_itemIndex = 0;
        event.SetEventObject(panel->List);
        // The event is dispatched as a real activation of the list would be, so the panel's own
        // handler opens the prompt and stores the answer.
        panel->List->ProcessWindowEvent(event);
    }
};

TEST_F(EditDialogs, EachNotebookHoldsItsPagesInOrder)
{
    struct Case {
        const char* ClassName;
        int Notebook;
        std::vector<Page> Pages;
    };
    // The cases follow the order in which MakeAll returns the dialogs: plain, animated, interface.
    const Case cases[] = {
        { "NbEntityEditDlg", 13001,
            { { "Entities", 13002, wxCLASSINFO(NbEntityFixPropertiesDlg) },
                { "Properties", 13003, wxCLASSINFO(NbEntityUserPropertiesDlg) } } },
        { "NbAnimEntityEditDlg", 13101,
            { { "Entities", 13102, wxCLASSINFO(NbEntityFixPropertiesDlg) },
                { "AnimateEntity", 13103, wxCLASSINFO(NbAnimateEntityPropertiesDlg) },
                { "Properties", 13104, wxCLASSINFO(NbEntityUserPropertiesDlg) } } },
        { "NbInterfaceEntityEditDlg", 13301,
            { { "Entity", 13302, wxCLASSINFO(NbEntityFixPropertiesDlg) },
                { "AnimateEntity", 13303, wxCLASSINFO(NbAnimateEntityPropertiesDlg) },
                { "Interface", 13304, wxCLASSINFO(NbEntityInterfacePropertiesDlg) },
                { "Properties", 13305, wxCLASSINFO(NbEntityUserPropertiesDlg) } } },
    };
    std::vector<Made> all = MakeAll();
    ASSERT_EQ(all.size(), 3u);
    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = cases[i];
        wxDialog& dialog = *all[i].Dialog;
        SCOPED_TRACE(c.ClassName);
        EXPECT_STREQ(dialog.GetClassInfo()->GetClassName(), wxString(c.ClassName).wc_str());
        auto* notebook = dynamic_cast<wxNotebook*>(dialog.FindWindow(c.Notebook));
        ASSERT_NE(notebook, nullptr);
        ASSERT_EQ(notebook->GetPageCount(), c.Pages.size());
        // The first page must be the one shown when the dialog opens.
        EXPECT_EQ(notebook->GetSelection(), 0);
        int widest = 0;
        int highest = 0;
        for (size_t page = 0; page < c.Pages.size(); ++page) {
            EXPECT_EQ(notebook->GetPageText(page), c.Pages[page].Title);
            EXPECT_EQ(notebook->GetPage(page)->GetId(), c.Pages[page].Id);
            EXPECT_TRUE(notebook->GetPage(page)->IsKindOf(c.Pages[page].Kind));
            EXPECT_TRUE(notebook->GetPage(page)->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
        }
        auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(dialog.GetDefaultItem(), ok);
        // There is no Cancel button; only Escape and the close box cancel.
        EXPECT_EQ(dialog.FindWindow(wxID_CANCEL), nullptr);
        // The size rule, from the pages as SetEntity left them.
        for (size_t page = 0; page < c.Pages.size(); ++page) {
            // The widest page counts both its current width and its best width, while the highest
            // counts only the current height. For example, pages 300 and 280 wide give a client
            // width of 330 unless the minimum client width is larger.
            widest = std::max({ widest, notebook->GetPage(page)->GetSize().x,
                notebook->GetPage(page)->GetBestSize().x });
            highest = std::max(highest, notebook->GetPage(page)->GetSize().y);
        }
        // The toolkit keeps the client area no smaller than the notebook's tabs and the OK
        // button need.
        const wxSize least = dialog.GetMinClientSize();
        // The expected client size is the widest page plus 30 by the highest page, each raised to
        // the toolkit's minimum.
        EXPECT_EQ(dialog.GetClientSize(),
            wxSize(std::max(widest + 30, least.x), std::max(highest, least.y)));
        EXPECT_GE(dialog.GetClientSize().x, widest + 30);
        dialog.Destroy();
    }
}

TEST_F(EditDialogs, OkWithoutEditsChangesNoEntityBitForBit)
{
    // The interface entity has no animation library: its animation page says so on OK.
    const size_t messages[] = { 0, 0, 1 };
    std::vector<Made> all = MakeAll();
    ASSERT_EQ(all.size(), std::size(messages));
    for (size_t i = 0; i < all.size(); ++i) {
        Made& made = all[i];
        SCOPED_TRACE(made.Dialog->GetClassInfo()->GetClassName());
        Engine.Modified = 0;
        Prompts.Asked.clear();
        // One scripted wxOK is supplied per message the dialog is expected to show.
        Prompts.MessageAnswers.assign(messages[i], wxOK);
        const std::string before = Snapshot(*made.Entity);
        // The dialog runs modally, and the lambda ends it with the OK button once it is shown.
        const int result = NbRunModal(
            *made.Dialog, [](wxDialog& dialog) { NbEndDialogAs(dialog, NbDialogEnd::OkButton); });
        EXPECT_EQ(result, wxID_OK);
        // The snapshot must be identical byte for byte, and Modified must stay 0: OK with no edits
        // writes nothing.
        EXPECT_EQ(Snapshot(*made.Entity), before);
        EXPECT_EQ(Engine.Modified, 0);
        EXPECT_EQ(Prompts.Asked.size(), messages[i]);
        made.Dialog->Destroy();
    }
}

TEST_F(EditDialogs, EscapeAndTheCloseBoxAfterEditingEveryPageWriteNothing)
{
    for (NbDialogEnd how : { NbDialogEnd::Escape, NbDialogEnd::CloseBox }) {
        SCOPED_TRACE(static_cast<int>(how));
        // MakeAll runs once for each way of ending, so both rounds start from fresh entities and
        // dialogs.
        for (Made& made : MakeAll()) {
            SCOPED_TRACE(made.Dialog->GetClassInfo()->GetClassName());
            const std::string before = Snapshot(*made.Entity);
            const int result = NbRunModal(*made.Dialog, [&](wxDialog& dialog) {
                // Every page is edited first, so a cancel that wrote anything back would change
                // the snapshot.
                made.EditEveryPage();
                NbEndDialogAs(dialog, how);
            });
            EXPECT_EQ(result, wxID_CANCEL);
            EXPECT_EQ(Snapshot(*made.Entity), before);
            made.Dialog->Destroy();
        }
        // Destroying a top-level window is deferred to idle time, so pending destroys run here
        // before the entities the dialogs show are cleared.
        NbLetWindowsSettle();
        Engine.Entities.clear();
        // Clearing the level and the library cache lets the next round's MakeAll add the same ids
        // again and reload the hero library.
        GetAnimLibraryCache().Clear();
    }
}

// Where the keyboard focus is when Escape is pressed.
enum class FocusIn { GridCell, TextControl, List };

// The row of a page's grid whose value a text control edits.
int TextRow(wxWindow* page)
{
    // Each grid page maps to a row edited as text. Any other page is taken to be the interface
    // page.
    if (dynamic_cast<NbEntityFixPropertiesDlg*>(page) != nullptr)
        return NbEntityFixPropertiesDlg::RowName;
    if (dynamic_cast<NbAnimateEntityPropertiesDlg*>(page) != nullptr)
        return NbAnimateEntityPropertiesDlg::RowAnimFile;
    return NbEntityInterfacePropertiesDlg::RowText;
}

// Puts the keyboard focus into a control of the page (the toolkit's focus), and answers it.
wxWindow* FocusControl(wxWindow* page, FocusIn where)
{
    if (where == FocusIn::List) {
        wxWindow* list = NbFindControl(
            page, NbEntityUserPropertiesDlg::IdList, wxCLASSINFO(wxListCtrl), nullptr);
        // If the list is not found, null is returned and PressEscape's assertion reports it.
        if (list != nullptr)
            list->SetFocus();
        return list;
    }
    // The three grid pages give their grids the same id.
    auto* grid = dynamic_cast<wxGrid*>(
        NbFindControl(page, NbEntityFixPropertiesDlg::IdGrid, wxCLASSINFO(wxGrid), nullptr));
    if (grid == nullptr)
        return nullptr;
    // Column 1 holds the values, the same column SetValue writes.
    grid->SetGridCursor(TextRow(page), 1);
    grid->SetFocus();
    if (where == FocusIn::GridCell)
        return grid;
    // Opening the cell editor makes its text control exist, so the focus can be put into it.
    grid->EnableCellEditControl();
    wxGridCellEditor* editor = grid->GetCellEditor(TextRow(page), 1);
    wxWindow* text = dynamic_cast<wxTextCtrl*>(editor->GetWindow());
    // GetCellEditor hands back a reference-counted editor, and DecRef releases that reference once
    // its window has been taken.
    editor->DecRef();
    if (text != nullptr)
        text->SetFocus();
    return text;
}

// Whether the keyboard focus is in `control` or one of its inner windows.
bool HasFocusIn(wxWindow* control)
{
    wxWindow* focus = wxWindow::FindFocus();
    // The descendant test covers inner windows, such as the grid's own child window, that take the
    // focus on the control's behalf.
    return focus != nullptr && (focus == control || control->IsDescendant(focus));
}

// Shows the page, puts the focus into a control of it and presses Escape on the keyboard
// of the X server; returns once the dialog has ended, or when it did not within the bound.
void PressEscape(
    const std::string& display, wxDialog& dialog, wxNotebook& notebook, size_t page, FocusIn where)
{
    // A bound for a loaded machine: every wait ends as soon as the window has caught up.
    const auto settled = [](const std::function<bool()>& done) {
        // Pending events are processed on each poll, and the wait stops as soon as the condition
        // holds or 30 seconds pass.
        return NbWaitUntil(
            [&] {
                NbLetWindowsSettle();
                return done();
            },
            std::chrono::seconds(30));
    };
    // The server can only focus a window that is mapped, so the dialog must be on screen first.
    ASSERT_TRUE(settled([&] { return dialog.IsShownOnScreen(); }));
    notebook.SetSelection(page);
    wxWindow* control = FocusControl(notebook.GetPage(page), where);
    ASSERT_NE(control, nullptr);
    // The server gives the dialog the keyboard, the toolkit gives it to the control.
    const std::string caption(dialog.GetTitle().utf8_str());
    const std::vector<unsigned long> windows
        = NbSearchWindows(display, { "--onlyvisible", "--name", "^" + caption + "$" });
    ASSERT_EQ(windows.size(), 1u);
    // With --sync, xdotool waits until the server reports the window focused.
    ASSERT_TRUE(NbXdotool(display, { "windowfocus", "--sync", std::to_string(windows[0]) }));
    // The toolkit must have moved the focus into the control before the key is sent, or Escape
    // would start elsewhere.
    ASSERT_TRUE(settled([&] { return HasFocusIn(control); }));
    ASSERT_TRUE(NbXdotool(display, { "key", "Escape" }));
    // A dialog that is no longer modal has ended.
    EXPECT_TRUE(settled([&] { return !dialog.IsModal(); })) << "Escape did not end the dialog";
}

// Escape as a user presses it: the key goes through the X server to the control that has
// the focus, and from there to whoever handles it.
TEST_F(EditDialogs, EscapeTypedWithTheFocusInAnyControlOfAnyPageCancelsAndWritesNothing)
{
    if (!NbRunningOnPrivateX())
        return; // a copy of this test ran on a private X server
    // DISPLAY names the X server that xdotool sends the key to.
    const std::string display = std::getenv("DISPLAY");
    for (Made& made : MakeAll()) {
        SCOPED_TRACE(made.Dialog->GetClassInfo()->GetClassName());
        // Each dialog is reached through NbPropertyNotebookDlg for its notebook. The reference
        // cast throws if a dialog is not of that class.
        wxNotebook* notebook = dynamic_cast<NbPropertyNotebookDlg&>(*made.Dialog).Notebook;
        const std::string before = Snapshot(*made.Entity);
        // The snapshot is taken before the edits, and every press must leave the entity as it was
        // then.
        made.EditEveryPage();
        for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
            // Every page except the user-properties page is a grid page.
            const bool grid
                = dynamic_cast<NbEntityUserPropertiesDlg*>(notebook->GetPage(page)) == nullptr;
            for (FocusIn where : grid ? std::vector { FocusIn::GridCell, FocusIn::TextControl }
                                      : std::vector { FocusIn::List }) {
                SCOPED_TRACE(testing::Message() << "page " << page << ", focus " << int(where));
                const int result = NbRunModal(*made.Dialog, [&](wxDialog& dialog) {
                    PressEscape(display, dialog, *notebook, page, where);
                    // If Escape did not end the dialog, it is ended with -1 here. The run then
                    // returns and the result check fails instead of waiting forever.
                    if (dialog.IsModal())
                        dialog.EndModal(-1);
                });
                // The same dialog runs modally once per page and focus place.
                EXPECT_EQ(result, wxID_CANCEL);
                EXPECT_EQ(Snapshot(*made.Entity), before);
            }
        }
        made.Dialog->Destroy();
    }
    // Each dialog's one list edit asks once, three dialogs in all. Escape must raise no message.
    EXPECT_EQ(Prompts.Asked.size(), 3u) << "the value prompts of the edits, nothing else";
}

TEST_F(EditDialogs, OkWritesEveryPageBack)
{
    std::vector<Made> all = MakeAll();
    // Only the interface dialog shows a message, and this one answer serves it.
    Prompts.MessageAnswers = { wxOK }; // the interface entity's library has no "south"
    for (Made& made : all) {
        const int result = NbRunModal(*made.Dialog, [&](wxDialog& dialog) {
            made.EditEveryPage();
            NbEndDialogAs(dialog, NbDialogEnd::OkButton);
        });
        EXPECT_EQ(result, wxID_OK);
    }
    NbEntity& plain = *all[0].Entity;
    EXPECT_EQ(plain.X, 1);
    EXPECT_EQ(plain.Z, 3);
    EXPECT_EQ(plain.GetPropertyInt("hp", 0), 42) << "hp is listed first";
    // The speed is compared exactly, so its first value of 1/3 must survive the dialog unchanged.
    EXPECT_EQ(plain.GetPropertyFloat("speed", 0), 1.0 / 3.0);
    auto& hero = static_cast<NbAnimateEntity&>(*all[1].Entity);
    EXPECT_EQ(hero.Layer, 3);
    EXPECT_EQ(hero.Action, "run");
    // The sequence is looked up by the name built from the prefix, the action and the direction.
    EXPECT_EQ(hero.CurrentSequence, hero.Library->FindSequence("hero run north"));
    auto& face = static_cast<NbInterfaceEntity&>(*all[2].Entity);
    EXPECT_EQ(face.Name, "other");
    EXPECT_EQ(face.Direction, "south");
    EXPECT_EQ(face.Alignment, 0);
    EXPECT_EQ(face.GetPropertyInt("hp", 0), 42);
    EXPECT_EQ(face.GetPropertyFloat("speed", 0), 1.0 / 3.0);
    // The list edits ask three times, plus the one message from the interface dialog.
    ASSERT_EQ(Prompts.Asked.size(), 1u + 3u) << "three value prompts and one message";
    for (Made& made : all)
        made.Dialog->Destroy();
}

TEST_F(EditDialogs, EachDialogCanBeShownAndPhotographed)
{
    for (Made& made : MakeAll()) {
        const wxString name = made.Dialog->GetClassInfo()->GetClassName();
        // An empty path means the picture was not saved.
        const std::string path = NbSaveScreenshot(*made.Dialog, std::string(name.utf8_str()));
        EXPECT_FALSE(path.empty()) << name;
        made.Dialog->Destroy();
        // This lets the destroyed dialog go before the next one is shown and photographed.
        NbLetWindowsSettle();
    }
}
} // namespace
