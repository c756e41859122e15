// File and callback streams, converted to stereo float at the mix rate while they play.
#include "platform/audio/audio_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <sndfile.h>

namespace {

// Most frames one source read delivers; it sizes the file stream's interleaved scratch buffer and,
// at two floats a frame, the base class's Block.
constexpr size_t SourceBlockFrames = 1024;
// Source rates outside this range are refused by OpenFile and CreateUser, so Render's Phase step
// per output frame is always positive.
constexpr int MinStreamRate = 1000;
constexpr int MaxStreamRate = 384000;

// Turns NaN or infinite decoded values into silence, so one bad value cannot spread into every
// later sum of the mix.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

class NbFileAudioStream final : public NbAudioStream {
public:
    NbFileAudioStream(SNDFILE* file, const SF_INFO& info)
        : NbAudioStream(info.samplerate)
        , File(file)
        , Channels(info.channels)
        , Interleaved(SourceBlockFrames * static_cast<size_t>(info.channels))
    {
    }
    ~NbFileAudioStream() override { sf_close(File); }

protected:
    size_t ReadSource(float* stereo, size_t frames) override
    {
        // Interleaved holds only SourceBlockFrames frames of all channels, so a larger request is
        // cut to one block.
        frames = std::min(frames, SourceBlockFrames);
        const sf_count_t got
            = sf_readf_float(File, Interleaved.data(), static_cast<sf_count_t>(frames));
        // A read that yields no frames reports the end, and FetchSourceFrame then marks the source
        // ended.
        if (got <= 0)
            return 0;
        for (sf_count_t f = 0; f < got; ++f) {
            const float* in = Interleaved.data() + f * Channels;
            float* out = stereo + 2 * f;
            if (Channels == 2) {
                out[0] = Finite(in[0]);
                out[1] = Finite(in[1]);
            } else {
                // Mono, or more channels than two mixed down to one.
                float sum = 0.0f;
                for (int c = 0; c < Channels; ++c)
                    sum += Finite(in[c]);
                // Averages the channels: six channels whose values sum to 1.5 give 0.25 on both
                // sides.
                out[0] = out[1] = sum / static_cast<float>(Channels);
            }
        }
        return static_cast<size_t>(got);
    }
    void RewindSource() override { sf_seek(File, 0, SEEK_SET); }

private:
    SNDFILE* File;
    int Channels;
    std::vector<float> Interleaved;
};

class NbUserAudioStream final : public NbAudioStream {
public:
    NbUserAudioStream(
        NbAudioStreamCallback callback, void* user, int lengthBytes, NbPcmFormat format, int rate)
        : NbAudioStream(rate)
        , Callback(callback)
        , User(user)
        , Format(format)
        , Buffer(static_cast<size_t>(lengthBytes))
    {
    }

protected:
    size_t ReadSource(float* stereo, size_t frames) override
    {
        if (Ended)
            return 0;
        // The callback's whole buffer is converted at once; what does not fit now is kept
        // for the next read.
        if (PendingNext >= Pending.size() / 2) {
            // Cleared first so bytes the callback leaves unwritten convert to zero, which is
            // silence in each signed format.
            std::memset(Buffer.data(), 0, Buffer.size());
            // False ends the stream at once: this buffer is not converted, and the callback is not
            // called again until RewindSource clears Ended.
            if (!Callback(this, Buffer.data(), static_cast<int>(Buffer.size()), User)) {
                Ended = true;
                return 0;
            }
            Convert();
        }
        const size_t available = Pending.size() / 2 - PendingNext;
        const size_t n = std::min(frames, available);
        std::memcpy(stereo, Pending.data() + 2 * PendingNext, n * 2 * sizeof(float));
        PendingNext += n;
        return n;
    }
    void RewindSource() override
    {
        // Drops converted frames left from before, so the next read asks the callback afresh.
        Pending.clear();
        PendingNext = 0;
        Ended = false;
    }

private:
    void Convert()
    {
        const size_t frameBytes = PcmFrameBytes(Format);
        // Trailing bytes that make no whole frame are ignored: 1023 bytes of Stereo16 give 255
        // frames and drop the last 3 bytes.
        const size_t frames = Buffer.size() / frameBytes;
        const bool stereo = Format == NbPcmFormat::Stereo16 || Format == NbPcmFormat::Stereo8;
        const bool wide = Format == NbPcmFormat::Stereo16 || Format == NbPcmFormat::Mono16;
        const size_t values = stereo ? 2 : 1;
        Pending.resize(frames * 2);
        PendingNext = 0;
        for (size_t f = 0; f < frames; ++f) {
            float v[2];
            for (size_t c = 0; c < values; ++c) {
                const unsigned char* at = Buffer.data() + f * frameBytes + c * (wide ? 2 : 1);
                if (wide) {
                    int16_t s;
                    std::memcpy(&s, at, sizeof s);
                    v[c] = static_cast<float>(s) / 32768.0f;
                } else {
                    // Eight-bit data is read as signed, -128..127, and scaled like the 16-bit
                    // case.
                    v[c] = static_cast<float>(static_cast<int8_t>(*at)) / 128.0f;
                }
            }
            Pending[2 * f] = v[0];
            Pending[2 * f + 1] = stereo ? v[1] : v[0];
        }
    }

    NbAudioStreamCallback Callback;
    void* User;
    NbPcmFormat Format;
    std::vector<unsigned char> Buffer;
    std::vector<float> Pending;
    size_t PendingNext = 0;
    bool Ended = false;
};

} // namespace

size_t PcmFrameBytes(NbPcmFormat format)
{
    switch (format) {
    case NbPcmFormat::Stereo16:
        return 4;
    case NbPcmFormat::Stereo8:
    case NbPcmFormat::Mono16:
        return 2;
    case NbPcmFormat::Mono8:
        return 1;
    }
    return 1;
}

NbAudioStream::NbAudioStream(int rate)
    : Rate(rate)
    , Block(SourceBlockFrames * 2)
{
}

NbAudioStream::~NbAudioStream() = default;

std::unique_ptr<NbAudioStream> NbAudioStream::OpenFile(const std::string& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return nullptr;
    if (info.channels <= 0 || info.samplerate < MinStreamRate || info.samplerate > MaxStreamRate) {
        sf_close(file);
        return nullptr;
    }
    return std::make_unique<NbFileAudioStream>(file, info);
}

std::unique_ptr<NbAudioStream> NbAudioStream::CreateUser(
    NbAudioStreamCallback callback, void* user, int lengthBytes, NbPcmFormat format, int rate)
{
    if (callback == nullptr || rate < MinStreamRate || rate > MaxStreamRate)
        return nullptr;
    // The buffer must hold at least one whole frame, or Convert would produce nothing from a
    // callback call.
    if (lengthBytes < static_cast<int>(PcmFrameBytes(format))
        || lengthBytes > NbMaxStreamBufferBytes)
        return nullptr;
    return std::make_unique<NbUserAudioStream>(callback, user, lengthBytes, format, rate);
}

bool NbAudioStream::FetchSourceFrame(float frame[2])
{
    // Refills the read-ahead block once it is consumed; after a read returns nothing, SourceEnded
    // keeps ReadSource, and so a user callback, from being called again until Restart.
    if (BlockNext >= BlockFrames) {
        if (SourceEnded)
            return false;
        BlockFrames = ReadSource(Block.data(), SourceBlockFrames);
        BlockNext = 0;
        if (BlockFrames == 0) {
            SourceEnded = true;
            return false;
        }
    }
    frame[0] = Block[2 * BlockNext];
    frame[1] = Block[2 * BlockNext + 1];
    ++BlockNext;
    return true;
}

size_t NbAudioStream::Render(float* stereo, size_t frames)
{
    if (!Primed) {
        Primed = true;
        // A source with no frames finishes on the first call, which then writes nothing.
        if (!FetchSourceFrame(A)) {
            Finished = true;
        } else {
            HaveB = FetchSourceFrame(B);
            Phase = 0;
        }
    }
    size_t done = 0;
    while (done < frames && !Finished) {
        // Phase stays below the mix rate, so t runs from 0 up to just under 1 on the way from A to
        // B.
        const float t = static_cast<float>(Phase) / NbAudioMixRate;
        const float* b = HaveB ? B : A;
        stereo[2 * done] = A[0] + (b[0] - A[0]) * t;
        stereo[2 * done + 1] = A[1] + (b[1] - A[1]) * t;
        ++done;
        // Each output frame moves Rate / mix rate source frames on: at half the mix rate Phase
        // goes 0, half, then wraps with B moved into A, so each source frame yields itself and the
        // midpoint; at twice the mix rate the inner loop runs twice, skipping a frame.
        Phase += Rate;
        while (Phase >= NbAudioMixRate) {
            Phase -= NbAudioMixRate;
            // No frame is left after A, which has already been written, so the stream ends here.
            if (!HaveB) {
                Finished = true;
                break;
            }
            A[0] = B[0];
            A[1] = B[1];
            HaveB = FetchSourceFrame(B);
        }
    }
    return done;
}

void NbAudioStream::Restart()
{
    // Rewinds the source, then clears the read-ahead and interpolation so the next Render primes
    // from the first frame again.
    RewindSource();
    BlockFrames = BlockNext = 0;
    SourceEnded = false;
    Primed = Finished = HaveB = false;
    Phase = 0;
}
