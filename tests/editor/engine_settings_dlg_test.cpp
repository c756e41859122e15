// The engine settings dialog on its own: two-step construction with its defaults, and its
// twenty items laid out as ten rows of label and field.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "editor/engine_settings_dlg.h"

namespace {
// The default constructor must not make a native window, so GetHandle stays null until Create
// runs. After Create, the test expects the window name "dialog", the block-events extra style and
// the default field values.
TEST(EngineSettingsDlg, TheDefaultConstructorMakesNoWindowUntilCreate)
{
    NbEngineSettingsDlg dialog;
    EXPECT_FALSE(dialog.GetHandle());
    ASSERT_TRUE(
        dialog.Create(nullptr, NbEngineSettingsDlg::IdDialog, "Engine Settings", wxPoint(0, 0),
            wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER));
    EXPECT_TRUE(dialog.GetHandle());
    EXPECT_EQ(dialog.GetName(), "dialog");
    // wxWS_EX_BLOCK_EVENTS stops command events from the dialog's controls at the dialog instead
    // of passing them on to its parent.
    EXPECT_TRUE(dialog.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    EXPECT_EQ(dialog.Title, "Gorvash");
    EXPECT_EQ(dialog.Version, "1.0");
    EXPECT_EQ(dialog.SizeX, 800);
    EXPECT_EQ(dialog.SizeY, 600);
    EXPECT_TRUE(dialog.StartWithEditor);
    EXPECT_FALSE(dialog.FullScreen);
    // The class must be registered with wxWidgets' run-time type information under its own name.
    // The name is compared as a wide string because that is the character type GetClassName
    // returns here.
    EXPECT_STREQ(dialog.GetClassInfo()->GetClassName(), L"NbEngineSettingsDlg");
}

TEST(EngineSettingsDlg, TwentyItemsMakeTenRowsOfLabelAndField)
{
    NbEngineSettingsDlg dialog(nullptr, NbEngineSettingsDlg::IdDialog, "Engine Settings",
        wxPoint(0, 0), wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    // The dialog's top sizer must be a flex grid. With two columns, its twenty items fill 20 / 2 =
    // 10 rows.
    auto* grid = dynamic_cast<wxFlexGridSizer*>(dialog.GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetItemCount(), 20u);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetEffectiveRowsCount(), 10);

    // Each field sits right of its label, on the same line, in creation (tab) order.
    const int fields[] = { NbEngineSettingsDlg::IdTitle, NbEngineSettingsDlg::IdVersion,
        NbEngineSettingsDlg::IdStartX, NbEngineSettingsDlg::IdStartY, NbEngineSettingsDlg::IdSizeX,
        NbEngineSettingsDlg::IdSizeY };
    const char* initial[] = { "Gorvash", "1.0", "0", "0", "800", "600" };
    // This starts below any real window top, so the first field, at 0 or lower, passes the
    // strictly-greater check.
    int lastY = -1;
    // Only the first six rows hold text fields. The check boxes are found by id below, and the
    // buttons by position.
    for (size_t row = 0; row < 6; ++row) {
        wxWindow* label = grid->GetItem(row * 2)->GetWindow();
        wxWindow* field = grid->GetItem(row * 2 + 1)->GetWindow();
        ASSERT_TRUE(label && field);
        EXPECT_EQ(field->GetId(), fields[row]);
        EXPECT_EQ(static_cast<wxTextCtrl*>(field)->GetValue(), initial[row]);
        // The label's right edge must lie left of the field's left edge, so the two sit side by
        // side rather than stacked.
        EXPECT_LT(label->GetRect().GetRight(), field->GetRect().GetLeft());
        // Field tops must strictly increase, which puts each row below the one before it.
        EXPECT_GT(field->GetRect().GetTop(), lastY);
        lastY = field->GetRect().GetTop();
    }
    EXPECT_TRUE(static_cast<wxCheckBox*>(dialog.FindWindow(NbEngineSettingsDlg::IdStartWithEditor))
                    ->GetValue());
    EXPECT_FALSE(
        static_cast<wxCheckBox*>(dialog.FindWindow(NbEngineSettingsDlg::IdFullScreen))->GetValue());
    // Items 18 and 19 are the last row (9 × 2 and 9 × 2 + 1), and they must hold OK and Cancel in
    // that order.
    auto* ok = dynamic_cast<wxButton*>(grid->GetItem(18)->GetWindow());
    auto* cancel = dynamic_cast<wxButton*>(grid->GetItem(19)->GetWindow());
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->GetId(), wxID_OK);
    EXPECT_EQ(cancel->GetId(), wxID_CANCEL);
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
}
} // namespace
