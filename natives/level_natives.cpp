// Levels and game state: switching, fades, time-out, pause, language, difficulty, game pad.
// The natives keep no state: they read and write the engine and the game, and leave the
// switch, the fades and the end of the program to the game loop.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/game.h"
#include "natives/native_call.h"
#include "natives/native_families.h"

namespace {

// The value of the arguments that belongs to the difficulty, as the script passed it: the
// first for 0, the second for 1, and so on. Only the cells passed are read: a difficulty
// beyond them takes the last one, a negative one the first; no value at all gives 0.
cell ValueForDifficulty(const NbNativeCall& call)
{
    const NbGame* game = call.Game();
    if (!game || call.Count() == 0)
        return call.Failure;
    return call.Int(std::clamp(int(game->Settings.Difficulty) + 1, 1, call.Count()));
}

// The slot's key code in the game-pad map, or null for a slot outside 0..9 (compared
// unsigned, so every negative slot is outside) or beyond a map read with fewer slots.
int32_t* PadKey(NbGame& game, cell slot)
{
    const auto index = static_cast<uint32_t>(slot);
    if (index >= uint32_t(NbGame::PadSlots) || index >= game.PadKeys.size())
        return nullptr;
    return &game.PadKeys[index];
}

} // namespace

// Only stores a name: no frame of its own (reading the name runs in its own frame). The
// empty name is stored too: it clears the next level.
NB_NATIVE_UNFRAMED(SetNextLevel, 0)
{
    const std::string name = call.String(1);
    if (NbEngine* engine = call.Engine())
        engine->SetNextLevel(name);
    return 0;
}

// The loop rewrites the flag from its countdowns on every pass: this lasts until then.
NB_NATIVE_UNFRAMED(SetFade, 0)
{
    if (NbGame* game = call.Game())
        game->FadeOn = call.Flag(1) ? 1 : 0;
    return 0;
}

NB_NATIVE_UNFRAMED(SetFadeinTime, 0)
{
    if (NbEngine* engine = call.Engine())
        engine->SetFadeInTime(call.Int(1));
    return 0;
}

NB_NATIVE_UNFRAMED(SetFadeoutTime, 0)
{
    if (NbEngine* engine = call.Engine())
        engine->SetFadeOutTime(call.Int(1));
    return 0;
}

NB_NATIVE_UNFRAMED(SetTimeOutTime, 0)
{
    if (NbEngine* engine = call.Engine())
        engine->SetTimeOutTime(call.Int(1));
    return 0;
}

NB_NATIVE(UseDValue, 0)
{
    return ValueForDifficulty(call);
}

// The same choice; the float's bits pass unchanged.
NB_NATIVE(UseDFValue, 0)
{
    return ValueForDifficulty(call);
}

NB_NATIVE(ExitProgram, -1)
{
    if (NbEngine* engine = call.Engine())
        engine->RequestExit();
    return -1;
}

NB_NATIVE_UNFRAMED(GetDifficulty, 0)
{
    const NbGame* game = call.Game();
    return game ? game->Settings.Difficulty : call.Failure;
}

// Stores the argument's low byte as a signed value; answers the previous difficulty.
NB_NATIVE(SetDifficulty, 0)
{
    NbGame* game = call.Game();
    if (!game)
        return call.Failure;
    const cell previous = game->Settings.Difficulty;
    game->SetDifficulty(static_cast<int8_t>(static_cast<uint8_t>(call.Int(1))));
    return previous;
}

NB_NATIVE(Pause, 0)
{
    const std::string fileName = call.String(1);
    if (NbEngine* engine = call.Engine())
        engine->PauseWithScript(fileName);
    return 0;
}

NB_NATIVE(Resume, 0)
{
    if (NbEngine* engine = call.Engine())
        engine->ResumeWithSounds();
    return 0;
}

NB_NATIVE_UNFRAMED(IsPaused, 0)
{
    const NbEngine* engine = call.Engine();
    return engine && engine->Paused != 0 ? 1 : 0;
}

// Kept for scripts that call them; they read nothing and do nothing.
NB_NATIVE_UNFRAMED(LoadSystem, 0)
{
    return 0;
}

NB_NATIVE_UNFRAMED(SaveSystem, 0)
{
    return 0;
}

NB_NATIVE(GetLanguage, 0)
{
    const NbGame* game = call.Game();
    if (!game)
        return call.Failure;
    return call.SetString(1, game->Localisation.Language);
}

// For this run only: the settings block (and so "Game.cnf") keeps its own language name.
// A language whose texts cannot be read is still named.
NB_NATIVE(SetLanguage, 0)
{
    const std::string language = call.String(1);
    if (NbGame* game = call.Game())
        game->Localisation.ApplyLanguage(language);
    return 0;
}

NB_NATIVE(GetGameTransparencyFadeTime, 0)
{
    const NbGame* game = call.Game();
    return game ? game->GameTransparencyFadeTime : call.Failure;
}

NB_NATIVE(SetGameTransparencyFadeTime, 0)
{
    if (NbGame* game = call.Game())
        game->GameTransparencyFadeTime = call.Int(1);
    return 0;
}

NB_NATIVE(GetGameTransparency, 0)
{
    const NbGame* game = call.Game();
    return game ? NbFloatResult(game->GameTransparency) : call.Failure;
}

NB_NATIVE(SetGameTransparency, 0)
{
    if (NbGame* game = call.Game())
        game->GameTransparency = call.Float(1);
    return 0;
}

// The map reaches "Game.cnf" with the next level switch or at exit.
NB_NATIVE(GetGamePadRedefinitions, -1)
{
    NbGame* game = call.Game();
    const int32_t* key = game ? PadKey(*game, call.Int(1)) : nullptr;
    return key ? *key : call.Failure;
}

NB_NATIVE(SetGamePadRedefinitions, -1)
{
    NbGame* game = call.Game();
    int32_t* key = game ? PadKey(*game, call.Int(1)) : nullptr;
    if (!key)
        return call.Failure;
    *key = call.Int(2);
    return *key;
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
    NB_NATIVE_ROW(SetFadeinTime),
    NB_NATIVE_ROW(SetFadeoutTime),
    NB_NATIVE_ROW(SetTimeOutTime),
    NB_NATIVE_ROW(SetFade),
    NB_NATIVE_ROW(UseDValue),
    NB_NATIVE_ROW(UseDFValue),
    NB_NATIVE_ROW(ExitProgram),
    NB_NATIVE_ROW(GetDifficulty),
    NB_NATIVE_ROW(SetDifficulty),
    NB_NATIVE_ROW(Pause),
    NB_NATIVE_ROW(Resume),
    NB_NATIVE_ROW(IsPaused),
    NB_NATIVE_ROW(LoadSystem),
    NB_NATIVE_ROW(SaveSystem),
    NB_NATIVE_ROW(GetLanguage),
    NB_NATIVE_ROW(SetLanguage),
    NB_NATIVE_ROW(GetGameTransparencyFadeTime),
    NB_NATIVE_ROW(SetGameTransparencyFadeTime),
    NB_NATIVE_ROW(GetGameTransparency),
    NB_NATIVE_ROW(SetGameTransparency),
    NB_NATIVE_ROW(GetGamePadRedefinitions),
    NB_NATIVE_ROW(SetGamePadRedefinitions),
    NB_NATIVE_ROW(LoadLevel),
    NB_NATIVE_END,
};
