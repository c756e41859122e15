// Game properties: named lists of typed values that belong to the game, not to a level.
// The operations are the property map's; a write also raises the redraw flag (also one
// that stored nothing), and none touches the level's modified flag.
#include "engine/game.h"
#include "world/entity.h"

NbProperty* NbGame::FindGameProperty(const std::string& name) const
{
    return GameProperties.Find(name);
}

// Stores the value under the name at the given index through the property map, then raises Redraw
// whether or not the map stored anything, so the next frame is drawn again.
void NbGame::SetGamePropertyString(const std::string& name, const std::string& value, int32_t index)
{
    GameProperties.SetString(name, value, index);
    Redraw = 1;
}

// Appends instead of overwriting: the map's AddString adds another value to the name's list, and
// the redraw flag follows as it does for the setters.
void NbGame::AddGamePropertyString(const std::string& name, const std::string& value)
{
    GameProperties.AddString(name, value);
    Redraw = 1;
}

void NbGame::SetGamePropertyInt(const std::string& name, int32_t value, int32_t index)
{
    GameProperties.SetInt(name, value, index);
    Redraw = 1;
}

void NbGame::AddGamePropertyInt(const std::string& name, int32_t value)
{
    GameProperties.AddInt(name, value);
    Redraw = 1;
}

void NbGame::SetGamePropertyFloat(const std::string& name, double value, int32_t index)
{
    GameProperties.SetFloat(name, value, index);
    Redraw = 1;
}

void NbGame::AddGamePropertyFloat(const std::string& name, double value)
{
    GameProperties.AddFloat(name, value);
    Redraw = 1;
}

void NbGame::SetGamePropertyEntity(const std::string& name, const NbEntity* entity, int32_t index)
{
    GameProperties.SetEntity(name, entity, index);
    Redraw = 1;
}

void NbGame::AddGamePropertyEntity(const std::string& name, const NbEntity* entity)
{
    GameProperties.AddEntity(name, entity);
    Redraw = 1;
}

// Resolves the id through the engine first; whatever FindEntity gives, null included for an id no
// live entity has, goes to SetGamePropertyEntity, which raises Redraw itself.
void NbGame::SetGamePropertyEntityById(const std::string& name, int32_t entityId, int32_t index)
{
    SetGamePropertyEntity(name, Engine.FindEntity(entityId), index);
    Redraw = 1;
}

// The getters only read: they are const and leave the redraw flag alone.
std::string NbGame::GetGamePropertyString(const std::string& name, int32_t index) const
{
    return GameProperties.GetString(name, index);
}

int32_t NbGame::GetGamePropertyInt(const std::string& name, int32_t index) const
{
    return GameProperties.GetInt(name, index);
}

double NbGame::GetGamePropertyFloat(const std::string& name, int32_t index) const
{
    return GameProperties.GetFloat(name, index);
}

NbEntity* NbGame::GetGamePropertyEntity(const std::string& name, int32_t index) const
{
    return GameProperties.GetEntity(name, index);
}

uint32_t NbGame::GetGamePropertyCount(const std::string& name) const
{
    return GameProperties.GetCount(name);
}

void NbGame::DeleteGameProperty(const std::string& name, int32_t index)
{
    // Unlike the writes, a deletion raises Redraw only when RemoveValue reports a removal, so
    // deleting an absent name or index leaves the frame as it is.
    if (GameProperties.RemoveValue(name, index))
        Redraw = 1;
}
