#pragma once
// Ogg Vorbis (VBR) of interleaved float samples in [-1, 1], for the sample game's
// sounds and the audio tests' fixtures.
#include <cstdint>
#include <vector>

std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate, float quality, int serial);
