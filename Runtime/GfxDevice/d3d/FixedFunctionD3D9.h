#pragma once
// The fixed-function state block of the Direct3D 9 device and its two per-draw paths:
// Direct3D 9's own pipeline (lights, material, texture stages) and the generated
// vertex shaders fed through the constant cache.

#include <cstdint>
#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d/FixedFunctionShadersD3D9.h"
#include "Runtime/Math/Matrix4x4.h"

class ShaderConstantCacheD3D9;

struct FixedFunctionStateD3D9
{
  // Copies of the lights with view-space position and spot direction.
  GfxVertexLight lights[8];
  // Direct3D 9 order: diffuse, ambient, specular, emissive.
  float diffuse[4] = {}, ambient[4] = {}, specular[4] = {}, emissive[4] = {};
  float power = 0.0f;
  float ambientColor[4] = {}, ambientClamped[4] = {};
  int lightCount = 0;
  uint32_t projectedTextures = 0;
  int normalizationMode = -1;
  Matrix4x4f textureMatrices[8];
  bool resetPending = true;
  FixedFunctionStateD3D9();
};

struct AppliedFixedFunctionState
{
  uint64_t key = 0;
  float ambient[4] = {-1, -1, -1, -1};
  int lightCount = 0;
  IDirect3DVertexShader9* vertexShader = nullptr;
  uint32_t shaderFlags = 0;   // the generated shader's, while vertexShader is one
  // The shader path's c0-c7 as last built (projection x model-view transposed, then
  // the model-view) and the device projection they came from: unchanged matrices
  // are not multiplied again.
  bool transformsKnown = false;
  uint32_t transformsStamp = 0;   // the constant cache's stamp when it last held them
  float transforms[32];
  float transformsProjection[16];
  void Invalidate() { *this = AppliedFixedFunctionState(); }
};

// What the per-draw steps read of the device's matrices.
struct FixedFunctionMatricesD3D9
{
  const Matrix4x4f& world;
  const Matrix4x4f& modelView;
  const Matrix4x4f& deviceProjection;   // as the device keeps it
  const Matrix4x4f& projectionSent;     // as Direct3D 9's projection transform gets it
};

uint32_t ColorToD3DColor(const float color[4]);

void ResetFixedFunctionDeviceState(IDirect3DDevice9* device, const FixedFunctionMatricesD3D9& matrices, FixedFunctionStateD3D9& state);
void ApplyFixedFunctionDirect3D(IDirect3DDevice9* device, const FixedFunctionMatricesD3D9& matrices, FixedFunctionKeyD3D9 key,
                                FixedFunctionStateD3D9& state, AppliedFixedFunctionState& applied, bool vertexProgramActive, bool immediateMode);
// May set the key's light-kind bits.
void ApplyFixedFunctionShaderPath(IDirect3DDevice9* device, const FixedFunctionMatricesD3D9& matrices, FixedFunctionKeyD3D9& key,
                                  FixedFunctionStateD3D9& state, AppliedFixedFunctionState& applied, ShaderConstantCacheD3D9& constants,
                                  bool vertexProgramActive);
// The light registers c60 onward, sorted spot, directional, point, other; counts per kind
// (i0-i3) and c48. Returns the number of registers written into out (4 per light).
int BuildLightRegisters(const FixedFunctionStateD3D9& state, float out[8 * 16], int32_t counts[4][4], float firsts[4]);
