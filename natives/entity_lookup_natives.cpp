// Finding entities: by name, by id, self; identity, names and counters.
#include "core/data_names.h"
#include "engine/engine.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "world/entity.h"

// The first active entity of that name (any case), in id order; tiles and effects are
// never found by name. "self" in any case answers the caller's owner without a search, so
// an entity named "Self" cannot be found this way.
NB_NATIVE(GetEntity, 0)
{
    const std::string name = call.String(1);
    if (AsciiEqualsIgnoreCase(name, "self"))
        return call.Self();
    NbEngine* engine = call.Engine();
    if (name.empty() || !engine)
        return call.Failure;
    for (const auto& [id, entity] : engine->Entities)
        if (entity && entity->Active && AsciiEqualsIgnoreCase(entity->Name, name))
            return entity->GetHandle();
    return call.Failure;
}

NB_NATIVE_UNFRAMED(GetEntityID, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->Id : call.Failure;
}

// An entity of the level (active or not, until the loop destroys it), else a tile.
NB_NATIVE(GetEntityByID, 0)
{
    NbEngine* engine = call.Engine();
    const int32_t id = call.Int(1);
    if (id == 0 || !engine)
        return call.Failure;
    if (const NbEntity* entity = engine->FindEntity(id))
        return entity->GetHandle();
    const auto tile = engine->Tiles.find(id);
    return tile != engine->Tiles.end() && tile->second ? tile->second->GetHandle() : call.Failure;
}

// The owner's handle: an entity's, the engine's for the level script, 0 for the pause
// script.
NB_NATIVE_UNFRAMED(GetSelf, 0)
{
    return call.Self();
}

NB_NATIVE_UNFRAMED(GetCounterIndex, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->CounterIndex : call.Failure;
}

// Any index, negative ones too; moving to the same index leaves the counts as they were.
NB_NATIVE_UNFRAMED(SetCounterIndex, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->SetCounterIndex(call.Int(2));
    return 0;
}

// How many entities carry that counter index; an index never used counts 0 (and is kept).
NB_NATIVE_UNFRAMED(GetCounterValue, 0)
{
    NbEngine* engine = call.Engine();
    return engine ? engine->Counters[call.Int(1)] : call.Failure;
}

// The name, written unpacked and cut at the end of script memory; answers the characters
// written.
NB_NATIVE(GetName, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? call.SetString(2, entity->Name) : call.Failure;
}

// The name exactly as given, case and blanks included; names need not be unique.
NB_NATIVE(SetName, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->Name = call.String(2);
    return 0;
}

// Entities of the level, animated and interface entities answer 1; plain tiles 0.
NB_NATIVE_UNFRAMED(IsEntity, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity && entity->IsTile == 0;
}

// A program-wide count that levels leave alone. It wraps from the largest cell to the
// smallest, counted unsigned so that the wrap is defined.
NB_NATIVE_UNFRAMED(GetNewIDValue, 0)
{
    static uint32_t last = 0;
    return static_cast<cell>(++last);
}

const AMX_NATIVE_INFO NbEntityLookupNatives[] = {
    NB_NATIVE_ROW(GetEntity), // 0
    NB_NATIVE_ROW(GetEntityID), // 1
    NB_NATIVE_ROW(GetEntityByID), // 2
    NB_NATIVE_ROW(GetSelf), // 13
    NB_NATIVE_ROW(GetCounterIndex), // 111
    NB_NATIVE_ROW(SetCounterIndex), // 112
    NB_NATIVE_ROW(GetCounterValue), // 113
    NB_NATIVE_ROW(GetName), // 140
    NB_NATIVE_ROW(SetName), // 142
    NB_NATIVE_ROW(IsEntity), // 175
    NB_NATIVE_ROW(GetNewIDValue), // 181
    NB_NATIVE_END,
};
