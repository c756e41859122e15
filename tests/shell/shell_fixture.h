// What the window tests share: a shell with a recording game input and recorded display
// modes beside a test application core, a pump for the toolkit's events, and a driver for
// the modal engine settings dialog that acts from inside its modal loop.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "editor/engine_settings_dlg.h"
#include "engine/canvas_input.h"
#include "platform/display/display_mode.h"
#include "shell/app_shell.h"
#include "shell/gl_canvas.h"
#include "shell/main_frame.h"
#include "tests/support/test_support.h"

// The game as the canvas sees it, writing down every call.
class RecordingInput : public NbCanvasInput {
public:
    std::vector<std::string> Calls;
    bool Camera = true;
    bool Running = false;
    bool Looping = false;
    NbKeyResult Answer = NbKeyResult::Skipped;
    std::function<void()> DuringRender;

    void StopLevel() override { Calls.push_back("stop"); }
    NbKeyResult OnGamePadDown(const NbKeyPress& key) override { return Key("down", key); }
    NbKeyResult OnGamePadUp(const NbKeyPress& key) override { return Key("up", key); }
    void OnJoyButtonDown() override { Calls.push_back("joy"); }
    void OnLeftDown(int x, int y, int w, int h) override { Add("pick", x, y, w, h); }
    void DragSelection(int dx, int dy) override { Add("drag", dx, dy); }
    bool HasActiveCamera() const override { return Camera; }
    void MoveActiveCamera(int dx, int dy) override { Add("camera", dx, dy); }
    void AddToActiveCameraZ(int dz) override { Add("z", dz); }
    void SetRedraw() override { Calls.push_back("redraw"); }
    bool LevelRunning() const override { return Running; }
    bool LoopRunning() const override { return Looping; }
    void RenderFrame() override
    {
        Calls.push_back("render");
        if (DuringRender)
            DuringRender();
    }
    void SaveGame() override { Calls.push_back("save"); }

    // The calls other than drawing, which the toolkit's own paint, size and idle events
    // cause whenever it runs.
    std::vector<std::string> GameCalls() const
    {
        std::vector<std::string> game;
        for (const std::string& call : Calls)
            if (call != "redraw" && call != "render")
                game.push_back(call);
        return game;
    }

private:
    template <class... Numbers> void Add(const char* name, Numbers... numbers)
    {
        std::ostringstream call;
        call << name;
        ((call << ' ' << numbers), ...);
        Calls.push_back(call.str());
    }
    NbKeyResult Key(const char* name, const NbKeyPress& key)
    {
        std::ostringstream call;
        call << name << ' ' << key.KeyCode << (key.Shift ? " shift" : "")
             << (key.Control ? " control" : "") << (key.Alt ? " alt" : "");
        Calls.push_back(call.str());
        return Answer;
    }
};

// Lets the toolkit run until `done` holds (true) or the time is up (false).
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    wxStopWatch clock;
    while (!done()) {
        if (clock.Time() > milliseconds)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

inline void Pump(int milliseconds)
{
    PumpUntil([] { return false; }, milliseconds);
}

class ShellTest : public ::testing::Test {
protected:
    ShellTest()
    {
        Shell.Input = &Input;
        UseDisplayModes(nullptr, true);
    }

    // A recording display-mode layer with the rule; one that acts for real stands for a
    // display whose switch works (the window then shows the game unscaled).
    void UseDisplayModes(NbRecordingDisplayModes::Rule accepts, bool real)
    {
        auto modes = std::make_unique<NbRecordingDisplayModes>(std::move(accepts));
        modes->ActsForReal = real;
        Modes = modes.get();
        Shell.DisplayModes = std::move(modes);
    }

    ~ShellTest() override
    {
        if (Shell.Frame)
            Shell.Frame->Destroy();
        PumpUntil([this] { return Shell.Frame == nullptr; });
    }

    // The main window at (0, 0), shown and with its canvas on screen.
    void OpenWindow(const wxSize& size = wxSize(320, 240), const wxPoint& position = wxPoint(0, 0))
    {
        Shell.CreateMainWindow(nullptr, wxID_ANY, "NbShellTest", position, size);
        ASSERT_NE(Shell.Frame, nullptr);
        ASSERT_NE(Shell.Canvas, nullptr);
        ASSERT_TRUE(PumpUntil([this] { return Shell.Canvas->IsShownOnScreen(); }));
        Input.Calls.clear();
    }

    NbTestAppCore Core;
    NbAppShell Shell;
    RecordingInput Input;
    NbRecordingDisplayModes* Modes = nullptr;
};

// Acts once on the engine settings dialog as soon as it runs modally, from a timer that
// fires inside its modal loop; gives up after a few seconds so that nothing can block.
class SettingsDialogDriver {
public:
    explicit SettingsDialogDriver(std::function<void(NbEngineSettingsDlg&)> act)
        : Act(std::move(act))
    {
        Timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        Timer.Start(20);
    }
    ~SettingsDialogDriver() { Timer.Stop(); }

    bool Acted = false;

private:
    void Poll()
    {
        auto* dialog = dynamic_cast<NbEngineSettingsDlg*>(
            wxWindow::FindWindowById(NbEngineSettingsDlg::IdDialog));
        if (dialog && dialog->IsModal()) {
            Timer.Stop();
            Acted = true;
            Act(*dialog);
        } else if (++Polls > 250) {
            Timer.Stop();
        }
    }

    std::function<void(NbEngineSettingsDlg&)> Act;
    wxTimer Timer;
    int Polls = 0;
};
