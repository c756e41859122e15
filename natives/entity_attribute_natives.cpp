// How an entity is drawn and treated: layer, flips, colour, transparency, scale, rotation,
// filtering, hot spot, position type, player number and the behaviour flags. Setters that
// change what the renderer caches with the sprite raise the entity's changed flag only on
// a real change; those that change the picture raise the redraw flag.
#include "engine/engine.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "natives/native_support.h"
#include "render/renderer.h"
#include "world/entity.h"
#include "world/spatial_index.h"

NB_NATIVE_UNFRAMED(GetLayer, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->Layer : call.Failure;
}

NB_NATIVE(SetLayer, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    GetSpatialIndex().Refile(*entity, [&] { entity->Layer = call.Int(2); });
    NbRaiseRedraw();
    return 0;
}

// Getters of the attributes an animation frame overrides answer the frame's while a
// sequence is set.
NB_NATIVE(GetFlipX, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->GetFlipX() : call.Failure;
}

NB_NATIVE(GetFlipY, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->GetFlipY() : call.Failure;
}

NB_NATIVE(SetFlip, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    NbStoreChange(*entity, entity->FlipX, uint8_t(call.Flag(2)));
    NbStoreChange(*entity, entity->FlipY, uint8_t(call.Flag(3)));
    NbRaiseRedraw();
    return 0;
}

// Colour components are the low 8 bits of their cells.
NB_NATIVE(SetRGB, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    NbStoreChange(*entity, entity->Red, uint8_t(call.Int(2)));
    NbStoreChange(*entity, entity->Green, uint8_t(call.Int(3)));
    NbStoreChange(*entity, entity->Blue, uint8_t(call.Int(4)));
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE(GetRed, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->GetColour().Red : call.Failure;
}

NB_NATIVE(GetGreen, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->GetColour().Green : call.Failure;
}

NB_NATIVE(GetBlue, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->GetColour().Blue : call.Failure;
}

// Any value is kept: 1.0 is opaque.
NB_NATIVE(SetTransparency, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    NbStoreChange(*entity, entity->Transparency, call.Float(2));
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE(GetTransparency, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? NbFloatResult(entity->GetTransparency()) : call.Failure;
}

NB_NATIVE(SetScale, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    NbStoreChange(*entity, entity->ScaleX, call.Float(2));
    NbStoreChange(*entity, entity->ScaleY, call.Float(3));
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE(GetScaleX, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? NbFloatResult(entity->GetScaleX()) : call.Failure;
}

NB_NATIVE(GetScaleY, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? NbFloatResult(entity->GetScaleY()) : call.Failure;
}

NB_NATIVE(SetRotate, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    NbStoreChange(*entity, entity->Rotate, call.Float(2));
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE(GetRotate, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? NbFloatResult(entity->GetRotate()) : call.Failure;
}

// The filtering belongs to the renderer texture of the image, which every entity using
// that image shares: all of them show it, while only this entity's flag changes. It is
// applied also when the flag did not change.
NB_NATIVE(SetFilter, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    NbStoreChange(*entity, entity->BilinearFilter, uint8_t(call.Flag(2)));
    NbEngine* engine = call.Engine();
    if (NbRenderer* renderer = engine ? engine->LevelRenderer() : nullptr)
        renderer->SetTextureFilter(entity->GetTextureHandle(), entity->BilinearFilter != 0);
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE_UNFRAMED(GetFilter, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->BilinearFilter : call.Failure;
}

// The point, relative to the position, that a moving animated entity tests for
// collisions.
NB_NATIVE(SetHotSpot, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->HotSpotX = call.Int(2);
    entity->HotSpotY = call.Int(3);
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE_UNFRAMED(GetHotSpotX, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->HotSpotX : call.Failure;
}

NB_NATIVE_UNFRAMED(GetHotSpotY, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->HotSpotY : call.Failure;
}

// 1 files the entity with the screen-positioned ones, any other value with the world's.
NB_NATIVE_UNFRAMED(SetPosTyp, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    GetSpatialIndex().Refile(*entity, [&] { entity->PosType = call.Int(2); });
    return 0;
}

NB_NATIVE_UNFRAMED(GetPosTyp, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->PosType : call.Failure;
}

NB_NATIVE_UNFRAMED(SetPlayerNum, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->PlayerNum = call.Int(2);
    return 0;
}

NB_NATIVE_UNFRAMED(GetPlayerNum, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->PlayerNum : call.Failure;
}

// Flags: a setter stores 1 for any non-zero cell, a getter answers the stored byte.

NB_NATIVE(SetHidden, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->Hidden = call.Flag(2);
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE_UNFRAMED(IsHidden, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->Hidden : call.Failure;
}

// Animated and interface entities with the effect flag animate only while on screen.
NB_NATIVE_UNFRAMED(SetEffect, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->Effect = call.Flag(2);
    return 0;
}

NB_NATIVE_UNFRAMED(GetEffect, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->Effect : call.Failure;
}

NB_NATIVE_UNFRAMED(SetEventOnRender, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->EventOnRender = call.Flag(2);
    return 0;
}

NB_NATIVE_UNFRAMED(GetEventOnRender, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->EventOnRender : call.Failure;
}

NB_NATIVE(SetForceVisible, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->ForceVisible = call.Flag(2);
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE_UNFRAMED(GetForceVisible, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->ForceVisible : call.Failure;
}

NB_NATIVE(SetAsInventoryItem, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->InventoryItem = call.Flag(2);
    NbRaiseRedraw();
    return 0;
}

NB_NATIVE_UNFRAMED(IsAsInventoryItem, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->InventoryItem : call.Failure;
}

NB_NATIVE_UNFRAMED(SetCollisonDetection, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->CollisonDetection = call.Flag(2);
    return 0;
}

NB_NATIVE_UNFRAMED(GetCollisonDetection, 0)
{
    const NbEntity* entity = call.Entity(1);
    return entity ? entity->CollisonDetection : call.Failure;
}

NB_NATIVE_UNFRAMED(SetCollisonWithBoundingBox, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->CollisonWithBoundingBox = call.Flag(2);
    return 0;
}

// Also sets the compression flag of the entity's image, shared by every entity using it;
// nothing is uploaded again until the image next is.
NB_NATIVE(SetTexturaCompression, 0)
{
    NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    entity->SetTexturaCompression(call.Flag(2));
    return 0;
}

const AMX_NATIVE_INFO NbEntityAttributeNatives[] = {
    NB_NATIVE_ROW(SetFlip), // 3
    NB_NATIVE_ROW(GetFlipX), // 4
    NB_NATIVE_ROW(GetFlipY), // 5
    NB_NATIVE_ROW(SetForceVisible), // 34
    NB_NATIVE_ROW(GetForceVisible), // 35
    NB_NATIVE_ROW(SetAsInventoryItem), // 36
    NB_NATIVE_ROW(IsAsInventoryItem), // 37
    NB_NATIVE_ROW(SetRGB), // 38
    NB_NATIVE_ROW(GetRed), // 39
    NB_NATIVE_ROW(GetGreen), // 40
    NB_NATIVE_ROW(GetBlue), // 41
    NB_NATIVE_ROW(SetTransparency), // 42
    NB_NATIVE_ROW(GetTransparency), // 43
    NB_NATIVE_ROW(SetHotSpot), // 57
    NB_NATIVE_ROW(GetHotSpotX), // 58
    NB_NATIVE_ROW(GetHotSpotY), // 59
    NB_NATIVE_ROW(SetScale), // 64
    NB_NATIVE_ROW(GetScaleX), // 65
    NB_NATIVE_ROW(GetScaleY), // 66
    NB_NATIVE_ROW(SetRotate), // 67
    NB_NATIVE_ROW(GetRotate), // 68
    NB_NATIVE_ROW(SetFilter), // 69
    NB_NATIVE_ROW(GetFilter), // 70
    NB_NATIVE_ROW(GetLayer), // 93
    NB_NATIVE_ROW(SetLayer), // 94
    NB_NATIVE_ROW(SetHidden), // 102
    NB_NATIVE_ROW(IsHidden), // 103
    NB_NATIVE_ROW(SetCollisonDetection), // 109
    NB_NATIVE_ROW(GetCollisonDetection), // 110
    NB_NATIVE_ROW(GetPlayerNum), // 114
    NB_NATIVE_ROW(SetPlayerNum), // 115
    NB_NATIVE_ROW(GetPosTyp), // 116
    NB_NATIVE_ROW(SetPosTyp), // 117
    // The table's second SetEffect and GetEffect (155, 156) name these same functions and
    // never bind: one row each.
    NB_NATIVE_ROW(GetEffect), // 131
    NB_NATIVE_ROW(SetEffect), // 132
    NB_NATIVE_ROW(SetEventOnRender), // 137
    NB_NATIVE_ROW(GetEventOnRender), // 138
    NB_NATIVE_ROW(SetCollisonWithBoundingBox), // 178
    NB_NATIVE_ROW(SetTexturaCompression), // 180
    NB_NATIVE_END,
};
