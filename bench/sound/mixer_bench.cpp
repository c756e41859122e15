// The cost of one output buffer with every voice busy, and of decoding a sound file.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_mixer.h"

namespace {

NbAudioSample Tone(int channels, int frames)
{
    NbAudioSample sample;
    sample.Channels = channels;
    sample.Data.resize(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < sample.Data.size(); ++i)
        sample.Data[i] = NbQuantiseSample(0.01f * std::sin(static_cast<float>(i) * 0.05f));
    return sample;
}

// One SDL buffer (1024 frames, about 23 ms of sound) with all 256 voices looping.
void MixAllVoices(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const NbAudioSample sample = Tone(channels, 44100);
    NbAudioMixer mixer;
    for (int v = 0; v < NbAudioVoiceCount; ++v) {
        const int voice = mixer.StartSample(sample, false);
        mixer.SetLoop(voice, NbAudioLoop::Normal);
        mixer.SetPan(voice, v);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * NbAudioVoiceCount);
}
BENCHMARK(MixAllVoices)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Converting one second of a 22050 Hz stereo sound to the mix rate.
void ResampleOneSecond(benchmark::State& state)
{
    const NbAudioSample source = Tone(2, 22050);
    for (auto _ : state)
        benchmark::DoNotOptimize(ResampleToMixRate(source.Data, 2, 22050));
}
BENCHMARK(ResampleOneSecond)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
