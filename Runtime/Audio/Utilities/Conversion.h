#pragma once
// Samples between scripts' floats and a clip's PCM format (1 PCM8, 2 PCM16,
// 3 PCM24, 4 PCM32, 5 float). Floats to integers truncate toward zero, are
// clamped to the format's range (1.0 gives the largest value) and NaN gives 0.
// PCM24 is read but never written. False: the format is not one of these
// (reading logs the refusal).
#include <cstddef>

bool ConvertFloatsToPCM(const float* in, std::size_t samples, int format, void* out);
bool ConvertPCMToFloats(const void* in, std::size_t samples, int format, float* out);
