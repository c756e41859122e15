// The entity's own script.
#include "script/script.h"
#include "world/entity.h"

void NbEntity::SetScript(const std::string& fileName)
{
    ScriptFileName = fileName;
    // A script destroyed while one of its publics runs (a handler giving its own entity a
    // new script) is detached at once and freed when that call returns.
    delete Script;
    Script = nullptr;
    if (ScriptFileName.empty())
        return;
    Script = new NbScript();
    // A file that cannot be loaded still leaves the script object; it runs nothing.
    Script->LoadScript(ScriptFileName);
    Script->SetOwner(this);
}

void NbEntity::DeleteScripts()
{
    delete Script;
    Script = nullptr;
    delete SecondScript;
    SecondScript = nullptr;
}
