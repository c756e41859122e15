// Loading a large level file (thousands of entities, several MiB of images) against
// inflating the same file with zlib alone: reading the level and building its objects
// should cost no more than the inflation (the counter "build_over_inflate" at most 1).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/init.h>
#include <zlib.h>

#include "core/app_core.h"
#include "engine/game.h"
#include "render/renderer.h"
#include "world/entity.h"
#include "world/texture.h"

namespace {

constexpr int32_t EntityCount = 3000;
constexpr int32_t TileCount = 1000;

// One level file on disk for the whole run, and its bytes in memory for the baseline.
struct LevelFixture {
    LevelFixture()
    {
        Folder = std::filesystem::temp_directory_path()
            / ("nbbench-level-" + std::to_string(getpid()));
        std::filesystem::create_directories(Folder / "levels");
        std::filesystem::current_path(Folder);
        Core.SetMessageHandler([](const wxString&, const wxString&, long) { return 0; });
        Core.EditorMode = 1; // so the level it writes has its pixels

        BuildLevel();
        Game->Engine.WriteLevelFile("levels/big.level", false);
        Game->Engine.ClearLevel();
        Core.EditorMode = 0; // the game loads levels outside the editor

        std::FILE* in = std::fopen("levels/big.level", "rb");
        Compressed.resize(std::filesystem::file_size("levels/big.level"));
        Compressed.resize(std::fread(Compressed.data(), 1, Compressed.size(), in));
        std::fclose(in);
        Game->Engine.ReadLevelFile("levels/big.level");
        Game->Engine.ClearLevel();
        Inflated = InflatedSize();
    }
    ~LevelFixture()
    {
        Game.reset();
        std::filesystem::current_path("/");
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // Images of several sizes whose pixels vary as drawn art does: smooth runs with noise,
    // so they compress somewhat, not to nothing.
    void AddTexture(int32_t id, int32_t width, int32_t height, std::mt19937& random)
    {
        auto texture = std::make_unique<NbTexture>();
        texture->Id = texture->ParentId = id;
        texture->FileName = "gfx/image" + std::to_string(id) + ".tga";
        texture->Width = width;
        texture->Height = height;
        texture->TextureWidth = NbRenderer::NextPowerOfTwo(width);
        texture->TextureHeight = NbRenderer::NextPowerOfTwo(height);
        texture->AllocatePixels();
        for (size_t i = 0; i < texture->PixelBytes(); ++i)
            texture->Pixels[i] = static_cast<uint8_t>((i / 64) + random() % 8);
        texture->UpdateRects();
        Game->Engine.TextureIds[texture->FileName] = id;
        Game->Engine.Textures[id] = std::move(texture);
    }

    void BuildLevel()
    {
        NbEngine& engine = Game->Engine;
        std::mt19937 random(11);
        for (int32_t id = 1; id <= 12; ++id)
            AddTexture(id, 256, 256, random);
        AddTexture(13, 1024, 512, random);
        AddTexture(14, 1024, 512, random);
        int32_t id = 100;
        for (int32_t i = 0; i < TileCount; ++i, ++id) {
            auto tile = std::make_unique<NbEntity>();
            tile->Id = id;
            tile->TextureId = 1 + i % 12;
            tile->X = (i % 40) * 64;
            tile->Y = (i / 40) * 64;
            tile->Layer = 0;
            tile->TextureFileName = "gfx/image" + std::to_string(tile->TextureId) + ".tga";
            engine.Tiles[id] = std::move(tile);
        }
        for (int32_t i = 0; i < EntityCount; ++i, ++id) {
            NbEntity* entity = engine.CreateEntityOfType(i % 4 == 3 ? 3 : 0, nullptr, id);
            entity->Kind = static_cast<uint8_t>(i % 4 == 3 ? 3 : 0);
            entity->TextureId = 1 + i % 14;
            entity->Name = "entity" + std::to_string(i);
            entity->X = static_cast<int32_t>(random() % 4000);
            entity->Y = static_cast<int32_t>(random() % 4000);
            entity->SetPropertyInt("hp", 10 + i % 7, -1);
            entity->SetPropertyString("tag", "crate", -1);
        }
    }

    uLong InflatedSize()
    {
        uLongf size = 64 << 20;
        std::unique_ptr<Bytef[]> out(new Bytef[size]);
        uncompress(
            out.get(), &size, reinterpret_cast<const Bytef*>(Compressed.data()), Compressed.size());
        return size;
    }

    void LoadThroughTheEngine()
    {
        Game->Engine.ReadLevelFile("levels/big.level");
        benchmark::DoNotOptimize(Game->Engine.Entities.size());
    }

    void InflateWithZlib()
    {
        std::unique_ptr<Bytef[]> out(new Bytef[Inflated]);
        uLongf size = Inflated;
        uncompress(
            out.get(), &size, reinterpret_cast<const Bytef*>(Compressed.data()), Compressed.size());
        benchmark::DoNotOptimize(out.get());
    }

    wxInitializer Toolkit;
    std::filesystem::path Folder;
    NbAppCore Core;
    std::unique_ptr<NbGame> Game = std::make_unique<NbGame>();
    std::string Compressed;
    uLong Inflated = 0;
};

LevelFixture& Fixture()
{
    static LevelFixture fixture;
    return fixture;
}

void BM_LoadLargeLevel(benchmark::State& state)
{
    LevelFixture& fixture = Fixture();
    for (auto _ : state)
        fixture.LoadThroughTheEngine();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.Inflated));
}
BENCHMARK(BM_LoadLargeLevel)->Unit(benchmark::kMillisecond);

void BM_InflateSameFileWithZlib(benchmark::State& state)
{
    LevelFixture& fixture = Fixture();
    for (auto _ : state)
        fixture.InflateWithZlib();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.Inflated));
}
BENCHMARK(BM_InflateSameFileWithZlib)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the machine's state weighs on both alike. "ratio" is the
// whole load over the inflation; "build_over_inflate" what the load adds to the inflation
// (reading the records, building textures and entities) over the inflation.
void BM_LevelLoadRatio(benchmark::State& state)
{
    LevelFixture& fixture = Fixture();
    using Clock = std::chrono::steady_clock;
    Clock::duration load {}, inflate {};
    for (auto _ : state) {
        const auto start = Clock::now();
        fixture.LoadThroughTheEngine();
        const auto middle = Clock::now();
        fixture.InflateWithZlib();
        load += middle - start;
        inflate += Clock::now() - middle;
    }
    const double ratio = std::chrono::duration<double>(load).count()
        / std::chrono::duration<double>(inflate).count();
    state.counters["ratio"] = ratio;
    state.counters["build_over_inflate"] = ratio - 1.0;
    state.counters["inflated_MiB"] = static_cast<double>(fixture.Inflated) / (1 << 20);
    state.counters["entities"] = EntityCount + TileCount;
}
BENCHMARK(BM_LevelLoadRatio)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
