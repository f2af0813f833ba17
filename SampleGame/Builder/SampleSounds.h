#pragma once
// The sample game's sounds, made by the build from nothing but arithmetic: a
// bell-like chime (WAV, 16-bit mono), a soft ambience (Ogg Vorbis, stereo) and
// a short tune the builder composes as a four-channel MOD.
#include <cstdint>
#include <string>
#include <vector>

// kind: "chime", "ambience" or "tune". False for any other kind.
bool MakeSampleSound(const std::string& kind, std::vector<std::uint8_t>& file, int& type, int& format);
