// The entity base class: life cycle, copy, texture choice and the entity record.
#include "world/entity.h"

#include <ctime>
#include <limits>
#include <vector>

#include <wx/utils.h>

#include "core/binary_stream.h"
#include "core/data_names.h"
#include "render/renderer.h"
#include "world/entity_registry.h"
#include "world/texture.h"
#include "world/world_context.h"

const NbClassInfo NbEntity::ClassInfo("NbEntity", nullptr);

namespace {

// Fields added to the record over the versions of the level file.
constexpr int32_t FirstVersionWithEffect = 4;
constexpr int32_t FirstVersionWithMaskTextureId = 8;
constexpr int32_t FirstVersionWithCompression = 9;
constexpr int32_t FirstVersionWithSound = 10;

constexpr int64_t MillisecondsPerSecond = 1000;

// The record keeps creation times as 32-bit seconds; -1 stands for any time before 1970
// or too late to fit.
int32_t CreationTimeToRecord(int64_t milliseconds)
{
    if (milliseconds < 0)
        return -1;
    int64_t seconds = milliseconds / MillisecondsPerSecond;
    if (seconds >= std::numeric_limits<int32_t>::max())
        return -1;
    return static_cast<int32_t>(seconds);
}

} // namespace

NbEntity::NbEntity()
{
    Handle = GetEntityRegistry().Register(this);
    CreationTime = static_cast<int64_t>(std::time(nullptr)) * MillisecondsPerSecond;
    GetWorldContext().AddToCounter(CounterIndex, 1);
}

NbEntity::NbEntity(const NbEntity& source)
    : NbEntity()
{
    CopyFrom(source);
}

NbEntity::~NbEntity()
{
    // From here on no script can reach the entity through its handle.
    GetEntityRegistry().Unregister(Handle);
    NbWorldContext& context = GetWorldContext();
    context.RemoveFromSpatialIndex(*this);
    DeleteScripts();
    context.AddToCounter(CounterIndex, -1);
    Properties.Clear();
    context.ForgetEntity(*this);
}

bool NbEntity::Start(int32_t milliseconds, bool oneShot)
{
    // As the toolkit timer: a negative interval keeps the previous one.
    if (milliseconds >= 0)
        TimerInterval = milliseconds;
    TimerOneShot = oneShot;
    TimerRunning = true;
    return true;
}

void NbEntity::Stop()
{
    TimerRunning = false;
}

int32_t NbEntity::GetTextureHandle() const
{
    if (Image == nullptr)
        return -1;
    if (Layer != 1)
        return Image->Handle;
    const NbWorldContext& context = GetWorldContext();
    if (!context.RenderMask())
        return Image->Handle;
    if (MaskImage == nullptr || MaskImage->Handle == -1)
        return Image->Handle;
    // With mask drawing on, play-layer objects show their collision masks.
    if (IsTile != 0 ? context.TileMaskSwitch() : context.EntityMaskSwitch())
        return MaskImage->Handle;
    return Image->Handle;
}

int32_t NbEntity::GetFontTexture() const
{
    return GetWorldContext().DefaultFont();
}

void NbEntity::SetCounterIndex(int32_t counterIndex)
{
    NbWorldContext& context = GetWorldContext();
    context.AddToCounter(CounterIndex, -1);
    CounterIndex = counterIndex;
    context.AddToCounter(CounterIndex, 1);
}

void NbEntity::SetTexturaCompression(uint8_t flag)
{
    TexturaCompression = flag;
    if (Image != nullptr)
        Image->Compressed = flag != 0;
}

void NbEntity::CopyFrom(const NbEntity& source)
{
    TextureId = source.TextureId;
    MaskTextureId = source.MaskTextureId;
    DrawOrder = source.DrawOrder;
    X = source.X;
    Y = source.Y;
    Z = source.Z;
    // Through the setters, so that a subclass resets its own position state.
    SetPosX(X);
    SetPosY(Y);
    SetPosZ(Z);

    Layer = source.Layer;
    Name = source.Name;
    Image = source.Image;
    MaskImage = source.MaskImage;
    TextureFileName = source.TextureFileName;
    CreationTime = source.CreationTime;
    ForceVisible = source.ForceVisible;
    InventoryItem = source.InventoryItem;
    BilinearFilter = source.BilinearFilter;
    Red = source.Red;
    Green = source.Green;
    Blue = source.Blue;
    Transparency = source.Transparency;
    ScaleX = source.ScaleX;
    ScaleY = source.ScaleY;
    Rotate = source.Rotate;
    FlipX = source.FlipX;
    FlipY = source.FlipY;
    HotSpotX = source.HotSpotX;
    HotSpotY = source.HotSpotY;
    TransparentForCamera = source.TransparentForCamera;
    Hidden = source.Hidden;
    PosType = source.PosType;
    // The name only: the level start makes the script object.
    ScriptFileName = source.ScriptFileName;

    SetCounterIndex(source.CounterIndex);

    Changed = 1;
    IsTile = source.IsTile;
    SoundDistance = source.SoundDistance;
    SoundFileName = source.SoundFileName;
    EventOnRender = source.EventOnRender;
    CollisonWithBoundingBox = source.CollisonWithBoundingBox;
    CollisonDetection = source.CollisonDetection;
    EditorScript = source.EditorScript;
    PlayerNum = source.PlayerNum;
    EditorPath = source.EditorPath;
    Effect = source.Effect;
    TexturaCompression = source.TexturaCompression;

    // Copies are made before any is filed, so copying an entity onto itself is safe. A
    // copy replaces (and frees) a property of the same name; others stay.
    std::vector<std::unique_ptr<NbProperty>> copies;
    for (size_t i = 0; i < source.Properties.Size(); ++i) {
        const NbProperty* property = source.Properties.At(i);
        if (property->TypeCode() != 0)
            copies.push_back(property->MakeCopy());
    }
    for (auto& copy : copies)
        Properties.Put(std::move(copy));

    NbRenderer* renderer = GetWorldContext().Renderer();
    if (BilinearFilter != 0 && renderer != nullptr)
        renderer->SetTextureFilter(GetTextureHandle(), true);
}

void NbEntity::SaveToStream(NbStreamWriter& writer)
{
    writer.WriteInt32(Id);
    writer.WriteInt32(DrawOrder);
    writer.WriteInt32(TextureId);
    writer.WriteInt32(MaskTextureId);
    writer.WriteInt32(PosType);
    writer.WriteInt32(X);
    writer.WriteInt32(Y);
    writer.WriteInt32(Z);
    writer.WriteInt32(Layer);
    writer.WriteByte(ForceVisible);
    writer.WriteByte(InventoryItem);
    writer.WriteByte(BilinearFilter);
    writer.WriteByte(Red);
    writer.WriteByte(Green);
    writer.WriteByte(Blue);
    writer.WriteFloat(Transparency);
    writer.WriteByte(FlipX);
    writer.WriteByte(FlipY);
    writer.WriteInt32(HotSpotX);
    writer.WriteInt32(HotSpotY);
    writer.WriteByte(TransparentForCamera);
    writer.WriteFloat(ScaleX);
    writer.WriteFloat(ScaleY);
    writer.WriteFloat(Rotate);
    writer.WriteString(Name);
    TextureFileName = NormaliseDataName(TextureFileName);
    writer.WriteString(TextureFileName);
    writer.WriteString(ScriptFileName);
    writer.WriteInt32(CreationTimeToRecord(CreationTime));
    writer.WriteByte(Hidden);
    writer.WriteByte(Selectable);
    writer.WriteByte(EventOnRender);
    writer.WriteByte(CollisonWithBoundingBox);
    writer.WriteString(EditorScript);
    writer.WriteByte(CollisonDetection);
    writer.WriteInt32(CounterIndex);
    writer.WriteInt32(PlayerNum);
    writer.WriteString(EditorPath);
    writer.WriteByte(Effect);
    writer.WriteByte(TexturaCompression);
    writer.WriteFloat(SoundDistance);
    writer.WriteString(SoundFileName);

    writer.WriteUInt32(Properties.SavedCount());
    for (size_t i = 0; i < Properties.Size(); ++i)
        Properties.At(i)->SaveToStream(writer);
}

bool NbEntity::LoadFromStream(NbStreamReader& reader)
{
    const int32_t version = GetWorldContext().LevelVersion();

    Id = reader.ReadInt32();
    if (!reader.Ok())
        return false;
    // Keeps the toolkit's next free identifier above every entity id, as the editor
    // windows expect. The last id has no identifier after it to move to.
    if (Id < std::numeric_limits<int32_t>::max())
        wxRegisterId(Id);

    DrawOrder = reader.ReadInt32();
    TextureId = reader.ReadInt32();
    if (version >= FirstVersionWithMaskTextureId)
        MaskTextureId = reader.ReadInt32();
    // Positions are stored raw: the loaded entity is filed in the spatial index later.
    PosType = reader.ReadInt32();
    X = reader.ReadInt32();
    Y = reader.ReadInt32();
    Z = reader.ReadInt32();
    Layer = reader.ReadInt32();
    ForceVisible = reader.ReadByte();
    InventoryItem = reader.ReadByte();
    BilinearFilter = reader.ReadByte();
    Red = reader.ReadByte();
    Green = reader.ReadByte();
    Blue = reader.ReadByte();
    Transparency = reader.ReadFloat();
    FlipX = reader.ReadByte();
    FlipY = reader.ReadByte();
    HotSpotX = reader.ReadInt32();
    HotSpotY = reader.ReadInt32();
    TransparentForCamera = reader.ReadByte();
    ScaleX = reader.ReadFloat();
    ScaleY = reader.ReadFloat();
    Rotate = reader.ReadFloat();
    Image = nullptr;
    MaskImage = nullptr;

    // A string of length 0 leaves the field as it was. A file name longer than any data
    // file's is damage: the record ends there.
    reader.ReadStringInto(Name);
    reader.ReadNameInto(TextureFileName);
    std::string scriptFileName = reader.ReadName();
    if (!reader.Ok())
        return false;
    if (!scriptFileName.empty())
        SetScript(scriptFileName);

    CreationTime = static_cast<int64_t>(reader.ReadInt32()) * MillisecondsPerSecond;
    Hidden = reader.ReadByte();
    Selectable = reader.ReadByte();
    EventOnRender = reader.ReadByte();
    CollisonWithBoundingBox = reader.ReadByte();
    reader.ReadStringInto(EditorScript);
    CollisonDetection = reader.ReadByte();
    int32_t counterIndex = reader.ReadInt32();
    if (!reader.Ok())
        return false;
    SetCounterIndex(counterIndex);
    PlayerNum = reader.ReadInt32();
    reader.ReadStringInto(EditorPath);
    if (version >= FirstVersionWithEffect)
        Effect = reader.ReadByte();
    if (version >= FirstVersionWithCompression)
        TexturaCompression = reader.ReadByte();
    if (version >= FirstVersionWithSound) {
        SoundDistance = reader.ReadFloat();
        reader.ReadNameInto(SoundFileName);
    }
    if (!reader.Ok())
        return false;

    // A loaded entity carries its script's file name but no script object until the
    // level starts.
    Changed = 1;
    DeleteScripts();

    // Every record takes at least its type byte, so a damaged count ends with the stream.
    uint32_t count = reader.ReadUInt32();
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        uint8_t typeCode = reader.ReadByte();
        if (!reader.Ok())
            break;
        std::unique_ptr<NbProperty> property = NbProperty::Create(typeCode);
        // Another byte is no record: it costs one byte and one turn of the count.
        if (property == nullptr)
            continue;
        if (!property->LoadFromStream(reader))
            return false;
        // A name repeated within one record replaces (and frees) the earlier property.
        Properties.Put(std::move(property));
    }
    return reader.Ok();
}

// Property map operations: the map's own, plus the level's modified flag, which every
// write raises (also one that met a property of another type and stored nothing).

NbProperty* NbEntity::FindProperty(const std::string& name) const
{
    return Properties.Find(name);
}

void NbEntity::SetPropertyString(const std::string& name, const std::string& value, int32_t index)
{
    Properties.SetString(name, value, index);
    GetWorldContext().MarkLevelModified();
}

void NbEntity::AddPropertyString(const std::string& name, const std::string& value)
{
    Properties.AddString(name, value);
    GetWorldContext().MarkLevelModified();
}

void NbEntity::SetPropertyInt(const std::string& name, int32_t value, int32_t index)
{
    Properties.SetInt(name, value, index);
    GetWorldContext().MarkLevelModified();
}

void NbEntity::AddPropertyInt(const std::string& name, int32_t value)
{
    Properties.AddInt(name, value);
    GetWorldContext().MarkLevelModified();
}

void NbEntity::SetPropertyFloat(const std::string& name, double value, int32_t index)
{
    Properties.SetFloat(name, value, index);
    GetWorldContext().MarkLevelModified();
}

void NbEntity::AddPropertyFloat(const std::string& name, double value)
{
    Properties.AddFloat(name, value);
    GetWorldContext().MarkLevelModified();
}

void NbEntity::SetPropertyEntity(const std::string& name, const NbEntity* entity, int32_t index)
{
    Properties.SetEntity(name, entity, index);
    GetWorldContext().MarkLevelModified();
}

void NbEntity::AddPropertyEntity(const std::string& name, const NbEntity* entity)
{
    Properties.AddEntity(name, entity);
    GetWorldContext().MarkLevelModified();
}

void NbEntity::SetPropertyEntityById(const std::string& name, int32_t entityId, int32_t index)
{
    SetPropertyEntity(name, GetWorldContext().FindLevelEntity(entityId), index);
}

std::string NbEntity::GetPropertyString(const std::string& name, int32_t index) const
{
    return Properties.GetString(name, index);
}

int32_t NbEntity::GetPropertyInt(const std::string& name, int32_t index) const
{
    return Properties.GetInt(name, index);
}

double NbEntity::GetPropertyFloat(const std::string& name, int32_t index) const
{
    return Properties.GetFloat(name, index);
}

NbEntity* NbEntity::GetPropertyEntity(const std::string& name, int32_t index) const
{
    return Properties.GetEntity(name, index);
}

void NbEntity::DeleteProperty(const std::string& name, int32_t index)
{
    // A missing name leaves the level unmodified.
    if (Properties.RemoveValue(name, index))
        GetWorldContext().MarkLevelModified();
}

uint32_t NbEntity::GetPropertyCount(const std::string& name) const
{
    return Properties.GetCount(name);
}
