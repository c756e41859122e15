/*
 * Checks the voice mixer through its public calls: voices are taken lowest free index first,
 * volume and pan are clamped to 0..255, and Mix writes interleaved stereo floats whose levels
 * follow volume, pan and master volume. Samples are built by quantising float frames. Streams come
 * through a user callback, and Feeder counts the bytes asked of it. Each test starts voices,
 * changes their settings, pulls frames with Mix and compares the output with values worked out
 * from the sample data. Later tests cover looping, a one-shot's end, pausing, forgetting a sample,
 * and the limits CreateUser puts on buffer length, rate and callback.
 */
#include <climits>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_stream.h"
#include "tests/support/sound_fixtures.h"

namespace {

// Builds a one-channel sample from float frames by passing them through NbQuantiseSamples.
NbAudioSample MonoSample(std::vector<float> data)
{
    NbAudioSample sample;
    sample.Channels = 1;
    sample.Data = NbQuantiseSamples(data);
    return sample;
}

// Frame i holds (i + 1) / 1024, so no frame is zero and each differs from its neighbours; with 100
// frames the last is 100/1024, about 0.098. A silent output frame can therefore never pass for a
// ramp frame, and a wrong play position shows as a wrong value.
std::vector<float> Ramp(int frames)
{
    std::vector<float> ramp(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        ramp[i] = static_cast<float>(i + 1) / 1024.0f;
    return ramp;
}

std::vector<float> Pull(NbAudioMixer& mixer, size_t frames)
{
    // Two floats a frame, left then right, which is how every test indexes it: out[2 * f] is left
    // and out[2 * f + 1] is right.
    std::vector<float> out(frames * 2, 99.0f); // anything the mixer does not write shows
    mixer.Mix(out.data(), frames);
    return out;
}

} // namespace

TEST(AudioMixer, VoicesAreTakenFirstFreeFirstAndTheOneAfterTheLastIsRefused)
{
    NbAudioMixer mixer;
    const NbAudioSample sample = MonoSample(ConstantFrames(0.1f, 100));
    // Voices are handed out in index order from 0, so start i gets voice i; once all
    // NbAudioVoiceCount voices are busy the next start returns -1.
    for (int i = 0; i < NbAudioVoiceCount; ++i)
        ASSERT_EQ(mixer.StartSample(sample, false), i);
    EXPECT_EQ(mixer.StartSample(sample, false), -1);

    // Freeing 17 before 3 shows that reuse picks the lowest free index, not the most recently
    // freed one; this needs NbAudioVoiceCount above 17.
    mixer.Stop(17);
    mixer.Stop(3);
    EXPECT_FALSE(mixer.IsPlaying(3));
    EXPECT_EQ(mixer.StartSample(sample, false), 3);
    EXPECT_EQ(mixer.StartSample(sample, false), 17);
    EXPECT_EQ(mixer.StartSample(sample, false), -1);

    // A paused voice still holds its place.
    mixer.StopAll();
    // A voice started paused still counts as playing and holds voice 0, so the next start gets
    // voice 1.
    EXPECT_EQ(mixer.StartSample(sample, true), 0);
    EXPECT_TRUE(mixer.IsPlaying(0));
    EXPECT_EQ(mixer.StartSample(sample, false), 1);
}

TEST(AudioMixer, VolumeAndPanAreClampedNeverWrapped)
{
    NbAudioMixer mixer;
    const NbAudioSample sample = MonoSample(ConstantFrames(0.1f, 100));
    const int voice = mixer.StartSample(sample, false);
    // Each value goes to both SetVolume and SetPan and must be stored clamped into 0..255. The
    // cases 256 and -1 tell clamping from byte wrapping: wrapping would store 0 and 255, clamping
    // stores 255 and 0. INT_MAX and INT_MIN check that the extremes do not overflow.
    struct Case {
        int Given;
        int Stored;
    } cases[] = { { 0, 0 }, { 1, 1 }, { 128, 128 }, { 255, 255 }, { 256, 255 }, { 511, 255 },
        { -1, 0 }, { -256, 0 }, { INT_MAX, 255 }, { INT_MIN, 0 } };
    for (const Case& c : cases) {
        mixer.SetVolume(voice, c.Given);
        mixer.SetPan(voice, c.Given);
        EXPECT_EQ(mixer.Volume(voice), c.Stored) << c.Given;
        EXPECT_EQ(mixer.Pan(voice), c.Stored) << c.Given;
    }
    // Voice numbers outside the 256 are ignored, not used as indices.
    for (int bad : { -3, -1, NbAudioVoiceCount, INT_MAX, INT_MIN }) {
        // Every setter and query gets a voice number outside 0..NbAudioVoiceCount-1; the setters
        // must have no effect, and the queries must answer not playing, no sample and volume 0.
        mixer.SetVolume(bad, 10);
        mixer.SetPan(bad, 10);
        mixer.SetPaused(bad, true);
        mixer.Stop(bad);
        EXPECT_FALSE(mixer.IsPlaying(bad));
        EXPECT_EQ(mixer.CurrentSample(bad), nullptr);
        EXPECT_EQ(mixer.Volume(bad), 0);
    }
}

TEST(AudioMixer, VolumePanAndMasterShapeTheMixedLevels)
{
    const NbAudioSample mono = MonoSample(ConstantFrames(0.5f, 64));
    // The expected levels for the 0.5 sample fit a pan gain of min(1, x / 127.5) per side, with x
    // = 255 - pan on the left and x = pan on the right, times volume / 255 and master / 255. At
    // pan 128 the left gets 127/127.5 and the right is capped at 1; at pan 127 it is the other way
    // round, so no pan gives both sides full gain.
    struct Case {
        int Volume;
        int Pan;
        int Master;
        float Left;
        float Right;
    } cases[] = {
        { 255, 0, 255, 0.5f, 0.0f }, // hard left
        { 255, 255, 255, 0.0f, 0.5f }, // hard right
        { 255, 128, 255, 0.5f * 127 / 127.5f, 0.5f }, // centre leans right by a step
        { 255, 127, 255, 0.5f, 0.5f * 127 / 127.5f }, // what pan 0.0 of a script gives
        { 255, 64, 255, 0.5f, 0.5f * 64 / 127.5f }, // left of centre: right fades
        { 127, 0, 255, 0.5f * 127 / 255, 0.0f }, // half volume
        { 0, 128, 255, 0.0f, 0.0f }, // silent
        { 255, 0, 128, 0.5f * 128 / 255, 0.0f }, // master scales everything
    };
    for (const Case& c : cases) {
        // A fresh mixer for each case, so one case's master volume and voice settings never reach
        // the next.
        NbAudioMixer mixer;
        mixer.SetMasterVolume(c.Master);
        const int voice = mixer.StartSample(mono, false);
        mixer.SetVolume(voice, c.Volume);
        mixer.SetPan(voice, c.Pan);
        const std::vector<float> out = Pull(mixer, 32);
        SCOPED_TRACE(testing::Message()
            << "volume " << c.Volume << " pan " << c.Pan << " master " << c.Master);
        // With 2 channels, channel 0 is left and channel 1 right; a constant sample makes the peak
        // over the 32 frames equal to its steady level.
        EXPECT_NEAR(ChannelPeak(out, 2, 0, 0, 32), c.Left, 1e-6);
        EXPECT_NEAR(ChannelPeak(out, 2, 1, 0, 32), c.Right, 1e-6);
    }

    // A stereo sample keeps its channels apart; voices add up.
    NbAudioSample stereo;
    stereo.Channels = 2;
    stereo.Data = NbQuantiseSamples({ 0.5f, -0.25f, 0.5f, -0.25f });
    NbAudioMixer mixer;
    // Both voices play the two-frame stereo sample at pan 127. The left gain is capped at 1, so
    // the left sums to 0.5 + 0.5 = 1.0, while the right gets 2 × -0.25 × 127/127.5.
    mixer.SetPan(mixer.StartSample(stereo, false), 127);
    mixer.SetPan(mixer.StartSample(stereo, false), 127);
    const std::vector<float> out = Pull(mixer, 2);
    EXPECT_NEAR(out[0], 1.0f, 1e-6);
    EXPECT_NEAR(out[1], -0.5f * 127 / 127.5f, 1e-6);
}

TEST(AudioMixer, ALoopPlaysPastItsEndAndAOneShotEndsAndFreesItsVoice)
{
    const NbAudioSample ramp = MonoSample(Ramp(100));
    NbAudioMixer mixer;
    const int looped = mixer.StartSample(ramp, false);
    // The looped voice is panned hard left and the one-shot hard right, so each output channel
    // carries one voice alone.
    mixer.SetLoop(looped, NbAudioLoop::Normal);
    mixer.SetPan(looped, 0);
    const int once = mixer.StartSample(ramp, false);
    mixer.SetPan(once, 255);

    // Pulled in odd-sized pieces so the ends fall inside a buffer.
    std::vector<float> out;
    // 37 + 63 + 1 + 149 = 250 frames; the loop's second wrap, at frame 200, falls inside the
    // 149-frame piece.
    for (size_t piece : { 37u, 63u, 1u, 149u }) {
        const std::vector<float> part = Pull(mixer, piece);
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_EQ(out.size(), 2u * 250);
    for (size_t f = 0; f < 250; ++f) {
        // The left must restart the ramp every 100 frames. The right must play the ramp once and
        // then give written zeros, not the 99 fill, from frame 100 on.
        EXPECT_FLOAT_EQ(out[2 * f], ramp.Value(f % 100)) << f;
        EXPECT_FLOAT_EQ(out[2 * f + 1], f < 100 ? ramp.Value(f) : 0.0f) << f;
    }
    EXPECT_TRUE(mixer.IsPlaying(looped));
    EXPECT_FALSE(mixer.IsPlaying(once));
    EXPECT_EQ(mixer.CurrentSample(once), &ramp); // still names what it played
    // The ended one-shot's voice is free again and is the lowest free index, so a new start reuses
    // it.
    EXPECT_EQ(mixer.StartSample(ramp, false), once);
}

TEST(AudioMixer, AOneShotFreesItsVoiceWithItsLastFrame)
{
    const NbAudioSample ramp = MonoSample(Ramp(100));
    NbAudioMixer mixer;
    const int voice = mixer.StartSample(ramp, false);
    // After 99 of the 100 frames the voice is still playing; the 100th frame itself frees it, with
    // no extra pull needed to notice the end.
    Pull(mixer, 99);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    Pull(mixer, 1);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(AudioMixer, PauseGivesSilenceAndResumeGoesOnWhereItStopped)
{
    const NbAudioSample ramp = MonoSample(Ramp(100));
    NbAudioMixer mixer;
    // The voice starts paused and hard left, so the first 20 frames must be silent on the left and
    // the play position must not move.
    const int voice = mixer.StartSample(ramp, true);
    mixer.SetPan(voice, 0);
    EXPECT_EQ(ChannelPeak(Pull(mixer, 20), 2, 0, 0, 20), 0.0);

    mixer.SetPaused(voice, false);
    std::vector<float> out = Pull(mixer, 10);
    // After the pause, playback begins at ramp frame 0; out[18] is the left sample of frame 9.
    EXPECT_FLOAT_EQ(out[0], ramp.Value(0));
    EXPECT_FLOAT_EQ(out[18], ramp.Value(9));

    // SetPausedAll silences the voice for 50 frames yet keeps it counted as playing; after
    // resuming, the next frame is ramp frame 10, right after the 10 already played.
    mixer.SetPausedAll(true);
    EXPECT_EQ(ChannelPeak(Pull(mixer, 50), 2, 0, 0, 50), 0.0);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.SetPausedAll(false);
    out = Pull(mixer, 1);
    EXPECT_FLOAT_EQ(out[0], ramp.Value(10));
}

TEST(AudioMixer, ForgettingASampleStopsEveryVoiceThatUsesIt)
{
    const NbAudioSample gone = MonoSample(ConstantFrames(0.5f, 100));
    const NbAudioSample kept = MonoSample(ConstantFrames(0.25f, 100));
    NbAudioMixer mixer;
    const int a = mixer.StartSample(gone, false);
    const int b = mixer.StartSample(kept, false);
    // Voice c uses the same sample while paused, so Forget must reach paused voices too.
    const int c = mixer.StartSample(gone, true);
    mixer.SetPan(b, 0);
    mixer.Forget(gone);
    EXPECT_FALSE(mixer.IsPlaying(a));
    EXPECT_FALSE(mixer.IsPlaying(c));
    // A one-shot that ends by itself still names its sample, but a forgotten voice names none.
    EXPECT_EQ(mixer.CurrentSample(a), nullptr);
    EXPECT_EQ(mixer.CurrentSample(c), nullptr);
    EXPECT_TRUE(mixer.IsPlaying(b));
    const std::vector<float> out = Pull(mixer, 10);
    // With b hard left, the left peak must be exactly 0.25; anything left of the 0.5 sample would
    // add to it.
    EXPECT_FLOAT_EQ(ChannelPeak(out, 2, 0, 0, 10), 0.25f);
}

namespace {

// A user stream that hands out a fixed frame again and again and counts the bytes asked.
struct Feeder {
    NbPcmFormat Format;
    int Values[2];
    // Counts every byte requested, including any tail too short for a frame, which Fill leaves
    // unwritten.
    size_t BytesGiven = 0;
    // Fill succeeds while this is above zero and counts it down on each call. With 2, the first
    // two calls fill the buffer and the third returns false; the default of 1 << 30 never runs out
    // in these tests.
    int CallsLeft = 1 << 30;

    // Has the callback signature CreateUser takes; user carries the Feeder whose values and
    // counters Fill uses.
    static bool Fill(NbAudioStream*, void* buffer, int length, void* user)
    {
        auto& self = *static_cast<Feeder*>(user);
        if (self.CallsLeft-- <= 0)
            return false;
        const size_t frameBytes = PcmFrameBytes(self.Format);
        const bool stereo
            = self.Format == NbPcmFormat::Stereo16 || self.Format == NbPcmFormat::Stereo8;
        const bool wide
            = self.Format == NbPcmFormat::Stereo16 || self.Format == NbPcmFormat::Mono16;
        auto* bytes = static_cast<unsigned char*>(buffer);
        // Writes whole frames only. Each channel value goes in as a native-order int16 for the
        // 16-bit formats or as a signed byte for the 8-bit ones, and a mono format uses Values[0]
        // alone.
        for (size_t f = 0; f + frameBytes <= static_cast<size_t>(length); f += frameBytes) {
            for (int c = 0; c < (stereo ? 2 : 1); ++c) {
                if (wide) {
                    const int16_t v = static_cast<int16_t>(self.Values[c]);
                    std::memcpy(bytes + f + 2 * c, &v, 2);
                } else {
                    bytes[f + c] = static_cast<unsigned char>(static_cast<int8_t>(self.Values[c]));
                }
            }
        }
        self.BytesGiven += static_cast<size_t>(length);
        return true;
    }
};

} // namespace

TEST(AudioMixer, UserStreamsPlayEachFormatAtTheirOwnRate)
{
    // Left and Right are the source values scaled to -1..1: 16384/32768 = 0.5, 64/128 = 0.5 and
    // -32/128 = -0.25. A mono source is expected on both sides.
    struct Case {
        NbPcmFormat Format;
        int Rate;
        int Values[2];
        float Left;
        float Right;
    } cases[] = {
        { NbPcmFormat::Stereo16, 22050, { 16384, -8192 }, 0.5f, -0.25f },
        { NbPcmFormat::Stereo8, 11025, { 64, -32 }, 0.5f, -0.25f },
        { NbPcmFormat::Mono16, 44100, { -16384, 0 }, -0.5f, -0.5f },
        { NbPcmFormat::Mono8, 48000, { 32, 0 }, 0.25f, 0.25f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Format));
        Feeder feeder { c.Format, { c.Values[0], c.Values[1] } };
        // Buffers of 4000 bytes; each format is read at its own rate and must come out at the
        // mixer's rate.
        auto stream = NbAudioStream::CreateUser(&Feeder::Fill, &feeder, 4000, c.Format, c.Rate);
        ASSERT_NE(stream, nullptr);
        NbAudioMixer mixer;
        const int voice = mixer.StartStream(*stream, false);
        // Pan 127 gives the left full gain and the right 127/127.5, which is why Right is scaled
        // below.
        mixer.SetPan(voice, 127);
        constexpr size_t Frames = 44100;
        const std::vector<float> out = Pull(mixer, Frames);
        EXPECT_NEAR(out[2 * 1000], c.Left, 1e-4);
        EXPECT_NEAR(out[2 * 1000 + 1], c.Right * 127 / 127.5f, 1e-4);
        // One second out takes one second of the source, give or take a buffer.
        const double framesTaken = static_cast<double>(feeder.BytesGiven) / PcmFrameBytes(c.Format);
        // The tolerance is one callback buffer in frames plus a fixed slack. For Stereo16 that is
        // 4000 / 4 + 1024 + 2 = 2026 frames either side of 22050.
        EXPECT_NEAR(framesTaken, c.Rate, 4000.0 / PcmFrameBytes(c.Format) + 1024 + 2);
        EXPECT_TRUE(mixer.IsPlaying(voice));
    }
}

TEST(AudioMixer, AUserStreamEndsWhenItsCallbackSaysSo)
{
    Feeder feeder { NbPcmFormat::Mono16, { 8192, 0 } };
    // 200 bytes of Mono16 are 100 frames, so two successful calls play 200 frames at 8192/32768 =
    // 0.25, and the third call ends the stream.
    feeder.CallsLeft = 2;
    auto stream
        = NbAudioStream::CreateUser(&Feeder::Fill, &feeder, 200, NbPcmFormat::Mono16, 44100);
    ASSERT_NE(stream, nullptr);
    NbAudioMixer mixer;
    const int voice = mixer.StartStream(*stream, false);
    const std::vector<float> out = Pull(mixer, 500);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_GT(ChannelPeak(out, 2, 0, 0, 150), 0.2); // two buffers of 100 frames played
    EXPECT_EQ(ChannelPeak(out, 2, 0, 200, 500), 0.0);
}

TEST(AudioMixer, UserStreamsRefuseBuffersWithoutAWholeFrameAndRatesOutOfRange)
{
    Feeder feeder { NbPcmFormat::Stereo16, { 0, 0 } };
    // A length must hold at least one whole frame (4 bytes for Stereo16, 1 for Mono8) and may not
    // exceed NbMaxStreamBufferBytes. A rate of zero, below zero or 100000000 is refused.
    struct Case {
        int Length;
        NbPcmFormat Format;
        int Rate;
        bool Accepted;
    } cases[] = {
        { 4, NbPcmFormat::Stereo16, 44100, true },
        { 3, NbPcmFormat::Stereo16, 44100, false },
        { 1, NbPcmFormat::Mono8, 8000, true },
        { 0, NbPcmFormat::Mono8, 8000, false },
        { -4, NbPcmFormat::Mono8, 8000, false },
        { NbMaxStreamBufferBytes, NbPcmFormat::Mono8, 8000, true },
        { NbMaxStreamBufferBytes + 1, NbPcmFormat::Mono8, 8000, false },
        { 400, NbPcmFormat::Mono16, 0, false },
        { 400, NbPcmFormat::Mono16, -44100, false },
        { 400, NbPcmFormat::Mono16, 100000000, false },
    };
    for (const Case& c : cases) {
        auto stream = NbAudioStream::CreateUser(&Feeder::Fill, &feeder, c.Length, c.Format, c.Rate);
        EXPECT_EQ(stream != nullptr, c.Accepted) << c.Length << " bytes at " << c.Rate;
    }
    // A null callback is refused even with a valid length, format and rate.
    EXPECT_EQ(
        NbAudioStream::CreateUser(nullptr, &feeder, 400, NbPcmFormat::Mono16, 44100), nullptr);
}
