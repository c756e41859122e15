// The engine settings dialog as Alt+F9 opens it: it shows the application's settings and
// copies them back on OK only.
#include "tests/shell/shell_fixture.h"

namespace {
using SettingsDialog = ShellTest;

wxTextCtrl* Text(NbEngineSettingsDlg& dialog, int id)
{
    return static_cast<wxTextCtrl*>(dialog.FindWindow(id));
}

wxCheckBox* Box(NbEngineSettingsDlg& dialog, int id)
{
    return static_cast<wxCheckBox*>(dialog.FindWindow(id));
}

void Press(NbEngineSettingsDlg& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void PressEscape(NbEngineSettingsDlg& dialog)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

void EditEverything(NbEngineSettingsDlg& dialog)
{
    Text(dialog, NbEngineSettingsDlg::IdTitle)->ChangeValue("");
    Text(dialog, NbEngineSettingsDlg::IdVersion)->ChangeValue("abc");
    Text(dialog, NbEngineSettingsDlg::IdStartX)->ChangeValue("12abc");
    Text(dialog, NbEngineSettingsDlg::IdStartY)->ChangeValue("-3");
    Text(dialog, NbEngineSettingsDlg::IdSizeX)->ChangeValue("");
    Text(dialog, NbEngineSettingsDlg::IdSizeY)->ChangeValue(" 700");
    Box(dialog, NbEngineSettingsDlg::IdFullScreen)->SetValue(false);
    Box(dialog, NbEngineSettingsDlg::IdStartWithEditor)->SetValue(true);
}

struct Values {
    float Version;
    int32_t StartX, StartY, SizeX, SizeY, FullScreen, EditorMode;
    std::string Title;
};

Values Read(const NbAppCore& app)
{
    return { app.AppVersion, app.StartX, app.StartY, app.SizeX, app.SizeY, app.FullScreen,
        app.EditorMode, app.AppTitle };
}

void ExpectValues(const Values& actual, const Values& expected)
{
    EXPECT_EQ(actual.Version, expected.Version);
    EXPECT_EQ(actual.StartX, expected.StartX);
    EXPECT_EQ(actual.StartY, expected.StartY);
    EXPECT_EQ(actual.SizeX, expected.SizeX);
    EXPECT_EQ(actual.SizeY, expected.SizeY);
    EXPECT_EQ(actual.FullScreen, expected.FullScreen);
    EXPECT_EQ(actual.EditorMode, expected.EditorMode);
    EXPECT_EQ(actual.Title, expected.Title);
}

TEST_F(SettingsDialog, ShowsTheSettingsAndCopiesThemBackOnOkOnly)
{
    OpenWindow();
    const Values start { 1.25f, 5, 6, 640, 480, 2, 0, "Game" };
    const Values unchanged { 1.25f, 5, 6, 640, 480, 2, 0, "Game" };
    const struct {
        const char* Name;
        bool ByMenu;
        std::function<void(NbEngineSettingsDlg&)> Act;
        Values Expected;
    } cases[] = {
        { "OK without a change (full screen is stored as 1)", false,
            [](NbEngineSettingsDlg& d) { Press(d, wxID_OK); },
            { 1.25f, 5, 6, 640, 480, 1, 0, "Game" } },
        { "OK after editing every field", false,
            [](NbEngineSettingsDlg& d) {
                EditEverything(d);
                Press(d, wxID_OK);
            },
            { 0.0f, 12, -3, 0, 700, 0, 1, "" } },
        { "a version with letters after it", true,
            [](NbEngineSettingsDlg& d) {
                Text(d, NbEngineSettingsDlg::IdVersion)->ChangeValue("2.5beta");
                Press(d, wxID_OK);
            },
            { 2.5f, 5, 6, 640, 480, 1, 0, "Game" } },
        { "Cancel", false,
            [](NbEngineSettingsDlg& d) {
                EditEverything(d);
                Press(d, wxID_CANCEL);
            },
            unchanged },
        { "Escape", false,
            [](NbEngineSettingsDlg& d) {
                EditEverything(d);
                PressEscape(d);
            },
            unchanged },
        { "the close box", false,
            [](NbEngineSettingsDlg& d) {
                EditEverything(d);
                d.Close();
            },
            unchanged },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Core.AppVersion = start.Version;
        Core.StartX = start.StartX;
        Core.StartY = start.StartY;
        Core.SizeX = start.SizeX;
        Core.SizeY = start.SizeY;
        Core.FullScreen = start.FullScreen;
        Core.EditorMode = start.EditorMode;
        Core.AppTitle = start.Title;

        std::vector<std::string> shown;
        SettingsDialogDriver driver([&](NbEngineSettingsDlg& dialog) {
            for (int id : { NbEngineSettingsDlg::IdTitle, NbEngineSettingsDlg::IdVersion,
                     NbEngineSettingsDlg::IdStartX, NbEngineSettingsDlg::IdStartY,
                     NbEngineSettingsDlg::IdSizeX, NbEngineSettingsDlg::IdSizeY })
                shown.push_back(Text(dialog, id)->GetValue().ToStdString());
            shown.push_back(
                Box(dialog, NbEngineSettingsDlg::IdFullScreen)->GetValue() ? "ticked" : "clear");
            shown.push_back(Box(dialog, NbEngineSettingsDlg::IdStartWithEditor)->GetValue()
                    ? "ticked"
                    : "clear");
            c.Act(dialog);
        });
        if (c.ByMenu) {
            wxCommandEvent open(wxEVT_MENU, NbMainFrame::IdEngineSettings);
            Shell.Frame->GetEventHandler()->ProcessEvent(open);
        } else {
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = WXK_F9;
            key.m_altDown = true;
            Shell.Canvas->GetEventHandler()->ProcessEvent(key);
        }
        ASSERT_TRUE(driver.Acted);
        EXPECT_EQ(shown,
            (std::vector<std::string> {
                "Game", " 1.25", "5", "6", "640", "480", "ticked", "clear" }));
        ExpectValues(Read(Core), c.Expected);
        EXPECT_EQ(wxWindow::FindWindowById(NbEngineSettingsDlg::IdDialog), nullptr)
            << "the dialog is gone";
    }
    EXPECT_TRUE(Input.GameCalls().empty()) << "the game saw none of it";
}
} // namespace
