// One pass of the game loop without drawing: time, input, the ticks of every animated
// entity, 200 script timers (each called every pass) held by entities, deletions and
// countdowns, for levels of 500, 2,000 and 10,000 animated entities.
#include <cstdint>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "core/app_core.h"
#include "engine/game.h"
#include "engine/game_loop.h"
#include "natives/native_table.h"
#include "world/entity.h"

namespace {

constexpr int TimerCount = 200;

// Every pass lasts 20 ms on this clock, so each pass ticks and every timer runs its public.
class PassClock : public NbLoopHost {
public:
    int64_t NowMs() override { return Time; }
    NbViewSize ViewSize() override { return { 800, 600 }; }
    void PumpEvents() override { Time += 20; }
    int64_t Time = 0;
};

void BM_LoopPass(benchmark::State& state)
{
    wxInitializer toolkit;
    NbAppCore core;
    core.SetMessageHandler([](const wxString&, const wxString&, long) { return 0; });
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(NB_BENCH_SCRIPT_DIR);
    InstallScriptNatives();
    {
        PassClock clock;
        auto game = std::make_unique<NbGame>();
        NbEngine& engine = game->Engine;
        engine.Host = &clock;
        const int64_t entities = state.range(0);
        for (int64_t i = 0; i < entities; ++i) {
            NbEntity* entity = engine.CreateEntityOfType(NbEntityKindAnimate, nullptr, 0);
            // Spread over the world, a quarter of them effects that tick only in view.
            entity->X = static_cast<int32_t>((i * 37) % 8000);
            entity->Y = static_cast<int32_t>((i * 53) % 8000);
            entity->Effect = i % 4 == 0 ? 1 : 0;
            if (i < TimerCount)
                entity->ScriptFileName = "bench_timer.amx";
        }
        engine.StartLevel();
        engine.RunPass();
        for (auto _ : state)
            engine.RunPass();
        state.counters["entities"] = static_cast<double>(entities);
        state.counters["timers"] = TimerCount;
        engine.Host = nullptr;
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_LoopPass)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
