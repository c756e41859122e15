// Collisions in an area, and walking the entities of the level or of an area with a
// public of the calling script called for each.
#include <string>
#include <vector>

#include "natives/native_call.h"
#include "natives/native_families.h"
#include "script/script.h"
#include "world/entity.h"
#include "world/entity_registry.h"
#include "world/mask_geometry.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

// An area from its centre and size: {cx - width/2, cy - height/2, width, height}, halves
// truncated toward zero, in 64 bits so that no size of a script wraps an edge. Negative
// sizes give no area at all (no cell is visited).
struct Area {
    bool Valid;
    NbArea Pixels;
};
Area AreaOf(cell cx, cell cy, cell width, cell height)
{
    if (width < 0 || height < 0)
        return { false, {} };
    const int64_t left = int64_t { cx } - width / 2;
    const int64_t top = int64_t { cy } - height / 2;
    return { true, NbArea::Sized(left, top, width, height) };
}

// Handles of the entities an area covers, in the index's order; empty for no area.
std::vector<uint32_t> HandlesIn(const Area& area)
{
    std::vector<NbEntity*> found;
    if (area.Valid)
        GetSpatialIndex().CollectInArea(NbSpatialGroupEntities, area.Pixels, found);
    std::vector<uint32_t> handles;
    handles.reserve(found.size());
    for (const NbEntity* entity : found)
        handles.push_back(entity->GetHandle());
    return handles;
}

// The filters of the iteration natives, tested in this order when an entity's turn comes.
struct Filters {
    cell Kind;
    std::string Property;
    cell Counter;

    bool Pass(const NbEntity& entity) const
    {
        if (entity.Active == 0)
            return false;
        if (Kind == 1 && (entity.Kind == NbEntityKindEntity || entity.PosType != 0))
            return false;
        if (Kind == 2 && entity.Kind != NbEntityKindInterface)
            return false;
        if (Counter != -1 && entity.CounterIndex != Counter)
            return false;
        return Property.empty() || entity.GetPropertyCount(Property) != 0;
    }
};

// Calls the public once for every entity of the list that is still there and passes the
// filters when its turn comes; answers the number of calls. The list is fixed before the
// first call and holds handles: an entity that a call deletes or destroys is passed over.
// The public's result and the machine's error code do not stop the walk, but for the end of
// the run the host asked for; a fault inside it does, shown under the native's name, and
// the calls made so far are answered.
cell Walk(const NbNativeCall& call, const char* functionName, int32_t publicIndex,
    const std::vector<uint32_t>& handles, const Filters& filters)
{
    cell calls = 0;
    try {
        for (const uint32_t handle : handles) {
            const NbScript* script = call.Script();
            if (!script || script->IsDetached())
                break;
            const NbEntity* entity = GetEntityRegistry().Resolve(handle);
            if (!entity || !filters.Pass(*entity))
                continue;
            cell result = 0;
            // Once the program is asked to end the machine stops every run; the walk ends
            // with them instead of asking for each entity left.
            if (amx_Exec(call.Amx, &result, publicIndex, 1, static_cast<cell>(handle))
                == AMX_ERR_INTERRUPT)
                break;
            ++calls;
        }
    } catch (const NbFault& fault) {
        NbShowNativeFault(functionName, fault.Code);
    }
    return calls;
}

int32_t FindPublic(const NbNativeCall& call, const std::string& name)
{
    const NbScript* script = call.Script();
    return script ? script->FindPublic(name) : -1;
}

} // namespace

// The first entity the given entity's mask would hit with its top-left corner at (x, y);
// its own position plays no part. A width or height of -1 takes the image's size.
NB_NATIVE(GetCollisionAt, 0)
{
    const NbEntity* entity = call.Entity(5);
    if (!entity)
        return call.Failure;
    NbRect rect { call.Int(1), call.Int(2), call.Int(3), call.Int(4) };
    if (entity->Image && (rect.Width == -1 || rect.Height == -1)) {
        rect.Width = entity->Image->Width;
        rect.Height = entity->Image->Height;
    }
    const NbEntity* hit = GetSpatialIndex().FindCollisionInRect(rect, *entity);
    return hit ? static_cast<cell>(hit->GetHandle()) : 0;
}

NB_NATIVE(IterateEntities, 0)
{
    const Filters filters { call.Int(1), call.String(3), call.Int(4) };
    const int32_t publicIndex = FindPublic(call, call.String(2));
    if (publicIndex < 0)
        return 0;
    std::vector<NbEntity*> found;
    GetSpatialIndex().CollectGroup(NbSpatialGroupEntities, found);
    std::vector<uint32_t> handles;
    handles.reserve(found.size());
    for (const NbEntity* entity : found)
        handles.push_back(entity->GetHandle());
    return Walk(call, "NbScript_IterateEntities", publicIndex, handles, filters);
}

NB_NATIVE(IterateEntitiesInsideArea, 0)
{
    const Area area = AreaOf(call.Int(2), call.Int(3), call.Int(4), call.Int(5));
    const Filters filters { call.Int(1), call.String(7), call.Int(8) };
    const int32_t publicIndex = FindPublic(call, call.String(6));
    if (publicIndex < 0)
        return 0;
    return Walk(call, "NbScript_IterateEntitiesInsideArea", publicIndex, HandlesIn(area), filters);
}

// Handle 0 asks whether any entity is in the area. A handle that names no live entity
// asks about an entity that is not there: it is in no area.
NB_NATIVE(IsEntityInsideArea, 0)
{
    const Area area = AreaOf(call.Int(2), call.Int(3), call.Int(4), call.Int(5));
    const std::vector<uint32_t> handles = HandlesIn(area);
    if (handles.empty())
        return 0;
    const uint32_t wanted = call.Handle(1);
    if (wanted == NbEntityRegistry::NoHandle)
        return 1;
    if (!call.Entity(1))
        return 0;
    for (const uint32_t handle : handles)
        if (handle == wanted)
            return 1;
    return 0;
}

const AMX_NATIVE_INFO NbAreaNatives[] = {
    NB_NATIVE_ROW(IterateEntities),
    NB_NATIVE_ROW(IterateEntitiesInsideArea),
    NB_NATIVE_ROW(IsEntityInsideArea),
    NB_NATIVE_ROW(GetCollisionAt),
    NB_NATIVE_END,
};
