// A game for benchmarks that draw: its engine runs (no fade) and draws through the
// benchmark's renderer, and the application core answers the renderer's canvas. The level's
// entities and textures are the benchmark's own; they are cleared when the game goes.
#pragma once

#include <cstdint>

#include "core/app_core.h"
#include "engine/game.h"

class NbRenderer;
class NbTexture;
class wxGLCanvas;
class wxImage;

class NbBenchCore : public NbAppCore {
public:
    explicit NbBenchCore(wxGLCanvas* canvas);
    wxWindow* CanvasWindow() const override;

private:
    wxGLCanvas* Canvas;
};

struct NbBenchGame {
    NbBenchGame(NbRenderer& renderer, wxGLCanvas* canvas);
    ~NbBenchGame();
    NbBenchGame(const NbBenchGame&) = delete;
    NbBenchGame& operator=(const NbBenchGame&) = delete;

    // Uploads `image` and files it in the engine under `id`; the texture stays the engine's.
    NbTexture* AddTexture(int32_t id, const wxImage& image);

    NbBenchCore Core; // before the game: the game reaches the core while it lives
    NbGame Game;
};
