// The entity handle registry.
#include "world/entity_registry.h"

uint32_t NbEntityRegistry::Register(NbEntity* entity)
{
    // Four thousand million entities in one run would be needed to wrap; should it ever
    // happen, a handle still in use is skipped rather than given twice.
    for (;;) {
        uint32_t handle = Next++;
        if (Next == 0)
            Next = EngineHandle + 1;
        if (handle == NoHandle || handle == EngineHandle || Live.count(handle) != 0)
            continue;
        Live.emplace(handle, entity);
        return handle;
    }
}

void NbEntityRegistry::Unregister(uint32_t handle)
{
    if (Live.erase(handle) != 0)
        ++RemovalCount;
}

NbEntity* NbEntityRegistry::Resolve(uint32_t handle) const
{
    auto found = Live.find(handle);
    return found == Live.end() ? nullptr : found->second;
}

NbEntityRegistry& GetEntityRegistry()
{
    // Never destroyed: an entity that outlives static destruction still unregisters safely.
    static NbEntityRegistry* registry = new NbEntityRegistry;
    return *registry;
}
