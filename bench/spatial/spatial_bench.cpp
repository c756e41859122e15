// The spatial index at the scale of a busy level: collecting a 1280 x 720 view among
// 10,000 entities against testing every entity in the same run (the index should win by
// 20 times or more), collecting the screen group of 50 interface texts, and the memory
// the index holds empty and filled.
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "world/entity.h"
#include "world/mask_geometry.h"
#include "world/spatial_index.h"
#include "world/texture.h"
#include "world/world_context.h"

namespace {

constexpr int32_t EntityCount = 10000;
constexpr int32_t WorldSize = NbSpatialIndex::GridSize * NbSpatialIndex::CellSize;
constexpr NbRect View { 0, 0, 1280, 720 };

// 10,000 entities with 64 x 64 images spread evenly over the grid.
struct Level {
    NbBasicWorldContext Context;
    NbTexture Image;
    std::vector<std::unique_ptr<NbEntity>> Entities;
    std::vector<NbRect> Views;

    Level()
    {
        Image.Width = Image.Height = 64;
        std::mt19937 random(12345);
        std::uniform_int_distribution<int32_t> place(0, WorldSize - 64);
        for (int32_t i = 0; i < EntityCount; ++i) {
            auto entity = std::make_unique<NbEntity>();
            entity->Id = i + 1;
            entity->IsTile = 0;
            entity->Image = &Image;
            entity->X = place(random);
            entity->Y = place(random);
            Entities.push_back(std::move(entity));
        }
        // A camera panning across the level a few pixels a frame, as the render pass
        // asks for its view.
        for (int32_t i = 0; i < 2000; ++i)
            Views.push_back(NbRect { 1000 + 4 * i, 3000 + 2 * i, View.Width, View.Height });
    }
};

void CollectViewFromIndex(benchmark::State& state)
{
    Level level;
    NbSpatialIndex index;
    for (auto& entity : level.Entities)
        index.Insert(*entity);
    std::vector<NbEntity*> found;
    size_t view = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        index.CollectInRect(NbSpatialGroupWorld, level.Views[view++ % level.Views.size()], found);
        total += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found_per_view"]
        = static_cast<double>(total) / static_cast<double>(state.iterations());
    for (auto& entity : level.Entities)
        index.Remove(*entity);
}
BENCHMARK(CollectViewFromIndex);

// What the index saves: the same views, every entity tested, results in the same order.
void CollectViewByTestingEveryEntity(benchmark::State& state)
{
    Level level;
    std::vector<NbEntity*> found;
    size_t view = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        const NbRect& rect = level.Views[view++ % level.Views.size()];
        const NbArea area = NbArea::Sized(rect.X, rect.Y, rect.Width, rect.Height);
        for (auto& entity : level.Entities) {
            const NbArea bounds = NbArea::Sized(
                entity->GetPosX(), entity->GetPosY(), entity->Image->Width, entity->Image->Height);
            if (entity->Active != 0 && bounds.Overlaps(area))
                found.push_back(entity.get());
        }
        total += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found_per_view"]
        = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(CollectViewByTestingEveryEntity);

// The render pass reads the whole screen group in every frame.
void CollectScreenGroup(benchmark::State& state)
{
    Level level;
    NbSpatialIndex index;
    for (auto& entity : level.Entities)
        index.Insert(*entity);
    std::vector<std::unique_ptr<NbEntity>> texts;
    for (int32_t i = 0; i < 50; ++i) {
        auto text = std::make_unique<NbEntity>();
        text->Id = EntityCount + 1 + i;
        text->PosType = 1;
        text->Layer = 3;
        text->X = (i % 10) * 120;
        text->Y = (i / 10) * 40;
        index.Insert(*text);
        texts.push_back(std::move(text));
    }
    std::vector<NbEntity*> found;
    for (auto _ : state) {
        found.clear();
        index.CollectGroup(NbSpatialGroupScreen, found);
        benchmark::DoNotOptimize(found.data());
    }
    for (auto& entity : level.Entities)
        index.Remove(*entity);
    for (auto& text : texts)
        index.Remove(*text);
}
BENCHMARK(CollectScreenGroup);

// Moving an entity: out of the index, move, back in.
void RefileMovingEntity(benchmark::State& state)
{
    Level level;
    NbSpatialIndex index;
    for (auto& entity : level.Entities)
        index.Insert(*entity);
    size_t next = 0;
    for (auto _ : state) {
        NbEntity& entity = *level.Entities[next++ % level.Entities.size()];
        index.Remove(entity);
        entity.X = (entity.X + 3) % WorldSize;
        index.Insert(entity);
    }
    for (auto& entity : level.Entities)
        index.Remove(*entity);
}
BENCHMARK(RefileMovingEntity);

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Heap the index holds: empty, then with the 10,000 entities filed in groups 0 and 5.
void IndexMemory(benchmark::State& state)
{
    Level level;
    double emptyBytes = 0, filledBytes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto index = std::make_unique<NbSpatialIndex>();
        const size_t empty = HeapInUse();
        for (auto& entity : level.Entities)
            index->Insert(*entity);
        const size_t filled = HeapInUse();
        emptyBytes = static_cast<double>(empty - before);
        filledBytes = static_cast<double>(filled - before);
        for (auto& entity : level.Entities)
            index->Remove(*entity);
    }
    state.counters["empty_bytes"] = emptyBytes;
    state.counters["filled_10000_bytes"] = filledBytes;
}
BENCHMARK(IndexMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
