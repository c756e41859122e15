// The base of every object a level places in the world (tiles, entities, effects): id,
// images, position, drawing attributes, flags, an optional script, user properties, and
// its record in level files. A plain NbEntity is a still sprite.
#pragma once

#include <cstdint>
#include <string>

#include "script/script_owner.h"
#include "world/class_info.h"
#include "world/property.h"

class NbScript;
class NbStreamReader;
class NbStreamWriter;
class NbTexture;

// The kind byte that level files store ahead of an entity record.
enum NbEntityKind : uint8_t {
    NbEntityKindEntity = 0,
    NbEntityKindAnimate = 1,
    NbEntityKindInterface = 2,
    NbEntityKindArea = 3,
};

struct NbColour {
    uint8_t Red = 255;
    uint8_t Green = 255;
    uint8_t Blue = 255;
};

class NbEntity : public NbScriptOwner {
public:
    static const NbClassInfo ClassInfo;

    NbEntity();
    // Constructs as the plain constructor does, then copies `source` (CopyFrom).
    NbEntity(const NbEntity& source);
    NbEntity& operator=(const NbEntity&) = delete;
    ~NbEntity() override;

    virtual const NbClassInfo& GetClassInfo() const { return ClassInfo; }
    bool IsKindOf(const NbClassInfo& info) const { return GetClassInfo().IsKindOf(info); }

    // The timer values of the toolkit timer the entity class stands on. No system timer
    // runs for an entity: the game loop reads the interval of animated entities.
    virtual bool Start(int32_t milliseconds = -1, bool oneShot = false);
    virtual void Stop();
    bool IsRunning() const { return TimerRunning; }
    int32_t GetInterval() const { return TimerInterval; }
    bool IsOneShot() const { return TimerOneShot; }

    virtual void Tick(float elapsedSeconds) { }
    // Writes the entity record; the texture file name is normalised in the entity itself.
    virtual void SaveToStream(NbStreamWriter& writer);
    // Reads an entity record of the current world context's level version into this
    // freshly constructed entity. False when the stream ended or the record is damaged:
    // the entity then holds what was read so far and the caller discards it.
    [[nodiscard]] virtual bool LoadFromStream(NbStreamReader& reader);
    // The renderer texture to draw: the image's, or with mask drawing on the mask's.
    virtual int32_t GetTextureHandle() const;
    virtual int32_t GetPosX() const { return X; }
    virtual int32_t GetPosY() const { return Y; }
    virtual int32_t GetPosZ() const { return Z; }
    // Only store the value: whoever moves an entity refiles it in the spatial index.
    virtual void SetPosX(int32_t value) { X = value; }
    virtual void SetPosY(int32_t value) { Y = value; }
    virtual void SetPosZ(int32_t value) { Z = value; }
    virtual float GetRotate() const { return Rotate; }
    virtual NbColour GetColour() const { return NbColour { Red, Green, Blue }; }
    virtual float GetTransparency() const { return Transparency; }
    virtual float GetScaleX() const { return ScaleX; }
    virtual float GetScaleY() const { return ScaleY; }
    virtual bool GetFlipX() const { return FlipX != 0; }
    virtual bool GetFlipY() const { return FlipY != 0; }
    // The renderer font to draw the entity's text with: the game's current font.
    virtual int32_t GetFontTexture() const;
    // Copies everything but id, kind, selectable, active, render list and scripts; the
    // images are shared, the properties duplicated.
    virtual void CopyFrom(const NbEntity& source);

    // Replaces the entity's script by a new one loaded from `fileName`; an empty name
    // leaves the entity without a script.
    void SetScript(const std::string& fileName);
    void SetTexturaCompression(uint8_t flag);
    // Moves the entity's count in the level's counters to another index.
    void SetCounterIndex(int32_t counterIndex);

    // The property map operations (NbPropertyMap's). Setters and adders mark the level
    // modified, even when the name holds a property of another type (which then stays as
    // it was); DeleteProperty marks it only when the name held a property.
    NbProperty* FindProperty(const std::string& name) const;
    void SetPropertyString(const std::string& name, const std::string& value, int32_t index);
    void AddPropertyString(const std::string& name, const std::string& value);
    void SetPropertyInt(const std::string& name, int32_t value, int32_t index);
    void AddPropertyInt(const std::string& name, int32_t value);
    void SetPropertyFloat(const std::string& name, double value, int32_t index);
    void AddPropertyFloat(const std::string& name, double value);
    void SetPropertyEntity(const std::string& name, const NbEntity* entity, int32_t index);
    void AddPropertyEntity(const std::string& name, const NbEntity* entity);
    void SetPropertyEntityById(const std::string& name, int32_t entityId, int32_t index);
    std::string GetPropertyString(const std::string& name, int32_t index) const;
    int32_t GetPropertyInt(const std::string& name, int32_t index) const;
    double GetPropertyFloat(const std::string& name, int32_t index) const;
    NbEntity* GetPropertyEntity(const std::string& name, int32_t index) const;
    void DeleteProperty(const std::string& name, int32_t index);
    uint32_t GetPropertyCount(const std::string& name) const;

    // The entity's handle in the entity registry, given at construction.
    uint32_t GetHandle() const { return Handle; }
    uint32_t ScriptOwnerHandle() const override { return Handle; }
    bool IsActiveScriptOwner() const override { return Active != 0; }

    int32_t Id = 0;
    int32_t TextureId = -1;
    int32_t MaskTextureId = -1;
    int32_t DrawOrder = 1000;
    int32_t PosType = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    int32_t Layer = 1;
    int32_t HotSpotX = 0;
    int32_t HotSpotY = 0;
    int32_t CounterIndex = 0;
    int32_t PlayerNum = 0;
    float SoundDistance = 0.0f;
    uint8_t Kind = NbEntityKindEntity;
    uint8_t ForceVisible = 0;
    uint8_t InventoryItem = 0;
    uint8_t IsTile = 1;
    uint8_t TransparentForCamera = 0;
    uint8_t Selectable = 0;
    uint8_t EventOnRender = 0;
    uint8_t CollisonWithBoundingBox = 0;
    uint8_t CollisonDetection = 1;
    uint8_t Active = 1;
    uint8_t Effect = 0;
    uint8_t Hidden = 0;
    uint8_t TexturaCompression = 0;
    uint8_t Changed = 1;
    int32_t RenderList = -1;
    // Owned; SecondScript is never set by the engine but is freed when it is.
    NbScript* Script = nullptr;
    NbScript* SecondScript = nullptr;
    // Borrowed from the level's textures.
    NbTexture* Image = nullptr;
    NbTexture* MaskImage = nullptr;
    std::string Name;
    std::string EditorPath;
    std::string TextureFileName;
    // Milliseconds since 1970-01-01 00:00 UTC, in whole seconds.
    int64_t CreationTime = 0;
    std::string ScriptFileName;
    std::string EditorScript;
    std::string SoundFileName;
    NbPropertyMap Properties;
    uint8_t BilinearFilter = 0;
    uint8_t FlipX = 0;
    uint8_t FlipY = 0;
    uint8_t Red = 255;
    uint8_t Green = 255;
    uint8_t Blue = 255;
    float Transparency = 1.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float Rotate = 0.0f;

protected:
    int32_t TimerInterval = 0;
    bool TimerOneShot = false;
    bool TimerRunning = false;

private:
    void DeleteScripts();

    uint32_t Handle = 0;
};
