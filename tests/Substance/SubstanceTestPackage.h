#pragma once
// A small package of our format and a clock the tests move, shared by the tests and
// the fuzz target's seeds.
#include <atomic>
#include <cstdint>
#include <vector>
#include "Platform/ProceduralEngine/ProceduralEngine.h"

namespace substance_test
{
  inline std::atomic<double>& ClockNow()
  {
    static std::atomic<double> now{0.0};
    return now;
  }
  inline double Clock() { return ClockNow().load(); }

  // Input UIDs of the test package; output UIDs 100 (solid colour of "Color") and
  // 101 (noise seeded by "$randomseed").
  enum : uint32_t { kColorUID = 1, kSeedUID = 2, kSizeUID = 3, kModeUID = 4, kSolidUID = 100, kNoiseUID = 101 };

  inline std::vector<uint8_t> TestPackage(uint32_t sizeLog2 = 2)
  {
    const SubstancePackageInput inputs[] = {
      {kColorUID, kSubstanceFloat4, "Color", {1, 0, 0, 1}},
      {kSeedUID, kSubstanceInt1, "$randomseed", {7, 0, 0, 0}},
      {kSizeUID, kSubstanceInt2, "$outputsize", {float(sizeLog2), float(sizeLog2), 0, 0}},
      {kModeUID, kSubstanceInt1, "Mode", {0, 0, 0, 0}},
    };
    const SubstancePackageOutput outputs[] = {
      {kSolidUID, kSubstanceSolid, sizeLog2, sizeLog2, kColorUID, 0, {0, 0, 0, 1}},
      {kNoiseUID, kSubstanceNoise, sizeLog2, sizeLog2, 0, 0, {1, 1, 1, 1}},
    };
    std::vector<uint8_t> bytes(substanceWritePackage(inputs, 4, outputs, 2, nullptr));
    substanceWritePackage(inputs, 4, outputs, 2, bytes.data());
    return bytes;
  }
}

