// The window side of the application object.
#include "shell/app_shell.h"

#include <algorithm>
#include <cassert>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/timer.h>

#include "core/app_core.h"
#include "core/latin1_text.h"
#include "engine/canvas_input.h"
#include "platform/display/display_mode.h"
#include "platform/display/screen_fit.h"
#include "render/renderer.h"
#include "shell/gl_canvas.h"
#include "shell/main_frame.h"

namespace {
NbAppShell* CurrentShell = nullptr;

const char* const NoFullScreenText = "The Fullscreen Mode Is Not Supported By\nYour Video Card.";

wxDialog* FindModalDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}
} // namespace

NbAppShell::NbAppShell()
{
    assert(CurrentShell == nullptr && "one shell at a time");
    CurrentShell = this;
}

NbAppShell::~NbAppShell()
{
    if (CurrentShell == this)
        CurrentShell = nullptr;
}

NbAppShell& GetAppShell()
{
    assert(CurrentShell != nullptr);
    return *CurrentShell;
}

bool HasAppShell()
{
    return CurrentShell != nullptr;
}

NbGLCanvas* NbAppShell::CreateMainWindow(wxWindow* /*parent*/, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size)
{
    GameSize = size;
    WindowPosition = position;
    Frame = new NbMainFrame(nullptr, id, title, position, size, 0);
    Canvas = new NbGLCanvas(Frame, NbGLCanvas::IdCanvas, wxPoint(0, 0), size);
    Frame->SetCursor(wxCursor(wxCURSOR_BLANK));

    // The switch is tried whatever the "FullScreen" setting says. Where the display does
    // not really take the game's size, the game still runs at it, its picture scaled to
    // the full screen.
    if (!DisplayModes)
        DisplayModes = NbOpenDisplayModes();
    NbFullScreenOutcome outcome
        = NbSwitchToFullScreenMode(*DisplayModes, size.GetWidth(), size.GetHeight());
    ShowsScaled
        = outcome.Result != NbFullScreenResult::ModeSwitched || !DisplayModes->SwitchesForReal();
    if (ShowsScaled)
        Canvas->SetGameSize(size);
    FillScreen();
    Frame->ShowFullScreen(true, wxFULLSCREEN_ALL);
    Frame->Show();
    return Canvas;
}

void NbAppShell::FillScreen()
{
    // Without a window manager the toolkit makes a full-screen frame a pixel larger than
    // the screen each way, behind the back of its own size bookkeeping. Once the server
    // has done so the frame is fitted to the screen, and the canvas fills the frame but
    // never reaches past the screen, whatever size the toolkit still believes the frame has.
    Frame->Bind(wxEVT_SIZE, [frame = Frame, canvas = Canvas](wxSizeEvent& event) {
        if (!frame->IsFullScreen()) {
            event.Skip();
            return;
        }
        const int display = wxDisplay::GetFromWindow(frame);
        const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetGeometry();
        const wxSize size = event.GetSize();
        if (size == screen.GetSize() + wxSize(1, 1))
            NbFitOversizedFullScreenWindows();
        canvas->SetSize(0, 0, std::min(size.GetWidth(), screen.GetWidth()),
            std::min(size.GetHeight(), screen.GetHeight()));
    });
}

void NbAppShell::ShowAsWindow()
{
    ShowsScaled = false;
    Canvas->SetGameSize(wxDefaultSize);
    Frame->ShowFullScreen(false);
    Frame->SetSize(wxRect(WindowPosition, GameSize));
    GetAppCore().ShowMessage(NoFullScreenText, "Message", wxOK | wxCENTRE);
}

bool NbAppShell::InitGraphics()
{
    if (!Canvas)
        return false;
    NbRenderer& renderer = GetRenderer();
    if (!renderer.InitGL(Canvas, GameSize.GetWidth(), GameSize.GetHeight()))
        return false;
    if (ShowsScaled) {
        const int display = wxDisplay::GetFromWindow(Frame);
        const wxSize screen
            = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetGeometry().GetSize();
        // Only where the picture cannot be drawn offscreen is full screen out of reach.
        if (screen != GameSize
            && !renderer.ScaleToWindow(GameSize.GetWidth(), GameSize.GetHeight()))
            ShowAsWindow();
    }
    FitPicture();
    return true;
}

void NbAppShell::FitPicture()
{
    NbRenderer& renderer = GetRenderer();
    if (!Canvas || renderer.Canvas() != Canvas)
        return;
    const wxSize window = Canvas->WindowSize();
    if (!ShowsScaled) {
        renderer.StopScaling();
        renderer.SetViewport(window.GetWidth(), window.GetHeight());
        return;
    }
    renderer.SetViewport(GameSize.GetWidth(), GameSize.GetHeight());
    if (window == GameSize)
        renderer.StopScaling();
    else
        renderer.ScaleToWindow(window.GetWidth(), window.GetHeight());
}

NbGLCanvas* NbAppShell::CreateMainWindowFromSettings()
{
    const NbAppCore& app = GetAppCore();
    return CreateMainWindow(nullptr, wxID_ANY, NbFromLatin1(app.AppTitle),
        wxPoint(app.StartX, app.StartY), wxSize(app.SizeX, app.SizeY));
}

void NbAppShell::DestroyMainWindow()
{
    if (Frame)
        Frame->Destroy();
    Canvas = nullptr;
    Frame = nullptr;
}

void NbAppShell::DestroyCanvasAndFrame()
{
    if (Canvas)
        Canvas->Destroy();
    if (Frame)
        Frame->Destroy();
    Canvas = nullptr;
    Frame = nullptr;
}

bool NbAppShell::RenderTick()
{
    const NbAppCore& app = GetAppCore();
    if (app.Suspended || app.Drawing)
        return true;
    DrawFrame();
    return true;
}

void NbAppShell::IdleRedraw()
{
    // The loop draws each frame itself. While it switches levels the toolkit's yield runs
    // idle handlers too, and a frame drawn then would show the old level cleared or the new
    // one half read: the old picture stays until the new level's first frame.
    if (Input && (Input->LevelRunning() || Input->LoopRunning()))
        return;
    if (Input)
        Input->SetRedraw();
    const NbAppCore& app = GetAppCore();
    if (!app.Suspended && !app.Drawing)
        DrawFrame();
}

void NbAppShell::DrawFrame()
{
    NbAppCore& app = GetAppCore();
    app.Drawing = 1;
    // Colour and depth in one clear, in play as in the editor: what a level does not cover
    // shows its background colour (the clear colour its load set), not earlier frames or
    // whatever a driver leaves in a swapped back buffer.
    NbRenderer& renderer = GetRenderer();
    renderer.Clear(true);
    if (Input)
        Input->RenderFrame();
    renderer.Present();
    app.Drawing = 0;
}

void NbAppShell::RequestOrderlyClose()
{
    // The frame may go only once no modal loop runs above it on the stack. Every modal
    // dialog is cancelled: an engine dialog changes nothing then, a message box answers
    // Cancel. The close waits until their loops have returned.
    wxDialog* modal = FindModalDialog();
    if (modal)
        modal->EndModal(wxID_CANCEL);
    if (modal || MessageBoxesOpen > 0) {
        if (!CloseRetry) {
            CloseRetry = std::make_unique<wxTimer>();
            CloseRetry->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RequestOrderlyClose(); });
        }
        if (!CloseRetry->IsRunning())
            CloseRetry->Start(50);
        return;
    }
    if (CloseRetry)
        CloseRetry->Stop();
    // One close: requests that follow the first find it under way.
    if (Frame && !CloseSent) {
        CloseSent = true;
        Frame->Close(true);
    } else if (!Frame && wxTheApp)
        wxTheApp->ExitMainLoop();
    // The request came from outside the window system: without this the toolkit would
    // leave the frame's deletion, and so the end of the program, to the next window event.
    wxWakeUpIdle();
}

void NbAppShell::RestoreDisplayMode()
{
    if (DisplayModes)
        DisplayModes->Restore();
}
