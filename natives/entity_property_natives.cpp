// An entity's named, typed user properties: set, append, read, count and remove values,
// the save flag, entity lists (find, validity, a public called per list). The first
// argument is always the entity; a handle that names no live entity changes nothing.
#include "core/app_core.h"
#include "core/latin1_text.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "script/script.h"
#include "world/entity.h"
#include "world/property.h"

namespace {

void ShowIterateMessage(const std::string& text)
{
    if (HasAppCore())
        GetAppCore().ShowMessage(NbFromLatin1(text), "Message", wxOK | wxCENTRE);
}

} // namespace

NB_NATIVE(SetPropertyString, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->SetPropertyString(call.String(2), call.String(3), call.Int(4));
    return 0;
}

NB_NATIVE(AddPropertyString, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->AddPropertyString(call.String(2), call.String(3));
    return 0;
}

// Answers the length written; the array is left alone for a handle that names no entity.
NB_NATIVE(GetPropertyString, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    return call.SetString(3, entity->GetPropertyString(call.String(2), call.Int(4)));
}

NB_NATIVE(SetPropertyInt, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->SetPropertyInt(call.String(2), call.Int(3), call.Int(4));
    return 0;
}

NB_NATIVE(AddPropertyInt, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->AddPropertyInt(call.String(2), call.Int(3));
    return 0;
}

NB_NATIVE(GetPropertyInt, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    return entity->GetPropertyInt(call.String(2), call.Int(3));
}

NB_NATIVE(GetPropertyEntity, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    const NbEntity* value = entity->GetPropertyEntity(call.String(2), call.Int(3));
    return value ? static_cast<cell>(value->GetHandle()) : 0;
}

// A value handle that names no live entity stores 0.
NB_NATIVE(SetPropertyEntity, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->SetPropertyEntity(call.String(2), call.Entity(3), call.Int(4));
    return 0;
}

NB_NATIVE(AddPropertyEntity, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->AddPropertyEntity(call.String(2), call.Entity(3));
    return 0;
}

// Floats are stored widened to double, which a read narrows back to the same bits.
NB_NATIVE(SetPropertyFloat, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->SetPropertyFloat(call.String(2), static_cast<double>(call.Float(3)), call.Int(4));
    return 0;
}

NB_NATIVE(AddPropertyFloat, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->AddPropertyFloat(call.String(2), static_cast<double>(call.Float(3)));
    return 0;
}

NB_NATIVE(GetPropertyFloat, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    return NbFloatResult(static_cast<float>(entity->GetPropertyFloat(call.String(2), call.Int(3))));
}

NB_NATIVE(DeleteProperty, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->DeleteProperty(call.String(2), call.Int(3));
    return 0;
}

NB_NATIVE(GetPropertyCount, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    return static_cast<cell>(entity->GetPropertyCount(call.String(2)));
}

NB_NATIVE(GetPropertySave, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    const NbProperty* property = entity->FindProperty(call.String(2));
    return property && property->Save ? 1 : 0;
}

// The save flag only decides what a level save writes: the level is not modified by it.
NB_NATIVE(SetPropertySave, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    if (NbProperty* property = entity->FindProperty(call.String(2)))
        property->Save = call.Flag(3);
    return 0;
}

// Calls public(entity, name[]) of the calling script once for each entity-list property
// of the entity, the name lent on the calling machine's heap for the call. Answers -1.
NB_NATIVE(IterateEntityPropertyEntity, -1)
{
    const std::string publicName = call.String(2);
    NbScript* script = call.Script();
    const int32_t index = script ? script->FindPublic(publicName) : -1;
    if (index < 0) {
        // The public's name is text, never a format.
        ShowIterateMessage("IterateEntityPropertyEntity: " + publicName + " function not found.");
        return call.Failure;
    }
    const uint32_t handle = call.Handle(1);
    const NbEntity* entity = call.Entity(1);
    if (!entity) {
        ShowIterateMessage("IterateEntityPropertyEntity: Entity not found.");
        return call.Failure;
    }
    // The public may change the entity's properties, or remove the entity: the walk goes
    // over the names collected first and finds each again before its call, passing over
    // one that is gone or no longer an entity list.
    const std::vector<std::string> names
        = entity->Properties.NamesOfType(NbPropertyEntity::ClassInfo);
    for (const std::string& name : names) {
        const NbEntity* current = call.Entity(1);
        if (!current)
            break;
        const NbProperty* property = current->FindProperty(name);
        if (!property || !property->IsKindOf(NbPropertyEntity::ClassInfo))
            continue;
        cell address = 0;
        cell* text = nullptr;
        // No room on the heap for the name: the walk ends, as for a missing public.
        if (amx_Allot(call.Amx, static_cast<int>(name.size()) + 1, &address, &text) != AMX_ERR_NONE
            || !text)
            break;
        amx_SetString(call.Amx, text, name.c_str(), 0, 0);
        const int error = script->CallNested(index, { static_cast<cell>(handle), address });
        amx_Release(call.Amx, address);
        // A script that its holder destroyed meanwhile runs nothing more.
        if (error == AMX_ERR_INIT)
            break;
    }
    return call.Failure;
}

// 1 when the slot holds no reference (0, a missing property, an index out of range) or
// names an entity of the level; 0 when it names one that is gone.
NB_NATIVE(IsValidPropertyEntity, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    const std::string name = call.String(2);
    const int32_t index = call.Int(3);
    if (entity->GetPropertyInt(name, index) == 0)
        return 1;
    return entity->GetPropertyEntity(name, index) ? 1 : 0;
}

// The first index of an entity list that holds the value entity's id; ids are compared
// whether or not they still name an entity of the level.
NB_NATIVE(GetPropertyEntityIndex, -1)
{
    const std::string name = call.String(2);
    const NbEntity* entity = call.Entity(1);
    const NbEntity* value = call.Entity(3);
    if (!entity || !value)
        return call.Failure;
    const NbProperty* property = entity->FindProperty(name);
    if (!property || !property->IsKindOf(NbPropertyEntity::ClassInfo))
        return call.Failure;
    const auto& ids = static_cast<const NbPropertyEntity*>(property)->Values;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == value->Id)
            return static_cast<cell>(i);
    return call.Failure;
}

const AMX_NATIVE_INFO NbEntityPropertyNatives[] = {
    NB_NATIVE_ROW(SetPropertyString),
    NB_NATIVE_ROW(AddPropertyString),
    NB_NATIVE_ROW(GetPropertyString),
    NB_NATIVE_ROW(SetPropertyInt),
    NB_NATIVE_ROW(AddPropertyInt),
    NB_NATIVE_ROW(GetPropertyInt),
    NB_NATIVE_ROW(GetPropertyEntity),
    NB_NATIVE_ROW(SetPropertyEntity),
    NB_NATIVE_ROW(AddPropertyEntity),
    NB_NATIVE_ROW(SetPropertyFloat),
    NB_NATIVE_ROW(AddPropertyFloat),
    NB_NATIVE_ROW(GetPropertyFloat),
    NB_NATIVE_ROW(DeleteProperty),
    NB_NATIVE_ROW(GetPropertyCount),
    NB_NATIVE_ROW(GetPropertySave),
    NB_NATIVE_ROW(SetPropertySave),
    NB_NATIVE_ROW(IterateEntityPropertyEntity),
    NB_NATIVE_ROW(IsValidPropertyEntity),
    NB_NATIVE_ROW(GetPropertyEntityIndex),
    NB_NATIVE_END,
};
