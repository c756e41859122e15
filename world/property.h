// Typed user properties: a name, a save flag and a list of values of one type. Entities
// and the game carry them; each writes and reads itself as one property record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "world/class_info.h"

class NbEntity;
class NbStreamReader;
class NbStreamWriter;

// The type codes of property records.
enum NbPropertyType : uint8_t {
    NbPropertyTypeInt = 1,
    NbPropertyTypeFloat = 2,
    NbPropertyTypeString = 3,
    NbPropertyTypeEntity = 4,
};

// Every accessor of every type, answering with neutral defaults; each value class
// overrides those of its own type. Indices are signed but compared unsigned, so a
// negative index is out of range: a getter then gives its default, a setter appends.
class NbProperty {
public:
    static const NbClassInfo ClassInfo;

    NbProperty() = default;
    virtual ~NbProperty();
    NbProperty(const NbProperty&) = delete;
    NbProperty& operator=(const NbProperty&) = delete;

    virtual const NbClassInfo& GetClassInfo() const { return ClassInfo; }
    bool IsKindOf(const NbClassInfo& info) const { return GetClassInfo().IsKindOf(info); }
    // The record's type code; 0 for the bare base class.
    virtual uint8_t TypeCode() const { return 0; }

    // A new property of `typeCode`'s class (empty, save flag set), or null for a code that
    // names none.
    static std::unique_ptr<NbProperty> Create(uint8_t typeCode);
    // A new property of this one's class with its name and values and the save flag set.
    virtual std::unique_ptr<NbProperty> MakeCopy() const;

    // A value class writes its whole record (type code first), the base only the name;
    // nothing at all while the save flag is clear.
    virtual void SaveToStream(NbStreamWriter& writer) const;
    // Reads the rest of a record after its type code, appending the values to those
    // already held. Float widths and the leading value of old records follow the level
    // version of the current world context. False when the stream ended or the record is
    // damaged; the property then holds what was read so far.
    [[nodiscard]] virtual bool LoadFromStream(NbStreamReader& reader);

    virtual void RemoveValue(int32_t index) { }
    virtual int32_t GetInt(int32_t index) const { return 0; }
    virtual void SetInt(int32_t value, int32_t index) { }
    virtual void AddInt(int32_t value) { }
    virtual std::string GetString(int32_t index) const { return std::string(); }
    virtual void SetString(const std::string& value, int32_t index) { }
    virtual void AddString(const std::string& value) { }
    virtual double GetFloat(int32_t index) const { return 0.0; }
    virtual NbEntity* GetEntity(int32_t index) const { return nullptr; }
    virtual void SetEntity(const NbEntity* entity, int32_t index) { }
    virtual void AddEntity(const NbEntity* entity) { }
    virtual uint32_t GetCount() const { return 0; }

    std::string Name;
    bool Save = true;

protected:
    void SaveName(NbStreamWriter& writer) const;
    bool LoadName(NbStreamReader& reader);
    // Writes type code, name and count ahead of the entries.
    void SaveHeader(NbStreamWriter& writer) const;
};

// The values of one element type and the index rule every value class shares.
template <typename T> class NbPropertyValues {
public:
    bool InRange(int32_t index) const { return static_cast<uint32_t>(index) < Values.size(); }
    void SetOrAppend(T value, int32_t index)
    {
        if (InRange(index))
            Values[static_cast<uint32_t>(index)] = std::move(value);
        else
            Values.push_back(std::move(value));
    }
    void Remove(int32_t index)
    {
        if (InRange(index))
            Values.erase(Values.begin() + static_cast<uint32_t>(index));
    }

    std::vector<T> Values;
};

class NbPropertyInt : public NbProperty, public NbPropertyValues<int32_t> {
public:
    static const NbClassInfo ClassInfo;
    const NbClassInfo& GetClassInfo() const override { return ClassInfo; }
    uint8_t TypeCode() const override { return NbPropertyTypeInt; }
    std::unique_ptr<NbProperty> MakeCopy() const override;
    void CopyFrom(const NbPropertyInt& source);

    void SaveToStream(NbStreamWriter& writer) const override;
    [[nodiscard]] bool LoadFromStream(NbStreamReader& reader) override;

    void RemoveValue(int32_t index) override { Remove(index); }
    int32_t GetInt(int32_t index) const override;
    void SetInt(int32_t value, int32_t index) override { SetOrAppend(value, index); }
    void AddInt(int32_t value) override { Values.push_back(value); }
    uint32_t GetCount() const override { return static_cast<uint32_t>(Values.size()); }
};

class NbPropertyString : public NbProperty, public NbPropertyValues<std::string> {
public:
    static const NbClassInfo ClassInfo;
    const NbClassInfo& GetClassInfo() const override { return ClassInfo; }
    uint8_t TypeCode() const override { return NbPropertyTypeString; }
    std::unique_ptr<NbProperty> MakeCopy() const override;
    void CopyFrom(const NbPropertyString& source);

    void SaveToStream(NbStreamWriter& writer) const override;
    [[nodiscard]] bool LoadFromStream(NbStreamReader& reader) override;

    void RemoveValue(int32_t index) override { Remove(index); }
    std::string GetString(int32_t index) const override;
    void SetString(const std::string& value, int32_t index) override { SetOrAppend(value, index); }
    void AddString(const std::string& value) override { Values.push_back(value); }
    uint32_t GetCount() const override { return static_cast<uint32_t>(Values.size()); }
};

// Floats are stored only through this class's own setters: code that stores a float
// holds an NbPropertyFloat.
class NbPropertyFloat : public NbProperty, public NbPropertyValues<double> {
public:
    static const NbClassInfo ClassInfo;
    const NbClassInfo& GetClassInfo() const override { return ClassInfo; }
    uint8_t TypeCode() const override { return NbPropertyTypeFloat; }
    std::unique_ptr<NbProperty> MakeCopy() const override;
    void CopyFrom(const NbPropertyFloat& source);

    void SaveToStream(NbStreamWriter& writer) const override;
    [[nodiscard]] bool LoadFromStream(NbStreamReader& reader) override;

    void RemoveValue(int32_t index) override { Remove(index); }
    double GetFloat(int32_t index) const override;
    void SetFloat(double value, int32_t index) { SetOrAppend(value, index); }
    void AddFloat(double value) { Values.push_back(value); }
    uint32_t GetCount() const override { return static_cast<uint32_t>(Values.size()); }
};

// Entity references are kept as entity ids, never as pointers, and looked up among the
// level's live entities at every read: a deleted entity, a tile or 0 reads as none.
class NbPropertyEntity : public NbProperty, public NbPropertyValues<int32_t> {
public:
    static const NbClassInfo ClassInfo;
    const NbClassInfo& GetClassInfo() const override { return ClassInfo; }
    uint8_t TypeCode() const override { return NbPropertyTypeEntity; }
    std::unique_ptr<NbProperty> MakeCopy() const override;
    void CopyFrom(const NbPropertyEntity& source);

    void SaveToStream(NbStreamWriter& writer) const override;
    [[nodiscard]] bool LoadFromStream(NbStreamReader& reader) override;

    void RemoveValue(int32_t index) override { Remove(index); }
    // The stored id.
    int32_t GetInt(int32_t index) const override;
    NbEntity* GetEntity(int32_t index) const override;
    void SetEntity(const NbEntity* entity, int32_t index) override;
    void AddEntity(const NbEntity* entity) override;
    uint32_t GetCount() const override { return static_cast<uint32_t>(Values.size()); }
};

// Properties by name, owned. Names are exact (case and length count). Walks go in the
// order the names were first filed, so a record read and written again keeps its order.
class NbPropertyMap {
public:
    NbPropertyMap() = default;
    NbPropertyMap(const NbPropertyMap&) = delete;
    NbPropertyMap& operator=(const NbPropertyMap&) = delete;

    NbProperty* Find(const std::string& name) const;
    // Files a property under its own name. One already filed under that name is freed
    // and the new one takes its place in the order.
    NbProperty* Put(std::unique_ptr<NbProperty> property);
    // Frees the property filed under `name`; false when there is none.
    bool Erase(const std::string& name);
    void Clear();

    size_t Size() const { return Items.size(); }
    bool Empty() const { return Items.empty(); }
    // The property at a position of the walk order.
    NbProperty* At(size_t position) const { return Items[position].Property.get(); }
    // How many properties write a record (their save flag is set).
    uint32_t SavedCount() const;

    // ---- the typed operations that entity and game properties share; each owner adds
    // only what a change means to it (the level modified, a redraw).
    // Writers: a missing name first gets a property of the writer's own type (save flag
    // set); a property of another type under the name is left as it is. A set replaces
    // the value at the index, or appends for an index not below the count; an add appends.
    void SetString(const std::string& name, const std::string& value, int32_t index);
    void AddString(const std::string& name, const std::string& value);
    void SetInt(const std::string& name, int32_t value, int32_t index);
    void AddInt(const std::string& name, int32_t value);
    void SetFloat(const std::string& name, double value, int32_t index);
    void AddFloat(const std::string& name, double value);
    // Entities are stored as their ids (0 for null).
    void SetEntity(const std::string& name, const NbEntity* entity, int32_t index);
    void AddEntity(const std::string& name, const NbEntity* entity);
    // Readers: the value at the index, or the default ("", 0, 0.0, null) for a missing
    // name, an index not below the count or a property of another type (an Int read of
    // an Entity property gives the stored id). An Entity read resolves the id among the
    // current level's live entities.
    std::string GetString(const std::string& name, int32_t index) const;
    int32_t GetInt(const std::string& name, int32_t index) const;
    double GetFloat(const std::string& name, int32_t index) const;
    NbEntity* GetEntity(const std::string& name, int32_t index) const;
    // Number of values of any type; 0 for a missing name.
    uint32_t GetCount(const std::string& name) const;
    // Removes the value at the index (nothing for an index not below the count); a
    // property left without values goes. False when no property bears the name.
    bool RemoveValue(const std::string& name, int32_t index);
    // The names of the properties of one type, in walk order: what a walk that may
    // change the map collects before it visits anything.
    std::vector<std::string> NamesOfType(const NbClassInfo& type) const;

private:
    // The property of class T under `name`, created when the name holds none; null when
    // the name holds a property of another class.
    template <typename T> T* OfType(const std::string& name);

    // The key is kept apart from the property's name, so that a name changed in place
    // cannot unsettle the map.
    struct Entry {
        std::string Key;
        std::unique_ptr<NbProperty> Property;
    };
    std::vector<Entry> Items;
    std::unordered_map<std::string, size_t> Positions;
};
