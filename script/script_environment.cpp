// The script environment in force, and the default one.
#include "script/script_environment.h"

namespace {

NbScriptEnvironment DefaultEnvironment;
// Null means the default is in force; GetScriptEnvironment checks it on every call, so an install
// takes effect at once.
NbScriptEnvironment* Installed = nullptr;

} // namespace

NbScriptEnvironment::~NbScriptEnvironment() = default;

bool NbScriptEnvironment::IsPaused() const
{
    return false;
}

bool NbScriptEnvironment::IsRunning() const
{
    return true;
}

const NbScript* NbScriptEnvironment::PauseScript() const
{
    return nullptr;
}

bool NbScriptEnvironment::EntityPosition(uint32_t, int32_t&, int32_t&) const
{
    return false;
}

NbScriptEnvironment& GetScriptEnvironment()
{
    return Installed ? *Installed : DefaultEnvironment;
}

void SetScriptEnvironment(NbScriptEnvironment* environment)
{
    Installed = environment;
}

// Nested scopes restore in reverse order: with A installed, scope B then scope C, C's end puts
// back B and B's end puts back A.
NbScopedScriptEnvironment::NbScopedScriptEnvironment(NbScriptEnvironment& environment)
    : Previous(Installed)
{
    Installed = &environment;
}

NbScopedScriptEnvironment::~NbScopedScriptEnvironment()
{
    // Puts back the environment saved at construction, replacing whatever SetScriptEnvironment
    // installed during the scope.
    Installed = Previous;
}
