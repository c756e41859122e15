// Entity classes by kind.
#include "engine/entity_factory.h"

#include "world/animate_entity.h"
#include "world/entity.h"
#include "world/interface_entity.h"

// Builds a new object of the class that a kind number stands for, and hands ownership to the
// caller.
std::unique_ptr<NbEntity> NbNewEntityOfKind(int32_t kind)
{
    if (kind == NbEntityKindAnimate)
        return std::make_unique<NbAnimateEntity>();
    if (kind == NbEntityKindInterface)
        return std::make_unique<NbInterfaceEntity>();
    // Any other kind, an unknown one included, gets a plain entity rather than null.
    return std::make_unique<NbEntity>();
}
