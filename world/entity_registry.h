// Entity handles: the 32-bit values by which scripts and events name entities. An address
// does not fit in a script cell and a cell is outside input, so every entity gets a
// non-zero handle when it is built, never reused in a run, and natives resolve handles
// here: an unknown handle is no entity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class NbEntity;

class NbEntityRegistry {
public:
    // No entity: what scripts pass for "none".
    static constexpr uint32_t NoHandle = 0;
    // The engine's own handle, as owner of the level script. No entity gets it and it
    // resolves to no entity, so no entity native can act on the engine through it.
    static constexpr uint32_t EngineHandle = 1;

    NbEntityRegistry() = default;
    NbEntityRegistry(const NbEntityRegistry&) = delete;
    NbEntityRegistry& operator=(const NbEntityRegistry&) = delete;

    // Gives `entity` a fresh handle and files it.
    uint32_t Register(NbEntity* entity);
    // Forgets a handle; the handle is not handed out again.
    void Unregister(uint32_t handle);
    // The live entity behind a handle, or null for 0, the engine's handle, a handle never
    // given or one whose entity is gone.
    NbEntity* Resolve(uint32_t handle) const;
    size_t LiveCount() const { return Live.size(); }
    // How many handles have been forgotten so far: while it stands still, every handle
    // resolved before still resolves to the same entity.
    uint64_t Removals() const { return RemovalCount; }

private:
    std::unordered_map<uint32_t, NbEntity*> Live;
    uint64_t RemovalCount = 0;
    uint32_t Next = EngineHandle + 1;
};

// The one registry of the process.
NbEntityRegistry& GetEntityRegistry();
