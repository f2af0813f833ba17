/*
 * Builds the state a parse starts from, and merges tag maps so that existing entries win.
 */
#include "Runtime/Shaders/ShaderPassState.h"
#include "Runtime/GfxDevice/FastPropertyName.h"

namespace
{
ShaderVectorValue OpaqueBlack()
{
  ShaderVectorValue v;
  v.components[3].SetLiteral(1.0f);
  return v;
}
}

ShaderPassState ShaderPassState::MakeDefault()
{
  ShaderPassState state;
  state.color = state.diffuse = state.ambient = state.specular = state.emission = OpaqueBlack();
  // Fog refers to properties by index instead of holding literal numbers.
  state.fogStart.SetProperty(FastPropertyName("zentu_FogStart").index);
  state.fogEnd.SetProperty(FastPropertyName("zentu_FogEnd").index);
  state.fogDensity.SetProperty(FastPropertyName("zentu_FogDensity").index);
  state.fogColor.propertyID = FastPropertyName("zentu_FogColor").index;
  return state;
}

void MergeShaderTags(ShaderTagMap& into, const ShaderTagMap& from)
{
  // insert leaves a present key alone: {1:5} merged from {1:7, 2:3} gives {1:5, 2:3}.
  for (const auto& pair : from)
    into.insert(pair);
}
