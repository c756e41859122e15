// Frame time of a busy level: the render pass over 10,000 visible entities of 32 x 32 from
// 16 textures (half alpha-tested, half blended; a quarter turned, a quarter scaled, flips
// mixed), through the renderer's batch and through its immediate path, against the limit:
// the same quads as one vertex array a texture, with no state set a sprite; and the limit's
// quads sent in as many runs of one texture as the batch needed, which shows what those
// state changes cost by themselves. Each frame is timed from the clear to glFinish. The
// ratios to the limit are printed to standard error at the end, so a run whose standard
// output is thrown away still shows them.
// Needs an X server with GLX (run under xvfb-run).
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "bench/support/bench_game.h"
#include "bench/support/gl_bench_main.h"
#include "render/render_quad.h"
#include "render/renderer.h"
#include "world/camera.h"
#include "world/entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int32_t EntityCount = 10000;
constexpr int32_t Side = 32;
constexpr int32_t TextureCount = 16;

wxGLCanvas* Canvas = nullptr;
NbRenderer* Renderer = nullptr;
// The shortest frame of each benchmark's last run, in seconds, by name: on a machine busy
// with other work the shortest frame is the one least disturbed by it.
std::map<std::string, double> FrameSeconds;
double RunsPerFrame = 0; // runs of one state the batched frame is drawn in

// The level: every entity inside the first view, on the floor, the play layer (ordered by
// their feet) and the layer above.
struct BenchLevel : NbBenchGame {
    std::vector<NbTexture*> Images;

    BenchLevel()
        : NbBenchGame(*Renderer, Canvas)
    {
        NbEngine& engine = Game.Engine;
        for (int i = 0; i < TextureCount; ++i) {
            const bool alphaTested = i % 2 == 0;
            wxImage image(Side, Side);
            image.SetRGB(wxRect(0, 0, Side, Side), 16 * i, 255 - 16 * i, 128);
            image.SetAlpha();
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x)
                    image.SetAlpha(x, y, alphaTested ? ((x + y) % 5 ? 255 : 0) : uint8_t(x * 8));
            Images.push_back(AddTexture(100000 + i, image));
        }
        std::mt19937 random(2024);
        std::uniform_int_distribution<int32_t> x(0, Width - Side), y(0, Height - Side);
        std::uniform_int_distribution<int32_t> texture(0, TextureCount - 1);
        for (int32_t i = 0; i < EntityCount; ++i) {
            auto entity = std::make_unique<NbEntity>();
            entity->Id = i + 1;
            entity->IsTile = 0;
            entity->X = x(random);
            entity->Y = y(random);
            entity->Layer = i % 6 < 2 ? 0 : i % 6 < 5 ? 1 : 2;
            entity->Image = Images[texture(random)];
            entity->Rotate = i % 4 == 1 ? float(i % 360) : 0.0f;
            entity->ScaleX = entity->ScaleY = i % 4 == 2 ? 1.25f : 1.0f;
            entity->FlipX = i % 2;
            entity->FlipY = i % 3 == 0;
            GetSpatialIndex().Insert(*entity);
            engine.Entities[entity->Id] = std::move(entity);
        }
        Game.ActiveCamera = &Game.DefaultCamera;
        Game.DefaultCamera.X = Width / 2;
        Game.DefaultCamera.Y = Height / 2;
    }
};

BenchLevel* Level = nullptr;

// The quads of the level's frame, one vertex array a texture, placed as the batch places
// them.
struct LimitArrays {
    std::vector<std::vector<NbBatchVertex>> PerTexture;
    std::vector<uint32_t> Names;
    std::vector<bool> AlphaTested;

    LimitArrays()
    {
        PerTexture.resize(TextureCount);
        for (int i = 0; i < TextureCount; ++i) {
            const NbRenderTexture* record = Renderer->Texture(Level->Images[i]->Handle);
            Names.push_back(record->GLName);
            AlphaTested.push_back(record->AlphaTest);
        }
        for (const auto& [id, entity] : Level->Game.Engine.Entities) {
            const int slot = static_cast<int>(entity->Image->Id - 100000);
            const NbRenderTexture* record = Renderer->Texture(entity->Image->Handle);
            const NbQuad quad = NbQuadAround(record->Width, record->Height);
            const int32_t screenX = entity->X - (Level->Game.DefaultCamera.X - Width / 2);
            const int32_t screenY = entity->Y - (Level->Game.DefaultCamera.Y - Height / 2);
            const NbQuadPlacement placement(static_cast<float>(screenX - quad.Left),
                static_cast<float>(screenY - quad.Top), static_cast<float>(entity->Layer),
                entity->Rotate, entity->ScaleX, entity->ScaleY);
            const float u[4]
                = { float(quad.Left), float(quad.Right), float(quad.Right), float(quad.Left) };
            const float v[4]
                = { float(quad.Top), float(quad.Top), float(quad.Bottom), float(quad.Bottom) };
            const float s0 = entity->FlipX ? record->S1 : record->S0;
            const float s1 = entity->FlipX ? record->S0 : record->S1;
            const float t0 = entity->FlipY ? record->T1 : record->T0;
            const float t1 = entity->FlipY ? record->T0 : record->T1;
            const float s[4] = { s0, s1, s1, s0 };
            const float t[4] = { t0, t0, t1, t1 };
            for (int k = 0; k < 4; ++k) {
                NbBatchVertex vertex {};
                placement.Place(vertex, u[k], v[k]);
                vertex.S = s[k];
                vertex.T = t[k];
                vertex.Red = vertex.Green = vertex.Blue = vertex.Alpha = 1.0f;
                PerTexture[slot].push_back(vertex);
            }
        }
    }

    // GL state it changes is put back, as code outside the renderer must.
    void Draw() const
    {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
        glLoadIdentity();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (int i = 0; i < TextureCount; ++i) {
            const std::vector<NbBatchVertex>& vertices = PerTexture[i];
            if (vertices.empty())
                continue;
            if (AlphaTested[i]) {
                glDisable(GL_BLEND);
                glEnable(GL_ALPHA_TEST);
                glAlphaFunc(GL_GEQUAL, 0.5f);
            } else {
                glDisable(GL_ALPHA_TEST);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glEnable(GL_BLEND);
            }
            glBindTexture(GL_TEXTURE_2D, Names[i]);
            constexpr GLsizei stride = sizeof(NbBatchVertex);
            glVertexPointer(3, GL_FLOAT, stride, &vertices[0].X);
            glTexCoordPointer(2, GL_FLOAT, stride, &vertices[0].S);
            glColorPointer(4, GL_FLOAT, stride, &vertices[0].Red);
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size()));
        }
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopAttrib();
    }

    // The same quads sent as the batch sends its runs, in about `runs` runs that take the
    // textures in turn, so each sets its texture and blend flags anew: what that many state
    // changes cost on their own, with no ordering and no render pass around them.
    void DrawInRuns(int64_t runs) const
    {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
        glLoadIdentity();
        glAlphaFunc(GL_GEQUAL, 0.5f);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        size_t quads = 0;
        for (const std::vector<NbBatchVertex>& vertices : PerTexture)
            quads += vertices.size() / 4;
        const size_t perRun = std::max<size_t>(1, quads / size_t(std::max<int64_t>(runs, 1)));
        std::vector<size_t> next(TextureCount, 0);
        for (bool more = true; more;) {
            more = false;
            for (int i = 0; i < TextureCount; ++i) {
                const std::vector<NbBatchVertex>& vertices = PerTexture[i];
                if (next[i] >= vertices.size())
                    continue;
                more = true;
                if (AlphaTested[i]) {
                    glDisable(GL_BLEND);
                    glEnable(GL_ALPHA_TEST);
                } else {
                    glDisable(GL_ALPHA_TEST);
                    glEnable(GL_BLEND);
                }
                glBindTexture(GL_TEXTURE_2D, Names[i]);
                const size_t end = std::min(vertices.size(), next[i] + perRun * 4);
                glBegin(GL_QUADS);
                for (; next[i] < end; ++next[i]) {
                    const NbBatchVertex& vertex = vertices[next[i]];
                    glTexCoord2f(vertex.S, vertex.T);
                    glColor4f(vertex.Red, vertex.Green, vertex.Blue, vertex.Alpha);
                    glVertex3f(vertex.X, vertex.Y, vertex.Z);
                }
                glEnd();
            }
        }
        glPopAttrib();
    }
};

template <class DrawFrame>
void TimeFrames(benchmark::State& state, const char* name, DrawFrame drawFrame)
{
    using Clock = std::chrono::steady_clock;
    // One frame first, untimed: the driver compiles its code for each new state on first use.
    Renderer->Clear(true);
    drawFrame();
    Renderer->Flush();
    glFinish();
    double best = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Renderer->Clear(true);
        drawFrame();
        Renderer->Flush();
        glFinish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = best == 0 || seconds < best ? seconds : best;
    }
    FrameSeconds[name] = best;
    state.counters["best_frame_ms"] = best * 1e3;
    const auto limit = FrameSeconds.find("Limit_OneArrayPerTexture");
    if (limit != FrameSeconds.end() && limit->second > 0)
        state.counters["ratio_to_limit"] = best / limit->second;
}

void Limit_OneArrayPerTexture(benchmark::State& state)
{
    const LimitArrays arrays;
    TimeFrames(state, "Limit_OneArrayPerTexture", [&] { arrays.Draw(); });
}

// Runs after the batched frame, in as many runs as it took (one a texture when the batched
// frame was left out of the run).
void Limit_InTheBatchsRuns(benchmark::State& state)
{
    const LimitArrays arrays;
    const int64_t runs = RunsPerFrame > 0 ? std::llround(RunsPerFrame) : TextureCount;
    TimeFrames(state, "Limit_InTheBatchsRuns", [&] { arrays.DrawInRuns(runs); });
    state.counters["runs"] = double(runs);
}

void RenderPass(benchmark::State& state, const char* name, bool batching)
{
    Renderer->SetBatching(batching);
    const int64_t runsBefore = Renderer->BatchRunsDrawn();
    int64_t frames = 0;
    TimeFrames(state, name, [&] {
        Level->Game.RenderFrame();
        ++frames;
    });
    Renderer->SetBatching(true);
    state.counters["sprites"] = static_cast<double>(Level->Game.VisibleEntities.size());
    if (batching)
        RunsPerFrame = double(Renderer->BatchRunsDrawn() - runsBefore) / double(frames);
}

void RenderPass_Batched(benchmark::State& state)
{
    RenderPass(state, "RenderPass_Batched", true);
}
void RenderPass_Immediate(benchmark::State& state)
{
    RenderPass(state, "RenderPass_Immediate", false);
}
// The render pass's own CPU work alone: visible set, draw order, events and the corners
// placed in the batch, up to the flush; the flush and the driver's work are left out.
void RenderPass_BeforeFlush(benchmark::State& state)
{
    Renderer->Clear(true);
    glFinish();
    for (auto _ : state) {
        Level->Game.RenderFrame();
        state.PauseTiming();
        Renderer->Clear(true);
        glFinish();
        state.ResumeTiming();
    }
    state.counters["sprites"] = static_cast<double>(Level->Game.VisibleEntities.size());
}

BENCHMARK(Limit_OneArrayPerTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderPass_Batched)->Unit(benchmark::kMillisecond);
BENCHMARK(Limit_InTheBatchsRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderPass_Immediate)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderPass_BeforeFlush)->Unit(benchmark::kMillisecond);

void PrintRatios()
{
    const auto limit = FrameSeconds.find("Limit_OneArrayPerTexture");
    if (limit == FrameSeconds.end() || limit->second <= 0)
        return;
    std::fprintf(stderr, "best frame of %d sprites, %dx%d: limit %.2f ms", EntityCount, Width,
        Height, limit->second * 1e3);
    for (const char* name :
        { "RenderPass_Batched", "RenderPass_Immediate", "Limit_InTheBatchsRuns" }) {
        const auto at = FrameSeconds.find(name);
        if (at != FrameSeconds.end())
            std::fprintf(stderr, "; %s %.2f ms = %.2fx the limit", name, at->second * 1e3,
                at->second / limit->second);
    }
    std::fprintf(stderr, "; the batch draws %.0f runs of one state a frame\n", RunsPerFrame);
}

} // namespace

int main(int argc, char** argv)
{
    return RunGLBenchmarks(argc, argv, Width, Height, [](NbRenderer& renderer, wxGLCanvas* canvas) {
        Canvas = canvas;
        Renderer = &renderer;
        {
            BenchLevel level;
            Level = &level;
            benchmark::RunSpecifiedBenchmarks();
            Level = nullptr;
        }
        PrintRatios();
        Renderer = nullptr;
        Canvas = nullptr;
    });
}
