// The entity's own script.
#include "world/entity.h"

void NbEntity::SetScript(const std::string& fileName)
{
    ScriptFileName = fileName;
}

void NbEntity::DeleteScripts() { }
