// Streams: sound produced while it plays instead of decoded up front, either read from a
// file or handed over by a callback in PCM buffers. Either way the mixer sees stereo float
// at the mix rate.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_format.h"

class NbAudioStream;

// Fills `buffer` (`length` bytes in the stream's PCM format) with the next sound; false
// ends the stream and what the call wrote is not played. Called on the audio thread,
// under the audio lock, whenever the mixer needs more.
using NbAudioStreamCallback = bool (*)(NbAudioStream* stream, void* buffer, int length, void* user);

class NbAudioStream {
public:
    virtual ~NbAudioStream();
    NbAudioStream(const NbAudioStream&) = delete;
    NbAudioStream& operator=(const NbAudioStream&) = delete;

    // A sound file on disk, decoded as it plays. Null when the file does not open or is no
    // sound file libsndfile reads.
    static std::unique_ptr<NbAudioStream> OpenFile(const std::string& path);
    // A stream fed by `callback` in buffers of `lengthBytes` at `rate` frames a second.
    // Null when the length holds no whole frame or exceeds NbMaxStreamBufferBytes, or the
    // rate is out of range.
    static std::unique_ptr<NbAudioStream> CreateUser(
        NbAudioStreamCallback callback, void* user, int lengthBytes, NbPcmFormat format, int rate);

    // Writes up to `frames` stereo frames at the mix rate to `stereo`; fewer means the
    // stream has ended.
    size_t Render(float* stereo, size_t frames);
    // Back to the beginning, ready to play again.
    void Restart();

    int SourceRate() const { return Rate; }

protected:
    explicit NbAudioStream(int rate);
    // Up to `frames` stereo frames at the stream's own rate; 0 at the end.
    virtual size_t ReadSource(float* stereo, size_t frames) = 0;
    virtual void RewindSource() = 0;

private:
    bool FetchSourceFrame(float frame[2]);

    int Rate;
    std::vector<float> Block; // source frames read ahead, stereo
    size_t BlockFrames = 0;
    size_t BlockNext = 0;
    bool SourceEnded = false;
    // Linear interpolation between source frames A and B, Phase / mix rate of the way.
    bool Primed = false;
    bool Finished = false;
    bool HaveB = false;
    float A[2] = { 0, 0 };
    float B[2] = { 0, 0 };
    long Phase = 0;
};

// The largest buffer a user stream may ask its callback to fill.
inline constexpr int NbMaxStreamBufferBytes = 1 << 20;
