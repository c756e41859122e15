// What a script knows of the object that owns it: an entity for an entity script, the
// engine for the level script. Natives use the handle to find "self" again through the
// entity registry, never through a stored address.
#pragma once

#include <cstdint>

class NbScriptOwner {
public:
    virtual ~NbScriptOwner();
    virtual uint32_t ScriptOwnerHandle() const = 0;
    virtual bool IsActiveScriptOwner() const;
};

inline NbScriptOwner::~NbScriptOwner() = default;

// An owner is active unless it says otherwise (an entity flagged for deletion does).
inline bool NbScriptOwner::IsActiveScriptOwner() const
{
    return true;
}
