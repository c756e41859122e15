// Levels and game state: switching, fades, time-out, pause, language, difficulty, game pad.
#include "engine/engine.h"
#include "natives/native_call.h"
#include "natives/native_families.h"

// Only stores a name: no frame of its own (reading the name runs in its own frame). The
// empty name is stored too: it clears the next level.
NB_NATIVE_UNFRAMED(SetNextLevel, 0)
{
    const std::string name = call.String(1);
    if (NbEngine* engine = call.Engine())
        engine->SetNextLevel(name);
    return 0;
}

// Asks for the switch, which the loop makes at the end of its pass. The empty name keeps
// the level already named (by the level file or SetNextLevel).
NB_NATIVE_UNFRAMED(LoadLevel, 0)
{
    const std::string name = call.String(1);
    if (NbEngine* engine = call.Engine())
        engine->RequestLevelSwitch(name);
    return 0;
}

const AMX_NATIVE_INFO NbLevelNatives[] = {
    NB_NATIVE_ROW(SetNextLevel),
    NB_NATIVE_ROW(LoadLevel),
    NB_NATIVE_END,
};
