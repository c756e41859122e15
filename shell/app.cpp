// Start-up and shut-down of the program.
#include "shell/app.h"

#include <clocale>

#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/msgdlg.h> // with wxGenericMessageDialog
#include <wx/snglinst.h>
#include <wx/utils.h>

#include "core/latin1_text.h"
#include "core/termination.h"
#include "core/toolkit_log.h"
#include "natives/native_table.h"
#include "platform/display/close_request_watch.h"
#include "platform/display/connection_loss.h"
#include "platform/display/display_mode.h"
#include "render/renderer.h"
#include "shell/engine_settings.h"
#include "shell/exit_watchdog.h"
#include "shell/gl_canvas.h"
#include "shell/main_frame.h"
#include "shell/signal_policy.h"
#include "shell/single_instance.h"

namespace {

// How long the orderly close may take once a termination request has come; the
// sanitizers make every step of it several times slower.
#ifdef NB_SANITIZED
constexpr std::chrono::seconds CloseGrace(16);
#else
constexpr std::chrono::seconds CloseGrace(4);
#endif

// A line on standard error, with async-signal-safe calls only.
void Say(const char* line) noexcept
{
    size_t length = 0;
    while (line[length] != '\0')
        ++length;
    ssize_t ignored = write(STDERR_FILENO, line, length);
    (void)ignored;
}

// The main window destroyed by another client: the same close as the window manager's,
// said on standard error unless the program was ending anyway. The program destroys the
// window itself only once the frame object is gone; a window that goes while the frame is
// there went at another client's hands. Runs inside Xlib's reading of events: no X call.
void CloseOnDestroyedWindow() noexcept
{
    if (!HasAppShell() || GetAppShell().Frame == nullptr)
        return;
    if (!NbTerminationRequested())
        Say("nbengine: the main window was destroyed by another program; the game ends as "
            "when it is closed\n");
    NbAskForOrderlyClose();
}

// The game whose settings a lost display connection still writes; null before the game
// has read them and once the orderly close has written them.
NbGame* UnsavedGame = nullptr;

// The connection to the X server is gone, and with it everything the close would do on
// the display, the level's stop handlers among them (they draw). What needs no display is
// done: "Game.cnf" written, a display mode that was switched put back through a connection
// of its own. Runs inside Xlib: no X call.
void SaveOnLostDisplay() noexcept
{
    if (NbGame* game = UnsavedGame) {
        Say("nbengine: the connection to the display is lost; \"Game.cnf\" is written and the "
            "program ends\n");
        try {
            game->SaveSettings(NbGame::SettingsFileName);
        } catch (...) {
        }
    } else {
        Say("nbengine: the connection to the display is lost; the program ends\n");
    }
    NbRestoreDisplayModeAfterFault();
}

// The answer as the toolkit's message box function gives it.
int AnswerOf(int buttonId)
{
    switch (buttonId) {
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_OK:
        return wxOK;
    case wxID_HELP:
        return wxHELP;
    default:
        return wxCANCEL;
    }
}

} // namespace

NbApp::NbApp()
{
    // The one message function shows real boxes here. While one shows, its modal loop
    // runs above the frame, which an orderly close must not pull away. The box is a dialog
    // of the toolkit's own making rather than the window system's, so that a termination
    // request can end it (as Cancel) and close the program.
    SetMessageHandler([this](const wxString& text, const wxString& caption, long style) {
        ++MessageBoxesOpen;
        wxGenericMessageDialog box(nullptr, text, caption, style);
        const int answer = AnswerOf(box.ShowModal());
        --MessageBoxesOpen;
        return answer;
    });
}

NbApp::~NbApp() = default;

NbApp& GetApp()
{
    return *static_cast<NbApp*>(wxApp::GetInstance());
}

wxWindow* NbApp::CanvasWindow() const
{
    return Canvas;
}

void NbApp::SetStartupDefaults()
{
    StartX = 0;
    StartY = 0;
    AppVersion = 1.0f;
    SizeX = 800;
    SizeY = 600;
    EditorMode = 0;
    FullScreen = 0;
    AssertToFile = 0;
    CacheAnims = 0;
    AppTitle = NbToLatin1(GetAppName());
    Canvas = nullptr;
    Frame = nullptr;
    Suspended = 0;
    Drawing = 0;
    RenderMask = 0;
    EntityMaskSwitch = 1;
    TileMaskSwitch = 1;
    FinalVersion = 0;
}

bool NbApp::OnInit()
{
    // Toolkit log messages go to standard error: a log box of its own would hold the start
    // where neither the user's nor a termination request's close reaches.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    // Numbers are read and written in the C locale; GTK has just set the environment's.
    std::setlocale(LC_NUMERIC, "C");

    SetStartupDefaults();

    // One instance per application name (the settings are not read yet).
    InstanceChecker = NbClaimSingleInstance(NbFromLatin1(AppTitle));
    if (!InstanceChecker) {
        // Said to the user as the toolkit's log would have said it.
        ShowMessage(wxGetTranslation("Another program instance is already running, aborting."),
            GetAppDisplayName() + " Error", wxOK | wxICON_ERROR);
        return false;
    }

    Watchdog = std::make_unique<NbExitWatchdog>(CloseGrace, &NbRestoreDisplayModeAfterFault);
    Signals = std::make_unique<NbSignalPolicy>(
        [this] { RequestOrderlyClose(); }, &NbRestoreDisplayModeAfterFault);

    Config = NbOpenEngineSettingsFile();
    wxConfigBase::Set(Config);
    LoadEngineSettings();
    NbLoadTraceScriptDebugSetting(*this, *Config);

    // The data pack's index, when PackFileName names one; a damaged pack is reported and
    // every file is then read loose.
    ReadPackIndex();
    BeforeCreateWindow();

    CreateMainWindow(
        nullptr, wxID_ANY, NbFromLatin1(AppTitle), wxPoint(StartX, StartY), wxSize(SizeX, SizeY));

    // GL set-up needs the frame shown and realised, which CreateMainWindow has done.
    InitGraphics();
    // Closing the window is a termination request, also while a message box is open or a
    // script or a load keeps the thread busy (long work reads the window's events now
    // and then).
    if (Canvas
        && NbWatchCloseRequests(wxGetX11Display(), Canvas->GetXWindow(), &NbAskForOrderlyClose,
            &CloseOnDestroyedWindow))
        NbSetTerminationProbe(&NbReadCloseRequests);
    NbWhenDisplayConnectionLost(&SaveOnLostDisplay);
    // No joystick is normal; a usable one sends its button events to the canvas.
    Joystick = NbOpenFirstJoystick();
    if (Joystick->IsOk() && Canvas)
        Joystick->SetCapture(Canvas, 0);

    // Scripts bind the engine's natives from the first one loaded on.
    InstallScriptNatives();
    // The game's reset calibrates the joystick through the loop's host.
    Game.Engine.Host = &LoopHost;
    const bool gameReady = InitGameEngine();
    // The settings are read: "Game.cnf" is written at the end from here on, also when the
    // display is lost.
    UnsavedGame = &Game;
    // Without a game the window stays open, empty, until the user closes it.
    if (!gameReady) {
        ShowMessage("InitGameEngine Error!", "Message", wxOK | wxCENTRE);
        return true;
    }
    Input = &Game;
    if (!InitSoundEngine())
        ShowMessage("Sound Engine Error!", "Message", wxOK | wxCENTRE);

    wxBeginBusyCursor();
    Game.LoadStartLevel();
    wxEndBusyCursor();

    if (Frame)
        Frame->SetCursor(wxCursor(wxCURSOR_BLANK));

    Game.Engine.NbEngine::StartLevel();
    // Its one notification, inside the event loop, is the game loop, which runs for as long
    // as the level plays.
    Game.Engine.StartGameLoopTimer();
    return true;
}

int NbApp::OnExit()
{
    NbSetTerminationProbe(nullptr);
    NbStopWatchingCloseRequests();
    // Whatever is reported from here on (a "Game.cnf" that cannot be written, the toolkit's
    // clean-up) goes to standard error: a message box now would hold the program after
    // its window has gone, where a termination request no longer ends it.
    NbSendToolkitLogToStandardError();
    ShutdownGame();
    UnsavedGame = nullptr;

    // Whatever the window switched is put back, whatever the "FullScreen" setting says.
    RestoreDisplayMode();

    ClosePack();

    Signals.reset();
    InstanceChecker.reset();
    NbWhenDisplayConnectionLost(nullptr);
    // The toolkit's own clean-up deletes the settings object; nothing was written to it, so
    // "GameEngine.cnf" stays as it was.
    const int code = wxGLApp::OnExit();
    // The orderly close is done; what follows (the toolkit's last clean-up, a sanitizer's
    // leak check) is not cut short.
    Watchdog.reset();
    return code;
}

void NbApp::OnFatalException()
{
    ShowMessage("Fatal Error!", "Message", wxOK | wxCENTRE);
}

bool NbApp::BeforeCreateWindow()
{
    return true;
}

bool NbApp::InitGameEngine()
{
    // A level being read lets the window handle its events between records.
    Game.Engine.EventPump = [this] {
        if (Pending())
            Yield(true);
    };
    return Game.ResetGameSettings();
}

bool NbApp::InitSoundEngine()
{
    return SoundEngine.Init();
}

void NbApp::ShutdownGame()
{
    GetRenderer().ReleaseAll();
    SoundEngine.Shutdown();
    Input = nullptr;
    Game.Engine.EventPump = nullptr;
    Game.Engine.Stop();
    Game.Engine.Host = nullptr;
    Game.Shutdown();
}

NbViewSize NbApp::LoopSide::ViewSize()
{
    if (!App.Canvas)
        return {};
    const wxSize size = App.Canvas->GetClientSize();
    return { size.GetWidth(), size.GetHeight() };
}

void NbApp::LoopSide::RenderTick()
{
    if (App.Canvas)
        App.RenderTick();
}

void NbApp::LoopSide::PumpEvents()
{
    // Dispatching also runs idle handlers and deletes windows whose destruction is pending.
    if (App.Pending())
        App.Yield(true);
}

void NbApp::LoopSide::DestroyMainWindow()
{
    if (App.Frame)
        App.Frame->Destroy();
}

bool NbApp::LoadEngineSettings()
{
    wxConfigBase::Set(Config);
    return NbLoadEngineSettings(*this, *Config);
}
