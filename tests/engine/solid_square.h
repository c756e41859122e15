// A level's entity of one colour, for the tests that play a level in the real program and
// find its entities on the screen by their colours: a square image of its own, registered
// with the level, and a plain entity showing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/entity_factory.h"
#include "tests/demo/screenshot.h"
#include "world/entity.h"
#include "world/texture.h"

// A `side` x `side` square of `colour`, fully opaque, with its top left corner at (x, y).
// Its image is named after the entity, in lower case.
inline NbEntity& NbAddSolidSquare(
    NbEngine& engine, const std::string& name, NbRgba colour, int32_t side, int32_t x, int32_t y)
{
    auto texture = std::make_unique<NbTexture>();
    texture->Id = engine.TakeNextId();
    texture->ParentId = texture->Id;
    texture->FileName = name + ".tga";
    for (char& c : texture->FileName)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    texture->Width = texture->Height = side;
    texture->TextureWidth = texture->TextureHeight = side;
    texture->AllocatePixels();
    for (size_t i = 0; i + 3 < texture->PixelBytes(); i += 4) {
        texture->Pixels[i] = colour.R;
        texture->Pixels[i + 1] = colour.G;
        texture->Pixels[i + 2] = colour.B;
        texture->Pixels[i + 3] = 255;
    }
    texture->UpdateRects();

    std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(NbEntityKindEntity);
    entity->Id = engine.TakeNextId();
    entity->IsTile = 0;
    entity->Name = name;
    entity->X = x;
    entity->Y = y;
    entity->Image = texture.get();
    entity->TextureId = texture->Id;
    entity->TextureFileName = texture->FileName;
    engine.TextureIds[texture->FileName] = texture->Id;
    engine.Textures[texture->Id] = std::move(texture);
    NbEntity& added = *entity;
    engine.Entities[added.Id] = std::move(entity);
    return added;
}
