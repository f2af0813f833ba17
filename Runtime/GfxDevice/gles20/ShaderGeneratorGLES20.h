#pragma once
// GLSL ES text for draws without a program of their own: the fixed-function state of
// a draw as a key, one vertex and one fragment shader text per key, and the three
// orderings the device's caches use (whole key to program, vertex part to vertex
// shader, fragment part to fragment shader).

#include "Runtime/Utilities/EngineString.h"
#include <cstdint>

enum { kMaxFixedFunctionStagesGLES20 = 8 };

struct FixedFunctionStateGLES20
{
  FixedFunctionStateGLES20();

  // Packed combiner words: bits 0-1 source B, 2-7 its modifier, 8-15 the operation
  // (bit 15: three operands, 8-9 source C, 11-12 its selector, 13-14 the function),
  // 16-17 source A, 18-23 its modifier, 24-31 the scale.
  int32_t colorCombiners[kMaxFixedFunctionStagesGLES20];
  int32_t alphaCombiners[kMaxFixedFunctionStagesGLES20];
  uint8_t texCoordIsCube[kMaxFixedFunctionStagesGLES20];
  // 0 none, 1 sphere map, 2 object linear, 3 eye linear, 4 cube reflection, 5 cube normal.
  int32_t texGenModes[kMaxFixedFunctionStagesGLES20];
  int32_t textureCount;   // stages in use; only these take part anywhere
  uint8_t lightingEnabled;
  uint8_t specularEnabled;
  uint8_t onlyDirectionalLights;
  int8_t lightCount;
  int8_t fogMode;         // 0 off, 1 linear, 2 exp, 3 exp2
  int8_t alphaTestFunction;   // compare function; 0 none
  uint8_t useUniformColor;    // vertex colour from _glesFFColor
  uint8_t colorMaterialAmbientDiffuse;
  uint8_t colorMaterialEmission;
};

EngineString GenerateVertexShaderGLES20(const FixedFunctionStateGLES20& state);
EngineString GenerateFragmentShaderGLES20(const FixedFunctionStateGLES20& state);

// Strict less-than orderings.
struct CompareFixedFunctionKey
{
  bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};
struct CompareFixedFunctionVertexKey
{
  bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};
struct CompareFixedFunctionFragmentKey
{
  bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const;
};
