#pragma once
// What a texture property declares besides its name: the texture it starts with and
// how its coordinates are made.

#include <cstdint>
#include "Runtime/Utilities/EngineString.h"

struct ShaderTexturePropertyDefault
{
  EngineString matrixName;        // texture matrix property; empty for none
  EngineString defaultName;       // "white", "bump", ...
  int32_t dimension = 5;          // 1 1D, 2 2D, 3 3D, 4 cube, 5 any
  int32_t texGenMode = 0;         // 0 none .. 5 cube normal
};
