#pragma once
// One SetTexture of a pass. A combiner code packs scale (bits 24-31), first source
// (16-23), operation (8-15) and second source (0-7).

#include <cstdint>
#include "Runtime/GfxDevice/ShaderValues.h"

struct ParsedTextureStage
{
  enum { kDefaultColorCombiner = 0x01010000, kDefaultAlphaCombiner = 0x01050004 };

  int32_t textureProperty = -1;
  int32_t matrixProperty = -1;
  uint32_t colorCombiner = kDefaultColorCombiner;
  uint32_t alphaCombiner = kDefaultAlphaCombiner;
  ShaderVectorValue constantColor;
  bool hasConstantColor = false;
};
