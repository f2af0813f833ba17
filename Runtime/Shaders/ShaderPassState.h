#pragma once
// The render state a shader text sets up for its passes. The parser keeps a stack of
// these: every Category, SubShader and Pass block works on a copy of the enclosing
// one, so states written outside a pass hold for every pass inside.

#include <cstdint>
#include <map>
#include "Runtime/Shaders/ShaderChannelBindings.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/Utilities/EngineString.h"

typedef std::map<int, int> ShaderTagMap;   // tag id -> value id

struct ShaderPassState
{
  EngineString name;               // upper-cased
  int32_t zTest = 4;               // compare function; 0 off
  int32_t alphaTest = 0;
  ShaderFloatValue alphaTestReference;
  ShaderFloatValue shininess;
  int32_t cull = 2;                // 0 off, 1 front, 2 back
  bool zWrite = true;
  bool lighting = false;
  bool alphaToMask = false;
  int32_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
  int32_t blendOp = 0, blendOpAlpha = 0;
  int32_t colorMask = 15;          // R 8, G 4, B 2, A 1
  ShaderVectorValue color, diffuse, ambient, specular, emission;
  bool separateSpecular = false;
  ShaderFloatValue fogStart, fogEnd, fogDensity;
  ShaderVectorValue fogColor;
  int32_t fogMode = -1;            // -1 the global mode, 0 off, 1 linear, 2 exp, 3 exp2
  float offsetFactor = 0.0f, offsetUnits = 0.0f;
  int32_t colorMaterial = 0;       // 1 emission, 2 ambient and diffuse
  ShaderChannelBindings channels;
  ShaderTagMap tags;
  int32_t lod = 0;

  // The record every parse starts from: the fields above, colours (0, 0, 0, 1), and
  // fog read from the zentu_Fog* properties (looked up now).
  static ShaderPassState MakeDefault();
};

// Adds the pairs of from whose key is not in into yet.
void MergeShaderTags(ShaderTagMap& into, const ShaderTagMap& from);
