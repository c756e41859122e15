// Game properties: named lists of typed values that belong to the game, not to a level.
#include "engine/game.h"
#include "world/entity.h"

template <typename T> T* NbGame::GamePropertyOfType(const std::string& name)
{
    NbProperty* property = GameProperties.Find(name);
    if (property == nullptr) {
        auto created = std::make_unique<T>();
        created->Name = name;
        property = GameProperties.Put(std::move(created));
    }
    // A name keeps the class it was created with; other classes store nothing into it.
    return property->IsKindOf(T::ClassInfo) ? static_cast<T*>(property) : nullptr;
}

NbProperty* NbGame::FindGameProperty(const std::string& name) const
{
    return GameProperties.Find(name);
}

// Every set and add raises the redraw flag, also when it stored nothing.

void NbGame::SetGamePropertyString(const std::string& name, const std::string& value, int32_t index)
{
    if (NbPropertyString* property = GamePropertyOfType<NbPropertyString>(name))
        property->SetString(value, index);
    Redraw = 1;
}

void NbGame::AddGamePropertyString(const std::string& name, const std::string& value)
{
    if (NbPropertyString* property = GamePropertyOfType<NbPropertyString>(name))
        property->AddString(value);
    Redraw = 1;
}

void NbGame::SetGamePropertyInt(const std::string& name, int32_t value, int32_t index)
{
    if (NbPropertyInt* property = GamePropertyOfType<NbPropertyInt>(name))
        property->SetInt(value, index);
    Redraw = 1;
}

void NbGame::AddGamePropertyInt(const std::string& name, int32_t value)
{
    if (NbPropertyInt* property = GamePropertyOfType<NbPropertyInt>(name))
        property->AddInt(value);
    Redraw = 1;
}

void NbGame::SetGamePropertyFloat(const std::string& name, double value, int32_t index)
{
    if (NbPropertyFloat* property = GamePropertyOfType<NbPropertyFloat>(name))
        property->SetFloat(value, index);
    Redraw = 1;
}

void NbGame::AddGamePropertyFloat(const std::string& name, double value)
{
    if (NbPropertyFloat* property = GamePropertyOfType<NbPropertyFloat>(name))
        property->AddFloat(value);
    Redraw = 1;
}

void NbGame::SetGamePropertyEntity(const std::string& name, const NbEntity* entity, int32_t index)
{
    if (NbPropertyEntity* property = GamePropertyOfType<NbPropertyEntity>(name))
        property->SetEntity(entity, index);
    Redraw = 1;
}

void NbGame::AddGamePropertyEntity(const std::string& name, const NbEntity* entity)
{
    if (NbPropertyEntity* property = GamePropertyOfType<NbPropertyEntity>(name))
        property->AddEntity(entity);
    Redraw = 1;
}

void NbGame::SetGamePropertyEntityById(const std::string& name, int32_t entityId, int32_t index)
{
    SetGamePropertyEntity(name, Engine.FindEntity(entityId), index);
    Redraw = 1;
}

std::string NbGame::GetGamePropertyString(const std::string& name, int32_t index) const
{
    const NbProperty* property = FindGameProperty(name);
    return property != nullptr ? property->GetString(index) : std::string();
}

int32_t NbGame::GetGamePropertyInt(const std::string& name, int32_t index) const
{
    const NbProperty* property = FindGameProperty(name);
    return property != nullptr ? property->GetInt(index) : 0;
}

double NbGame::GetGamePropertyFloat(const std::string& name, int32_t index) const
{
    const NbProperty* property = FindGameProperty(name);
    return property != nullptr ? property->GetFloat(index) : 0.0;
}

NbEntity* NbGame::GetGamePropertyEntity(const std::string& name, int32_t index) const
{
    const NbProperty* property = FindGameProperty(name);
    return property != nullptr ? property->GetEntity(index) : nullptr;
}

uint32_t NbGame::GetGamePropertyCount(const std::string& name) const
{
    const NbProperty* property = FindGameProperty(name);
    return property != nullptr ? property->GetCount() : 0;
}

void NbGame::DeleteGameProperty(const std::string& name, int32_t index)
{
    NbProperty* property = FindGameProperty(name);
    if (property == nullptr)
        return;
    property->RemoveValue(index);
    if (property->GetCount() == 0)
        GameProperties.Erase(name);
    Redraw = 1;
}
