// Game properties: the entity property store without the entity, kept by the game across
// levels and in "Game.cnf". Entity values are ids, resolved in the current level.
#include "engine/game.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "world/entity.h"
#include "world/property.h"

// Answers 1 only when the game exists, holds a property of that name and its save flag is set;
// every other case answers 0, the failure value.
NB_NATIVE(GetGamePropertySave, 0)
{
    const std::string name = call.String(1);
    const NbGame* game = call.Game();
    if (!game)
        return call.Failure;
    const NbProperty* property = game->FindGameProperty(name);
    return property && property->Save ? 1 : 0;
}

// Never creates a property: with no game, or no property of that name, the flag is dropped and the
// answer is still 0.
NB_NATIVE(SetGamePropertySave, 0)
{
    const std::string name = call.String(1);
    if (NbGame* game = call.Game())
        if (NbProperty* property = game->FindGameProperty(name))
            property->Save = call.Flag(2);
    return 0;
}

// The third argument is the slot index, as in the getters; with no game nothing is stored and the
// answer is the same 0 as on success.
NB_NATIVE(SetGamePropertyString, 0)
{
    const std::string name = call.String(1);
    const std::string value = call.String(2);
    if (NbGame* game = call.Game())
        game->SetGamePropertyString(name, value, call.Int(3));
    return 0;
}

NB_NATIVE(AddGamePropertyString, 0)
{
    const std::string name = call.String(1);
    const std::string value = call.String(2);
    if (NbGame* game = call.Game())
        game->AddGamePropertyString(name, value);
    return 0;
}

// Always writes the array, at least its zero cell; answers the length written.
NB_NATIVE(GetGamePropertyString, 0)
{
    const std::string name = call.String(1);
    const NbGame* game = call.Game();
    // The index is read only when a game exists; with no game the empty string is written, so the
    // answer is 0, as for an empty stored value.
    return call.SetString(2, game ? game->GetGamePropertyString(name, call.Int(3)) : std::string());
}

NB_NATIVE(SetGamePropertyInt, 0)
{
    const std::string name = call.String(1);
    if (NbGame* game = call.Game())
        game->SetGamePropertyInt(name, call.Int(2), call.Int(3));
    return 0;
}

NB_NATIVE(AddGamePropertyInt, 0)
{
    const std::string name = call.String(1);
    if (NbGame* game = call.Game())
        game->AddGamePropertyInt(name, call.Int(2));
    return 0;
}

NB_NATIVE(GetGamePropertyInt, 0)
{
    const std::string name = call.String(1);
    const NbGame* game = call.Game();
    // The failure value is 0, so a missing game reads the same as a stored 0.
    return game ? game->GetGamePropertyInt(name, call.Int(2)) : call.Failure;
}

NB_NATIVE(GetGamePropertyEntity, 0)
{
    const std::string name = call.String(1);
    const NbGame* game = call.Game();
    const NbEntity* entity = game ? game->GetGamePropertyEntity(name, call.Int(2)) : nullptr;
    // With no game, or a stored id that names no entity of the current level, the answer is 0.
    return entity ? static_cast<cell>(entity->GetHandle()) : call.Failure;
}

// A handle that names no live entity stores 0.
NB_NATIVE(SetGamePropertyEntity, 0)
{
    const std::string name = call.String(1);
    if (NbGame* game = call.Game())
        game->SetGamePropertyEntity(name, call.Entity(2), call.Int(3));
    return 0;
}

NB_NATIVE(AddGamePropertyEntity, 0)
{
    const std::string name = call.String(1);
    if (NbGame* game = call.Game())
        game->AddGamePropertyEntity(name, call.Entity(2));
    return 0;
}

// Floats are stored widened to double, which a read narrows back to the same bits.
NB_NATIVE(SetGamePropertyFloat, 0)
{
    const std::string name = call.String(1);
    if (NbGame* game = call.Game())
        game->SetGamePropertyFloat(name, static_cast<double>(call.Float(2)), call.Int(3));
    return 0;
}

NB_NATIVE(AddGamePropertyFloat, 0)
{
    const std::string name = call.String(1);
    if (NbGame* game = call.Game())
        game->AddGamePropertyFloat(name, static_cast<double>(call.Float(2)));
    return 0;
}

NB_NATIVE(GetGamePropertyFloat, 0)
{
    const std::string name = call.String(1);
    const NbGame* game = call.Game();
    // The failure cell 0 has the same bits as 0.0f, so with no game the script reads 0.0.
    if (!game)
        return call.Failure;
    return NbFloatResult(static_cast<float>(game->GetGamePropertyFloat(name, call.Int(2))));
}

NB_NATIVE(DeleteGameProperty, 0)
{
    // The second argument is the index within the name's values, as in the getters.
    const std::string name = call.String(1);
    if (NbGame* game = call.Game())
        game->DeleteGameProperty(name, call.Int(2));
    return 0;
}

NB_NATIVE(GetGamePropertyCount, 0)
{
    const std::string name = call.String(1);
    const NbGame* game = call.Game();
    // With no game the failure value 0 is answered, which the script cannot tell from a count of
    // 0.
    return game ? static_cast<cell>(game->GetGamePropertyCount(name)) : call.Failure;
}

// Each row binds a script name to its NbScript_ function; the null row from NB_NATIVE_END marks
// the end of the table.
const AMX_NATIVE_INFO NbGamePropertyNatives[] = {
    NB_NATIVE_ROW(GetGamePropertySave),
    NB_NATIVE_ROW(SetGamePropertySave),
    NB_NATIVE_ROW(SetGamePropertyString),
    NB_NATIVE_ROW(AddGamePropertyString),
    NB_NATIVE_ROW(GetGamePropertyString),
    NB_NATIVE_ROW(SetGamePropertyInt),
    NB_NATIVE_ROW(AddGamePropertyInt),
    NB_NATIVE_ROW(GetGamePropertyInt),
    NB_NATIVE_ROW(GetGamePropertyEntity),
    NB_NATIVE_ROW(SetGamePropertyEntity),
    NB_NATIVE_ROW(AddGamePropertyEntity),
    NB_NATIVE_ROW(SetGamePropertyFloat),
    NB_NATIVE_ROW(AddGamePropertyFloat),
    NB_NATIVE_ROW(GetGamePropertyFloat),
    NB_NATIVE_ROW(DeleteGameProperty),
    NB_NATIVE_ROW(GetGamePropertyCount),
    NB_NATIVE_END,
};
