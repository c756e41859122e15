// A game shown in a window of another size: its picture is drawn offscreen at the game's
// own size and, at each present, scaled into the window with its aspect kept, the rest of
// the window black. The placement is shared with the shell, which maps mouse positions
// back into the game's coordinates.
#pragma once

#include <cstdint>

// Where a picture of the game's size lands in the window (origin top left, y down): as
// large as fits with the aspect kept, centred.
struct NbLetterbox {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const NbLetterbox&) const = default;
};

NbLetterbox NbPlaceLetterbox(
    int32_t gameWidth, int32_t gameHeight, int32_t windowWidth, int32_t windowHeight);

// A window position back in the game's coordinates (outside the picture it lies outside
// the game's size, below 0 on the left and top).
struct NbGamePoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const NbGamePoint&) const = default;
};
NbGamePoint NbWindowToGame(const NbLetterbox& box, int32_t gameWidth, int32_t gameHeight,
    int32_t windowX, int32_t windowY);

// The offscreen picture: a framebuffer object with a colour and a depth buffer. Every
// call needs the renderer's GL context current.
class NbScaledScreen {
public:
    // Draws offscreen from now on, at this size; false (and drawing goes to the window)
    // when GL has no framebuffer objects or will not make one of this size.
    bool Make(int32_t width, int32_t height);
    // Back to drawing into the window; the offscreen picture is freed.
    void Release();
    // Forgets the GL objects without freeing them: their context is gone.
    void Forget();
    bool Active() const { return Framebuffer != 0; }
    int32_t Width() const { return PictureWidth; }
    int32_t Height() const { return PictureHeight; }

    // Scales the picture into the window's back buffer over black, then binds the picture
    // again for the next frame's drawing.
    void ShowIn(int32_t windowWidth, int32_t windowHeight);
    // Binds the picture for drawing (and reading back).
    void Bind();

private:
    uint32_t Framebuffer = 0;
    uint32_t ColourBuffer = 0;
    uint32_t DepthBuffer = 0;
    int32_t PictureWidth = 0;
    int32_t PictureHeight = 0;
};
