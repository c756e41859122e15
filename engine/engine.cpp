// The engine object: construction, the world context and script environment it provides,
// clearing a level, selectors and lookups.
#include "engine/engine.h"

#include <limits>
#include <vector>

#include "core/app_core.h"
#include "core/latin1_text.h"
#include "engine/game.h"
#include "render/renderer.h"
#include "script/script.h"
#include "world/anim_library.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/entity_registry.h"
#include "world/spatial_index.h"
#include "world/texture.h"

// Makes the engine's world side the current world context and keeps whatever was current before,
// so the destructor can put it back; nested scopes therefore undo in reverse order.
NbEngine::CurrentScope::CurrentScope(NbEngine& engine)
    : Previous(SetWorldContext(&engine.World))
{
}

NbEngine::CurrentScope::~CurrentScope()
{
    SetWorldContext(Previous);
}

namespace {
// The engine constructed most recently that still exists; each engine keeps the one before it in
// PreviousEngine, so engines form a stack.
NbEngine* CurrentEngine = nullptr;
} // namespace

NbEngine* GetCurrentEngine()
{
    return CurrentEngine;
}

// PreviousEngine is taken in the initializer, before this engine replaces it; the world context
// and the script environment are then swapped the same way, each keeping the one it displaced.
NbEngine::NbEngine()
    : PreviousEngine(CurrentEngine)
{
    CurrentEngine = this;
    PreviousContext = SetWorldContext(&World);
    PreviousEnvironment = &GetScriptEnvironment();
    SetScriptEnvironment(&Environment);
}

NbEngine::~NbEngine()
{
    {
        // Whatever a level left is freed here, while the engine still answers for it.
        CurrentScope current(*this);
        // The game's visible list only borrows entities, so it is emptied before they are freed.
        if (Game != nullptr)
            Game->VisibleEntities.clear();
        SelectedEntities.clear();
        DeleteAll(Tiles);
        DeleteAll(Entities);
        DeleteAll(Effects);
        Textures.clear();
        MaskTextures.clear();
        DeleteScripts();
    }
    // Each one is restored only while this engine's side is still the current one, so an engine
    // that is no longer current leaves the later one's setting alone.
    if (&GetWorldContext() == &World)
        SetWorldContext(PreviousContext);
    if (&GetScriptEnvironment() == &Environment)
        SetScriptEnvironment(PreviousEnvironment);
    if (CurrentEngine == this)
        CurrentEngine = PreviousEngine;
}

bool NbEngine::ClearLevel()
{
    CurrentScope current(*this);

    CurrentDirection = -1;
    KeyLeft = KeyRight = KeyUp = KeyDown = 0;
    AnyInput = 0;
    ButtonDown.fill(0);
    Paused = 0;
    LevelVersion = CurrentLevelVersion;
    // Libraries are read again for each level.
    GetAnimLibraryCache().Clear();
    // Only empties the index here; the entities are deleted further down.
    RebuildSpatialIndex(true);

    LevelFileName.clear();
    NextLevelName.clear();
    Running = 0;
    Started = 0;
    LevelScriptName.clear();
    LevelParam1 = 0;
    LevelParam2 = 0;
    // Parameters 3 and 4 reset to 5000, the same as the fields' defaults, while 1 and 2 go to 0.
    LevelParam3 = 5000;
    LevelParam4 = 5000;
    TimeOut = FadeIn = FadeOut = 0;
    TimeOutLeft = FadeInLeft = FadeOutLeft = 0;
    FadeInOverlay = FadeOutOverlay = true;
    BackgroundColour = NbBackgroundColour();

    DeleteScripts();

    // The camera drops its followed entity before the entities are freed, so it never keeps a
    // pointer to a deleted one, and it returns to the origin.
    if (Game != nullptr && Game->ActiveCamera != nullptr) {
        Game->ActiveCamera->SetFollowedEntity(nullptr);
        Game->ActiveCamera->X = Game->ActiveCamera->Y = Game->ActiveCamera->Z = 0;
    }
    // The frame's list borrows the entities that go now; the next frame gathers it again.
    if (Game != nullptr)
        Game->VisibleEntities.clear();
    SelectedEntities.clear();
    DeleteAll(Tiles);
    DeleteAll(Entities);
    DeleteAll(Effects);
    // A texture's destructor releases its renderer texture.
    NbTextureMap textures;
    // Swapping into a local first leaves Textures empty while the textures' destructors run.
    textures.swap(Textures);
    textures.clear();
    MaskTextures.clear();
    TextureIds.clear();

    // Ids restart at 1; loading a level raises NextId past each id it files, through
    // RaiseNextIdPast.
    NextId = 1;
    NextMaskId = 1;
    return true;
}

void NbEngine::DeleteAll(NbEntityMap& section)
{
    // The map is emptied first, so nothing that an entity's destruction reaches can find a
    // half-destroyed entity in it.
    NbEntityMap doomed;
    doomed.swap(section);
    for (auto& [id, entity] : doomed) {
        // Empty slots in the map are skipped.
        if (!entity)
            continue;
        GetSpatialIndex().Remove(*entity);
        // The texture pointers are cleared first, so the entity's destructor cannot reach a
        // texture through them; the textures themselves belong to Textures.
        entity->Image = nullptr;
        entity->MaskImage = nullptr;
        entity.reset();
    }
}

void NbEngine::RebuildSpatialIndex(bool clearOnly)
{
    if (clearOnly) {
        GetSpatialIndex().Rebuild(true);
        return;
    }
    // The raw pointers are gathered in id order, because the maps are ordered.
    std::vector<NbEntity*> tiles;
    std::vector<NbEntity*> entities;
    tiles.reserve(Tiles.size());
    entities.reserve(Entities.size());
    for (auto& [id, tile] : Tiles)
        tiles.push_back(tile.get());
    for (auto& [id, entity] : Entities)
        entities.push_back(entity.get());
    GetSpatialIndex().Rebuild(false, tiles, entities);
}

void NbEngine::DeleteScripts()
{
    // Each pointer is nulled after deletion, so a second call (ClearLevel, then the destructor)
    // deletes nothing twice.
    delete LevelScript;
    LevelScript = nullptr;
    delete PauseScript;
    PauseScript = nullptr;
}

void NbEngine::ClearTiles()
{
    CurrentScope current(*this);
    // Keyed by texture id, so a texture shared by many tiles is collected once; an image's parent
    // texture is kept along with it.
    std::map<int32_t, NbTexture*> used;
    for (auto& [id, tile] : Tiles) {
        if (!tile)
            continue;
        if (NbTexture* image = tile->Image) {
            used[image->Id] = image;
            if (NbTexture* parent = FindTexture(image->ParentId))
                used[parent->Id] = parent;
        }
        if (NbTexture* mask = tile->MaskImage)
            used[mask->Id] = mask;
    }
    DeleteAll(Tiles);
    for (auto& [id, texture] : used) {
        // Only what the registry still holds under that id (an id can be filed anew).
        auto found = Textures.find(id);
        if (found != Textures.end() && found->second.get() == texture) {
            // Moving into a local means the texture is destroyed after it has left the map.
            std::unique_ptr<NbTexture> doomed = std::move(found->second);
            Textures.erase(found);
        }
    }
}

// Selectors

uint32_t NbEngine::GetSelectorCount(const std::string& name) const
{
    // An unknown name gives 0 and, unlike GetSelector, creates no entry.
    auto found = Selectors.find(name);
    return found == Selectors.end() ? 0 : static_cast<uint32_t>(found->second.size());
}

void NbEngine::Add2Selector(const std::string& name, int32_t id)
{
    // operator[] creates the selector on first use; an id already in the set is not added twice.
    Selectors[name].insert(id);
}

NbSelector& NbEngine::GetSelector(const std::string& name)
{
    return Selectors[name];
}

bool NbEngine::RemoveFromSelector(const std::string& name, int32_t id)
{
    auto found = Selectors.find(name);
    // False for an unknown name or an id that is not in the selector; no entry is created.
    return found != Selectors.end() && found->second.erase(id) != 0;
}

// Lookups and ids

NbEntity* NbEngine::FindEntity(int32_t id) const
{
    auto found = Entities.find(id);
    return found == Entities.end() ? nullptr : found->second.get();
}

NbTexture* NbEngine::FindTexture(int32_t id) const
{
    auto found = Textures.find(id);
    return found == Textures.end() ? nullptr : found->second.get();
}

NbRenderer* NbEngine::LevelRenderer() const
{
    if (RendererOverride != nullptr)
        return RendererOverride;
    // Without a canvas there is no GL context to make textures in.
    NbRenderer& renderer = GetRenderer();
    return renderer.Canvas() != nullptr ? &renderer : nullptr;
}

int32_t NbEngine::TakeNextId()
{
    // The counter stops at the largest id rather than overflow.
    const int32_t id = NextId;
    // For example, once NextId is 2147483647, every call returns 2147483647.
    if (NextId < std::numeric_limits<int32_t>::max())
        ++NextId;
    return id;
}

void NbEngine::RaiseNextIdPast(int32_t id)
{
    // For example, with NextId 5, id 9 makes it 10 and id 3 leaves it at 5.
    if (NextId <= id)
        NextId = id < std::numeric_limits<int32_t>::max() ? id + 1 : id;
}

uint32_t NbEngine::ScriptOwnerHandle() const
{
    return NbEntityRegistry::EngineHandle;
}

void NbEngine::ShowMessage(const std::string& text, long style) const
{
    // Without an app core the message is dropped; the text is converted from Latin-1 first.
    if (HasAppCore())
        GetAppCore().ShowMessage(NbFromLatin1(text), "Message", style);
}

void NbEngine::PumpEvents()
{
    // An empty EventPump does nothing.
    if (EventPump)
        EventPump();
}

void NbEngine::ForgetEntity(NbEntity& entity)
{
    // The id is removed from every selector, and the selection entry is removed only when it
    // points at this very object, since an id can be filed anew.
    for (auto& [name, selector] : Selectors)
        selector.erase(entity.Id);
    auto selected = SelectedEntities.find(entity.Id);
    if (selected != SelectedEntities.end() && selected->second == &entity)
        SelectedEntities.erase(selected);
    if (Game == nullptr)
        return;
    // The default and the active camera may be the same object; a null active camera is skipped.
    for (NbCamera* camera : { &Game->DefaultCamera, Game->ActiveCamera })
        if (camera != nullptr && camera->GetFollowedEntity() == &entity)
            camera->SetFollowedEntity(nullptr);
    // std::erase removes every occurrence of the pointer from the list.
    std::erase(Game->VisibleEntities, &entity);
}

// The engine as the world model's context

void NbEngine::WorldSide::AddToCounter(int32_t counterIndex, int32_t delta)
{
    // operator[] starts a new counter index at 0 before the delta is added.
    Engine.Counters[counterIndex] += delta;
}

int32_t NbEngine::WorldSide::TakeNextMaskId()
{
    const int32_t id = Engine.NextMaskId;
    // Uses the same saturating rule as TakeNextId, but on its own counter.
    if (Engine.NextMaskId < std::numeric_limits<int32_t>::max())
        ++Engine.NextMaskId;
    return id;
}

void NbEngine::WorldSide::FileMaskTexture(std::unique_ptr<NbTexture> mask)
{
    // The id is read before the move, because mask is empty afterwards; a mask already filed under
    // that id is replaced and freed.
    const int32_t id = mask->Id;
    Engine.MaskTextures[id] = std::move(mask);
}

int32_t NbEngine::WorldSide::DefaultFont() const
{
    // Gives -1 when no game holds the engine.
    return Engine.Game != nullptr ? Engine.Game->DefaultFont : -1;
}

void NbEngine::WorldSide::RemoveFromSpatialIndex(NbEntity& entity)
{
    GetSpatialIndex().Remove(entity);
}

void NbEngine::WorldSide::RequestRedraw()
{
    // Only the game carries the redraw flag, so with no game this does nothing.
    if (Engine.Game != nullptr)
        Engine.Game->Redraw = 1;
}

void NbEngine::WorldSide::ForgetEntity(NbEntity& entity)
{
    Engine.ForgetEntity(entity);
}

// The engine as the script host's environment

bool NbEngine::EnvironmentSide::EntityPosition(uint32_t handle, int32_t& x, int32_t& y) const
{
    const NbEntity* entity = GetEntityRegistry().Resolve(handle);
    // For an unknown handle the result is false and x and y are left untouched.
    if (entity == nullptr)
        return false;
    x = entity->GetPosX();
    y = entity->GetPosY();
    return true;
}
