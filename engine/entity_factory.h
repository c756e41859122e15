// The class an entity kind stands for, in level files and for entities made at run time.
#pragma once

#include <cstdint>
#include <memory>

class NbEntity;

// 1 an animated entity, 2 an interface entity, any other kind a plain entity; the object's
// kind is what its class sets.
std::unique_ptr<NbEntity> NbNewEntityOfKind(int32_t kind);
