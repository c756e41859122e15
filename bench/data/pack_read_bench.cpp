// Reading a whole data pack through the data files, against zlib's own uncompress of the
// same blocks: the data files should add little to the inflation itself (ratio under 1.2).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/stream.h>
#include <zlib.h>

#include "core/app_core.h"
#include "tools/packer/pack_writer.h"

namespace {

constexpr size_t EntryCount = 200;
constexpr size_t EntrySize = 256 * 1024; // 50 MiB in all

struct Block {
    std::string Compressed;
    uLong InflatedSize = 0;
};

// One pack on disk for the whole run, and its blocks in memory for the baseline.
struct PackFixture {
    PackFixture()
    {
        Folder
            = std::filesystem::temp_directory_path() / ("nbbench-pack-" + std::to_string(getpid()));
        std::filesystem::create_directories(Folder);
        // Text-like content: words from a small vocabulary, so it compresses about as game
        // data does rather than not at all or to nothing.
        static const char* const words[] = { "entity ", "frame ", "0.25 ", "sprite\n", "layer ",
            "#ilives# ", "anim/walk.ani ", "128 ", "255 " };
        std::mt19937 random(7);
        std::vector<NbPackSource> files;
        for (size_t i = 0; i < EntryCount; ++i) {
            std::string bytes;
            bytes.reserve(EntrySize + 16);
            while (bytes.size() < EntrySize) {
                bytes += words[random() % std::size(words)];
                bytes.push_back(static_cast<char>('a' + random() % 26));
            }
            bytes.resize(EntrySize);
            files.push_back({ "Data\\File" + std::to_string(i) + ".bin", std::move(bytes) });
            Names.push_back("data/file" + std::to_string(i) + ".bin");
        }
        const std::string pack = BuildDataPack(files, Z_DEFAULT_COMPRESSION);
        PackPath = (Folder / "Bench.dat").string();
        std::FILE* out = std::fopen(PackPath.c_str(), "wb");
        std::fwrite(pack.data(), 1, pack.size(), out);
        std::fclose(out);

        Core.SetMessageHandler([](const wxString&, const wxString&, long) { return 0; });
        Core.PackFileName = PackPath;
        Core.ReadPackIndex();
        for (const std::string& name : Names) {
            const NbPackEntry& entry = Core.PackIndex.at(name);
            const size_t start = Core.PackDataBase + entry.Offset;
            const uint32_t length = static_cast<uint8_t>(pack[start])
                | static_cast<uint8_t>(pack[start + 1]) << 8
                | static_cast<uint8_t>(pack[start + 2]) << 16
                | static_cast<uint32_t>(static_cast<uint8_t>(pack[start + 3])) << 24;
            Blocks.push_back({ pack.substr(start + 4, length), entry.InflatedSize });
        }
    }
    ~PackFixture()
    {
        Core.ClosePack();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // Every entry opened and dropped, as a level load reads its files.
    void OpenEveryEntry()
    {
        Core.ClearFileCache();
        for (const std::string& name : Names) {
            wxInputStream* stream = Core.OpenDataFile(name);
            benchmark::DoNotOptimize(stream);
            Core.ReleaseDataFile(stream, name, true);
        }
    }

    void UncompressEveryBlock()
    {
        for (const Block& block : Blocks) {
            std::unique_ptr<Bytef[]> out(new Bytef[block.InflatedSize]);
            uLongf size = block.InflatedSize;
            uncompress(out.get(), &size, reinterpret_cast<const Bytef*>(block.Compressed.data()),
                block.Compressed.size());
            benchmark::DoNotOptimize(out.get());
        }
    }

    std::filesystem::path Folder;
    std::string PackPath;
    std::vector<std::string> Names;
    std::vector<Block> Blocks;
    NbAppCore Core;
};

PackFixture& Fixture()
{
    static PackFixture fixture;
    return fixture;
}

void SetBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * EntryCount * EntrySize));
}

void BM_OpenEveryPackEntry(benchmark::State& state)
{
    PackFixture& fixture = Fixture();
    for (auto _ : state)
        fixture.OpenEveryEntry();
    SetBytes(state);
}
BENCHMARK(BM_OpenEveryPackEntry)->Unit(benchmark::kMillisecond);

void BM_UncompressSameBlocks(benchmark::State& state)
{
    PackFixture& fixture = Fixture();
    for (auto _ : state)
        fixture.UncompressEveryBlock();
    SetBytes(state);
}
BENCHMARK(BM_UncompressSameBlocks)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the machine's state weighs on both alike; the counter
// "ratio" is the data files' time over zlib's.
void BM_PackReadRatio(benchmark::State& state)
{
    PackFixture& fixture = Fixture();
    using Clock = std::chrono::steady_clock;
    Clock::duration throughFiles {}, throughZlib {};
    for (auto _ : state) {
        const auto start = Clock::now();
        fixture.OpenEveryEntry();
        const auto middle = Clock::now();
        fixture.UncompressEveryBlock();
        throughFiles += middle - start;
        throughZlib += Clock::now() - middle;
    }
    state.counters["ratio"] = std::chrono::duration<double>(throughFiles).count()
        / std::chrono::duration<double>(throughZlib).count();
}
BENCHMARK(BM_PackReadRatio)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
