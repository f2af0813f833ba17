#pragma once
// One SubShader of a parsed shader.

#include <memory>
#include <vector>
#include "Runtime/Shaders/ParsedPass.h"

struct ParsedSubShader
{
  std::vector<std::unique_ptr<ParsedPass> > passes;
  ShaderTagMap tags;
  int32_t lod = 0;
};
