// The sound natives through a sound engine on the null back end, its mix pulled and
// measured: the per-level cache of samples by name, volume and pan, looping, the channel
// acted on only while it plays the sample given, and the background-music record.
#include <bit>
#include <climits>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/audio/audio_system.h"
#include "sound/sound_engine.h"
#include "tests/natives/natives_data_fixture.h"
#include "tests/support/sound_fixtures.h"

namespace {

cell Bits(float value)
{
    return std::bit_cast<cell>(value);
}

class SoundNativesTest : public NativesDataTest {
protected:
    SoundNativesTest()
    {
        EXPECT_TRUE(Sound.Init(NbAudioBackend::Null));
        // Long enough to be still playing when the tests look.
        Data.Write("sounds/beep.wav", ConstantWav(0.5f, 44100));
        Data.Write("boop.wav", ConstantWav(0.25f, 44100));
        Data.Write("junk.wav", "these are no sound bytes");
        Script = Load("sounds");
    }

    std::vector<float> Pull(size_t frames)
    {
        std::vector<float> out(frames * 2);
        Sound.Audio()->Pull(out.data(), frames);
        return out;
    }

    NbSoundEngine Sound;
    std::unique_ptr<NbScript> Script;
};

TEST_F(SoundNativesTest, ANameLoadsOnceWhateverItsCaseAndTheEmptyNameNamesNoSound)
{
    EXPECT_EQ(Call(*Script, "add_mixed"), 0);
    // Gone from the folder: the second ask is answered from the cache, not the file.
    std::filesystem::remove(Data / "sounds/beep.wav");
    EXPECT_EQ(Call(*Script, "add_lower"), 0);
    EXPECT_EQ(Call(*Script, "add_mixed"), 0);
    EXPECT_EQ(Sound.Audio()->SampleCount(), 1u);
    EXPECT_EQ(Call(*Script, "add_other"), 1);

    EXPECT_EQ(Call(*Script, "add_empty"), -1) << "not the handle of the first sample";
    EXPECT_EQ(Call(*Script, "play_empty"), -1);
    EXPECT_EQ(Call(*Script, "add_missing"), -1);
    EXPECT_EQ(Call(*Script, "add_junk"), -1);
    EXPECT_EQ(Sound.Audio()->SampleCount(), 2u);

    // Samples belong to the level: after it, the names load afresh from 0.
    Sound.FreeSamples();
    EXPECT_EQ(Call(*Script, "add_other"), 0);
    EXPECT_TRUE(MessageTexts().empty());
}

// A sound that cannot be had answers -1 as before, and the game's maker learns which file it
// was and why, once however often the script asks, and without a message box.
TEST_F(SoundNativesTest, ASoundFileThatCannotBeLoadedIsNamedOnceOnStandardError)
{
    Data.Write("sounds/cut.wav", ConstantWav(0.5f, 44100).substr(0, 30));
    const struct {
        const char* Public;
        const char* Line;
    } cases[] = {
        { "add_missing",
            "nbengine: sound missing.wav: not found in the data pack or the data folder; it "
            "plays nothing (AddSound answers -1)" },
        { "add_junk",
            "nbengine: sound junk.wav: not a sound file the engine can decode; it plays nothing "
            "(AddSound answers -1)" },
        { "add_cut",
            "nbengine: sound sounds/cut.wav: not a sound file the engine can decode; it plays "
            "nothing (AddSound answers -1)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Public);
        Core.Diagnostics.clear();
        EXPECT_EQ(Call(*Script, c.Public), -1);
        EXPECT_EQ(Call(*Script, c.Public), -1);
        EXPECT_EQ(Core.Diagnostics, std::vector<std::string> { c.Line });
    }
    Core.Diagnostics.clear();
    EXPECT_EQ(Call(*Script, "add_mixed"), 0);
    EXPECT_EQ(Call(*Script, "add_empty"), -1) << "no name, no file to name";
    EXPECT_TRUE(Core.Diagnostics.empty()) << Core.Diagnostics[0];
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(SoundNativesTest, PlaySoundTurnsVolumeAndPanIntoTheChannelsBytes)
{
    const cell sample = Call(*Script, "add_mixed");
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float Volume, Pan, Loop;
        int ChannelVolume, ChannelPan;
        bool Looping;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f, 255, 127, false }, { 0.5f, -1.0f, 1.0f, 127, 0, true },
        { 2.0f, 1.0f, 0.5f, 255, 255, true }, // held at full volume; any loop but 0 loops
        { -1.0f, -3.0f, -0.0f, 0, 0, false }, // silent; -0.0 equals 0.0
        { 0.25f, 5.0f, NaN, 63, 255, true }, // a NaN is not 0.0
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.Volume << " " << test.Pan << " " << test.Loop);
        const cell channel
            = Call(*Script, "play", sample, Bits(test.Volume), Bits(test.Pan), Bits(test.Loop));
        ASSERT_GE(channel, 0);
        EXPECT_EQ(Sound.Audio()->GetVolume(channel), test.ChannelVolume);
        EXPECT_EQ(Sound.Audio()->GetPan(channel), test.ChannelPan);
        EXPECT_EQ(Sound.Audio()->IsLooping(channel), test.Looping);
        EXPECT_TRUE(Sound.Audio()->IsPlaying(channel));
        Sound.Audio()->Stop(channel);
    }

    // What reaches the mix: full volume on the left only, then silence.
    const cell left = Call(*Script, "play", sample, Bits(1.0f), Bits(-1.0f), Bits(0.0f));
    std::vector<float> mixed = Pull(1024);
    EXPECT_GT(ChannelRms(mixed, 2, 0, 0, 1024), 0.3);
    EXPECT_LT(ChannelRms(mixed, 2, 1, 0, 1024), 1e-4);
    Sound.Audio()->Stop(left);
    Call(*Script, "play", sample, Bits(-1.0f), Bits(0.0f), Bits(0.0f));
    mixed = Pull(1024);
    EXPECT_LT(ChannelRms(mixed, 2, 0, 0, 1024), 1e-4);
}

TEST_F(SoundNativesTest, BadHandlesAndChannelsPlayNothingAndChangeNothing)
{
    const cell sample = Call(*Script, "add_mixed");
    const cell channel = Call(*Script, "play", sample, Bits(0.5f), Bits(0.0f), Bits(1.0f));
    ASSERT_GE(channel, 0);
    for (const cell bad : { cell(-1), cell(1), cell(1000), cell(INT_MIN), cell(INT_MAX) }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Call(*Script, "play", bad, Bits(1.0f), Bits(0.0f), Bits(0.0f)), -1);
        EXPECT_EQ(Call(*Script, "props", bad, channel, Bits(1.0f), Bits(1.0f)), 10);
        EXPECT_EQ(Call(*Script, "stop", bad, channel), 10);
        // Channels outside the mixer's voices, with the right sample.
        EXPECT_EQ(Call(*Script, "props", sample, bad == 1 ? -2 : bad, Bits(1.0f), Bits(1.0f)), 10);
        EXPECT_EQ(Call(*Script, "stop", sample, bad == 1 ? 256 : bad), 10);
    }
    EXPECT_TRUE(Sound.Audio()->IsPlaying(channel));
    EXPECT_EQ(Sound.Audio()->GetVolume(channel), 127);
    EXPECT_EQ(Sound.Audio()->GetPan(channel), 127);
}

TEST_F(SoundNativesTest, AChannelIsChangedAndStoppedOnlyWhileItPlaysTheSampleGiven)
{
    const cell beep = Call(*Script, "add_mixed");
    const cell boop = Call(*Script, "add_other");
    const cell channel = Call(*Script, "play", beep, Bits(0.5f), Bits(0.0f), Bits(1.0f));
    ASSERT_GE(channel, 0);

    // Another sample's handle on the right channel: a stale pair left from an earlier sound.
    EXPECT_EQ(Call(*Script, "props", boop, channel, Bits(1.0f), Bits(-1.0f)), 10);
    EXPECT_EQ(Call(*Script, "stop", boop, channel), 10);
    EXPECT_TRUE(Sound.Audio()->IsPlaying(channel));
    EXPECT_EQ(Sound.Audio()->GetVolume(channel), 127);

    // The right pair: not clamped here, 2.0 asks for 510, which the channel holds at 255.
    struct Case {
        float Volume, Pan;
        int ChannelVolume, ChannelPan;
    };
    const Case cases[] = {
        { 0.25f, 1.0f, 63, 255 },
        { 2.0f, -1.0f, 255, 0 },
        { 3e9f, 3e9f, 255, 255 },
        { -2.0f, -5.0f, 0, 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.Volume << " " << test.Pan);
        EXPECT_EQ(Call(*Script, "props", beep, channel, Bits(test.Volume), Bits(test.Pan)), 10);
        EXPECT_EQ(Sound.Audio()->GetVolume(channel), test.ChannelVolume);
        EXPECT_EQ(Sound.Audio()->GetPan(channel), test.ChannelPan);
    }
    EXPECT_EQ(Call(*Script, "stop", beep, channel), 10);
    EXPECT_FALSE(Sound.Audio()->IsPlaying(channel));
    const std::vector<float> mixed = Pull(512);
    EXPECT_LT(ChannelRms(mixed, 2, 0, 0, 512), 1e-4);
}

TEST_F(SoundNativesTest, TheBackgroundMusicIsOnlyARecordOnTheEngine)
{
    NbEngine engine;
    EXPECT_EQ(Call(*Script, "music"), -111);
    EXPECT_EQ(engine.BckMusicFile, "music/Theme.ogg") << "stored as given";
    EXPECT_EQ(engine.BckMusicParam, 7);
    EXPECT_EQ(Sound.Audio()->SampleCount(), 0u);
    EXPECT_EQ(Sound.Audio()->StreamCount(), 0u);
}

} // namespace
