// What the script host needs to know of the game it runs in: whether a level runs, whether
// the game is paused and which script the pause runs, and where entities stand. The engine
// implements it and installs itself; until then (and in tests of the host alone) a default
// answers "running, not paused, no pause script, no entities".
#pragma once

#include <cstdint>

class NbScript;

class NbScriptEnvironment {
public:
    virtual ~NbScriptEnvironment();

    // `NbEngine::Paused`: while set, only the pause script's handlers and timers run.
    virtual bool IsPaused() const;
    // `NbEngine::Running`: while clear (and not paused), no handler and no timer runs.
    virtual bool IsRunning() const;
    // `NbEngine::PauseScript`, or null.
    virtual const NbScript* PauseScript() const;
    // The position of the live entity behind a handle (`NbEntity::GetPosX`, `GetPosY`);
    // false when the handle names no entity: 0, the engine's own handle, or an entity that
    // is gone. The distance test of script-raised events asks it.
    virtual bool EntityPosition(uint32_t handle, int32_t& x, int32_t& y) const;
};

// The environment in force: the one installed, else the default.
NbScriptEnvironment& GetScriptEnvironment();
// Installs an environment (null puts the default back). The caller keeps ownership and
// must uninstall it before it goes.
void SetScriptEnvironment(NbScriptEnvironment* environment);

// Installs an environment for the life of a scope and puts the previous one back.
class NbScopedScriptEnvironment {
public:
    explicit NbScopedScriptEnvironment(NbScriptEnvironment& environment);
    ~NbScopedScriptEnvironment();
    NbScopedScriptEnvironment(const NbScopedScriptEnvironment&) = delete;
    NbScopedScriptEnvironment& operator=(const NbScopedScriptEnvironment&) = delete;

private:
    NbScriptEnvironment* Previous;
};
