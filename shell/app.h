// The program's application object: the toolkit's GL application with the engine's
// settings, data files and message function (NbAppCore), its main window (NbAppShell) and
// the game. It runs start-up and shut-down; everything else reaches it through GetApp.
#pragma once

#include <memory>

#include <wx/glcanvas.h>

#include "core/app_core.h"
#include "engine/game.h"
#include "engine/game_loop.h"
#include "platform/joystick/joystick.h"
#include "shell/app_shell.h"
#include "sound/sound_engine.h"

class NbExitWatchdog;
class NbSignalPolicy;
class wxFileConfig;
class wxSingleInstanceChecker;

class NbApp : public wxGLApp, public NbAppCore, public NbAppShell {
public:
    NbApp();
    ~NbApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnFatalException() override;

    // "GameEngine.cnf" into the settings fields; always true.
    bool LoadEngineSettings();

    // Game hooks of start-up and shut-down.
    bool BeforeCreateWindow();
    bool InitGameEngine();
    bool InitSoundEngine();
    // Releases the renderer's textures, shuts the sound down, writes "Game.cnf" and resets
    // the level.
    void ShutdownGame();

    wxWindow* CanvasWindow() const override;

    // The settings file object, also the toolkit's global configuration.
    wxFileConfig* Config = nullptr;

    // The game, which holds the engine and the level.
    // The program's sound engine (GetSoundEngine); made before the game that uses it.
    NbSoundEngine SoundEngine;
    NbGame Game;
    // The first joystick; not usable when there is none.
    std::unique_ptr<NbJoystick> Joystick;

private:
    // What the game loop takes from the program: its clock, the joystick, the canvas, the
    // window events and the end of the program. Windows can go while events are
    // dispatched, so every use asks for them afresh.
    class LoopSide : public NbLoopHost {
    public:
        explicit LoopSide(NbApp& app)
            : App(app)
        {
        }
        NbJoystick* Joystick() override { return App.Joystick.get(); }
        NbViewSize ViewSize() override;
        void RenderTick() override;
        void PumpEvents() override;
        void DestroyMainWindow() override;

    private:
        NbApp& App;
    };

    void SetStartupDefaults();
    LoopSide LoopHost { *this };

    std::unique_ptr<wxSingleInstanceChecker> InstanceChecker;
    std::unique_ptr<NbSignalPolicy> Signals;
    std::unique_ptr<NbExitWatchdog> Watchdog;
};

NbApp& GetApp();
