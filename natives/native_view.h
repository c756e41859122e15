// The view as scripts see it: the canvas's client size, read at every call the way the
// render pass reads it, and the camera transform between world and screen pixels that
// the position, geometry and drawing natives share.
#pragma once

#include <cstdint>

#include "engine/game_loop.h"

class NbCamera;
class NbGame;

// The canvas's client size; 0 x 0 while there is no canvas.
NbViewSize NbScriptViewSize();

// The world point shown at the screen's top-left corner: the camera's reported position
// less the halves of the view (truncated toward zero), in 64 bits so that no sum wraps.
struct NbViewOrigin {
    int64_t X = 0;
    int64_t Y = 0;
};
NbViewOrigin NbCameraViewOrigin(const NbCamera& camera, const NbViewSize& view);

// The active camera of the game, null without a game or camera.
NbCamera* NbActiveCamera(const NbGame* game);
