// The image registry (textures shared by file name) and entity creation.
#include <string_view>

#include "core/app_core.h"
#include "core/data_files.h"
#include "core/data_names.h"
#include "core/termination.h"
#include "core/tga.h"
#include "engine/engine.h"
#include "engine/entity_factory.h"
#include "engine/game.h"
#include "render/renderer.h"
#include "world/entity.h"
#include "world/interface_entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

constexpr std::string_view MaskSuffix = "_mask";
// Textures this wide or wider are never compressed.
constexpr int32_t WidestCompressedTexture = 1023;

// One line on standard error for an image file that cannot be read, saying what it was
// for and what play does without it.
void ReportUnreadableImage(const std::string& name, NbImageUse use, const std::string& why)
{
    switch (use) {
    case NbImageUse::Picture:
        GetAppCore().ReportLoadProblem(
            "image", NormaliseDataName(name), why + "; it is drawn as nothing");
        break;
    case NbImageUse::CollisionMask:
        GetAppCore().ReportLoadProblem(
            "collision mask", NormaliseDataName(name), why + "; the frame has no collision mask");
        break;
    case NbImageUse::CompanionMask:
        GetAppCore().ReportLoadProblem(
            "collision mask", NormaliseDataName(name), why + "; the entity has no collision mask");
        break;
    }
}

} // namespace

std::string NbEngine::GetMaskFileName(const std::string& name)
{
    std::string result = AsciiLower(name);
    if (result.empty())
        return result;
    // Folders and extension stay; either slash separates folders, since names from game
    // data made on Windows use both.
    const size_t separator = result.find_last_of("/\\");
    const size_t baseStart = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = result.find_last_of('.');
    // A name that starts with its only dot has no extension.
    const size_t baseEnd = dot == std::string::npos || dot <= baseStart ? result.size() : dot;
    const std::string_view base = std::string_view(result).substr(baseStart, baseEnd - baseStart);
    if (!base.ends_with(MaskSuffix))
        result.insert(baseEnd, MaskSuffix);
    return result;
}

NbTexture* NbEngine::GetOrLoadImage(
    const std::string& name, NbTexture* fallback, bool reload, bool compress, NbImageUse use)
{
    if (name.empty())
        return fallback;
    CurrentScope current(*this);

    NbTexture* texture = nullptr;
    auto registered = TextureIds.find(name);
    if (registered != TextureIds.end())
        texture = FindTexture(registered->second);
    if (texture != nullptr && !reload)
        return texture;

    NbRenderer* renderer = LevelRenderer();
    if (texture == nullptr) {
        auto created = std::make_unique<NbTexture>();
        created->Id = TakeNextId();
        created->FileName = name;
        texture = created.get();
        TextureIds[name] = texture->Id;
        Textures[texture->Id] = std::move(created);
    } else {
        texture->Pixels.reset();
        if (renderer != nullptr)
            renderer->DeleteTexture(texture->Handle);
        texture->Handle = -1;
    }

    if (!HasAppCore())
        return texture;
    // Images are read once and kept as textures: their bytes need not stay cached.
    NbDataFile file(name, NbDataFile::Drop);
    if (!file) {
        // The engine looks for every image's companion mask itself: most have none. A file
        // that is there but cannot be read has been named as damaged already.
        if (use != NbImageUse::CompanionMask && file.IsMissing())
            ReportUnreadableImage(name, use, "not found in the data pack or the data folder");
        return texture;
    }
    texture->Mask = name.find(MaskSuffix) != std::string::npos;
    // A read that a termination request cut short is no fault of the file's.
    if (!ReadTgaTexture(*file, *texture) && !NbTerminationRequested())
        ReportUnreadableImage(name, use, "not a TGA image the engine can read");
    file.Close();

    texture->Compressed = compress;
    texture->AlphaTest = false;
    texture->UpdateRects();
    if (texture->Mask) {
        texture->Handle = texture->Upload();
    } else if (renderer != nullptr) {
        const bool compressed = compress && texture->TextureWidth <= WidestCompressedTexture;
        texture->Handle = renderer->CreateTexture(texture, false, compressed);
    }
    return texture;
}

NbEntity* NbEngine::CreateEntityOfType(int32_t kind, const NbEntity* source, int32_t id)
{
    CurrentScope current(*this);
    std::unique_ptr<NbEntity> created = NbNewEntityOfKind(kind);
    NbEntity& entity = *created;
    if (source == nullptr) {
        entity.SetPosX(0);
        entity.SetPosY(0);
        entity.SetPosZ(0);
        entity.Layer = 1;
        entity.DrawOrder = 1000;
    } else {
        entity.CopyFrom(*source);
    }
    Modified = 1;

    // An id already taken by a live entity would free that entity under whoever holds it:
    // such a request gets a fresh id instead.
    if (id == 0 || FindEntity(id) != nullptr) {
        entity.Id = TakeNextId();
    } else {
        entity.Id = id;
        RaiseNextIdPast(id);
    }
    entity.IsTile = 0;
    Entities[entity.Id] = std::move(created);
    if (Game != nullptr)
        Game->Redraw = 1;

    if (!entity.TextureFileName.empty())
        TakeImages(entity);
    return &entity;
}

NbInterfaceEntity* NbEngine::CreateImageEntity(const std::string& fileName)
{
    if (fileName.empty())
        return nullptr;
    CurrentScope current(*this);
    auto created = std::make_unique<NbInterfaceEntity>();
    NbInterfaceEntity& entity = *created;
    entity.Id = TakeNextId();
    // Made at run time, these stay tiles for the queries that test the flag: the spatial
    // index keeps them out of its entity group.
    entity.IsTile = 1;
    entity.Hidden = 1;
    entity.Name = fileName;
    entity.TextureFileName = fileName;
    entity.Image = GetOrLoadImage(fileName, nullptr, false, false);
    entity.TextureId = entity.Image->Id;
    File(Entities, std::move(created));
    entity.MaskImage = GetOrLoadImage(
        GetMaskFileName(fileName), nullptr, false, false, NbImageUse::CompanionMask);
    entity.MaskTextureId = entity.MaskImage->Id;
    return &entity;
}

NbInterfaceEntity* NbEngine::CreateTextEntity(const std::string& text, int32_t x, int32_t y,
    int32_t z, int32_t font, int32_t alignment, int32_t spacing)
{
    CurrentScope current(*this);
    auto created = std::make_unique<NbInterfaceEntity>();
    NbInterfaceEntity& entity = *created;
    entity.Id = TakeNextId();
    entity.IsTile = 1;
    entity.Name = text;
    entity.Text = text;
    entity.SetPosX(x);
    entity.SetPosY(y);
    entity.SetPosZ(z);
    entity.FontTexture = font;
    entity.Alignment = alignment;
    entity.LetterSpacing = spacing;
    File(Entities, std::move(created));
    if (Game != nullptr)
        Game->Redraw = 1;
    GetSpatialIndex().Insert(entity);
    return &entity;
}

void NbEngine::SelectOnly(NbEntity* entity)
{
    SelectedEntities.clear();
    if (entity != nullptr)
        SelectedEntities[entity->Id] = entity;
}

void NbEngine::TakeImages(NbEntity& entity)
{
    NbTexture* image = GetOrLoadImage(entity.TextureFileName, entity.Image, false, false);
    if (image == nullptr)
        return;
    entity.Image = image;
    entity.TextureId = image->Id;
    if (Game != nullptr)
        Game->Redraw = 1;
    // A missing mask file still gives a registered image, without pixels.
    NbTexture* mask = GetOrLoadImage(GetMaskFileName(entity.TextureFileName), entity.MaskImage,
        false, false, NbImageUse::CompanionMask);
    if (mask != nullptr) {
        entity.MaskImage = mask;
        entity.MaskTextureId = mask->Id;
    }
}
