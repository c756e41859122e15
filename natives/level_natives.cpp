// Level natives. Neither has a native frame of its own: they only store a name and a flag
// in the engine, and reading the name runs in its own frame.
#include "natives/level_natives.h"

#include <string>

#include "engine/engine.h"
#include "script/native_frame.h"

cell NbScript_SetNextLevel(AMX* amx, const cell* params)
{
    const NbNativeArgs args(amx, params);
    const std::string name = NbScript_GetStringParam(amx, args[1]);
    // The empty name is stored too: it clears the next level.
    if (NbEngine* engine = GetCurrentEngine())
        engine->SetNextLevel(name);
    return 0;
}

cell NbScript_LoadLevel(AMX* amx, const cell* params)
{
    const NbNativeArgs args(amx, params);
    const std::string name = NbScript_GetStringParam(amx, args[1]);
    if (NbEngine* engine = GetCurrentEngine()) {
        // The empty name keeps the level already named (by the level file or SetNextLevel).
        if (!name.empty())
            engine->SetNextLevel(name);
        engine->NextLevelRequest = 1;
    }
    return 0;
}
