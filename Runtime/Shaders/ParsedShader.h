#pragma once
// The parse tree of one shader text, which the runtime shader is built from.

#include <memory>
#include <utility>
#include <vector>
#include "Runtime/Shaders/ParsedProperty.h"
#include "Runtime/Shaders/ParsedSubShader.h"

struct ParsedShader
{
  struct Dependency { EngineString name; EngineString shaderName; };

  std::vector<ParsedProperty> properties;
  std::vector<std::unique_ptr<ParsedSubShader> > subShaders;
  EngineString name;
  EngineString fallbackName;
  std::vector<Dependency> dependencies;
  bool fallbackOff = false;
};
