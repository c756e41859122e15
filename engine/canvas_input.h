// What the main window and its canvas hand to the game: keys, clicks and drags, the
// active camera, the window closing, and drawing one frame. The game implements it; the
// shell keeps it in NbAppShell::Input and does without it while there is no game.
#pragma once

enum class NbKeyResult {
    Consumed, // handled: nothing else sees the key
    Skipped, // left to the toolkit's default processing
};

struct NbKeyPress {
    int KeyCode = 0; // in the game's numbering (NbGameKeyCode)
    bool Shift = false;
    bool Control = false;
    bool Alt = false;
};

class NbCanvasInput {
public:
    virtual ~NbCanvasInput() = default;

    // The window is closing: the level stops.
    virtual void StopLevel() = 0;
    // A key went down (every key but Alt+F9 and Ctrl+F9) or up on the canvas.
    virtual NbKeyResult OnGamePadDown(const NbKeyPress& key) = 0;
    virtual NbKeyResult OnGamePadUp(const NbKeyPress& key) = 0;
    // A joystick button went down (the game polls the joystick itself).
    virtual void OnJoyButtonDown() = 0;
    // The left button went down at (x, y) on a canvas of the given size: picking, while no
    // level runs.
    virtual void OnLeftDown(int x, int y, int canvasWidth, int canvasHeight) = 0;
    // The left button was dragged by (dx, dy): moves the selection, while no level runs.
    virtual void DragSelection(int dx, int dy) = 0;

    // The game's active camera, for the wheel and middle-button drags.
    virtual bool HasActiveCamera() const = 0;
    // Moves it by (dx, dy): x first, then y.
    virtual void MoveActiveCamera(int dx, int dy) = 0;
    // Adds to its z directly, even while it follows an entity.
    virtual void AddToActiveCameraZ(int dz) = 0;

    // The picture is out of date: the next pass draws.
    virtual void SetRedraw() = 0;
    virtual bool LevelRunning() const = 0;
    // The game loop runs (a level may be being read within it, with none running): it
    // draws every frame itself.
    virtual bool LoopRunning() const = 0;
    // Draws the game's picture for one frame (between the renderer's clear and present).
    virtual void RenderFrame() = 0;
    // Writes "Game.cnf", then saves the level, asking where.
    virtual void SaveGame() = 0;
};
