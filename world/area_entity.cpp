// The area entity.
#include "world/area_entity.h"

// Registered with the base entity's class info as its parent.
const NbClassInfo NbAreaEntity::ClassInfo("NbAreaEntity", &NbEntity::ClassInfo);

NbAreaEntity::NbAreaEntity()
{
    Kind = NbEntityKindArea;
}

// Delegates so Kind is set, then calls CopyFrom, which copies nothing: the copy keeps neither the
// source's base fields nor its maps.
NbAreaEntity::NbAreaEntity(const NbAreaEntity& source)
    : NbAreaEntity()
{
    CopyFrom(source);
}

NbAreaEntity::~NbAreaEntity() = default;

void NbAreaEntity::SaveToStream(NbStreamWriter&) { }

bool NbAreaEntity::LoadFromStream(NbStreamReader&)
{
    return true;
}

void NbAreaEntity::CopyFrom(const NbEntity&) { }
