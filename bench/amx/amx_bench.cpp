// AMX instructions per second on three scripts: a tight loop with array work, recursive
// calls, and mixed string and array work. The instructions of one run are counted once
// with the step budget; the timed runs go without it. The machine looks to the host as in
// the engine, through a poll function that reads a flag.
#include "platform/amx/amx.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::atomic<bool> StopRequested { false };

int Poll()
{
    return StopRequested.load(std::memory_order_relaxed) ? AMX_ERR_INTERRUPT : AMX_ERR_NONE;
}

void RunScript(benchmark::State& state, const char* name)
{
    const std::string path = std::string(NB_AMX_BENCH_SCRIPT_DIR) + "/" + name + ".amx";
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> image { std::istreambuf_iterator<char>(file), {} };
    AMX amx;
    if (amx_Init(&amx, image.data(), image.size()) != AMX_ERR_NONE) {
        state.SkipWithError(("cannot load " + path).c_str());
        return;
    }
    amx_Register(&amx, amx_FloatNatives, -1);
    amx_Register(&amx, amx_CoreNatives, -1);
    amx_SetPoll(Poll);

    constexpr int64_t kBudget = int64_t(1) << 50;
    amx_SetStepBudget(&amx, kBudget);
    cell result = 0;
    if (amx_Exec(&amx, &result, -1, 0) != AMX_ERR_NONE) {
        state.SkipWithError("the script failed");
        return;
    }
    const int64_t steps = kBudget - amx_GetStepBudget(&amx);
    amx_SetStepBudget(&amx, -1);

    for (auto _ : state) {
        amx_Exec(&amx, &result, -1, 0);
        benchmark::DoNotOptimize(result);
    }
    state.counters["insn/s"]
        = benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
    state.counters["insn/run"] = static_cast<double>(steps);
}

void BM_LoopArray(benchmark::State& state)
{
    RunScript(state, "loop_array");
}
void BM_Recursion(benchmark::State& state)
{
    RunScript(state, "recursion");
}
void BM_StringsArrays(benchmark::State& state)
{
    RunScript(state, "strings_arrays");
}

BENCHMARK(BM_LoopArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recursion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StringsArrays)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
