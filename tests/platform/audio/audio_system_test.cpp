/*
 * Drives the whole audio system: Open picks a back end, samples and streams are loaded through it,
 * and voices play them. With the Null back end the test pulls the mix itself, so the output can be
 * checked exactly. With the Sdl back end an audio thread consumes the mix in real time, so those
 * tests wait on conditions instead. The tests check that freeing a sample or closing a stream
 * stops every voice using it, that a file stream replays from its start, and that opening SDL
 * leaves the SIGINT and SIGTERM handlers alone.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_system.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/test_support.h"

namespace {

std::vector<float> Pull(NbAudioSystem& audio, size_t frames)
{
    std::vector<float> out(frames * 2);
    audio.Pull(out.data(), frames);
    return out;
}

// Waits, without a deadline that measures speed, for the audio thread to get somewhere.
template <typename Done> bool WaitFor(Done done)
{
    // The 20-second limit only stops a hung test; polling every 2 ms lets a fast machine finish
    // early without failing a slow one.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void* HandlerOf(int signal)
{
    struct sigaction current { };
    // A null new action only reads the current disposition, so checking the handler changes
    // nothing.
    sigaction(signal, nullptr, &current);
    return reinterpret_cast<void*>(current.sa_handler);
}

} // namespace

TEST(AudioSystem, FreeingASampleStopsItsVoicesBeforeItGoes)
{
    auto audio = NbAudioSystem::Open(NbAudioBackend::Null);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->DriverName(), "null");
    const std::string loud = ConstantWav(0.5f, 4410);
    const std::string quiet = ConstantWav(0.125f, 4410);
    NbAudioSample* gone = audio->LoadSample(loud.data(), loud.size());
    NbAudioSample* kept = audio->LoadSample(quiet.data(), quiet.size());
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(kept, nullptr);
    const int a = audio->PlaySample(gone, false);
    const int b = audio->PlaySample(gone, true);
    const int c = audio->PlaySample(kept, false);
    audio->SetPan(c, 0);
    // Pulling first puts the voices part-way through the sample, so the free happens while they
    // are in use.
    Pull(*audio, 100);

    audio->FreeSample(gone);
    EXPECT_EQ(audio->SampleCount(), 1u);
    EXPECT_FALSE(audio->IsPlaying(a));
    EXPECT_FALSE(audio->IsPlaying(b));
    EXPECT_EQ(audio->GetCurrentSample(a), nullptr);
    EXPECT_TRUE(audio->IsPlaying(c));
    // With c hard left, a left peak of exactly 0.125 shows that nothing of the 0.5 sample remains.
    EXPECT_FLOAT_EQ(ChannelPeak(Pull(*audio, 100), 2, 0, 0, 100), 0.125f);

    // Freed or foreign pointers are not played or freed again.
    EXPECT_EQ(audio->PlaySample(gone, false), -1);
    audio->FreeSample(gone);
    audio->FreeSample(nullptr);
    // The count stays at 1, so neither the second free of gone nor the null free touched kept.
    EXPECT_EQ(audio->SampleCount(), 1u);
}

TEST(AudioSystem, AFileStreamPlaysTheFileFromItsStartEachTime)
{
    NbTempDir dir;
    // 22050 frames at 22050 Hz make one second of a 441 Hz tone at amplitude 0.5.
    const std::vector<float> tone = SineFrames(441.0, { 0.5f }, 22050, 22050); // one second
    const std::string bytes = EncodeSound(tone, 1, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string path = dir.Write("music.wav", bytes).string();

    auto audio = NbAudioSystem::Open(NbAudioBackend::Null);
    ASSERT_NE(audio, nullptr);
    // A missing file and a file that is not sound data both give nullptr.
    EXPECT_EQ(audio->OpenFileStream((dir / "none.wav").string()), nullptr);
    EXPECT_EQ(audio->OpenFileStream(dir.Write("text.wav", "not a sound").string()), nullptr);
    NbAudioStream* stream = audio->OpenFileStream(path);
    ASSERT_NE(stream, nullptr);

    const int voice = audio->PlayStream(stream);
    ASSERT_GE(voice, 0);
    audio->SetPan(voice, 0);
    const std::vector<float> first = Pull(*audio, 30000);
    EXPECT_NEAR(ChannelHertz(first, 2, 0, NbAudioMixRate), 441.0, 2.0);
    // The frequency is measured at NbAudioMixRate, so it must survive resampling from 22050 Hz. A
    // sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354.
    EXPECT_NEAR(ChannelRms(first, 2, 0, 0, 30000), 0.5 / std::sqrt(2.0), 0.01);
    const std::vector<float> rest = Pull(*audio, 20000);
    EXPECT_FALSE(audio->IsPlaying(voice)); // one second at the mix rate is 44100 frames
    // Frame 14200 of the second pull is frame 44200 overall, 100 frames after the one second at
    // the mix rate ends.
    EXPECT_EQ(ChannelPeak(rest, 2, 0, 14200, 20000), 0.0);

    const int again = audio->PlayStream(stream);
    ASSERT_GE(again, 0);
    audio->SetPan(again, 0);
    // The output must be identical to the first play, so a second play starts from the beginning
    // of the file.
    EXPECT_EQ(Pull(*audio, 30000), first);

    audio->CloseStream(stream);
    EXPECT_FALSE(audio->IsPlaying(again));
    EXPECT_EQ(audio->StreamCount(), 0u);
    // A closed stream cannot be played again.
    EXPECT_EQ(audio->PlayStream(stream), -1);
}

TEST(AudioSystem, ClosingAUserStreamEndsItsCallbacks)
{
    struct Counter {
        int Calls = 0;
        static bool Fill(NbAudioStream*, void* buffer, int length, void* user)
        {
            std::memset(buffer, 0, static_cast<size_t>(length));
            ++static_cast<Counter*>(user)->Calls;
            return true;
        }
    } counter;
    auto audio = NbAudioSystem::Open(NbAudioBackend::Null);
    NbAudioStream* stream
        = audio->CreateUserStream(&Counter::Fill, &counter, 256, NbPcmFormat::Mono16, 44100);
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(audio->PlayStream(stream), 0);
    Pull(*audio, 1000);
    EXPECT_GT(counter.Calls, 0);
    audio->CloseStream(stream);
    const int calls = counter.Calls;
    // No callback runs after CloseStream returns, even though more mix is pulled.
    Pull(*audio, 1000);
    EXPECT_EQ(counter.Calls, calls);
}

TEST(AudioSystem, SdlOutputStartsOnTheDummyDriverWithoutSignalHandlers)
{
    // The variable is set before Open so SDL picks its dummy driver, which needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The handlers are read before Open, so any change made while SDL opens will show.
    void* const interrupt = HandlerOf(SIGINT);
    void* const terminate = HandlerOf(SIGTERM);
    auto audio = NbAudioSystem::Open(NbAudioBackend::Sdl);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->DriverName(), "dummy");
    EXPECT_EQ(HandlerOf(SIGINT), interrupt);
    EXPECT_EQ(HandlerOf(SIGTERM), terminate);

    // The audio thread consumes the mix in real time: a short one-shot plays to its end.
    const std::string blip = ConstantWav(0.5f, 2205);
    NbAudioSample* sample = audio->LoadSample(blip.data(), blip.size());
    const int voice = audio->PlaySample(sample, false);
    ASSERT_GE(voice, 0);
    // This passes only once the audio thread has consumed the 2205-frame blip; WaitFor returns
    // false after 20 seconds.
    EXPECT_TRUE(WaitFor([&] { return !audio->IsPlaying(voice); }));
}

TEST(AudioSystem, SdlOutputFallsBackToTheDummyDriverWhenNoDeviceOpens)
{
    // An unknown driver name cannot open, and Open must still succeed with the dummy driver.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto audio = NbAudioSystem::Open(NbAudioBackend::Sdl);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->DriverName(), "dummy");
}

TEST(AudioSystem, FreeingSamplesWhileTheAudioThreadMixesThemIsSafe)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = NbAudioSystem::Open(NbAudioBackend::Sdl);
    ASSERT_NE(audio, nullptr);
    // A user stream counts the buffers the audio thread mixes (one callback a buffer).
    struct Ticks {
        // Atomic, because the audio thread increments it while this thread reads it.
        std::atomic<int> Count { 0 };
        static bool Fill(NbAudioStream*, void* buffer, int length, void* user)
        {
            std::memset(buffer, 0, static_cast<size_t>(length));
            ++static_cast<Ticks*>(user)->Count;
            return true;
        }
    } ticks;
    // 2048 bytes of Mono16 are 1024 frames, so each tick is one callback buffer mixed on the audio
    // thread.
    NbAudioStream* clock
        = audio->CreateUserStream(&Ticks::Fill, &ticks, 2048, NbPcmFormat::Mono16, 44100);
    ASSERT_GE(audio->PlayStream(clock), 0);

    const std::string bytes = ConstantWav(0.01f, 44100);
    int rounds = 0;
    // Each round loads a sample, starts 64 voices on it, waits 200 µs and frees it, until the
    // audio thread has run 12 callbacks. The cap of 100000 rounds ends the loop if the thread
    // stalls.
    while (ticks.Count < 12 && rounds < 100000) {
        NbAudioSample* sample = audio->LoadSample(bytes.data(), bytes.size());
        ASSERT_NE(sample, nullptr);
        for (int v = 0; v < 64; ++v)
            audio->PlaySample(sample, false);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        audio->FreeSample(sample);
        ++rounds;
    }
    EXPECT_GE(ticks.Count, 12) << "the audio thread stopped mixing";
    // After the last free, no voice may still name any of the freed samples.
    for (int v = 0; v < NbAudioVoiceCount; ++v)
        EXPECT_EQ(audio->GetCurrentSample(v), nullptr) << v;
    audio->CloseStream(clock);
}
