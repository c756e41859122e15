// Entities made, deleted and given another image while the level runs.
#include <set>

#include "core/data_names.h"
#include "engine/engine.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "script/script_event.h"
#include "world/entity.h"
#include "world/spatial_index.h"

namespace {

// Marks an entity whose deletion event is being delivered, for the delivery's length.
// Deletion handlers that delete each other's entities would otherwise announce the same
// deletion again and again without end.
class DeletionInProgress {
public:
    explicit DeletionInProgress(uint32_t handle)
        : Handle(handle)
    {
        Handles().insert(handle);
    }
    ~DeletionInProgress() { Handles().erase(Handle); }
    DeletionInProgress(const DeletionInProgress&) = delete;
    DeletionInProgress& operator=(const DeletionInProgress&) = delete;

    static bool Contains(uint32_t handle) { return Handles().contains(handle); }

private:
    static std::set<uint32_t>& Handles()
    {
        static std::set<uint32_t> handles;
        return handles;
    }
    uint32_t Handle;
};

} // namespace

// Kind 1 an animated entity, 2 an interface entity, any other a plain one; copied from the
// template when one is given. The texture name is stored as given (not normalised); an
// empty one keeps the template's images. No script is loaded and no event fired. A fault
// answers 0: no value a script could take for an entity.
NB_NATIVE(CreateEntity, 0)
{
    NbEngine* engine = call.Engine();
    if (!engine)
        return call.Failure;
    NbEntity* entity = engine->CreateEntityOfType(call.Int(1), call.Entity(3), 0);
    entity->TextureFileName = call.String(2);
    if (!entity->TextureFileName.empty())
        engine->TakeImages(*entity);
    GetSpatialIndex().Insert(*entity);
    return entity->GetHandle();
}

// Announces the deletion to every script (the entity's own too: it is still active while
// the handlers run) and leaves the entity inactive; the game loop destroys it on its next
// pass. Answers -1 whatever happened.
NB_NATIVE(DeleteEntity, -1)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity || !entity->Active || DeletionInProgress::Contains(entity->GetHandle()))
        return -1;
    const uint32_t handle = entity->GetHandle();
    {
        DeletionInProgress announcing(handle);
        FireEvent({ .Kind = NBEVENT_ONDELETEENTITY,
            .Parameter = static_cast<int32_t>(call.Self()),
            .Other = handle });
    }
    // The handlers may have done anything: the handle is resolved again.
    if (NbEntity* deleted = call.Entity(1))
        deleted->Active = 0;
    return -1;
}

// The name is normalised (lower case, forward slashes) and the entity refiled around its
// new images: a smaller image leaves none of the cells only the old one covered. An empty
// name keeps the images. Answers -1 whatever happened.
NB_NATIVE(SetTexture, -1)
{
    NbEntity* entity = call.Entity(1);
    NbEngine* engine = call.Engine();
    if (!entity || !engine)
        return -1;
    const std::string name = NormaliseDataName(call.String(2));
    GetSpatialIndex().Refile(*entity, [&] {
        entity->TextureFileName = name;
        engine->TakeImages(*entity);
    });
    return -1;
}

const AMX_NATIVE_INFO NbEntityCreationNatives[] = {
    NB_NATIVE_ROW(CreateEntity), // 133
    NB_NATIVE_ROW(DeleteEntity), // 134
    NB_NATIVE_ROW(SetTexture), // 139
    NB_NATIVE_END,
};
