// The area entity: a fourth entity class (kind 3) with two maps of its own. It writes and
// reads no record at all and copies nothing; nothing in the engine makes one, but the
// class, its kind and its record behaviour exist as the level format knows them.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "world/entity.h"

class NbAreaEntity : public NbEntity {
public:
    static const NbClassInfo ClassInfo;

    NbAreaEntity();
    NbAreaEntity(const NbAreaEntity& source);
    ~NbAreaEntity() override;

    const NbClassInfo& GetClassInfo() const override { return ClassInfo; }

    // No bytes written, none read, nothing copied.
    void SaveToStream(NbStreamWriter& writer) override;
    [[nodiscard]] bool LoadFromStream(NbStreamReader& reader) override;
    void CopyFrom(const NbEntity& source) override;

    // Values are not owned.
    std::unordered_map<int32_t, void*> FirstMap;
    std::unordered_map<int32_t, void*> SecondMap;
};
