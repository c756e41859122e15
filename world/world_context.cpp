// The world context: the current one, and the basic level in memory.
#include "world/world_context.h"

#include "core/app_core.h"
#include "core/data_names.h"
#include "render/renderer.h"
#include "script/script_environment.h"
#include "script/script_event.h"
#include "world/entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

// The context GetWorldContext returns; while it is null, the fallback answers. SetWorldContext
// swaps it and hands back the old one, so a caller can put that one back later.
NbWorldContext* Current = nullptr;

// The fallback is built with makeCurrent false, so creating it on first use leaves Current
// untouched.
NbWorldContext& Fallback()
{
    // Never destroyed: entities that outlive static destruction still find a context.
    static NbBasicWorldContext* fallback = new NbBasicWorldContext(false);
    return *fallback;
}

} // namespace

NbWorldContext::~NbWorldContext() = default;

void NbWorldContext::RequestRedraw() { }

bool NbWorldContext::LevelRunning() const
{
    return GetScriptEnvironment().IsRunning();
}

void NbWorldContext::FireWorldEvent(int32_t kind, uint32_t target, int32_t parameter,
    uint32_t other, int32_t value1, int32_t value2, int32_t value3)
{
    FireEvent({ .Kind = kind,
        .Target = target,
        .Parameter = parameter,
        .Other = other,
        .Value1 = value1,
        .Value2 = value2,
        .Value3 = value3 });
}

NbRenderer* NbWorldContext::Renderer() const
{
    return &GetRenderer();
}

bool NbWorldContext::EditorMode() const
{
    // Like RenderMask and the two mask switches below: without an application core every setting
    // reads as off.
    return HasAppCore() && GetAppCore().EditorMode != 0;
}

bool NbWorldContext::RenderMask() const
{
    return HasAppCore() && GetAppCore().RenderMask != 0;
}

bool NbWorldContext::TileMaskSwitch() const
{
    return HasAppCore() && GetAppCore().TileMaskSwitch != 0;
}

bool NbWorldContext::EntityMaskSwitch() const
{
    return HasAppCore() && GetAppCore().EntityMaskSwitch != 0;
}

NbWorldContext& GetWorldContext()
{
    return Current != nullptr ? *Current : Fallback();
}

NbWorldContext* SetWorldContext(NbWorldContext* context)
{
    NbWorldContext* previous = Current;
    Current = context;
    return previous;
}

// The constructor records the context it replaces, so the destructor can put that one back.
NbBasicWorldContext::NbBasicWorldContext(bool makeCurrent)
    : Current(makeCurrent)
{
    if (makeCurrent)
        Previous = SetWorldContext(this);
}

NbBasicWorldContext::~NbBasicWorldContext()
{
    // Restores only while this context is still current. If another context was made current after
    // it, destroying this one leaves that one in place.
    if (Current && &GetWorldContext() == this)
        SetWorldContext(Previous);
}

void NbBasicWorldContext::AddToCounter(int32_t counterIndex, int32_t delta)
{
    // operator[] inserts a missing index as 0 first, so AddToCounter(3, 2) on an empty map leaves
    // 3 → 2.
    Counters[counterIndex] += delta;
}

int32_t NbBasicWorldContext::Counter(int32_t counterIndex) const
{
    auto found = Counters.find(counterIndex);
    return found == Counters.end() ? 0 : found->second;
}

NbEntity* NbBasicWorldContext::FindLevelEntity(int32_t id) const
{
    auto found = Entities.find(id);
    return found == Entities.end() ? nullptr : found->second;
}

NbTexture* NbBasicWorldContext::FindLevelTexture(int32_t id) const
{
    auto found = Textures.find(id);
    return found == Textures.end() ? nullptr : found->second;
}

void NbBasicWorldContext::FileMaskTexture(std::unique_ptr<NbTexture> mask)
{
    // The id is read before the move empties `mask`. Assigning over an existing id frees the
    // texture filed there before.
    const int32_t id = mask->Id;
    MaskTextures[id] = std::move(mask);
}

std::string NbBasicWorldContext::MaskFileName(const std::string& imageName) const
{
    // The base name (after the last "/", before its last ".") ends in "_mask".
    std::string name = AsciiLower(imageName);
    // Example: "Art/Hero.PNG" lowers to "art/hero.png", base "hero", giving "art/hero_mask.png";
    // "art/tile_mask.png" comes back lowered but otherwise unchanged.
    if (name.empty())
        return name;
    size_t slash = name.find_last_of('/');
    size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = name.find_last_of('.');
    // A dot before the last slash, as in "dir.v2/file", is not an extension, so "_mask" goes at
    // the end: "dir.v2/file_mask".
    size_t baseEnd = dot == std::string::npos || dot < baseStart ? name.size() : dot;
    std::string base = name.substr(baseStart, baseEnd - baseStart);
    if (base.size() < 5 || base.compare(base.size() - 5, 5, "_mask") != 0)
        name.insert(baseEnd, "_mask");
    return name;
}

void NbBasicWorldContext::RemoveFromSpatialIndex(NbEntity& entity)
{
    // The handle is logged before the index drops the entity, so a test can check the order of
    // removals.
    SpatialRemovals.push_back(entity.GetHandle());
    GetSpatialIndex().Remove(entity);
}

void NbBasicWorldContext::ForgetEntity(NbEntity& entity)
{
    Forgotten.push_back(entity.GetHandle());
    for (auto& [name, members] : Selectors)
        members.erase(entity.Id);
    auto found = Entities.find(entity.Id);
    // Erases only when the id still maps to this very entity, so a different entity filed under
    // the same id stays listed.
    if (found != Entities.end() && found->second == &entity)
        Entities.erase(found);
}

NbTexture* NbBasicWorldContext::RegisterImage(
    const std::string& name, std::unique_ptr<NbTexture> texture)
{
    if (texture->Id == -1)
        texture->Id = TakeNextId();
    texture->FileName = name;
    NbTexture* registered = texture.get();
    Textures[registered->Id] = registered;
    // Both maps are keyed by the new texture, so a name registered again points Images and its id
    // at the newer texture.
    Images[name] = std::move(texture);
    return registered;
}

NbTexture* NbBasicWorldContext::GetOrLoadImage(const std::string& name, NbTexture* fallback,
    bool /*reload*/, bool compress, NbImageUse /*use*/)
{
    if (name.empty())
        return fallback;
    const auto found = Images.find(name);
    if (found != Images.end())
        return found->second.get();
    // Like a file that cannot be read: a registered texture without pixels.
    auto texture = std::make_unique<NbTexture>();
    // The mask flag follows a case-sensitive "_mask" anywhere in the name, not only in the base
    // name.
    texture->Mask = name.find("_mask") != std::string::npos;
    texture->Compressed = compress;
    return RegisterImage(name, std::move(texture));
}

void NbBasicWorldContext::FireWorldEvent(int32_t kind, uint32_t target, int32_t parameter,
    uint32_t other, int32_t value1, int32_t value2, int32_t value3)
{
    const FiredEvent event { kind, target, parameter, other, value1, value2, value3 };
    // The event is logged first, then the test hook runs, then the base class hands it to the
    // script host.
    Events.push_back(event);
    if (OnEvent)
        OnEvent(event);
    NbWorldContext::FireWorldEvent(kind, target, parameter, other, value1, value2, value3);
}
