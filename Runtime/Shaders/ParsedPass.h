#pragma once
// One pass of a parsed subshader: a normal pass with its render state, texture stages
// and programs; a UsePass naming a pass of another shader; or a GrabPass.

#include <memory>
#include <vector>
#include "Runtime/Shaders/ParsedProgram.h"
#include "Runtime/Shaders/ParsedTextureStage.h"
#include "Runtime/Shaders/ShaderPassState.h"

struct ParsedPass
{
  enum Kind { kNormal = 0, kUsePass = 1, kGrabPass = 2 };
  enum { kVertexSlot = 0, kFragmentSlot = 1, kSlotCount = 2 };

  Kind kind = kNormal;
  // Normal pass.
  ShaderPassState state;
  std::vector<ParsedTextureStage> stages;
  std::unique_ptr<ParsedProgram> programs[kSlotCount];
  // UsePass: "shader name/PASS NAME".
  EngineString usePassPath;
  // GrabPass (the name upper-cased).
  EngineString grabName;
  EngineString grabTextureName;
  ShaderTagMap grabTags;
};
