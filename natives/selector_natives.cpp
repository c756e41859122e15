// Selectors: named sets of entity ids that scripts fill, query and walk. Names are exact;
// a selector, once made, lives as long as the engine.
#include "engine/engine.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "script/script.h"
#include "world/entity.h"

#include <vector>

NB_NATIVE(GetSelectorCount, 0)
{
    const std::string name = call.String(1);
    const NbEngine* engine = call.Engine();
    return engine ? static_cast<cell>(engine->GetSelectorCount(name)) : call.Failure;
}

NB_NATIVE(Add2Selector, 0)
{
    const std::string name = call.String(1);
    NbEngine* engine = call.Engine();
    const NbEntity* entity = call.Entity(2);
    if (engine && entity)
        engine->Add2Selector(name, entity->Id);
    return 0;
}

// Takes an entity id, as GetEntityID answers it: a handle is no id and removes nothing
// (unless it happens to equal a member's id).
NB_NATIVE(RemoveFromSelector, 0)
{
    const std::string name = call.String(1);
    if (NbEngine* engine = call.Engine())
        engine->RemoveFromSelector(name, call.Int(2));
    return 0;
}

// Calls public(entity) of the calling script once for every member that names a live,
// active entity, in id order. The public may add or remove members: the walk goes over
// the ids taken first, visits only those still in the selector when their turn comes,
// and leaves those added meanwhile for the next walk.
NB_NATIVE(IterateSelector, 0)
{
    const std::string name = call.String(1);
    const std::string publicName = call.String(2);
    NbEngine* engine = call.Engine();
    if (!engine)
        return call.Failure;
    const NbSelector& selector = engine->GetSelector(name); // made when absent
    NbScript* script = call.Script();
    const int32_t index = script ? script->FindPublic(publicName) : -1;
    if (index < 0)
        return 0;
    const std::vector<int32_t> ids(selector.begin(), selector.end());
    for (const int32_t id : ids) {
        // Found again by name each time: a selector is never removed, but the public may
        // have changed its members.
        if (!engine->GetSelector(name).contains(id))
            continue;
        const NbEntity* entity = engine->FindEntity(id);
        if (!entity || !entity->Active)
            continue;
        if (script->CallNested(index, { static_cast<cell>(entity->GetHandle()) }) == AMX_ERR_INIT)
            break;
    }
    return 0;
}

NB_NATIVE(FindInSelector, 0)
{
    const std::string name = call.String(1);
    NbEngine* engine = call.Engine();
    const NbEntity* entity = call.Entity(2);
    if (!engine || !entity)
        return call.Failure;
    return engine->GetSelector(name).contains(entity->Id) ? 1 : 0;
}

const AMX_NATIVE_INFO NbSelectorNatives[] = {
    NB_NATIVE_ROW(GetSelectorCount),
    NB_NATIVE_ROW(Add2Selector),
    NB_NATIVE_ROW(RemoveFromSelector),
    NB_NATIVE_ROW(IterateSelector),
    NB_NATIVE_ROW(FindInSelector),
    NB_NATIVE_END,
};
