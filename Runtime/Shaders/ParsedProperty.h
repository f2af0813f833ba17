#pragma once
// One declaration of a shader text's Properties block.

#include "Runtime/Shaders/ShaderTexturePropertyDefault.h"
#include "Runtime/Utilities/EngineString.h"

struct ParsedProperty
{
  enum Type { kColor = 0, kVector = 1, kFloat = 2, kRange = 3, kTexture = 4 };

  EngineString name;
  EngineString description;
  Type type = kFloat;
  float defaultValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // floats and ranges use the first
  float rangeMin = 0.0f, rangeMax = 0.0f;
  ShaderTexturePropertyDefault texture;
};
