// Driving editor windows in tests.
#include "tests/editor/window_driver.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "tests/support/child_process.h"

int NbRunModal(wxDialog& dialog, const std::function<void(wxDialog&)>& step)
{
    // A bound for a machine under load, not a timing: the steps end the dialog at once.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        ADD_FAILURE() << "the dialog was still open after the steps ran";
        if (dialog.IsModal())
            dialog.EndModal(-1);
    });
    guard.StartOnce(60000);
    wxTheApp->CallAfter([&dialog, step] { step(dialog); });
    const int result = dialog.ShowModal();
    guard.Stop();
    return result;
}

void NbEndDialogAs(wxDialog& dialog, NbDialogEnd how)
{
    switch (how) {
    case NbDialogEnd::OkButton: {
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        if (ok == nullptr) {
            ADD_FAILURE() << "no OK button";
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->ProcessWindowEvent(click);
        break;
    }
    case NbDialogEnd::Escape: {
        // What the toolkit sends the dialog first for a key pressed in it.
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(key);
        break;
    }
    case NbDialogEnd::CloseBox:
        // The close box asks for a close that may be refused.
        dialog.Close(false);
        break;
    }
}

namespace {
wxString TextOf(wxWindow* window)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return text->GetValue();
    if (auto* choice = dynamic_cast<wxChoice*>(window))
        return choice->GetStringSelection();
    return window->GetLabel();
}
} // namespace

wxWindow* NbFindControl(wxWindow* root, int id, const wxClassInfo* kind, const char* text)
{
    if (root->GetId() == id && root->IsKindOf(kind)
        && (text == nullptr || TextOf(root) == wxString::FromUTF8(text)))
        return root;
    for (wxWindow* child : root->GetChildren())
        if (wxWindow* found = NbFindControl(child, id, kind, text))
            return found;
    return nullptr;
}

void NbLetWindowsSettle()
{
    // The tests run outside any event loop: lend the toolkit one while it catches up,
    // unless a modal loop is already running.
    std::unique_ptr<wxGUIEventLoop> loop;
    std::unique_ptr<wxEventLoopActivator> active;
    if (wxEventLoopBase::GetActive() == nullptr) {
        loop = std::make_unique<wxGUIEventLoop>();
        active = std::make_unique<wxEventLoopActivator>(loop.get());
    }
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (wxEventLoopBase::GetActive()->Pending())
            wxEventLoopBase::GetActive()->Dispatch();
        wxTheApp->ProcessIdle();
    }
}

std::string NbSaveScreenshot(wxWindow& window, const std::string& name)
{
    window.Show();
    window.Raise();
    // The window is drawn by the event loop once the server has mapped it.
    NbWaitUntil(
        [&window] {
            NbLetWindowsSettle();
            return window.IsShownOnScreen();
        },
        std::chrono::seconds(30));
    window.Refresh();
    window.Update();
    NbLetWindowsSettle();

    const wxRect rect = window.GetScreenRect();
    if (rect.width <= 0 || rect.height <= 0)
        return std::string();
    const std::filesystem::path folder(NB_EDITOR_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    std::filesystem::remove(file);
    // The X server's own picture of the screen, cut to the window: what a user would see.
    const std::string crop = std::to_string(rect.width) + "x" + std::to_string(rect.height) + "+"
        + std::to_string(rect.x) + "+" + std::to_string(rect.y);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    // GTK draws on its frame clock, a moment after the window is mapped: take pictures
    // until one shows the window drawn (not the server's black background).
    const bool drawn = NbWaitUntil(
        [&] {
            NbLetWindowsSettle();
            NbChildOptions options;
            options.Args = { "import", "-window", "root", "-crop", crop, "+repage", file.string() };
            const NbProgramResult result = NbRunProgram(options, std::chrono::seconds(60));
            if (!result.Finished || result.ExitCode != 0)
                return false;
            wxImage picture;
            if (!picture.LoadFile(file.string(), wxBITMAP_TYPE_PNG))
                return false;
            const unsigned char* rgb = picture.GetData();
            const size_t bytes = size_t(picture.GetWidth()) * picture.GetHeight() * 3;
            size_t lit = 0;
            for (size_t i = 0; i < bytes; ++i)
                lit += rgb[i] != 0 ? 1 : 0;
            return lit > bytes / 2;
        },
        std::chrono::seconds(60));
    if (!drawn)
        return std::string();
    return file.string();
}
