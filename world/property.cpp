// Typed user properties and their records.
#include "world/property.h"

#include "core/binary_stream.h"
#include "world/entity.h"
#include "world/world_context.h"

// Implements the typed user properties and the map that owns them by name. Each value class saves
// a record of type code, name, count, then index and value pairs. On load it appends to the values
// it already holds, and the current world context's level version chooses the layout: old levels
// carry a leading value and 4-byte floats. NbPropertyMap keeps its entries in a vector in
// first-filed order, plus a hash map from each key to its vector position; Put, Erase and Clear
// keep the two in step. Typed writers go through OfType, while readers rely on the base class's
// virtual getters, which answer defaults for other types.
const NbClassInfo NbProperty::ClassInfo("NbProperty", nullptr);
const NbClassInfo NbPropertyInt::ClassInfo("NbPropertyInt", &NbProperty::ClassInfo);
const NbClassInfo NbPropertyString::ClassInfo("NbPropertyString", &NbProperty::ClassInfo);
const NbClassInfo NbPropertyFloat::ClassInfo("NbPropertyFloat", &NbProperty::ClassInfo);
const NbClassInfo NbPropertyEntity::ClassInfo("NbPropertyEntity", &NbProperty::ClassInfo);

namespace {

// Levels up to this version store a leading value ahead of the counted entries, and
// floats as 4-byte singles.
constexpr int32_t LastVersionWithLeadingValue = 2;

bool OldLayout()
{
    // The version is asked again on every load, so the world context must already report the level
    // being read before any property record is loaded.
    return GetWorldContext().LevelVersion() <= LastVersionWithLeadingValue;
}

// Reads the counted entries: a count, then for each an index (ignored: entries are in
// order) and a value. Each entry takes bytes, so a damaged count ends with the stream.
template <typename ReadValue> bool LoadEntries(NbStreamReader& reader, ReadValue readValue)
{
    uint32_t count = reader.ReadUInt32();
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        // The stored index is read and discarded, so entries with gaps or out of order still load
        // in stream order.
        reader.ReadInt32();
        readValue();
    }
    // A failed read leaves whatever values were pushed before it in place; the caller only learns
    // that the record was damaged.
    return reader.Ok();
}

float ReadSingle(NbStreamReader& reader)
{
    // Old-layout floats are 4-byte singles; callers widen the result to double.
    return reader.ReadFloat();
}

// Int and Entity properties store their values alike.
void SaveInt32Entries(NbStreamWriter& writer, const std::vector<int32_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // The written index is just the position, which the loader ignores; the count ahead of the
        // entries comes from SaveHeader's GetCount, which equals Values.size().
        writer.WriteInt32(static_cast<int32_t>(i));
        writer.WriteInt32(values[i]);
    }
}

bool LoadInt32Values(NbStreamReader& reader, std::vector<int32_t>& values)
{
    if (OldLayout()) {
        // In the old layout the leading int is always kept, even 0. For example, a version-2
        // record with leading 7, count 2 and entries 8, 9 loads as [7, 8, 9].
        int32_t leading = reader.ReadInt32();
        if (!reader.Ok())
            return false;
        values.push_back(leading);
    }
    return LoadEntries(reader, [&] {
        int32_t value = reader.ReadInt32();
        // A value is pushed only after a successful read, so a truncated entry adds nothing.
        if (reader.Ok())
            values.push_back(value);
    });
}

template <typename T> std::unique_ptr<T> CopyOf(const T& source)
{
    // The fresh object starts empty with the save flag set, so CopyFrom's append yields exactly
    // the source's values; the source's own save flag is not copied.
    auto copy = std::make_unique<T>();
    copy->CopyFrom(source);
    return copy;
}

} // namespace

NbProperty::~NbProperty() = default;

std::unique_ptr<NbProperty> NbProperty::Create(uint8_t typeCode)
{
    switch (typeCode) {
    case NbPropertyTypeInt:
        return std::make_unique<NbPropertyInt>();
    case NbPropertyTypeFloat:
        return std::make_unique<NbPropertyFloat>();
    case NbPropertyTypeString:
        return std::make_unique<NbPropertyString>();
    case NbPropertyTypeEntity:
        return std::make_unique<NbPropertyEntity>();
    default:
        // Unknown codes give null, so a caller must check the result before calling
        // LoadFromStream.
        return nullptr;
    }
}

std::unique_ptr<NbProperty> NbProperty::MakeCopy() const
{
    // The bare base copy carries only the name; its save flag starts set, whatever this one's is.
    auto copy = std::make_unique<NbProperty>();
    copy->Name = Name;
    return copy;
}

void NbProperty::SaveName(NbStreamWriter& writer) const
{
    writer.WriteString(Name);
}

bool NbProperty::LoadName(NbStreamReader& reader)
{
    // Unlike the entity record's strings, a name of length 0 is the empty name.
    Name = reader.ReadString();
    return reader.Ok();
}

void NbProperty::SaveHeader(NbStreamWriter& writer) const
{
    // This order must mirror loading: the caller consumes the type code, LoadName reads the name,
    // and LoadEntries reads the count.
    writer.WriteByte(TypeCode());
    SaveName(writer);
    writer.WriteUInt32(GetCount());
}

void NbProperty::SaveToStream(NbStreamWriter& writer) const
{
    // The base class writes only its name, with no type code or count.
    if (Save)
        SaveName(writer);
}

bool NbProperty::LoadFromStream(NbStreamReader& reader)
{
    return LoadName(reader);
}

// Int

std::unique_ptr<NbProperty> NbPropertyInt::MakeCopy() const
{
    return CopyOf(*this);
}

void NbPropertyInt::CopyFrom(const NbPropertyInt& source)
{
    Name = source.Name;
    // CopyFrom appends rather than replaces, so if the target already holds values, the source's
    // values follow them.
    Values.insert(Values.end(), source.Values.begin(), source.Values.end());
}

int32_t NbPropertyInt::GetInt(int32_t index) const
{
    // InRange compares as unsigned, so index -1 becomes 4294967295 and the getter gives 0.
    return InRange(index) ? Values[static_cast<uint32_t>(index)] : 0;
}

void NbPropertyInt::SaveToStream(NbStreamWriter& writer) const
{
    if (!Save)
        return;
    SaveHeader(writer);
    SaveInt32Entries(writer, Values);
}

bool NbPropertyInt::LoadFromStream(NbStreamReader& reader)
{
    return LoadName(reader) && LoadInt32Values(reader, Values);
}

// String

std::unique_ptr<NbProperty> NbPropertyString::MakeCopy() const
{
    return CopyOf(*this);
}

void NbPropertyString::CopyFrom(const NbPropertyString& source)
{
    Name = source.Name;
    Values.insert(Values.end(), source.Values.begin(), source.Values.end());
}

std::string NbPropertyString::GetString(int32_t index) const
{
    return InRange(index) ? Values[static_cast<uint32_t>(index)] : std::string();
}

void NbPropertyString::SaveToStream(NbStreamWriter& writer) const
{
    if (!Save)
        return;
    SaveHeader(writer);
    for (size_t i = 0; i < Values.size(); ++i) {
        writer.WriteInt32(static_cast<int32_t>(i));
        writer.WriteString(Values[i]);
    }
}

bool NbPropertyString::LoadFromStream(NbStreamReader& reader)
{
    if (!LoadName(reader))
        return false;
    if (OldLayout()) {
        std::string leading = reader.ReadString();
        if (!reader.Ok())
            return false;
        // Unlike int and float records, an empty leading string is dropped. An old record with
        // leading "" and entries "a", "b" loads as ["a", "b"].
        if (!leading.empty())
            Values.push_back(std::move(leading));
    }
    return LoadEntries(reader, [&] {
        std::string value = reader.ReadString();
        if (reader.Ok())
            Values.push_back(std::move(value));
    });
}

// Float

std::unique_ptr<NbProperty> NbPropertyFloat::MakeCopy() const
{
    return CopyOf(*this);
}

void NbPropertyFloat::CopyFrom(const NbPropertyFloat& source)
{
    Name = source.Name;
    Values.insert(Values.end(), source.Values.begin(), source.Values.end());
}

double NbPropertyFloat::GetFloat(int32_t index) const
{
    return InRange(index) ? Values[static_cast<uint32_t>(index)] : 0.0;
}

void NbPropertyFloat::SaveToStream(NbStreamWriter& writer) const
{
    if (!Save)
        return;
    SaveHeader(writer);
    for (size_t i = 0; i < Values.size(); ++i) {
        writer.WriteInt32(static_cast<int32_t>(i));
        // Saving always writes 8-byte doubles and no leading value, whatever level version is
        // current.
        writer.WriteDouble(Values[i]);
    }
}

bool NbPropertyFloat::LoadFromStream(NbStreamReader& reader)
{
    if (!LoadName(reader))
        return false;
    // The layout is fixed once, so the leading value and every entry use the same width: 4 bytes
    // each in the old layout, 8 in the new.
    const bool old = OldLayout();
    if (old) {
        double leading = ReadSingle(reader);
        if (!reader.Ok())
            return false;
        Values.push_back(leading);
    }
    return LoadEntries(reader, [&] {
        double value = old ? ReadSingle(reader) : reader.ReadDouble();
        if (reader.Ok())
            Values.push_back(value);
    });
}

// Entity

std::unique_ptr<NbProperty> NbPropertyEntity::MakeCopy() const
{
    return CopyOf(*this);
}

void NbPropertyEntity::CopyFrom(const NbPropertyEntity& source)
{
    Name = source.Name;
    Values.insert(Values.end(), source.Values.begin(), source.Values.end());
}

int32_t NbPropertyEntity::GetInt(int32_t index) const
{
    return InRange(index) ? Values[static_cast<uint32_t>(index)] : 0;
}

NbEntity* NbPropertyEntity::GetEntity(int32_t index) const
{
    if (!InRange(index))
        return nullptr;
    int32_t id = Values[static_cast<uint32_t>(index)];
    // Id 0 means none without any lookup. Any other id is looked up on every read, so the answer
    // follows the level's live entities at that moment.
    return id == 0 ? nullptr : GetWorldContext().FindLevelEntity(id);
}

void NbPropertyEntity::SetEntity(const NbEntity* entity, int32_t index)
{
    // A null entity is stored as id 0, which GetEntity reads as none; an out-of-range index
    // appends.
    SetOrAppend(entity != nullptr ? entity->Id : 0, index);
}

void NbPropertyEntity::AddEntity(const NbEntity* entity)
{
    Values.push_back(entity != nullptr ? entity->Id : 0);
}

void NbPropertyEntity::SaveToStream(NbStreamWriter& writer) const
{
    if (!Save)
        return;
    SaveHeader(writer);
    SaveInt32Entries(writer, Values);
}

bool NbPropertyEntity::LoadFromStream(NbStreamReader& reader)
{
    return LoadName(reader) && LoadInt32Values(reader, Values);
}

// Map

NbProperty* NbPropertyMap::Find(const std::string& name) const
{
    auto found = Positions.find(name);
    // Positions gives the vector slot; Items owns the property.
    return found == Positions.end() ? nullptr : Items[found->second].Property.get();
}

NbProperty* NbPropertyMap::Put(std::unique_ptr<NbProperty> property)
{
    // The raw pointer is taken before the unique_ptr is moved into the map.
    NbProperty* filed = property.get();
    // The key is copied from the name before the move. The new position is Items.size(), the slot
    // that push_back is about to fill.
    auto [position, inserted] = Positions.emplace(property->Name, Items.size());
    if (inserted)
        Items.push_back(Entry { position->first, std::move(property) });
    else
        Items[position->second].Property = std::move(property);
    return filed;
}

bool NbPropertyMap::Erase(const std::string& name)
{
    auto found = Positions.find(name);
    if (found == Positions.end())
        return false;
    size_t position = found->second;
    Positions.erase(found);
    // Erasing shifts every later entry down by one, so their positions are rewritten. For example,
    // with a, b, c at 0, 1, 2, erasing b moves c to 1.
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(position));
    for (size_t i = position; i < Items.size(); ++i)
        Positions[Items[i].Key] = i;
    return true;
}

void NbPropertyMap::Clear()
{
    Positions.clear();
    Items.clear();
}

uint32_t NbPropertyMap::SavedCount() const
{
    uint32_t count = 0;
    // Only properties with the save flag set are counted, which matches the properties whose
    // SaveToStream writes anything.
    for (const Entry& entry : Items)
        if (entry.Property->Save)
            ++count;
    return count;
}

// Typed operations

template <typename T> T* NbPropertyMap::OfType(const std::string& name)
{
    NbProperty* property = Find(name);
    if (property == nullptr) {
        // The new property is named before Put, because Put files it under property->Name.
        auto created = std::make_unique<T>();
        created->Name = name;
        property = Put(std::move(created));
    }
    // A name keeps the class it was created with; other classes store nothing into it.
    return property->IsKindOf(T::ClassInfo) ? static_cast<T*>(property) : nullptr;
}

void NbPropertyMap::SetString(const std::string& name, const std::string& value, int32_t index)
{
    if (NbPropertyString* property = OfType<NbPropertyString>(name))
        property->SetString(value, index);
}

void NbPropertyMap::AddString(const std::string& name, const std::string& value)
{
    if (NbPropertyString* property = OfType<NbPropertyString>(name))
        property->AddString(value);
}

void NbPropertyMap::SetInt(const std::string& name, int32_t value, int32_t index)
{
    if (NbPropertyInt* property = OfType<NbPropertyInt>(name))
        property->SetInt(value, index);
}

void NbPropertyMap::AddInt(const std::string& name, int32_t value)
{
    if (NbPropertyInt* property = OfType<NbPropertyInt>(name))
        property->AddInt(value);
}

void NbPropertyMap::SetFloat(const std::string& name, double value, int32_t index)
{
    if (NbPropertyFloat* property = OfType<NbPropertyFloat>(name))
        property->SetFloat(value, index);
}

void NbPropertyMap::AddFloat(const std::string& name, double value)
{
    if (NbPropertyFloat* property = OfType<NbPropertyFloat>(name))
        property->AddFloat(value);
}

void NbPropertyMap::SetEntity(const std::string& name, const NbEntity* entity, int32_t index)
{
    if (NbPropertyEntity* property = OfType<NbPropertyEntity>(name))
        property->SetEntity(entity, index);
}

void NbPropertyMap::AddEntity(const std::string& name, const NbEntity* entity)
{
    if (NbPropertyEntity* property = OfType<NbPropertyEntity>(name))
        property->AddEntity(entity);
}

std::string NbPropertyMap::GetString(const std::string& name, int32_t index) const
{
    const NbProperty* property = Find(name);
    // A property of another type answers through the base class's default getter, so a type
    // mismatch reads as the default.
    return property != nullptr ? property->GetString(index) : std::string();
}

int32_t NbPropertyMap::GetInt(const std::string& name, int32_t index) const
{
    const NbProperty* property = Find(name);
    return property != nullptr ? property->GetInt(index) : 0;
}

double NbPropertyMap::GetFloat(const std::string& name, int32_t index) const
{
    const NbProperty* property = Find(name);
    return property != nullptr ? property->GetFloat(index) : 0.0;
}

NbEntity* NbPropertyMap::GetEntity(const std::string& name, int32_t index) const
{
    const NbProperty* property = Find(name);
    return property != nullptr ? property->GetEntity(index) : nullptr;
}

uint32_t NbPropertyMap::GetCount(const std::string& name) const
{
    const NbProperty* property = Find(name);
    return property != nullptr ? property->GetCount() : 0;
}

bool NbPropertyMap::RemoveValue(const std::string& name, int32_t index)
{
    NbProperty* property = Find(name);
    if (property == nullptr)
        return false;
    // The base class's RemoveValue does nothing, and its count is 0, so a bare NbProperty is
    // erased by any call, as is an already empty property.
    property->RemoveValue(index);
    if (property->GetCount() == 0)
        Erase(name);
    // True is returned whenever the name exists, even if the index was out of range and nothing
    // was removed.
    return true;
}

std::vector<std::string> NbPropertyMap::NamesOfType(const NbClassInfo& type) const
{
    std::vector<std::string> names;
    for (const Entry& entry : Items)
        if (entry.Property->IsKindOf(type))
            names.push_back(entry.Key);
    return names;
}
