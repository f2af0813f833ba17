#pragma once
// The per-draw copies of the particles' colours and sizes that the draw-time modules
// change, and the texture-sheet frames (only with the sheet module on).

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ParticleRenderArrays
{
  dynamic_array<ColorRGBA32> colors{kMemParticles};
  dynamic_array<float> sizes{kMemParticles};
  dynamic_array<float> frames{kMemParticles};
  bool hasFrames = false;
};
