#pragma once
// Texture-stage combiners of the OpenGL device: the packed combiner words of a pass
// turned into texture-environment calls (combine, dot3, combine3 and combine4).
//
// Word: bits 0-1 source B, 2-7 operand B, 8-15 the operation (bit 15 marks the
// three-argument form: 8-9 source C, 11 operand C, 13-14 the function), 16-17
// source A, 18-23 operand A, 24-31 the scale.

#include <cstdint>
#include "Runtime/Math/Vector4.h"

struct TextureUnitStateGL;
struct TexEnvBinding;

enum : uint32_t
{
  kCombinerThreeArguments = 1u << 15,
  // MODULATE (texture, previous), scale 1.
  kCombinerModulateTexturePrevious = (1u << 24) | (1u << 16) | (1u << 8)
};

struct TextureCombinersGL
{
  int count = 0;
  const TexEnvBinding* stages = nullptr;   // the pass's, not owned; null for bare words
  uint32_t colorWords[16] = {};
  uint32_t alphaWords[16] = {};
  Vector4f constantColors[16];
};

bool IsCombinerWordSupportedGL(uint32_t word);
// Null when the device has too few units or a colour word cannot be set up.
struct TextureCombinersBase;
TextureCombinersBase* MakeTextureCombinersGL(int count, const uint32_t* colorWords, const uint32_t* alphaWords,
                                             const Vector4f* constantColors = nullptr);
// The pass's stages (kept by pointer); null when a stage cannot be set up here.
TextureCombinersBase* MakeTextureCombinersFromStagesGL(int count, const TexEnvBinding* stages, const class PropertySheet* sheet);
// The unit is the active one; only words that differ from its cache are sent.
void ApplyUnitCombinersGL(TextureUnitStateGL& unit, uint32_t colorWord, uint32_t alphaWord);
