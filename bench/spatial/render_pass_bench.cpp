// CPU cost of the render pass over a level of 10,000 entities: a 1280 x 720 view panning
// across the level (collection, ordering with the mask tests of the play layer, drawing
// calls), and the same entities all in view without masks. Needs an X server with GLX
// (run under xvfb-run); the GL work the driver does after the calls is kept out.
#include <GL/gl.h>

#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "bench/support/bench_game.h"
#include "bench/support/gl_bench_main.h"
#include "render/renderer.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int32_t EntityCount = 10000;
constexpr int32_t LevelSize = NbSpatialIndex::GridSize * NbSpatialIndex::CellSize;

wxGLCanvas* Canvas = nullptr;
NbRenderer* Renderer = nullptr;

// A level of 10,000 entities with 64 x 64 images from 16 textures: a third on the floor,
// half on the play layer with masks whose upper half covers what stands behind, the rest
// above. `spread` places them over the whole level, else inside the first view.
struct BenchLevel : NbBenchGame {
    std::vector<NbTexture*> Images;
    NbTexture* Mask = nullptr;

    explicit BenchLevel(bool spread, bool masks)
        : NbBenchGame(*Renderer, Canvas)
    {
        NbEngine& engine = Game.Engine;
        for (int i = 0; i < 16; ++i) {
            wxImage image(64, 64);
            image.SetRGB(wxRect(0, 0, 64, 64), 16 * i, 255 - 16 * i, 128);
            Images.push_back(AddTexture(100000 + i, image));
        }
        auto mask = std::make_unique<NbTexture>();
        mask->Id = 200000;
        mask->Width = mask->Height = mask->TextureWidth = mask->TextureHeight = 64;
        mask->AllocatePixels();
        for (int v = 0; v < 64; ++v)
            for (int u = 0; u < 64; ++u) {
                uint8_t* p = mask->Pixels.get() + 4 * (v * 64 + u);
                p[0] = p[1] = 128;
                p[2] = v < 32 ? 255 : 0;
                p[3] = 255;
            }
        mask->UpdateRects();
        Mask = mask.get();
        engine.Textures[mask->Id] = std::move(mask);

        std::mt19937 random(2024);
        const int32_t reachX = spread ? LevelSize - 64 : Width - 64;
        const int32_t reachY = spread ? LevelSize - 64 : Height - 64;
        std::uniform_int_distribution<int32_t> x(0, reachX), y(0, reachY);
        for (int32_t i = 0; i < EntityCount; ++i) {
            auto entity = std::make_unique<NbEntity>();
            entity->Id = i + 1;
            entity->IsTile = 0;
            entity->X = x(random);
            entity->Y = y(random);
            entity->Layer = i % 6 < 2 ? 0 : i % 6 < 5 ? 1 : 2;
            entity->Image = Images[i % Images.size()];
            if (masks && entity->Layer == 1) {
                entity->MaskImage = Mask;
                entity->HotSpotY = 60;
            }
            GetSpatialIndex().Insert(*entity);
            engine.Entities[entity->Id] = std::move(entity);
        }
        Game.ActiveCamera = &Game.DefaultCamera;
        Game.DefaultCamera.X = Width / 2;
        Game.DefaultCamera.Y = Height / 2;
    }
};

void RunFrames(benchmark::State& state, BenchLevel& level, bool pan)
{
    int32_t step = 0;
    size_t drawn = 0;
    for (auto _ : state) {
        if (pan) {
            level.Game.DefaultCamera.X = Width / 2 + (step % 2000) * 4;
            level.Game.DefaultCamera.Y = Height / 2 + (step % 2000) * 3;
            ++step;
        }
        level.Game.RenderFrame();
        drawn += level.Game.VisibleEntities.size();
        state.PauseTiming();
        glFinish();
        Renderer->Clear(true);
        glFinish();
        state.ResumeTiming();
    }
    state.counters["drawn_per_frame"]
        = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}

void RenderPassPanningView(benchmark::State& state)
{
    BenchLevel level(true, true);
    RunFrames(state, level, true);
}
BENCHMARK(RenderPassPanningView)->Unit(benchmark::kMicrosecond);

void RenderPassAllInViewWithoutMasks(benchmark::State& state)
{
    BenchLevel level(false, false);
    RunFrames(state, level, false);
}
BENCHMARK(RenderPassAllInViewWithoutMasks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGLBenchmarks(argc, argv, Width, Height, [](NbRenderer& renderer, wxGLCanvas* canvas) {
        Canvas = canvas;
        Renderer = &renderer;
        benchmark::RunSpecifiedBenchmarks();
        Renderer = nullptr;
        Canvas = nullptr;
    });
}
