// CPU cost of drawing: one frame of 10,000 sprites through DrawSprite, reported per
// sprite. The GL work the driver does after the calls (llvmpipe rasterising) is kept out
// of the timing.
#include <GL/gl.h>

#include <vector>

#include <benchmark/benchmark.h>
#include <wx/colour.h>
#include <wx/image.h>

#include "bench/support/gl_bench_main.h"
#include "render/renderer.h"

namespace {
constexpr int Width = 800;
constexpr int Height = 600;
constexpr int SpritesPerFrame = 10000;

NbRenderer* Renderer = nullptr;

// Sprites of 32 x 32 from 16 textures, spread over the screen; a quarter rotated, a
// quarter scaled, every other one flipped, as a busy level would draw them.
void DrawSpriteFrame(benchmark::State& state, bool alphaTested)
{
    std::vector<int32_t> textures;
    for (int i = 0; i < 16; ++i) {
        wxImage image(32, 32);
        image.SetRGB(wxRect(0, 0, 32, 32), 16 * i, 255 - 16 * i, 128);
        image.SetAlpha();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image.SetAlpha(x, y, alphaTested ? ((x + y) % 5 ? 255 : 0) : uint8_t(x * 8));
        textures.push_back(Renderer->CreateTextureFromImage(image, false));
    }
    for (auto _ : state) {
        Renderer->Clear(true);
        for (int i = 0; i < SpritesPerFrame; ++i) {
            const float rotation = i % 4 == 1 ? float(i % 360) : 0.0f;
            const float scale = i % 4 == 2 ? 1.5f : 1.0f;
            Renderer->DrawSprite(textures[i % 16],
                { .X = (i * 37) % Width,
                    .Y = (i * 91) % Height,
                    .Z = i % 200 - 100,
                    .Rotation = rotation,
                    .ScaleX = scale,
                    .ScaleY = scale,
                    .FlipX = i % 2 == 0,
                    .FlipY = i % 3 == 0 });
        }
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SpritesPerFrame);
    // Seconds a sprite (printed with an SI suffix: "n" is nanoseconds).
    state.counters["per_sprite"] = benchmark::Counter(double(state.iterations()) * SpritesPerFrame,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Renderer->ReleaseAll();
}

void BM_DrawSpriteFrameBlended(benchmark::State& state)
{
    DrawSpriteFrame(state, false);
}
void BM_DrawSpriteFrameAlphaTested(benchmark::State& state)
{
    DrawSpriteFrame(state, true);
}
BENCHMARK(BM_DrawSpriteFrameBlended)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSpriteFrameAlphaTested)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunGLBenchmarks(argc, argv, Width, Height, [](NbRenderer& renderer, wxGLCanvas*) {
        Renderer = &renderer;
        benchmark::RunSpecifiedBenchmarks();
        Renderer = nullptr;
    });
}
