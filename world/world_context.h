// The level as the world model sees it. Entities, properties and textures need a few
// things of the engine and the game above them (counters, the modified flag, the level
// version being read, lookups by id, the clean-up when an entity goes); the engine
// implements this interface and makes itself current, and tests use NbBasicWorldContext.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class NbEntity;
class NbRenderer;
class NbTexture;

// What an image file is read for. It decides what a game's maker is told when the file
// cannot be read: a missing "_mask" companion is normal, a missing picture is not.
enum class NbImageUse {
    Picture, // an image a level, a script or a library frame names, to be drawn
    CollisionMask, // the collision mask a library's frame names
    CompanionMask, // the "_mask" companion of an entity's image, looked for by the engine
};

class NbWorldContext {
public:
    NbWorldContext() = default;
    virtual ~NbWorldContext();
    NbWorldContext(const NbWorldContext&) = delete;
    NbWorldContext& operator=(const NbWorldContext&) = delete;

    // Version of the level file being read; the record readers test it.
    virtual int32_t LevelVersion() const = 0;
    // Raises the level's modified flag (editing operations do).
    virtual void MarkLevelModified() = 0;
    // Moves the count of entities filed under a counter index by `delta`; a missing entry
    // starts at 0.
    virtual void AddToCounter(int32_t counterIndex, int32_t delta) = 0;
    // The live entity of the level with that id (not tiles, not effects), or null.
    virtual NbEntity* FindLevelEntity(int32_t id) const = 0;
    // The level's texture with that id, or null.
    virtual NbTexture* FindLevelTexture(int32_t id) const = 0;
    // The next free texture or entity id, which is then raised by one.
    virtual int32_t TakeNextId() = 0;
    // The next temporary id for a mask made from an old level's colour planes, then raised.
    virtual int32_t TakeNextMaskId() = 0;
    // Takes a mask made from an old level's colour planes, filed under its id until the
    // level reader moves it among the textures; what the id held before is freed.
    virtual void FileMaskTexture(std::unique_ptr<NbTexture> mask) = 0;
    // The "_mask" companion name of an image file name.
    virtual std::string MaskFileName(const std::string& imageName) const = 0;
    // The game's current font, -1 for none.
    virtual int32_t DefaultFont() const = 0;

    // An entity is being destroyed. The spatial index erases exactly what it filed for
    // it: the entity is mid-destruction, so nothing may ask it for its position here.
    virtual void RemoveFromSpatialIndex(NbEntity& entity) = 0;
    // An entity is being destroyed: take it out of every selector, the selection and
    // every camera that follows it.
    virtual void ForgetEntity(NbEntity& entity) = 0;

    // The level's image registry: the texture registered under exactly that name, read
    // and registered first when it is not (or read again into the same texture when
    // `reload` is set); a name whose file cannot be read still gets a texture, without
    // pixels. An empty name gives `fallback`. Animation libraries take their frames here.
    virtual NbTexture* GetOrLoadImage(const std::string& name, NbTexture* fallback, bool reload,
        bool compress, NbImageUse use = NbImageUse::Picture)
        = 0;
    // Raises the game's redraw flag: something on screen changed.
    virtual void RequestRedraw();
    // Whether the level runs (`NbEngine::Running`); by default the script host's answer.
    virtual bool LevelRunning() const;
    // Delivers an event to the scripts at once, with no distance limit (the world's
    // events all go to a target). By default through the script host's FireEvent.
    virtual void FireWorldEvent(int32_t kind, uint32_t target, int32_t parameter, uint32_t other,
        int32_t value1, int32_t value2, int32_t value3);

    // The renderer that makes the level's textures; by default the program's. Null when
    // there is none to draw with: textures then get no renderer texture (-1).
    virtual NbRenderer* Renderer() const;

    // Application settings; by default those of the application core (off without one).
    virtual bool EditorMode() const;
    virtual bool RenderMask() const;
    virtual bool TileMaskSwitch() const;
    virtual bool EntityMaskSwitch() const;
};

// The current context: the one last made current, or a process-wide basic one.
NbWorldContext& GetWorldContext();
// Makes `context` current (null: the process-wide basic one); returns the one it replaces.
NbWorldContext* SetWorldContext(NbWorldContext* context);

// A whole small level in memory: what tests, tools and fuzz targets run the world model
// against. Constructed current by default; the previous context comes back when it goes.
class NbBasicWorldContext : public NbWorldContext {
public:
    explicit NbBasicWorldContext(bool makeCurrent = true);
    ~NbBasicWorldContext() override;

    int32_t Version = 10;
    bool Modified = false;
    std::map<int32_t, int32_t> Counters;
    // Borrowed: the test owns what it files here.
    std::map<int32_t, NbEntity*> Entities;
    std::map<int32_t, NbTexture*> Textures;
    std::map<int32_t, std::unique_ptr<NbTexture>> MaskTextures;
    int32_t NextId = 1;
    int32_t NextMaskId = 1;
    int32_t Font = -1;
    // Selector name to the entity ids it holds.
    std::map<std::string, std::set<int32_t>> Selectors;
    // Handles of the entities the destructor asked to remove from the index and to forget.
    std::vector<uint32_t> SpatialRemovals;
    std::vector<uint32_t> Forgotten;

    // The image registry: textures by name, owned here and also listed in Textures. No
    // file is read: a test registers the textures it wants read (with pixels) beforehand.
    std::map<std::string, std::unique_ptr<NbTexture>> Images;
    int32_t RedrawRequests = 0;
    bool Running = false;
    struct FiredEvent {
        int32_t Kind = 0;
        uint32_t Target = 0;
        int32_t Parameter = 0;
        uint32_t Other = 0;
        int32_t Value1 = 0;
        int32_t Value2 = 0;
        int32_t Value3 = 0;
    };
    // Every event fired through the context, in order; OnEvent (when set) runs for each as
    // a script handler would, before the script host delivers it.
    std::vector<FiredEvent> Events;
    std::function<void(const FiredEvent&)> OnEvent;

    // Files `texture` in the registry under `name` (its FileName) with a fresh id unless it
    // has one; returns it.
    NbTexture* RegisterImage(const std::string& name, std::unique_ptr<NbTexture> texture);

    // No renderer unless a test gives one (with a GL context made current on it).
    NbRenderer* RendererInUse = nullptr;
    bool EditorModeOn = false;
    bool RenderMaskOn = false;
    bool TileMaskOn = true;
    bool EntityMaskOn = true;

    int32_t LevelVersion() const override { return Version; }
    void MarkLevelModified() override { Modified = true; }
    void AddToCounter(int32_t counterIndex, int32_t delta) override;
    NbEntity* FindLevelEntity(int32_t id) const override;
    NbTexture* FindLevelTexture(int32_t id) const override;
    int32_t TakeNextId() override { return NextId++; }
    int32_t TakeNextMaskId() override { return NextMaskId++; }
    void FileMaskTexture(std::unique_ptr<NbTexture> mask) override;
    std::string MaskFileName(const std::string& imageName) const override;
    int32_t DefaultFont() const override { return Font; }
    void RemoveFromSpatialIndex(NbEntity& entity) override;
    void ForgetEntity(NbEntity& entity) override;
    NbTexture* GetOrLoadImage(const std::string& name, NbTexture* fallback, bool reload,
        bool compress, NbImageUse use = NbImageUse::Picture) override;
    void RequestRedraw() override { ++RedrawRequests; }
    bool LevelRunning() const override { return Running; }
    void FireWorldEvent(int32_t kind, uint32_t target, int32_t parameter, uint32_t other,
        int32_t value1, int32_t value2, int32_t value3) override;
    NbRenderer* Renderer() const override { return RendererInUse; }
    bool EditorMode() const override { return EditorModeOn; }
    bool RenderMask() const override { return RenderMaskOn; }
    bool TileMaskSwitch() const override { return TileMaskOn; }
    bool EntityMaskSwitch() const override { return EntityMaskOn; }

    int32_t Counter(int32_t counterIndex) const;

private:
    bool Current;
    NbWorldContext* Previous = nullptr;
};
