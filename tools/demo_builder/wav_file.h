// Sounds for the demo game, made by code and written as WAV files (16-bit PCM, mono).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a WAV file holding the samples at the rate.
std::string BuildWav(const std::vector<int16_t>& samples, uint32_t rate);

// A two-tone chime that dies away, about 0.6 s.
std::vector<int16_t> SynthChime(uint32_t rate);
// A short, soft footstep: filtered noise with a quick decay, about 0.1 s.
std::vector<int16_t> SynthStep(uint32_t rate);
