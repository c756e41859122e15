// Entity classes by kind.
#include "engine/entity_factory.h"

#include "world/entity.h"

std::unique_ptr<NbEntity> NbNewEntityOfKind(int32_t kind)
{
    return std::make_unique<NbEntity>();
}
