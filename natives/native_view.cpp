// The view scripts see and the camera transform.
#include "natives/native_view.h"

#include <wx/window.h>

#include "core/app_core.h"
#include "engine/game.h"
#include "world/camera.h"

NbViewSize NbScriptViewSize()
{
    // The same window the render pass draws for: whatever size it reports is the size
    // the game runs at.
    const wxWindow* canvas = HasAppCore() ? GetAppCore().CanvasWindow() : nullptr;
    if (canvas == nullptr)
        return {};
    const wxSize size = canvas->GetClientSize();
    return { size.GetWidth(), size.GetHeight() };
}

NbViewOrigin NbCameraViewOrigin(const NbCamera& camera, const NbViewSize& view)
{
    return { int64_t { camera.GetPosX() } - view.Width / 2,
        int64_t { camera.GetPosY() } - view.Height / 2 };
}

NbCamera* NbActiveCamera(const NbGame* game)
{
    return game != nullptr ? game->ActiveCamera : nullptr;
}
