// One tick pass of the game loop over animated entities: 2,000 walkers that meet nothing
// (animation, movement and refiling only), and 200 movers among dense obstacles, where
// every step also tests mask collisions and reads push vectors.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/mstream.h>

#include "render/renderer.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"
#include "world/world_context.h"

namespace {

// A level in memory that only counts the events it is given.
class BenchContext : public NbBasicWorldContext {
public:
    void FireWorldEvent(
        int32_t kind, uint32_t, int32_t, uint32_t, int32_t, int32_t, int32_t) override
    {
        // Masking with 31 keeps the index inside the 32 counters, so kinds that share their low
        // five bits share a counter: kind 37 counts in slot 5.
        ++EventCount[kind & 31];
    }
    int64_t EventCount[32] = {};
};

// The whole power-of-two storage, padding included, gets one colour: the given red and alpha,
// green 128, blue 0. For example, size 20 gives 32 x 32 storage, 1,024 pixels and 4,096 bytes.
std::unique_ptr<NbTexture> FilledImage(int32_t size, uint8_t red, uint8_t alpha)
{
    auto image = std::make_unique<NbTexture>();
    image->Width = size;
    image->Height = size;
    image->TextureWidth = NbRenderer::NextPowerOfTwo(size);
    image->TextureHeight = NbRenderer::NextPowerOfTwo(size);
    image->Pixels = std::make_unique<uint8_t[]>(image->PixelBytes());
    for (int32_t i = 0; i < image->TextureWidth * image->TextureHeight; ++i) {
        uint8_t* pixel = &image->Pixels[4 * i];
        pixel[0] = red;
        pixel[1] = 128;
        pixel[2] = 0;
        pixel[3] = alpha;
    }
    image->UpdateRects();
    return image;
}

// Four frames of a tenth of a second each, walking at 30 pixels a second.
const char* const WalkLibrary = "Images=1\nSequences=1\nImage=walker.tga\n"
                                "Name=walk\nFrames=4\nMode=LOOPED\n"
                                "Frame=0,0.1,30,10\nFrame=0,0.1,30,-10\n"
                                "Frame=0,0.1,30,10\nFrame=0,0.1,30,-10\n";
// Both frames name mover_mask.tga, which BM_TickAmongObstacles registers before attaching, so
// every step of a mover has a mask to test.
const char* const MoverLibrary = "Images=1\nSequences=1\nImage=mover.tga\n"
                                 "Name=walk\nFrames=2\nMode=PINGPONG\n"
                                 "Frame=0,0.5,60,20,1,1,0,0,0,mover_mask.tga\n"
                                 "Frame=0,0.5,60,-20,1,1,0,0,0,mover_mask.tga\n";

void AttachText(NbAnimateEntity& entity, const char* text, const char* name)
{
    const std::string bytes = text;
    // The stream borrows the string's bytes, which stay alive until AttachAnimLibrary returns.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    entity.AttachAnimLibrary(&in, name, false);
}

void TickPass(std::vector<std::unique_ptr<NbAnimateEntity>>& entities)
{
    // A 60 Hz pass.
    for (auto& entity : entities)
        entity->Tick(1.0f / 60.0f);
}

void BM_TickWithoutCollisions(benchmark::State& state)
{
    BenchContext context;
    // Clearing the library cache before and after keeps a library parsed in one benchmark from
    // serving the next.
    GetAnimLibraryCache().Clear();
    // The image is registered before any walker attaches the library that names it.
    context.RegisterImage("anim/walker.tga", FilledImage(32, 255, 255));
    std::vector<std::unique_ptr<NbAnimateEntity>> walkers;
    for (int32_t i = 0; i < 2000; ++i) {
        auto walker = std::make_unique<NbAnimateEntity>();
        walker->Id = i + 1;
        // There are 50 columns 200 pixels apart. Walker 137 starts at (7400, 400), and the 2,000
        // walkers fill 40 rows.
        walker->SetPosX((i % 50) * 200);
        walker->SetPosY((i / 50) * 200);
        AttachText(*walker, WalkLibrary, "walker.ani");
        walker->SetSequence("walk");
        GetSpatialIndex().Insert(*walker);
        walkers.push_back(std::move(walker));
    }
    for (auto _ : state)
        TickPass(walkers);
    state.counters["entities"] = static_cast<double>(walkers.size());
    // Iteration-invariant rate with kInvert reports seconds per entity: total time over iterations
    // times 2,000.
    state.counters["time_per_entity"] = benchmark::Counter(static_cast<double>(walkers.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    walkers.clear();
    GetAnimLibraryCache().Clear();
}
BENCHMARK(BM_TickWithoutCollisions)->Unit(benchmark::kMicrosecond);

void BM_TickAmongObstacles(benchmark::State& state)
{
    BenchContext context;
    GetAnimLibraryCache().Clear();
    context.RegisterImage("anim/mover.tga", FilledImage(16, 128, 255));
    context.RegisterImage("anim/mover_mask.tga", FilledImage(16, 128, 255));
    std::unique_ptr<NbTexture> obstacleImage = FilledImage(32, 255, 255);
    // A left-pushing mask (red 112): blocked movers are pushed back by 16 pixels.
    std::unique_ptr<NbTexture> obstacleMask = FilledImage(32, 112, 255);

    // Obstacles every 48 pixels over a 1,920 x 1,920 field: 1,600 of them.
    std::vector<std::unique_ptr<NbEntity>> obstacles;
    // A 40 x 40 grid 48 pixels apart. The obstacle at row 3, column 5 gets Id 10125 at (240, 144),
    // clear of the movers' Ids 1 to 200.
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t column = 0; column < 40; ++column) {
            auto obstacle = std::make_unique<NbEntity>();
            obstacle->Id = 10000 + row * 40 + column;
            obstacle->IsTile = 0;
            obstacle->X = column * 48;
            obstacle->Y = row * 48;
            // Obstacles point at textures owned by this function, which outlive them because the
            // obstacles are cleared before the function returns.
            obstacle->Image = obstacleImage.get();
            obstacle->MaskImage = obstacleMask.get();
            GetSpatialIndex().Insert(*obstacle);
            obstacles.push_back(std::move(obstacle));
        }
    std::vector<std::unique_ptr<NbAnimateEntity>> movers;
    for (int32_t i = 0; i < 200; ++i) {
        auto mover = std::make_unique<NbAnimateEntity>();
        mover->Id = i + 1;
        mover->HotSpotX = 15;
        mover->HotSpotY = 8;
        // There are 20 columns 96 pixels apart and 10 rows 190 pixels apart: mover 47 starts at
        // (688, 412).
        mover->SetPosX(16 + (i % 20) * 96);
        mover->SetPosY(32 + (i / 20) * 190);
        AttachText(*mover, MoverLibrary, "mover.ani");
        mover->SetSequence("walk");
        GetSpatialIndex().Insert(*mover);
        movers.push_back(std::move(mover));
    }
    for (auto _ : state)
        TickPass(movers);
    int64_t touches = 0;
    // The counters run from the context's construction, so any events fired during setup or the
    // untimed start count too.
    for (int64_t count : context.EventCount)
        touches += count;
    state.counters["events_per_pass"]
        = static_cast<double>(touches) / static_cast<double>(state.iterations());
    state.counters["time_per_mover"] = benchmark::Counter(static_cast<double>(movers.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Entities are cleared before the textures and context go out of scope, so no entity outlives
    // an image it points at.
    movers.clear();
    obstacles.clear();
    GetAnimLibraryCache().Clear();
}
BENCHMARK(BM_TickAmongObstacles)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
