/*
 * Tests NbSoundEngine on the null audio backend. It loads samples by name from the working
 * directory or a data pack into numbered handles, plays them on channels whose volume and pan it
 * turns into bytes, and pauses, frees and shuts down. It also opens file streams and runs user
 * streams fed by a wxObject method. Each fixture test inits the engine in SetUp and writes WAV
 * files into a temporary directory that is also the working directory. Results are read from the
 * layer's queries and from stereo frames the test pulls itself. Core collects the engine's error
 * lines in Diagnostics and its Messages, and most tests expect both empty.
 */
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <wx/mstream.h>
#include <wx/object.h>

#include "core/termination.h"
#include "platform/audio/audio_system.h"
#include "sound/sound_engine.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/test_support.h"
#include "tools/packer/pack_writer.h"

namespace {

// Script input can be NaN or infinite, and the volume and pan cases below feed both through the
// conversions.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Members are made in order and destroyed in reverse: Cwd needs Dir's path, and Sound is torn down
// before the working directory is restored and the directory removed.
class SoundEngineTest : public testing::Test {
protected:
    // The tests drive the mix themselves through Pull instead of waiting on a device.
    void SetUp() override { ASSERT_TRUE(Sound.Init(NbAudioBackend::Null)); }

    // Output is interleaved stereo, so a frame is two floats: left at index 2*i, right at 2*i+1.
    std::vector<float> Pull(size_t frames)
    {
        std::vector<float> out(frames * 2);
        Sound.Audio()->Pull(out.data(), frames);
        return out;
    }
    // A sound file of the game's data: mono, 44100 Hz, `frames` frames of `value`.
    void WriteSound(const std::string& name, float value = 0.5f, int frames = 4410)
    {
        Dir.Write(name, ConstantWav(value, frames));
    }

    NbTestAppCore Core;
    NbTempDir Dir;
    NbScopedWorkingDirectory Cwd { Dir.Path() };
    NbSoundEngine Sound;
};

} // namespace

TEST_F(SoundEngineTest, EachNameLoadsOnceWhateverItsCaseButOtherSpellingsAreOtherEntries)
{
    WriteSound("hit.wav");
    WriteSound("sounds/hit.wav");
    // All three spellings fold to one name and give handle 0; the stored name is lower case
    // ("hit.wav") even though "Hit.WAV" was asked first.
    EXPECT_EQ(Sound.LoadSound("Hit.WAV"), 0);
    EXPECT_EQ(Sound.LoadSound("hit.wav"), 0);
    EXPECT_EQ(Sound.LoadSound("HIT.wav"), 0);
    EXPECT_EQ(Sound.Audio()->SampleCount(), 1u);
    ASSERT_NE(Sound.GetSample(0), nullptr);
    EXPECT_EQ(Sound.GetSample(0)->Name, "hit.wav");

    // Only letters fold: both slashes read the same file, yet are two entries.
    EXPECT_EQ(Sound.LoadSound("Sounds\\Hit.wav"), 1);
    EXPECT_EQ(Sound.LoadSound("sounds/hit.wav"), 2);
    EXPECT_EQ(Sound.LoadSound("sounds\\hit.wav"), 1);
    EXPECT_EQ(Sound.GetSample(1)->Name, "sounds\\hit.wav");
    EXPECT_EQ(Sound.Audio()->SampleCount(), 3u);
    EXPECT_TRUE(Core.Messages.empty());
}

TEST_F(SoundEngineTest, HandlesStartAgainAtZeroAfterFreeSamples)
{
    WriteSound("a.wav");
    WriteSound("b.wav");
    EXPECT_EQ(Sound.LoadSound("a.wav"), 0);
    EXPECT_EQ(Sound.LoadSound("b.wav"), 1);
    // After FreeSamples handles count from zero again, so b, loaded first now, takes 0.
    Sound.FreeSamples();
    EXPECT_EQ(Sound.GetSample(0), nullptr);
    EXPECT_EQ(Sound.Audio()->SampleCount(), 0u);
    EXPECT_EQ(Sound.LoadSound("b.wav"), 0);
    EXPECT_EQ(Sound.LoadSound("a.wav"), 1);
    EXPECT_EQ(Sound.GetSample(0)->Name, "b.wav");
}

TEST_F(SoundEngineTest, MissingOrUndecodableFilesGiveMinusOneAndTakeNoHandle)
{
    Dir.Write("text.wav", "these are no sound bytes at all");
    // A real WAV cut to its first 30 bytes, so decoding fails within the file's start.
    Dir.Write("cut.wav", ConstantWav(0.5f, 100).substr(0, 30));
    WriteSound("good.wav");
    // Names reaching outside the working directory give -1 as well. Each name is asked twice so
    // that a failure is shown not to leave a handle behind, and good.wav still gets 0 afterwards.
    for (const char* name :
        { "missing.wav", "text.wav", "cut.wav", "../good.wav", "/etc/passwd" }) {
        EXPECT_EQ(Sound.LoadSound(name), -1) << name;
        EXPECT_EQ(Sound.LoadSound(name), -1) << name << " asked again";
    }
    EXPECT_EQ(Sound.GetSample(0), nullptr);
    EXPECT_EQ(Sound.LoadSound("good.wav"), 0);
    EXPECT_TRUE(Core.Messages.empty());
}

// Only standard error tells the game's maker why a sound plays nothing: a file that is there
// but cannot be read is named once, as damaged, and never as missing as well.
TEST_F(SoundEngineTest, ASoundThatIsThereButCannotBeReadIsNamedOnceAsDamaged)
{
    // The pack's entry is spoiled, so the load fails even though a good loose file exists, and the
    // line names the pack in parentheses.
    WriteSound("sounds/hit.wav"); // a good loose copy: the pack's entry wins over it
    const std::string pack = BuildDataPack({ { "sounds/hit.wav", ConstantWav(0.5f, 4410) } });
    Dir.Write("Game.dat", NbSpoilPackEntry(pack, "sounds/hit.wav"));
    Core.PackFileName = "Game.dat";
    ASSERT_TRUE(Core.ReadPackIndex());
    NbWriteUnreadableFile(Dir / "sounds/huge.wav");
    const struct {
        const char* Name;
        const char* Line;
    } cases[] = {
        { "Sounds/Hit.wav",
            "nbengine: data file sounds/hit.wav (Game.dat): damaged or cannot be read" },
        { "sounds/huge.wav", "nbengine: data file sounds/huge.wav: damaged or cannot be read" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared per case; two failed loads of the same name still leave exactly one line.
        Core.Diagnostics.clear();
        EXPECT_EQ(Sound.LoadSound(c.Name), -1);
        EXPECT_EQ(Sound.LoadSound(c.Name), -1) << "asked again";
        EXPECT_EQ(Core.Diagnostics, std::vector<std::string> { c.Line });
    }
    EXPECT_EQ(Sound.Audio()->SampleCount(), 0u);
    EXPECT_TRUE(Core.Messages.empty());
}

// A large sound of the pack is held once while it is inflated and decoded, not copied for
// the decoder on the way, and leaves the cache afterwards.
TEST_F(SoundEngineTest, ALargeSoundIsHeldOnceWhileItIsRead)
{
    const int64_t size = NbUseZeroPack(Core, "sounds/big.wav", 192);
    ASSERT_GT(size, 0);
    // NbPeakTimes gives the peak memory in use during the load as a multiple of the entry's size,
    // or nothing where the peak cannot be reset.
    const std::optional<double> times
        = NbPeakTimes(size, [&] { EXPECT_EQ(Sound.LoadSound("sounds/big.wav"), -1); });
    if (!times)
        GTEST_SKIP() << "this system cannot reset the peak of the memory in use";
    // Its size once, with the stream's pieces on top; a copy for the decoder grown by
    // doubling made it about twice.
    EXPECT_TRUE(NbHeldOnce(*times)) << "the entry held whole once";
    // The entry's bytes are no decodable sound, so the load answers -1 and says so once.
    EXPECT_EQ(Core.Diagnostics,
        std::vector<std::string> { "nbengine: sound sounds/big.wav: not a sound file the engine "
                                   "can decode; it plays nothing (AddSound answers -1)" });
    // The inflated entry is not kept in the file cache after the failed load.
    EXPECT_EQ(Core.FileCache.count("sounds/big.wav"), 0u);
}

// A termination request while a long sound decodes gives the decoding up: no sample, no
// handle, nothing named. Asked again without the request, the same file loads.
TEST_F(SoundEngineTest, ATerminationRequestStopsALongSoundAndNamesNothing)
{
    // 1500000 frames, long enough for the decoder to reach the termination probe.
    WriteSound("sounds/long.wav", 0.5f, 1500000);
    // The request comes from the probe that long work runs.
    NbSetTerminationProbe([] { NbRequestTermination(); });
    EXPECT_EQ(Sound.LoadSound("sounds/long.wav"), -1);
    // The probe is removed before the checks so that nothing later requests termination again.
    NbSetTerminationProbe(nullptr);
    EXPECT_EQ(Sound.Audio()->SampleCount(), 0u);
    EXPECT_TRUE(Core.Diagnostics.empty()) << ::testing::PrintToString(Core.Diagnostics);

    // The request stays set until cleared; only then does the same file load, taking handle 0
    // because the stopped load took none.
    NbClearTerminationRequest();
    EXPECT_EQ(Sound.LoadSound("sounds/long.wav"), 0);
    EXPECT_TRUE(Core.Diagnostics.empty());
}

TEST_F(SoundEngineTest, SamplesLoadFromMemoryAndStreamsUnderTheNameGiven)
{
    const std::string bytes = ConstantWav(0.5f, 100);
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    // Names given to the memory and stream loaders are stored exactly, without lower-casing
    // ("Mixed Case"); null data, zero size or bytes that are no sound give -1.
    EXPECT_EQ(Sound.LoadSampleFromStream(stream, "Mixed Case"), 0);
    EXPECT_EQ(Sound.LoadSampleFromMemory(bytes.data(), bytes.size(), "other"), 1);
    EXPECT_EQ(Sound.LoadSampleFromMemory(nullptr, 10, "none"), -1);
    EXPECT_EQ(Sound.LoadSampleFromMemory(bytes.data(), 0, "none"), -1);
    EXPECT_EQ(Sound.LoadSampleFromMemory("junk", 4, "junk"), -1);
    EXPECT_EQ(Sound.GetSample(0)->Name, "Mixed Case");
    // A stored name is found again by LoadSound only as LoadSound spells it.
    EXPECT_EQ(Sound.LoadSound("other"), 1);
}

TEST_F(SoundEngineTest, PlaySampleConvertsVolumeAndPanToTheLayersBytes)
{
    WriteSound("hit.wav");
    const int handle = Sound.LoadSound("hit.wav");
    // Volume becomes clamp(v, 0, 1) * 255 truncated: 0.5 gives 127.5, so 127, and 0.999 gives
    // 254.7, so 254. Pan becomes (p + 1) / 2 * 255 clamped to 0..255: 0 gives 127 and 0.5 gives
    // 191. NaN volume gives 0 and NaN pan the centre, 127.
    struct Case {
        float Volume;
        float Pan;
        bool Loop;
        int ExpectedVolume;
        int ExpectedPan;
    } cases[] = {
        { 1.0f, 0.0f, false, 255, 127 },
        { 2.0f, -1.0f, true, 255, 0 },
        { -1.0f, 1.0f, false, 0, 255 },
        { 0.5f, 0.5f, true, 127, 191 },
        { 0.0f, 5.0f, false, 0, 255 },
        { 0.999f, -5.0f, false, 254, 0 },
        { NaN, NaN, false, 0, 127 },
        { Inf, -Inf, true, 255, 0 },
        { -Inf, Inf, false, 0, 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.Volume << " pan " << c.Pan);
        const int channel = Sound.PlaySample(handle, c.Volume, c.Pan, c.Loop);
        ASSERT_GE(channel, 0);
        EXPECT_EQ(Sound.Audio()->GetVolume(channel), c.ExpectedVolume);
        EXPECT_EQ(Sound.Audio()->GetPan(channel), c.ExpectedPan);
        EXPECT_EQ(Sound.Audio()->IsLooping(channel), c.Loop);
        EXPECT_FALSE(Sound.Audio()->IsPaused(channel));
        EXPECT_TRUE(Sound.Audio()->IsPlaying(channel));
        // Stopping each channel keeps the voices from filling up across cases.
        Sound.StopChannel(handle, channel);
    }
}

TEST_F(SoundEngineTest, PanShowsAsLeftRightBalanceInTheMix)
{
    WriteSound("hit.wav", 0.5f);
    const int handle = Sound.LoadSound("hit.wav");
    struct Case {
        float Pan;
        double Left;
        // A constant 0.5 signal has RMS 0.5. The expected values fit a gain of pan byte / 127.5 on
        // the right, capped at 1, and (255 - byte) / 127.5 on the left. Pan 0 gives byte 127, so
        // the right side gets 0.5 * 127 / 127.5 and the left stays full; pan -0.5 gives byte 63.
        double Right;
    } cases[] = { { -1.0f, 0.5, 0.0 }, { 1.0f, 0.0, 0.5 }, { 0.0f, 0.5, 0.5 * 127 / 127.5 },
        { -0.5f, 0.5, 0.5 * 63 / 127.5 } };
    for (const Case& c : cases) {
        const int channel = Sound.PlaySample(handle, 1.0f, c.Pan, false);
        const std::vector<float> out = Pull(1000);
        Sound.StopChannel(handle, channel);
        EXPECT_NEAR(ChannelRms(out, 2, 0, 0, 1000), c.Left, 1e-3) << c.Pan;
        EXPECT_NEAR(ChannelRms(out, 2, 1, 0, 1000), c.Right, 1e-3) << c.Pan;
    }
}

TEST_F(SoundEngineTest, ALoopPlaysPastItsEndAndAOneShotStopsAndGivesUpItsChannel)
{
    WriteSound("loop.wav", 0.25f, 1000);
    WriteSound("once.wav", 0.5f, 1000);
    const int loop = Sound.LoadSound("loop.wav");
    const int once = Sound.LoadSound("once.wav");
    // The loop is panned fully left and the one-shot fully right, so each shows on its own side of
    // the mix.
    const int loopChannel = Sound.PlaySample(loop, 1.0f, -1.0f, true);
    const int onceChannel = Sound.PlaySample(once, 1.0f, 1.0f, false);
    // 3500 frames cover the 1000-frame sounds three and a half times: the loop is still at 0.25 on
    // the left in frames 3000 to 3500, and the one-shot is silent on the right after frame 1000.
    const std::vector<float> out = Pull(3500);
    EXPECT_NEAR(ChannelPeak(out, 2, 0, 3000, 3500), 0.25, 1e-3);
    EXPECT_NEAR(ChannelPeak(out, 2, 1, 0, 1000), 0.5, 1e-3);
    EXPECT_EQ(ChannelPeak(out, 2, 1, 1000, 3500), 0.0);
    EXPECT_TRUE(Sound.Audio()->IsPlaying(loopChannel));
    EXPECT_FALSE(Sound.Audio()->IsPlaying(onceChannel));
    // The one-shot's channel was given up when it ended and comes back as the channel for the next
    // play.
    EXPECT_EQ(Sound.PlaySample(once, 1.0f, 0.0f, false), onceChannel);
}

TEST_F(SoundEngineTest, PauseAllSilencesAndResumeAllGoesOn)
{
    WriteSound("hit.wav", 0.5f, 1000);
    const int handle = Sound.LoadSound("hit.wav");
    const int channel = Sound.PlaySample(handle, 1.0f, -1.0f, false);
    // 600 of the 1000 frames play before the pause; while paused the mix is silent but the channel
    // still counts as playing.
    Pull(600);
    Sound.PauseAll();
    EXPECT_EQ(ChannelPeak(Pull(5000), 2, 0, 0, 5000), 0.0);
    EXPECT_TRUE(Sound.Audio()->IsPlaying(channel));
    Sound.ResumeAll();
    const std::vector<float> out = Pull(1000);
    // 400 frames were left when it paused.
    EXPECT_NEAR(ChannelPeak(out, 2, 0, 0, 400), 0.5, 1e-3);
    EXPECT_EQ(ChannelPeak(out, 2, 0, 400, 1000), 0.0);
    EXPECT_FALSE(Sound.Audio()->IsPlaying(channel));
}

TEST_F(SoundEngineTest, StoppingAReusedChannelLeavesTheNewSoundPlaying)
{
    WriteSound("first.wav", 0.5f, 100);
    WriteSound("second.wav", 0.25f, 10000);
    const int first = Sound.LoadSound("first.wav");
    const int second = Sound.LoadSound("second.wav");
    const int channel = Sound.PlaySample(first, 1.0f, 0.0f, false);
    // 200 frames is more than the first sound's 100, so it ends and frees its channel.
    Pull(200); // the first sound ends; its channel is free again
    ASSERT_EQ(Sound.PlaySample(second, 1.0f, 0.0f, false), channel);

    // The channel now holds the second sample, so calls naming the first handle change nothing:
    // volume stays 255 and the sound plays on.
    Sound.StopChannel(first, channel);
    Sound.SetChannelVolumePan(first, channel, 0.0f, -1.0f);
    EXPECT_TRUE(Sound.Audio()->IsPlaying(channel));
    EXPECT_EQ(Sound.Audio()->GetVolume(channel), 255);
    EXPECT_NEAR(ChannelPeak(Pull(100), 2, 0, 0, 100), 0.25, 1e-3);

    Sound.StopChannel(second, channel);
    EXPECT_FALSE(Sound.Audio()->IsPlaying(channel));
}

TEST_F(SoundEngineTest, TheChannelAfterTheLastIsRefused)
{
    WriteSound("hit.wav");
    const int handle = Sound.LoadSound("hit.wav");
    // Looping sounds never free their channels, so all NbAudioVoiceCount voices stay taken and the
    // next play is refused.
    for (int i = 0; i < NbAudioVoiceCount; ++i)
        ASSERT_EQ(Sound.PlaySample(handle, 1.0f, 0.0f, true), i);
    EXPECT_EQ(Sound.PlaySample(handle, 1.0f, 0.0f, true), -1);
    EXPECT_EQ(Sound.PlaySampleDefault(handle), -1);
    Sound.StopChannel(handle, 200);
    // Freeing channel 200 makes it the only free one. PlaySampleDefault plays at volume 255, pan
    // 128 and without a loop; its pan byte is one above the 127 that pan 0.0 gives.
    EXPECT_EQ(Sound.PlaySampleDefault(handle), 200);
    EXPECT_EQ(Sound.Audio()->GetVolume(200), 255);
    EXPECT_EQ(Sound.Audio()->GetPan(200), 128);
    EXPECT_FALSE(Sound.Audio()->IsLooping(200));
}

TEST_F(SoundEngineTest, InvalidHandlesAndChannelsChangeNothing)
{
    WriteSound("a.wav");
    WriteSound("b.wav");
    const int a = Sound.LoadSound("a.wav");
    const int b = Sound.LoadSound("b.wav");
    // b is freed and handle 2 was never given, so both are invalid beside -1 and the integer
    // extremes.
    Sound.FreeSample(b);
    const int channel = Sound.PlaySample(a, 0.5f, 0.0f, true);
    ASSERT_GE(channel, 0);
    for (int handle : { -1, b, 2, INT_MAX, INT_MIN }) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(Sound.PlaySample(handle, 1.0f, 0.0f, false), -1);
        EXPECT_EQ(Sound.PlaySampleDefault(handle), -1);
        EXPECT_EQ(Sound.GetSample(handle), nullptr);
        Sound.StopChannel(handle, channel);
        Sound.SetChannelVolumePan(handle, channel, 1.0f, 1.0f);
        Sound.FreeSample(handle);
    }
    // Channel numbers below zero or at NbAudioVoiceCount and above are out of range for sample and
    // stream calls alike.
    for (int bad : { -3, -1, NbAudioVoiceCount, INT_MAX, INT_MIN }) {
        Sound.StopChannel(a, bad);
        Sound.SetChannelVolumePan(a, bad, 1.0f, 1.0f);
        Sound.SetStreamVolumePan(0, bad, 1.0f, 1.0f);
    }
    EXPECT_TRUE(Sound.Audio()->IsPlaying(channel));
    // Still the values of the play: volume 0.5 gives 127 and pan 0 gives 127.
    EXPECT_EQ(Sound.Audio()->GetVolume(channel), 127);
    EXPECT_EQ(Sound.Audio()->GetPan(channel), 127);
    EXPECT_NE(Sound.GetSample(a), nullptr);
}

TEST_F(SoundEngineTest, ChannelVolumeAndPanFromScriptsAreClampedNotWrapped)
{
    WriteSound("hit.wav");
    const int handle = Sound.LoadSound("hit.wav");
    const int channel = Sound.PlaySample(handle, 1.0f, 0.0f, true);
    struct Case {
        float Volume;
        float Pan;
        int ExpectedVolume;
        int ExpectedPan;
    } cases[] = {
        { 0.5f, 0.0f, 127, 127 },
        { 1.0f, 1.0f, 255, 255 },
        { 2.0f, 3.0f, 255, 255 }, // 510 is not 254
        { 1.004f, 1.01f, 255, 255 },
        { -0.5f, -3.0f, 0, 0 },
        { 1e30f, -1e30f, 255, 0 },
        { NaN, NaN, 0, 127 },
        { Inf, -Inf, 255, 0 },
        { 0.2f, -0.5f, 51, 63 },
    };
    for (const Case& c : cases) {
        Sound.SetChannelVolumePan(handle, channel, c.Volume, c.Pan);
        EXPECT_EQ(Sound.Audio()->GetVolume(channel), c.ExpectedVolume) << c.Volume;
        EXPECT_EQ(Sound.Audio()->GetPan(channel), c.ExpectedPan) << c.Pan;
    }
    // It changes only while the channel still holds this sample, playing or not.
    Sound.PauseAll();
    Sound.SetChannelVolumePan(handle, channel, 0.0f, 0.0f);
    EXPECT_EQ(Sound.Audio()->GetVolume(channel), 0);
}

TEST_F(SoundEngineTest, ChannelVolumeAndPanAreSentOnlyWhenTheyChange)
{
    WriteSound("hit.wav");
    const int handle = Sound.LoadSound("hit.wav");
    // The layer counts its volume and pan writes, so each case can check how many writes one call
    // caused.
    const int channel = Sound.PlaySample(handle, 1.0f, 1.0f, true); // 255, 255
    ASSERT_GE(channel, 0);
    struct Case {
        float Volume;
        float Pan;
        size_t Writes;
    } cases[] = {
        { 1.0f, 1.0f, 0 }, // both as they are: a script doing this every frame costs nothing
        { 0.5f, 1.0f, 1 }, // volume only
        { 0.5f, -1.0f, 1 }, // pan only
        { 1.0f, 1.0f, 2 },
        { 2.0f, 3.0f, 2 }, // 510 differs from 255 before the layer clamps it
        { 1.0f, 1.0f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.Volume << " pan " << c.Pan);
        const size_t before = Sound.Audio()->VolumePanWrites();
        Sound.SetChannelVolumePan(handle, channel, c.Volume, c.Pan);
        EXPECT_EQ(Sound.Audio()->VolumePanWrites() - before, c.Writes);
    }
}

TEST_F(SoundEngineTest, FreeingSamplesWhileTheyPlayStopsTheirChannels)
{
    WriteSound("a.wav", 0.5f);
    WriteSound("b.wav", 0.25f);
    const int a = Sound.LoadSound("a.wav");
    const int b = Sound.LoadSound("b.wav");
    std::vector<int> channels;
    // Odd i plays a and even i plays b, four copies each, all panned left.
    for (int i = 0; i < 8; ++i)
        channels.push_back(Sound.PlaySample(i % 2 ? a : b, 1.0f, -1.0f, true));
    Pull(100);

    Sound.FreeSample(a);
    // The mix adds channels: four copies of b at 0.25 make a left peak of 1.0 once a's four are
    // stopped.
    EXPECT_NEAR(ChannelPeak(Pull(100), 2, 0, 0, 100), 4 * 0.25, 1e-3);
    Sound.FreeSamples();
    EXPECT_EQ(ChannelPeak(Pull(100), 2, 0, 0, 100), 0.0);
    for (int channel : channels) {
        EXPECT_FALSE(Sound.Audio()->IsPlaying(channel));
        EXPECT_EQ(Sound.Audio()->GetCurrentSample(channel), nullptr);
    }
    EXPECT_EQ(Sound.Audio()->SampleCount(), 0u);
}

TEST_F(SoundEngineTest, FreeingOneSampleForgetsItsNameAndKeepsTheOtherHandles)
{
    WriteSound("a.wav", 0.5f);
    WriteSound("b.wav", 0.25f);
    EXPECT_EQ(Sound.LoadSound("a.wav"), 0);
    EXPECT_EQ(Sound.LoadSound("b.wav"), 1);
    Sound.FreeSample(0);
    EXPECT_EQ(Sound.GetSample(0), nullptr);
    EXPECT_EQ(Sound.LoadSound("b.wav"), 1);
    // The name now folds to a freed entry, so it loads as a new handle 2; freed handles are not
    // reused, and handle 1 is unchanged.
    const int again = Sound.LoadSound("A.wav");
    EXPECT_EQ(again, 2);
    EXPECT_GE(Sound.PlaySample(again, 1.0f, 0.0f, false), 0);
}

namespace {

// A wxObject that feeds a user stream, as a game object would.
class ToneSource : public wxObject {
public:
    // length is in bytes, so length / 2 samples of 16 bits are filled; 8192 is a quarter of full
    // scale (8192 / 32768).
    bool Fill(NbAudioStream*, void* buffer, int length)
    {
        auto* values = static_cast<int16_t*>(buffer);
        for (int i = 0; i < length / 2; ++i)
            values[i] = 8192;
        ++Calls;
        return true;
    }
    int Calls = 0;
};

// The member function is cast to the engine's stream callback type, which CreateStream calls on
// the object it is given.
constexpr NbStreamMethod FillMethod = static_cast<NbStreamMethod>(&ToneSource::Fill);

} // namespace

TEST_F(SoundEngineTest, UserStreamsPlayUntilClosedAndAreClosedOnce)
{
    ToneSource first, second;
    // Format 2 and format 0 are accepted. The other calls are refused: format 4, a buffer of zero,
    // a null object and a null method, so only two streams exist.
    Sound.CreateStream(&first, 2, 44100, 512, FillMethod);
    Sound.CreateStream(&second, 0, 22050, 512, FillMethod);
    Sound.CreateStream(&first, 4, 44100, 512, FillMethod); // no such format
    Sound.CreateStream(&first, 2, 44100, 0, FillMethod); // no buffer
    Sound.CreateStream(nullptr, 2, 44100, 512, FillMethod); // nobody to call
    Sound.CreateStream(&first, 2, 44100, 512, nullptr);
    EXPECT_EQ(Sound.UserStreamCount(), 2u);
    const std::vector<float> out = Pull(1000);
    EXPECT_GT(first.Calls, 0);
    EXPECT_GT(second.Calls, 0);
    EXPECT_NEAR(
        out[2 * 500 + 1], 0.5, 1e-3); // both at 8192 / 32768; centred is full level on the right
    EXPECT_EQ(Sound.Audio()->StreamCount(), 2u);

    Sound.CloseUserStreamsOf(&second);
    EXPECT_EQ(Sound.UserStreamCount(), 1u);
    // After the second stream is closed, its callback is no longer called while the mix runs on.
    const int secondCalls = second.Calls;
    Pull(1000);
    EXPECT_EQ(second.Calls, secondCalls);

    // Closing every user stream leaves the mix silent and calls no callback.
    Sound.CloseUserStreams();
    EXPECT_EQ(Sound.UserStreamCount(), 0u);
    EXPECT_EQ(Sound.Audio()->StreamCount(), 0u);
    const int firstCalls = first.Calls;
    EXPECT_EQ(ChannelPeak(Pull(1000), 2, 0, 0, 1000), 0.0);
    EXPECT_EQ(first.Calls, firstCalls);
    // A second level stop and the shut-down find nothing left to close.
    Sound.CloseUserStreams();
    Sound.Shutdown();
}

TEST_F(SoundEngineTest, FileStreamsKeepTheirIndexWhenClosed)
{
    // 44100 frames, one second at 44100 Hz.
    Dir.Write("music.wav", ConstantWav(0.25f, 44100));
    EXPECT_EQ(Sound.OpenStream("missing.wav"), -1);
    EXPECT_EQ(Sound.OpenStream("music.wav"), 0);
    // The absolute path is another spelling of the same file and opens as a new index, 1.
    EXPECT_EQ(Sound.OpenStream((Dir / "music.wav").string()), 1);
    ASSERT_NE(Sound.GetStream(0), nullptr);
    EXPECT_EQ(Sound.GetStream(0)->Name, "music.wav");

    const int channel = Sound.PlayStream(0);
    ASSERT_GE(channel, 0);
    // Stream volume and pan are clamped like a sample's: 2.0 gives 255 and -1 gives 0.
    Sound.SetStreamVolumePan(0, channel, 2.0f, -1.0f);
    EXPECT_EQ(Sound.Audio()->GetVolume(channel), 255);
    EXPECT_EQ(Sound.Audio()->GetPan(channel), 0);
    EXPECT_NEAR(ChannelPeak(Pull(100), 2, 0, 0, 100), 0.25, 1e-3);
    Sound.StopStream(0);
    EXPECT_FALSE(Sound.Audio()->IsPlaying(channel));

    // A closed index stays empty: playing it gives -1, the next open takes index 2, and index 1
    // still plays.
    Sound.CloseStream(0);
    EXPECT_EQ(Sound.GetStream(0), nullptr);
    EXPECT_EQ(Sound.PlayStream(0), -1);
    EXPECT_EQ(Sound.OpenStream("music.wav"), 2);
    EXPECT_GE(Sound.PlayStream(1), 0);
    Sound.FreeStreams();
    EXPECT_EQ(Sound.GetStream(1), nullptr);
    EXPECT_EQ(Sound.Audio()->StreamCount(), 0u);
}

TEST_F(SoundEngineTest, ShutdownStopsEverySoundAndReleasesSamplesAndStreams)
{
    WriteSound("hit.wav");
    Dir.Write("music.wav", ConstantWav(0.25f, 44100));
    ToneSource source;
    const int handle = Sound.LoadSound("hit.wav");
    Sound.PlaySample(handle, 1.0f, 0.0f, true);
    Sound.PlayStream(Sound.OpenStream("music.wav"));
    Sound.CreateStream(&source, 3, 8000, 100, FillMethod);
    // The master volume converts like a channel's: 0.5 gives 127.
    Sound.SetMasterVolume(0.5f);
    EXPECT_EQ(Sound.Audio()->GetMasterVolume(), 127);

    // After Shutdown no channel, sample or stream is left in the engine or the layer, and the mix
    // is silent.
    Sound.Shutdown();
    EXPECT_EQ(ChannelPeak(Pull(1000), 2, 0, 0, 1000), 0.0);
    EXPECT_EQ(Sound.GetSample(handle), nullptr);
    EXPECT_EQ(Sound.GetStream(0), nullptr);
    EXPECT_EQ(Sound.UserStreamCount(), 0u);
    EXPECT_EQ(Sound.Audio()->SampleCount(), 0u);
    EXPECT_EQ(Sound.Audio()->StreamCount(), 0u);
    // The layer is still there: the next level could load again.
    EXPECT_EQ(Sound.LoadSound("hit.wav"), 0);
}

// Without Init there is no layer, so loads and plays answer -1 and every other call does nothing,
// Shutdown included.
TEST(SoundEngine, WithoutInitEveryOperationDoesNothing)
{
    NbTestAppCore core;
    NbTempDir dir;
    NbScopedWorkingDirectory cwd(dir.Path());
    dir.Write("hit.wav", ConstantWav(0.5f, 100));
    NbSoundEngine sound;
    ToneSource source;
    EXPECT_EQ(sound.Audio(), nullptr);
    EXPECT_EQ(sound.LoadSound("hit.wav"), -1);
    EXPECT_EQ(sound.PlaySample(0, 1.0f, 0.0f, false), -1);
    EXPECT_EQ(sound.OpenStream("hit.wav"), -1);
    sound.CreateStream(&source, 0, 44100, 512, FillMethod);
    EXPECT_EQ(sound.UserStreamCount(), 0u);
    sound.StopChannel(0, 0);
    sound.SetChannelVolumePan(0, 0, 1.0f, 1.0f);
    sound.PauseAll();
    sound.ResumeAll();
    sound.SetMasterVolume(1.0f);
    sound.FreeSamples();
    sound.CloseUserStreams();
    sound.Shutdown();
}

TEST(SoundEngine, InitStartsOnSdlsDummyDriverAndReportsNoError)
{
    // What CI runs: no sound card, SDL told to use its dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    NbTestAppCore core;
    NbTempDir dir;
    NbScopedWorkingDirectory cwd(dir.Path());
    dir.Write("blip.wav", ConstantWav(0.5f, 2205));
    NbSoundEngine sound;
    ASSERT_TRUE(sound.Init());
    // A second Init on a running engine also answers true, and the master volume starts at 255.
    EXPECT_TRUE(sound.Init()); // once is enough
    EXPECT_EQ(sound.Audio()->DriverName(), "dummy");
    EXPECT_EQ(sound.Audio()->GetMasterVolume(), 255);

    const int handle = sound.LoadSound("blip.wav");
    // 2205 frames at 44100 Hz last 0.05 s.
    const int channel = sound.PlaySample(handle, 1.0f, 0.0f, false);
    ASSERT_GE(channel, 0);
    // The real driver plays in its own time, so the test polls for the channel to finish and gives
    // up after 20 s.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sound.Audio()->IsPlaying(channel) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(sound.Audio()->IsPlaying(channel))
        << "the dummy driver never played the sound out";
    sound.Shutdown();
    EXPECT_TRUE(core.Messages.empty());
}
