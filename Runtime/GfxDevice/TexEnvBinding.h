#pragma once
// One fixed-function texture stage of a pass, as the device's combiners read it.

#include <cstdint>
#include "Runtime/GfxDevice/ShaderValues.h"

class PropertySheet;
class TexEnv;

struct TexEnvBinding
{
  int32_t textureName = -1;     // texture property id
  int32_t matrixName = -1;      // texture-matrix property id, -1 none
  uint32_t colorCombiner = 0x01010000;
  uint32_t alphaCombiner = 0x01050004;
  ShaderVectorValue constantColor;
  bool hasConstantColor = false;

  // The stage's environment (any dimension); a named texture matrix is set on it.
  TexEnv* GetTexEnv(const PropertySheet* sheet) const;
  void GetDimensionAndTexGen(const PropertySheet* sheet, int& dimension, int& texGen) const;
};
