// The small editor windows: their controls (ids, texts, kinds), how the dialogs without a
// Cancel button end, the script debugger's close question and Play bitmap, and the
// game-pad panel's fill and apply over the game's pad map.
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include "editor/entity_class_selection_dlg.h"
#include "editor/panels/game_pad_redefinition_dlg.h"
#include "editor/panels/movie_level_settings_wnd.h"
#include "editor/property_name_dlg.h"
#include "editor/script_debugger.h"
#include "engine/game.h"
#include "tests/editor/scripted_prompts.h"
#include "tests/editor/window_driver.h"
#include "tests/support/test_support.h"

namespace {
// This is the frame style shared by every dialog made in these tests.
const long DialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

// A top-level frame that hosts the panels, destroyed with the test.
struct Host {
    // Each Host makes its own parentless frame, so the panels made on it are destroyed with it.
    Host()
        : Frame(new wxFrame(nullptr, wxID_ANY, "host"))
    {
    }
    // Destroy on a top-level frame defers the deletion to idle time, so the children disappear
    // with the frame.
    ~Host() { Frame->Destroy(); }
    wxFrame* Frame;
};

// The class and base names as the toolkit's run-time class information reports them, and a factory
// that makes the window on a given parent.
struct WindowCase {
    const char* ClassName;
    const char* BaseName;
    std::function<wxWindow*(wxWindow* host)> Make;
};

const std::vector<WindowCase>& Windows()
{
    // The static list is built once, on the first call, and shared by both tests that walk it.
    static const std::vector<WindowCase> windows = {
        { "EntityClassSelectionDlg", "wxDialog",
            [](wxWindow* host) -> wxWindow* {
                return new EntityClassSelectionDlg(
                    host, wxID_ANY, "Class", wxDefaultPosition, wxDefaultSize, DialogStyle);
            } },
        { "NbMovieLevelSettingsWnd", "wxPanel",
            [](wxWindow* host) -> wxWindow* {
                return new NbMovieLevelSettingsWnd(
                    host, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
            } },
        { "NbPropertyNameDlg", "wxDialog",
            [](wxWindow* host) -> wxWindow* {
                // The property dialog is made with its own IdDialog id instead of wxID_ANY.
                return new NbPropertyNameDlg(host, NbPropertyNameDlg::IdDialog, "New property",
                    wxDefaultPosition, wxSize(400, 300), DialogStyle);
            } },
        { "NbScriptDebugger", "wxDialog",
            [](wxWindow* host) -> wxWindow* {
                return new NbScriptDebugger(
                    host, wxID_ANY, "Debugger", wxPoint(10, 10), wxSize(500, 400), DialogStyle);
            } },
        { "NbGamePadRedefinitionDlg", "wxPanel",
            [](wxWindow* host) -> wxWindow* {
                return new NbGamePadRedefinitionDlg(
                    host, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
            } },
    };
    return windows;
}

struct ControlCase {
    const char* Window;
    int Id;
    const wxClassInfo* Kind;
    const char* Text; // null: any
};

TEST(EditorWindows, EachWindowHoldsItsControlsWithTheirIdsTextsAndKinds)
{
    // A null text accepts any label. The two wxID_STATIC labels of the property dialog are told
    // apart only by their text.
    const ControlCase controls[] = {
        { "EntityClassSelectionDlg", 13201, wxCLASSINFO(wxChoice), "Animated Entity" },
        { "EntityClassSelectionDlg", wxID_OK, wxCLASSINFO(wxButton), "Select" },
        { "NbMovieLevelSettingsWnd", wxID_STATIC, wxCLASSINFO(wxStaticText), "Movie Name" },
        { "NbMovieLevelSettingsWnd", 10001, wxCLASSINFO(wxTextCtrl), "" },
        { "NbMovieLevelSettingsWnd", 13602, wxCLASSINFO(wxButton), "..." },
        { "NbPropertyNameDlg", wxID_STATIC, wxCLASSINFO(wxStaticText), "Name:" },
        { "NbPropertyNameDlg", wxID_STATIC, wxCLASSINFO(wxStaticText), "Index:" },
        { "NbPropertyNameDlg", 13401, wxCLASSINFO(wxTextCtrl), "" },
        { "NbPropertyNameDlg", 13402, wxCLASSINFO(wxSpinCtrl), nullptr },
        { "NbPropertyNameDlg", wxID_OK, wxCLASSINFO(wxButton), "OK" },
        { "NbScriptDebugger", 13901, wxCLASSINFO(wxSplitterWindow), nullptr },
        { "NbScriptDebugger", 13902, wxCLASSINFO(wxTreeCtrl), nullptr },
        { "NbScriptDebugger", 13903, wxCLASSINFO(wxSplitterWindow), nullptr },
        { "NbScriptDebugger", 13904, wxCLASSINFO(wxListCtrl), nullptr },
        { "NbScriptDebugger", 13905, wxCLASSINFO(wxSplitterWindow), nullptr },
        { "NbScriptDebugger", 13906, wxCLASSINFO(wxGrid), nullptr },
        { "NbScriptDebugger", 13907, wxCLASSINFO(wxListBox), nullptr },
        { "NbScriptDebugger", 13908, wxCLASSINFO(wxToolBar), nullptr },
        { "NbGamePadRedefinitionDlg", 14001, wxCLASSINFO(wxGrid), nullptr },
    };
    Host host;
    for (const WindowCase& made : Windows()) {
        SCOPED_TRACE(made.ClassName);
        wxWindow* window = made.Make(host.Frame);
        ASSERT_NE(window, nullptr);
        // Class names are compared as wide strings; a null second base name means a single base
        // class.
        EXPECT_STREQ(window->GetClassInfo()->GetClassName(), wxString(made.ClassName).wc_str());
        EXPECT_STREQ(window->GetClassInfo()->GetBaseClassName1(), wxString(made.BaseName).wc_str());
        EXPECT_EQ(window->GetClassInfo()->GetBaseClassName2(), nullptr);
        // wxWS_EX_BLOCK_EVENTS keeps command events from travelling past the window to its parent.
        EXPECT_TRUE(window->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
        for (const ControlCase& control : controls) {
            // Only the controls listed for the window being checked are looked for.
            if (std::string(control.Window) != made.ClassName)
                continue;
            EXPECT_NE(NbFindControl(window, control.Id, control.Kind, control.Text), nullptr)
                << "control " << control.Id << " " << (control.Text ? control.Text : "");
        }
        window->Destroy();
    }
    NbLetWindowsSettle();
}

TEST(EditorWindows, OnlyTheGamePadPanelCanBeMadeByClassName)
{
    // Only a class registered for dynamic creation can be made from its name. unique_ptr owns the
    // result because no native window exists to destroy it.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("NbGamePadRedefinitionDlg"));
    ASSERT_NE(made, nullptr);
    auto* panel = dynamic_cast<NbGamePadRedefinitionDlg*>(made.get());
    ASSERT_NE(panel, nullptr);
    // A null handle shows that the object has no native window until Create is called.
    EXPECT_FALSE(panel->GetHandle()) << "made without a window until Create";
    for (const char* other : { "EntityClassSelectionDlg", "NbMovieLevelSettingsWnd",
             "NbPropertyNameDlg", "NbScriptDebugger" })
        EXPECT_EQ(wxCreateDynamicObject(other), nullptr) << other;
}

TEST(EditorWindows, TheClassChoiceListsTheThreeClassesWithAnimatedSelected)
{
    EntityClassSelectionDlg dialog(
        nullptr, wxID_ANY, "Class", wxDefaultPosition, wxDefaultSize, DialogStyle);
    ASSERT_NE(dialog.ClassChoice, nullptr);
    ASSERT_EQ(dialog.ClassChoice->GetCount(), 3u);
    EXPECT_EQ(dialog.ClassChoice->GetString(0), "Entity");
    EXPECT_EQ(dialog.ClassChoice->GetString(1), "Animated Entity");
    EXPECT_EQ(dialog.ClassChoice->GetString(2), "Interface");
    // "Animated Entity" at index 1 is selected by default.
    EXPECT_EQ(dialog.ClassChoice->GetSelection(), 1);
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
}

TEST(EditorWindows, ThePropertyNameDialogPairsEachLabelWithItsFieldOnOneLine)
{
    NbPropertyNameDlg dialog(nullptr, NbPropertyNameDlg::IdDialog, "New property",
        wxDefaultPosition, wxSize(400, 300), DialogStyle);
    // The dialog's sizer is a two-column flexible grid with six items in three rows, and items 1
    // and 3 are the name field and the index field.
    auto* grid = dynamic_cast<wxFlexGridSizer*>(dialog.GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetItemCount(), 6u);
    EXPECT_EQ(grid->GetEffectiveRowsCount(), 3);
    EXPECT_EQ(grid->GetItem(size_t(1))->GetWindow(), dialog.NameField);
    EXPECT_EQ(grid->GetItem(size_t(3))->GetWindow(), dialog.IndexField);
    EXPECT_EQ(dialog.IndexField->GetMin(), 0);
    // The index spin control allows values from 0 to 1000.
    EXPECT_EQ(dialog.IndexField->GetMax(), 1000);
    EXPECT_NE(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK)) << "OK is not the default";
    EXPECT_NE(dialog.GetSize(), wxSize(400, 300)) << "fitted to its controls";
}

// The two dialogs without a Cancel button end with Cancel for Escape and the close box,
// and keep what the user set.
TEST(EditorWindows, DialogsWithoutCancelEndWithCancelOnEscapeAndClose)
{
    struct Case {
        NbDialogEnd How;
        int Expected;
    };
    // Only the OK button returns wxID_OK; Escape and the close box both return wxID_CANCEL.
    const Case cases[] = {
        { NbDialogEnd::OkButton, wxID_OK },
        { NbDialogEnd::Escape, wxID_CANCEL },
        { NbDialogEnd::CloseBox, wxID_CANCEL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.How));
        {
            EntityClassSelectionDlg dialog(
                nullptr, wxID_ANY, "Class", wxDefaultPosition, wxDefaultSize, DialogStyle);
            // NbRunModal runs the callback while the dialog is modal, and the callback ends it in
            // the chosen way.
            const int result = NbRunModal(dialog, [&](wxDialog&) {
                dialog.ClassChoice->SetSelection(2);
                NbEndDialogAs(dialog, c.How);
            });
            EXPECT_EQ(result, c.Expected);
            // A selection made before the dialog ends is kept even when the result is Cancel.
            EXPECT_EQ(dialog.ClassChoice->GetSelection(), 2);
        }
        {
            NbPropertyNameDlg dialog(nullptr, NbPropertyNameDlg::IdDialog, "New property",
                wxDefaultPosition, wxSize(400, 300), DialogStyle);
            dialog.NameField->SetValue("tag");
            dialog.IndexField->SetValue(2);
            const int result = NbRunModal(dialog, [&](wxDialog&) { NbEndDialogAs(dialog, c.How); });
            EXPECT_EQ(result, c.Expected);
            EXPECT_EQ(dialog.NameField->GetValue(), "tag");
            EXPECT_EQ(dialog.IndexField->GetValue(), 2);
        }
    }
}

TEST(EditorWindows, TheDebuggerAsksBeforeClosingAndStaysOpenOnNo)
{
    NbScriptedPrompts prompts;
    NbScriptDebugger* debugger = new NbScriptDebugger(
        nullptr, wxID_ANY, "Debugger", wxPoint(10, 10), wxSize(500, 400), DialogStyle);
    debugger->Show();
    NbLetWindowsSettle();

    // A queued No makes the close question refuse, so Close(false) returns false.
    prompts.MessageAnswers = { wxNO };
    EXPECT_FALSE(debugger->Close(false)) << "No refuses the close";
    EXPECT_TRUE(debugger->IsShown());
    ASSERT_EQ(prompts.Asked.size(), 1u);
    EXPECT_EQ(prompts.Asked[0].Text, "Close Debugger window?");
    EXPECT_EQ(prompts.Asked[0].Caption, "ScriptDebugger");
    // Masking the style with both flags shows that the question offers Yes and No without an OK
    // button.
    EXPECT_EQ(prompts.Asked[0].Style & (wxYES_NO | wxOK), wxYES_NO);

    prompts.MessageAnswers = { wxYES };
    EXPECT_TRUE(debugger->Close(false));
    EXPECT_FALSE(debugger->IsShown()) << "the dialog's own close handling hid it";
    EXPECT_EQ(prompts.Asked.size(), 2u);

    // A close that cannot be refused is not asked about.
    debugger->Show();
    // Close(true) cannot be vetoed, so no question is asked and the count stays at 2.
    EXPECT_TRUE(debugger->Close(true));
    EXPECT_EQ(prompts.Asked.size(), 2u);
    debugger->Destroy();
    NbLetWindowsSettle();
}

TEST(EditorWindows, TheDebuggerKeepsItsSizeAndShowsAnEmptyFiveByTwoGrid)
{
    NbScriptDebugger debugger(
        nullptr, wxID_ANY, "Debugger", wxPoint(10, 10), wxSize(500, 400), DialogStyle);
    EXPECT_EQ(debugger.GetSize(), wxSize(500, 400));
    ASSERT_NE(debugger.Grid, nullptr);
    EXPECT_EQ(debugger.Grid->GetNumberRows(), 5);
    EXPECT_EQ(debugger.Grid->GetNumberCols(), 2);
    // The grid has fixed sizes of 50 for the column width and 25 for the row height, with letter
    // column labels.
    EXPECT_EQ(debugger.Grid->GetColSize(0), 50);
    EXPECT_EQ(debugger.Grid->GetRowSize(0), 25);
    EXPECT_EQ(debugger.Grid->GetColLabelValue(1), "B");
    EXPECT_EQ(debugger.Grid->GetCellValue(4, 1), "");
    EXPECT_EQ(debugger.Tree->GetCount(), 0u);
    EXPECT_EQ(debugger.List->GetItemCount(), 0);
    EXPECT_EQ(debugger.ListBox->GetCount(), 0u);
    auto* tools = dynamic_cast<wxToolBar*>(debugger.FindWindow(NbScriptDebugger::IdToolBar));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->GetToolsCount(), 1u);
    EXPECT_NE(tools->FindById(NbScriptDebugger::IdPlay), nullptr);
}

TEST(EditorWindows, OnlyPlayBmpSpelledExactlyGivesTheSixteenPixelPlayBitmap)
{
    NbScriptDebugger debugger;
    // The bitmap is found only under this exact name.
    const wxBitmap play = debugger.GetBitmapResource("Play.bmp");
    ASSERT_TRUE(play.IsOk());
    EXPECT_EQ(play.GetWidth(), 16);
    EXPECT_EQ(play.GetHeight(), 16);
    // A shape, not a flat square: the middle is drawn in another colour than the corner.
    const wxImage image = play.ConvertToImage();
    EXPECT_FALSE(image.HasAlpha() || image.HasMask()) << "no colour is transparent";
    // The blue channel at (6, 7) differs from the corner's, so the bitmap is not a single flat
    // colour.
    EXPECT_NE(image.GetBlue(6, 7), image.GetBlue(0, 0));
    // Another letter case, a trailing space, an empty name or another file name all give an
    // invalid bitmap, and asking for an icon with the right name fails as well.
    for (const char* other : { "play.bmp", "PLAY.BMP", "Play.bmp ", "", "Stop.bmp" })
        EXPECT_FALSE(debugger.GetBitmapResource(other).IsOk()) << '"' << other << '"';
    EXPECT_FALSE(debugger.GetIconResource("Play.bmp").IsOk());
}

// ---- the game-pad panel over a game's pad map

class GamePadPanel : public ::testing::Test {
protected:
    // Members are built in order: the working directory moves into Dir before the game exists, so
    // its settings file is read and written there. Being declared last, Window is destroyed first.
    NbTestAppCore Core;
    NbTempDir Dir;
    NbScopedWorkingDirectory InDir { Dir.Path() };
    NbGame Game;
    Host Window;

    NbGamePadRedefinitionDlg* MakePanel()
    {
        return new NbGamePadRedefinitionDlg(
            Window.Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    }
};

TEST_F(GamePadPanel, TheDefaultMapShowsTenSlotsWithTheirStoredKeyCodes)
{
    // The default map has ten slots named GamePad01 to GamePad10, with key codes 342 to 351.
    Game.ResetGameSettings();
    NbGamePadRedefinitionDlg* panel = MakePanel();
    panel->FillFromSettings();
    wxGrid& grid = *panel->Grid;
    ASSERT_EQ(grid.GetNumberRows(), 10);
    EXPECT_EQ(grid.GetColLabelValue(0), "Settings");
    EXPECT_EQ(grid.GetColLabelValue(1), "Value");
    EXPECT_EQ(grid.GetRowLabelSize(), 0);
    EXPECT_EQ(grid.GetCellValue(0, 0), "GamePad01");
    EXPECT_EQ(grid.GetCellValue(0, 1), "342");
    EXPECT_EQ(grid.GetCellValue(9, 0), "GamePad10");
    EXPECT_EQ(grid.GetCellValue(9, 1), "351");
    for (int row = 0; row < 10; ++row) {
        EXPECT_TRUE(grid.IsReadOnly(row, 0));
        EXPECT_FALSE(grid.IsReadOnly(row, 1));
    }
}

TEST_F(GamePadPanel, ApplyingReadsTheLeadingNumberOfEachValueCell)
{
    struct Case {
        const char* Text;
        int32_t Key;
    };
    // The value cells follow the same leading-integer rules as the EditorNumbers tests, so "1e3"
    // gives 1.
    const Case cases[] = {
        { "65", 65 },
        { "12ab", 12 },
        { "x", 0 },
        { "", 0 },
        { "  -7", -7 },
        { "+316", 316 },
        { "99999999999", INT32_MAX },
        { "-99999999999", INT32_MIN },
        { "1e3", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Game.ResetGameSettings();
        // Names and buttons are copied so the test can show that apply writes only the keys.
        const std::vector<std::string> names = Game.PadNames;
        const std::vector<int32_t> buttons = Game.PadButtons;
        NbGamePadRedefinitionDlg* panel = MakePanel();
        panel->FillFromSettings();
        panel->Grid->SetCellValue(3, 1, c.Text);
        panel->ApplyToSettings();
        for (int slot = 0; slot < 10; ++slot)
            EXPECT_EQ(Game.PadKeys[slot], slot == 3 ? c.Key : 342 + slot) << "slot " << slot;
        EXPECT_EQ(Game.PadNames, names);
        EXPECT_EQ(Game.PadButtons, buttons);
        panel->Destroy();
    }
}

TEST_F(GamePadPanel, ApplyingBeforeFillingChangesNothing)
{
    Game.ResetGameSettings();
    const std::vector<int32_t> keys = Game.PadKeys;
    NbGamePadRedefinitionDlg* panel = MakePanel();
    // Without FillFromSettings, ApplyToSettings leaves the keys untouched.
    panel->Grid->SetCellValue(0, 1, "65");
    panel->ApplyToSettings();
    EXPECT_EQ(Game.PadKeys, keys);
}

TEST_F(GamePadPanel, AThreeSlotMapFromTheSettingsFileShowsAndAppliesThreeRows)
{
    Game.ResetGameSettings();
    Game.PadNames = { "Jump", "", "Fire" };
    Game.PadButtons = { 1, 2, 3 };
    Game.PadKeys = { 32, 316, 65 };
    // The settings are saved to the file in Dir, so the reset reads back a map with three slots,
    // including an empty name.
    ASSERT_TRUE(Game.SaveSettings(NbGame::SettingsFileName));
    Game.ResetGameSettings(); // reads "Game.cnf" back
    ASSERT_EQ(Game.PadKeys.size(), 3u);

    NbGamePadRedefinitionDlg* panel = MakePanel();
    panel->FillFromSettings();
    ASSERT_EQ(panel->Grid->GetNumberRows(), 3);
    EXPECT_EQ(panel->Grid->GetCellValue(0, 0), "Jump");
    EXPECT_EQ(panel->Grid->GetCellValue(1, 1), "316");
    EXPECT_EQ(panel->Grid->GetCellValue(2, 0), "Fire");
    panel->Grid->SetCellValue(2, 1, "70");
    panel->ApplyToSettings();
    EXPECT_EQ(Game.PadKeys, (std::vector<int32_t> { 32, 316, 70 }));
    // The names keep their three entries, and the buttons keep their values.
    EXPECT_EQ(Game.PadNames.size(), 3u);
    EXPECT_EQ(Game.PadButtons, (std::vector<int32_t> { 1, 2, 3 }));
}

TEST_F(GamePadPanel, ARightClickOnACellTravelsOnAndChangesNothing)
{
    Game.ResetGameSettings();
    NbGamePadRedefinitionDlg* panel = MakePanel();
    panel->FillFromSettings();
    bool reachedLater = false;
    // The grid's handler calls Skip, so the click travels on to the panel's handler.
    panel->Grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [&](wxGridEvent& event) { event.Skip(); });
    panel->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [&](wxGridEvent& event) {
        reachedLater = true;
        event.Skip();
    });
    wxGridEvent click(panel->Grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, panel->Grid, 2, 1);
    panel->Grid->ProcessWindowEvent(click);
    EXPECT_TRUE(reachedLater);
    // Slot 2 still shows its default code of 344.
    EXPECT_EQ(panel->Grid->GetCellValue(2, 1), "344");
}

// Every small editor window built, shown and saved as a picture, so that a layout fault
// can be seen.
TEST(EditorWindows, EveryWindowCanBeShownAndPhotographed)
{
    NbTestAppCore core;
    NbGame game;
    game.ResetGameSettings();
    for (const WindowCase& made : Windows()) {
        SCOPED_TRACE(made.ClassName);
        auto* frame = new wxFrame(nullptr, wxID_ANY, made.ClassName);
        wxWindow* window = made.Make(frame);
        wxWindow* shown = window;
        // The game-pad panel is filled first, so its picture shows the rows.
        if (auto* panel = dynamic_cast<NbGamePadRedefinitionDlg*>(window))
            panel->FillFromSettings();
        // A top-level dialog is photographed by itself; a panel is placed at the frame's origin,
        // and the frame's client area is sized to the panel.
        if (window->IsTopLevel()) {
            shown = window;
        } else {
            frame->SetClientSize(window->GetSize());
            window->SetPosition(wxPoint(0, 0));
            shown = frame;
        }
        const std::string path = NbSaveScreenshot(*shown, made.ClassName);
        EXPECT_FALSE(path.empty());
        // A dialog is a separate top-level window, so it is destroyed on its own, in addition to
        // the frame.
        if (window->IsTopLevel())
            window->Destroy();
        frame->Destroy();
        NbLetWindowsSettle();
    }
}
} // namespace
