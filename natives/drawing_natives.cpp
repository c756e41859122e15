// Drawing from scripts: letterbox bars, lines, rectangles, rings of points and entity
// images drawn at once in screen pixels; fonts, image and text entities, texts and their
// widths, and the blend mode forced on the next sprites.
#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/colour.h>
#include <wx/image.h>

#include "core/app_core.h"
#include "core/data_files.h"
#include "core/data_names.h"
#include "core/termination.h"
#include "core/tga.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "natives/native_support.h"
#include "natives/native_view.h"
#include "render/renderer.h"
#include "world/animate_entity.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/interface_entity.h"
#include "world/texture.h"

namespace {

// 4 degrees in radians: a ring of points every 4 degrees, from 0 up to 4 pi (the ring is
// drawn twice over, and once more at its start: 181 points).
constexpr float RingEnd = 12.566371f;
constexpr float RingStep = RingEnd / 180.0f;

int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

wxColour ColourOf(cell red, cell green, cell blue)
{
    return wxColour(static_cast<unsigned char>(red & 0xFF),
        static_cast<unsigned char>(green & 0xFF), static_cast<unsigned char>(blue & 0xFF));
}

NbRenderer* RendererOf(const NbNativeCall& call)
{
    NbEngine* engine = call.Engine();
    return engine ? engine->LevelRenderer() : nullptr;
}

// Where the camera puts the screen's top-left corner; (0, 0) without an active camera,
// which leaves world coordinates as they are.
NbViewOrigin OriginOf(const NbNativeCall& call, const NbViewSize& view)
{
    const NbCamera* camera = NbActiveCamera(call.Game());
    return camera ? NbCameraViewOrigin(*camera, view) : NbViewOrigin {};
}

} // namespace

NB_NATIVE(SetMovie, 0)
{
    if (NbRenderer* renderer = RendererOf(call))
        renderer->DrawLetterbox(call.Float(1), call.Int(2));
    return 0;
}

// A font from a TGA image cut into columns x rows glyph cells; -1 when the file cannot be
// read, the grid has no cells or the renderer refuses it. A file that cannot be read is
// named on standard error, never in a message box: the script goes on without the font.
NB_NATIVE(AddFont, -1)
{
    const std::string fileName = call.String(1);
    const int32_t columns = call.Int(2), rows = call.Int(3);
    const auto first = static_cast<int8_t>(static_cast<uint8_t>(call.Int(4) & 0xFF));
    const bool proportional = call.Flag(5);
    if (columns < 1 || rows < 1)
        return call.Failure;
    NbRenderer* renderer = RendererOf(call);
    if (!renderer || !HasAppCore())
        return call.Failure;
    wxImage image;
    {
        NbDataFile file(fileName, NbDataFile::Drop);
        const bool found = static_cast<bool>(file);
        if (!found || !ReadTga(*file, image, NbTgaRefusal::Quiet)) {
            // A file that is there but cannot be read has been named as damaged already; a
            // read that a termination request cut short is named nowhere.
            if (!fileName.empty() && (found ? !NbTerminationRequested() : file.IsMissing()))
                GetAppCore().ReportLoadProblem("font", NormaliseDataName(fileName),
                    std::string(found ? "not a TGA image the engine can read"
                                      : "not found in the data pack or the data folder")
                        + "; AddFont answers -1");
            return call.Failure;
        }
    }
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return call.Failure;
    return renderer->AddFont(image, columns, rows, first, proportional);
}

NB_NATIVE(CreateTextControl, 0)
{
    NbEngine* engine = call.Engine();
    if (!engine)
        return call.Failure;
    const NbInterfaceEntity* entity = engine->CreateTextEntity(call.String(1), call.Int(2),
        call.Int(3), call.Int(4), call.Int(5), call.Int(6), call.Int(7));
    return static_cast<cell>(entity->GetHandle());
}

// The name follows the text, as it does for a new text control.
NB_NATIVE(SetText, -1)
{
    NbInterfaceEntity* entity = call.Interface(1);
    if (!entity)
        return -1;
    entity->Text = call.String(2);
    entity->Name = entity->Text;
    entity->Alignment = call.Int(3);
    NbRaiseRedraw();
    return -1;
}

NB_NATIVE(DrawLine, -1)
{
    if (NbRenderer* renderer = RendererOf(call))
        renderer->DrawLine(call.Int(1), call.Int(2), call.Int(3), call.Int(4),
            ColourOf(call.Int(5), call.Int(6), call.Int(7)));
    return -1;
}

// A hidden entity holding an image (and its mask) for DrawImage; 0 for an empty name. A
// missing file still gives an entity, whose textures are empty.
NB_NATIVE(AddImage, 0)
{
    const std::string fileName = NormaliseDataName(call.String(1));
    NbEngine* engine = call.Engine();
    if (!engine)
        return call.Failure;
    const NbInterfaceEntity* entity = engine->CreateImageEntity(fileName);
    return entity ? static_cast<cell>(entity->GetHandle()) : call.Failure;
}

// Draws the entity's image now, hidden or not, placed by its position type; only while a
// frame is being drawn (-1 otherwise), and only when some of it can be on the screen.
NB_NATIVE(DrawImage, -1)
{
    if (!HasAppCore() || GetAppCore().Drawing == 0)
        return -1;
    const NbViewSize view = NbScriptViewSize();
    NbEntity* entity = call.Entity(1);
    if (!entity || !entity->Image)
        return 0;
    int64_t minX = -int64_t { entity->Image->Width }, minY = -int64_t { entity->Image->Height };
    int64_t x = 0, y = 0, depth = 0;
    if (entity->PosType == 0) {
        x = entity->GetPosX();
        y = entity->GetPosY();
        depth = entity->Layer;
        if (const NbCamera* camera = NbActiveCamera(call.Game())) {
            const NbViewOrigin origin = NbCameraViewOrigin(*camera, view);
            x -= origin.X;
            y -= origin.Y;
            depth -= camera->GetPosZ();
        }
    } else if (entity->PosType == 1) {
        // Screen positions count from the right or bottom edge when negative.
        x = entity->X < 0 ? int64_t { entity->X } + view.Width : entity->X;
        y = entity->Y < 0 ? int64_t { entity->Y } + view.Height : entity->Y;
        depth = entity->Layer;
        if (const NbAnimateEntity* animated = call.Animate(1)) {
            x += NbSaturatingInt(animated->GetShiftX());
            y += NbSaturatingInt(animated->GetShiftY());
        }
    } else {
        minX = minY = 0;
    }
    if (x < minX || x >= view.Width || y < minY || y >= view.Height)
        return 0;
    NbRenderer* renderer = RendererOf(call);
    if (!renderer)
        return 0;
    const NbColour colour = entity->GetColour();
    renderer->DrawSprite(entity->GetTextureHandle(),
        { .X = static_cast<int32_t>(x),
            .Y = static_cast<int32_t>(y),
            .Z = Saturate(depth),
            .Rotation = entity->GetRotate(),
            .Red = colour.Red,
            .Green = colour.Green,
            .Blue = colour.Blue,
            .Opacity = entity->GetTransparency(),
            .ScaleX = entity->GetScaleX(),
            .ScaleY = entity->GetScaleY(),
            .FlipX = entity->GetFlipX(),
            .FlipY = entity->GetFlipY() });
    entity->Changed = 0;
    return 0;
}

// A ring of white points around the hot spot: horizontal radius r, vertical r/2.
NB_NATIVE(MarkCircleArea, 0)
{
    const NbEntity* entity = call.Entity(1);
    if (!entity)
        return call.Failure;
    const float radius = call.Float(2);
    // The hot spot's screen position, worked out in whole pixels through the same view
    // origin as the render pass and DrawImage before it becomes a float: a float of a
    // position near the edge of the 32-bit world is hundreds of pixels coarse, and a
    // wrapped sum would put the ring on the far side of the world from its entity.
    const NbViewOrigin origin = OriginOf(call, NbScriptViewSize());
    const float cx
        = static_cast<float>(int64_t { entity->GetPosX() } + entity->HotSpotX - origin.X);
    const float cy
        = static_cast<float>(int64_t { entity->GetPosY() } + entity->HotSpotY - origin.Y);
    NbRenderer* renderer = RendererOf(call);
    if (!renderer)
        return 0;
    const wxColour white(255, 255, 255);
    for (float angle = 0.0f; angle < RingEnd; angle += RingStep) {
        const int32_t x = NbSaturatingInt(std::cos(angle) * radius + cx);
        const int32_t y = NbSaturatingInt(std::sin(angle) * radius * 0.5f + cy);
        renderer->DrawLine(x, y, x, y, white);
    }
    return 0;
}

// With the world flag, x and y go through the camera; the size never does.
NB_NATIVE(RenderFilledRect, -1)
{
    int64_t x = call.Int(1), y = call.Int(2);
    if (call.Flag(9)) {
        const NbViewOrigin origin = OriginOf(call, NbScriptViewSize());
        x -= origin.X;
        y -= origin.Y;
    }
    if (NbRenderer* renderer = RendererOf(call))
        renderer->FillRect(Saturate(x), Saturate(y), call.Int(3), call.Int(4),
            ColourOf(call.Int(5), call.Int(6), call.Int(7)), call.Float(8));
    return -1;
}

// Measured as given, with no localisation lookup; a font that names no record measures 0.
NB_NATIVE(GetTextWidth, -1)
{
    const std::string text = call.String(2);
    const NbRenderer* renderer = RendererOf(call);
    return renderer ? renderer->GetTextWidth(call.Int(1), text, call.Int(3)) : 0;
}

// Scripts number the modes from 1: 1 each texture's own, 2 alpha test, 3 alpha blending.
// The render pass puts the mode back after every sprite it draws.
NB_NATIVE(ForceRenderMode, -1)
{
    const cell mode = call.Int(1);
    NbRenderer* renderer = RendererOf(call);
    if (renderer && mode >= 1 && mode <= 3)
        renderer->ForcedBlendMode = mode - 1;
    NbRaiseRedraw();
    return -1;
}

const AMX_NATIVE_INFO NbDrawingNatives[] = {
    NB_NATIVE_ROW(SetMovie),
    NB_NATIVE_ROW(AddFont),
    NB_NATIVE_ROW(CreateTextControl),
    NB_NATIVE_ROW(SetText),
    NB_NATIVE_ROW(DrawLine),
    NB_NATIVE_ROW(AddImage),
    NB_NATIVE_ROW(DrawImage),
    NB_NATIVE_ROW(MarkCircleArea),
    NB_NATIVE_ROW(RenderFilledRect),
    NB_NATIVE_ROW(GetTextWidth),
    NB_NATIVE_ROW(ForceRenderMode),
    NB_NATIVE_END,
};
