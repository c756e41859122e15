// What the entity natives' tests share: a game whose engine holds a small level (entities
// and tiles filed in the spatial index as the level reader leaves them, images in the
// registry), the compiled script that calls every entity native ("do" and the native's
// name), and handles that name nothing.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/entity_factory.h"
#include "engine/game.h"
#include "render/renderer.h"
#include "tests/natives/natives_fixture.h"
#include "world/entity.h"
#include "world/entity_registry.h"
#include "world/spatial_index.h"
#include "world/texture.h"

// The texts entitynatives.sma passes for string arguments, by number.
enum EntityText : cell {
    TextEmpty = 0,
    TextSelf = 1,
    TextSelfUpper = 2,
    TextSelfTitle = 3,
    TextHero = 4,
    TextHeroUpper = 5,
    TextGuard = 6,
    TextSign = 7,
    TextGhost = 8,
    TextNobody = 9,
    TextMixedCaseImage = 10, // "Gfx/Big.TGA"
    TextBigImage = 11, // "big.tga"
    TextSmallImage = 12, // "small.tga"
    TextBlanks = 13, // "  Mixed Case  "
    TextDoubleSlash = 14, // "Gfx//New.tga"
};

inline cell FloatCell(float value)
{
    return std::bit_cast<cell>(value);
}

// One call of a native that takes an entity first, with the rest of its cells and what it
// answers for a handle that names nothing.
struct EntityNativeCall {
    const char* Public;
    std::vector<cell> Args;
    cell Answer = 0;
};

// Every native of the lookup, attribute and creation families that takes an entity.
inline const std::vector<EntityNativeCall>& EntityNativeCalls()
{
    static const std::vector<EntityNativeCall> calls = {
        { "doGetEntityID", {} },
        { "doIsEntity", {} },
        { "doGetName", {} },
        { "doSetName", { TextGuard } },
        { "doGetCounterIndex", {} },
        { "doSetCounterIndex", { 5 } },
        { "doSetFlip", { 1, 1 } },
        { "doGetFlipX", {} },
        { "doGetFlipY", {} },
        { "doSetForceVisible", { 1 } },
        { "doGetForceVisible", {} },
        { "doSetAsInventoryItem", { 1 } },
        { "doIsAsInventoryItem", {} },
        { "doSetRGB", { 1, 2, 3 } },
        { "doGetRed", {} },
        { "doGetGreen", {} },
        { "doGetBlue", {} },
        { "doSetTransparency", { FloatCell(0.5f) } },
        { "doGetTransparency", {} },
        { "doSetHotSpot", { 1, 2 } },
        { "doGetHotSpotX", {} },
        { "doGetHotSpotY", {} },
        { "doSetScale", { FloatCell(2.0f), FloatCell(2.0f) } },
        { "doGetScaleX", {} },
        { "doGetScaleY", {} },
        { "doSetRotate", { FloatCell(2.0f) } },
        { "doGetRotate", {} },
        { "doSetFilter", { 1 } },
        { "doGetFilter", {} },
        { "doGetLayer", {} },
        { "doSetLayer", { 2 } },
        { "doSetHidden", { 1 } },
        { "doIsHidden", {} },
        { "doSetCollisonDetection", { 0 } },
        { "doGetCollisonDetection", {} },
        { "doGetPlayerNum", {} },
        { "doSetPlayerNum", { 3 } },
        { "doGetPosTyp", {} },
        { "doSetPosTyp", { 1 } },
        { "doGetEffect", {} },
        { "doSetEffect", { 1 } },
        { "doSetEventOnRender", { 1 } },
        { "doGetEventOnRender", {} },
        { "doSetCollisonWithBoundingBox", { 1 } },
        { "doSetTexturaCompression", { 1 } },
        { "doDeleteEntity", {}, -1 },
        { "doSetTexture", { TextSmallImage }, -1 },
    };
    return calls;
}

class EntityNativesTest : public NativesTest {
protected:
    EntityNativesTest() { Game.Redraw = 0; }

    // An entity of the level (kind decides the class), filed in the spatial index.
    NbEntity& AddEntity(int32_t id, const std::string& name, uint8_t kind = NbEntityKindEntity)
    {
        return Add(Engine.Entities, id, name, kind, 0);
    }
    // A tile: plain tiles keep the tile flag, animated ones do not (their class clears it).
    NbEntity& AddTile(int32_t id, const std::string& name, uint8_t kind = NbEntityKindEntity)
    {
        return Add(Engine.Tiles, id, name, kind, kind == NbEntityKindEntity ? 1 : 0);
    }
    // A registered image of that size (with pixels), under its file name.
    NbTexture& AddImage(int32_t id, const std::string& fileName, int32_t width, int32_t height)
    {
        auto texture = std::make_unique<NbTexture>();
        texture->Id = id;
        texture->ParentId = id;
        texture->FileName = fileName;
        texture->Width = width;
        texture->Height = height;
        texture->TextureWidth = NbRenderer::NextPowerOfTwo(width);
        texture->TextureHeight = NbRenderer::NextPowerOfTwo(height);
        texture->AllocatePixels();
        texture->UpdateRects();
        NbTexture& added = *texture;
        Engine.Textures[id] = std::move(texture);
        Engine.TextureIds[fileName] = id;
        Engine.NextId = std::max(Engine.NextId, id + 1);
        return added;
    }

    static cell Handle(const NbEntity& entity) { return static_cast<cell>(entity.GetHandle()); }
    // A handle an entity had before it was destroyed.
    static cell GoneHandle()
    {
        NbEntity entity;
        return Handle(entity);
    }
    // The entity behind a handle a native answered (null for none).
    static NbEntity* Resolve(cell handle)
    {
        return GetEntityRegistry().Resolve(static_cast<uint32_t>(handle));
    }

    NbGame Game;
    NbEngine& Engine = Game.Engine;
    std::unique_ptr<NbScript> Script = Load("entitynatives");

private:
    NbEntity& Add(
        NbEntityMap& section, int32_t id, const std::string& name, uint8_t kind, uint8_t isTile)
    {
        std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(kind);
        entity->Id = id;
        entity->Name = name;
        entity->IsTile = isTile;
        NbEntity& added = *entity;
        section[id] = std::move(entity);
        Engine.NextId = std::max(Engine.NextId, id + 1);
        GetSpatialIndex().Insert(added);
        return added;
    }
};
