// Sound fixtures for the audio tests, encoded by libsndfile in memory, and measurements of
// what the mixer produces.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Interleaved frames of a sine: `amplitudes` gives the level of each channel.
std::vector<float> SineFrames(
    double hertz, const std::vector<float>& amplitudes, int frames, int rate);
// `frames` frames of `value` on one channel.
std::vector<float> ConstantFrames(float value, int frames);

// The bytes of a sound file in libsndfile's `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...).
std::string EncodeSound(const std::vector<float>& interleaved, int channels, int rate, int format);
// A mono 16-bit WAV at 44100 Hz of `frames` frames of `value`.
std::string ConstantWav(float value, int frames);

// Measurements over frames [from, to) of interleaved data.
double ChannelRms(
    const std::vector<float>& data, int channels, int channel, size_t from, size_t to);
double ChannelPeak(
    const std::vector<float>& data, int channels, int channel, size_t from, size_t to);
// Frequency from the rising zero crossings of one channel.
double ChannelHertz(const std::vector<float>& data, int channels, int channel, int rate);
