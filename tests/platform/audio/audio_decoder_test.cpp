/*
 * Sounds are encoded through libsndfile fixtures and decoded by DecodeAudioSample, then checked
 * for channel count, frame count at NbAudioMixRate, sine pitch and RMS level. Other tests cover
 * bytes that must decode to nullptr, a truncated data chunk, non-finite floats turning to zero,
 * and ResampleToMixRate's interpolation at half, double and equal rates. A ten-minute 16-bit
 * stereo WAV written by hand checks exact sample values and that the decoded data takes no more
 * bytes than the file's own samples.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_format.h"
#include "tests/support/sound_fixtures.h"

namespace {

// Format is a libsndfile type and encoding mask. The file's channel count comes from
// Amplitudes.size(), which may differ from ExpectedChannels when channels are mixed down.
struct DecodeCase {
    const char* Name;
    int Format;
    int Rate;
    std::vector<float> Amplitudes; // one per channel of the file
    int ExpectedChannels;
    std::vector<float> ExpectedAmplitudes; // per decoded channel
    double Tolerance; // relative, on the level
};

} // namespace

TEST(AudioDecoder, DecodesEachFormatToTheMixRateKeepingLengthPitchAndLevel)
{
    const DecodeCase cases[] = {
        { "wav 16-bit mono 44100", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, { 0.5f }, 1, { 0.5f },
            0.01 },
        { "wav 16-bit stereo 22050", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, { 0.5f, 0.25f }, 2,
            { 0.5f, 0.25f }, 0.02 },
        { "wav float mono 48000", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, { 0.8f }, 1, { 0.8f },
            0.02 },
        { "wav unsigned 8-bit mono 11025", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, { 0.5f }, 1,
            { 0.5f }, 0.05 },
        { "ogg vorbis mono 44100", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, { 0.5f }, 1, { 0.5f },
            0.05 },
        { "ogg vorbis stereo 22050", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, { 0.5f, 0.25f }, 2,
            { 0.5f, 0.25f }, 0.05 },
        // More than two channels are mixed down to one.
        { "wav 16-bit four channels", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100,
            { 0.4f, 0.4f, 0.4f, 0.4f }, 1, { 0.4f }, 0.02 },
    };
    constexpr double Hertz = 441.0;
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case lasts half a second at its own rate, for example 11025 frames at 22050. After
        // resampling it should hold NbAudioMixRate/2 frames, within 0.002 of the mix rate.
        const int frames = c.Rate / 2; // half a second
        const std::string bytes = EncodeSound(SineFrames(Hertz, c.Amplitudes, frames, c.Rate),
            static_cast<int>(c.Amplitudes.size()), c.Rate, c.Format);
        auto sample = DecodeAudioSample(bytes.data(), bytes.size());
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(sample->Channels, c.ExpectedChannels);
        EXPECT_NEAR(
            static_cast<double>(sample->Frames()), NbAudioMixRate / 2.0, NbAudioMixRate * 0.002);
        for (int ch = 0; ch < c.ExpectedChannels; ++ch) {
            EXPECT_NEAR(
                ChannelHertz(sample->Floats(), sample->Channels, ch, NbAudioMixRate), Hertz, 2.0);
            const double rms
                = ChannelRms(sample->Floats(), sample->Channels, ch, 0, sample->Frames());
            // A sine of amplitude A has RMS A/√2. For example, 0.5 gives about 0.3536, and
            // tolerance 0.01 allows ±0.0035.
            const double expected = c.ExpectedAmplitudes[ch] / std::sqrt(2.0);
            EXPECT_NEAR(rms, expected, expected * c.Tolerance) << "channel " << ch;
        }
    }
}

TEST(AudioDecoder, RefusesBytesThatHoldNoSound)
{
    const std::string wav = ConstantWav(0.5f, 1000);
    const std::string noFrames = EncodeSound({}, 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string noise(4096, '\0');
    // The noise is a fixed deterministic byte pattern, so this case repeats exactly on each run.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string ogg = EncodeSound(
        SineFrames(441.0, { 0.5f }, 4410, 44100), 1, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    std::string badRate = wav;
    // In a canonical WAV header, bytes 24–27 follow the 12-byte RIFF header, the 8-byte chunk head
    // and the 2-byte format and channel fields.
    badRate[24] = badRate[25] = badRate[26] = badRate[27] = 0; // sample rate 0 in the format chunk
    struct Case {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        { "empty", "" },
        { "riff tag only", "RIFF" },
        { "header cut inside the format chunk", wav.substr(0, 30) },
        { "no frames", noFrames },
        { "noise", noise },
        { "sample rate zero", badRate },
        { "ogg cut inside its headers", ogg.substr(0, 100) },
        { "ogg cut after its first page", ogg.substr(0, 200) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeAudioSample(c.Bytes.data(), c.Bytes.size()), nullptr) << c.Name;
    // A null pointer must be refused even with a nonzero size.
    EXPECT_EQ(DecodeAudioSample(nullptr, 10), nullptr);
}

TEST(AudioDecoder, TruncatedDataDecodesOnlyTheFramesPresent)
{
    // The header still announces 1000 frames; only 200 remain after it.
    const std::string wav = ConstantWav(0.5f, 1000);
    // The 44 header bytes are kept, plus 200 mono 16-bit frames of 2 bytes each, making 444 bytes.
    const std::string cut = wav.substr(0, 44 + 200 * 2);
    auto sample = DecodeAudioSample(cut.data(), cut.size());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->Frames(), 200u);
    EXPECT_NEAR(ChannelPeak(sample->Floats(), 1, 0, 0, 200), 0.5, 0.001);
}

TEST(AudioDecoder, NonFiniteValuesOfAFloatFileBecomeSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = { 0.25f, nan, inf, -inf, -0.25f };
    const std::string bytes = EncodeSound(values, 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    auto sample = DecodeAudioSample(bytes.data(), bytes.size());
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->Data.size(), values.size());
    // Each of NaN, +inf and -inf becomes 0, while the finite ±0.25 keep their value and place.
    EXPECT_EQ(sample->Floats(), (std::vector<float> { 0.25f, 0.0f, 0.0f, 0.0f, -0.25f }));
}

TEST(AudioDecoder, ResamplingInterpolatesBetweenSourceFramesAndStopsAtTheLast)
{
    // A ramp at half the mix rate: every other output frame is a source frame, the ones
    // between are midpoints, and nothing is invented past the last source frame.
    const std::vector<float> ramp = { 0.0f, 0.2f, 0.4f, 0.6f };
    // At half the mix rate each source step yields two output frames, so 4 source frames give
    // 2*(4-1)+1 = 7. There is no extrapolated frame after 0.6.
    const std::vector<float> up = ResampleToMixRate(ramp, 1, NbAudioMixRate / 2);
    const std::vector<float> expected = { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f };
    ASSERT_EQ(up.size(), expected.size());
    for (size_t i = 0; i < up.size(); ++i)
        EXPECT_NEAR(up[i], expected[i], 1e-6) << i;

    // Stereo at twice the mix rate keeps every other frame and its channel order.
    const std::vector<float> stereo = { 1, -1, 2, -2, 3, -3, 4, -4, 5, -5 };
    // At double the rate output frame j takes source frame 2j. Frames 0, 2 and 4 of the five give
    // three frames, with left and right kept in order.
    EXPECT_EQ(ResampleToMixRate(stereo, 2, NbAudioMixRate * 2),
        (std::vector<float> { 1, -1, 3, -3, 5, -5 }));
    EXPECT_EQ(ResampleToMixRate(stereo, 2, NbAudioMixRate), stereo);
}

TEST(AudioDecoder, TenMinutesOfStereoMusicLoadAndCostTheirSixteenBitSize)
{
    // A 16-bit stereo WAV of ten minutes at the mix rate, written by hand (a library writer
    // would need it as floats first, twice the memory).
    constexpr uint32_t Frames = 10 * 60 * NbAudioMixRate;
    constexpr uint32_t DataBytes = Frames * 2 * 2;
    auto put32 = [](std::string& out, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    auto put16 = [](std::string& out, uint16_t value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>(value >> 8));
    };
    std::string wav = "RIFF";
    // The RIFF size counts "WAVE" (4), the fmt chunk head and body (8+16) and the data chunk head
    // (8), which is 36, plus the data.
    put32(wav, 36 + DataBytes);
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 2);
    put32(wav, NbAudioMixRate);
    // The byte rate is rate × 4 and the block align is 4, since one frame is two 16-bit samples.
    put32(wav, NbAudioMixRate * 4);
    put16(wav, 4);
    put16(wav, 16);
    wav += "data";
    put32(wav, DataBytes);
    const size_t header = wav.size();
    wav.resize(header + DataBytes);
    // Left a rising saw, right its mirror: every value is known.
    auto left = [](uint32_t frame) { return static_cast<int16_t>((frame * 7) % 65536 - 32768); };
    for (uint32_t f = 0; f < Frames; ++f) {
        const int16_t l = left(f);
        const int16_t r = static_cast<int16_t>(-1 - l);
        std::memcpy(&wav[header + f * 4], &l, 2);
        std::memcpy(&wav[header + f * 4 + 2], &r, 2);
    }

    auto sample = DecodeAudioSample(wav.data(), wav.size());
    // The source is released before any check, so the sample's values cannot come from the file's
    // buffer.
    wav = std::string();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->Channels, 2);
    ASSERT_EQ(sample->Frames(), Frames);
    // Capacity rather than size is measured, so reserved slack counts too. This holds each stored
    // sample to 2 bytes at most.
    EXPECT_LE(sample->Data.capacity() * sizeof(sample->Data[0]), size_t { DataBytes })
        << "no more than the file's own 16-bit samples";
    // The checked frames are the first two, 4681 where left is -1 and right 0, the middle, and the
    // last.
    for (uint32_t f : { 0u, 1u, 4681u, Frames / 2, Frames - 1 }) {
        EXPECT_EQ(sample->Data[2 * f], left(f)) << f;
        EXPECT_EQ(sample->Data[2 * f + 1], -1 - left(f)) << f;
    }
}
