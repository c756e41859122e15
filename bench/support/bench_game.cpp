/*
 * Sets up a game whose engine draws through the benchmark's renderer and whose core hands out the
 * benchmark's canvas; teardown clears the level before unhooking the renderer.
 */
#include "bench/support/bench_game.h"

#include <memory>

#include <wx/glcanvas.h>
#include <wx/image.h>

#include "render/renderer.h"
#include "world/texture.h"

NbBenchCore::NbBenchCore(wxGLCanvas* canvas)
    : Canvas(canvas)
{
}

wxWindow* NbBenchCore::CanvasWindow() const
{
    return Canvas;
}

NbBenchGame::NbBenchGame(NbRenderer& renderer, wxGLCanvas* canvas)
    : Core(canvas)
{
    Game.Engine.RendererOverride = &renderer;
    Game.Engine.Running = 1;
    Game.FadeOn = 0;
}

NbBenchGame::~NbBenchGame()
{
    Game.Engine.ClearLevel();
    Game.Engine.RendererOverride = nullptr;
}

NbTexture* NbBenchGame::AddTexture(int32_t id, const wxImage& image)
{
    auto texture = std::make_unique<NbTexture>();
    texture->Id = id;
    texture->Width = image.GetWidth();
    texture->Height = image.GetHeight();
    // The upload goes through the renderer the constructor set as override, so the texture lives
    // in that renderer's GL context.
    texture->Handle = Game.Engine.RendererOverride->CreateTextureFromImage(image, false);
    NbTexture* added = texture.get();
    Game.Engine.Textures[id] = std::move(texture);
    return added;
}
