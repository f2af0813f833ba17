#pragma once
// The fixed-function state block of the Direct3D 9 device and its two per-draw paths:
// Direct3D 9's own pipeline (lights, material, texture stages) and the generated
// vertex shaders fed through the constant cache.

#include <cstdint>
#include <cstring>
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
  uint32_t transformsGeneration = 0;   // the device's matrix generation they were built from
  float transforms[32];
  float transformsProjection[16];
  // The last step left nothing to redo but the world transform (no lights, normal
  // matrix or texture units), as of this matrix generation and constant-cache stamp.
  bool repeatable = false;
  uint32_t repeatGeneration = 0, repeatStamp = 0;
  // Whether Direct3D 9's own pipeline state is what key and light count say: after an
  // invalidation (the generated-shader path drew meanwhile) it is sent again whole.
  bool pipelineKnown = false;
  void Invalidate() { *this = AppliedFixedFunctionState(); }
};

// What the per-draw steps read of the device's matrices.
struct FixedFunctionMatricesD3D9
{
  const Matrix4x4f& world;
  const Matrix4x4f& modelView;
  const Matrix4x4f& deviceProjection;   // as the device keeps it
  const Matrix4x4f& projectionSent;     // as Direct3D 9's projection transform gets it
  uint32_t generation;                  // moves whenever one of the matrices may have changed
};

// The shader path's step for this draw would only send the world transform again.
inline bool IsFixedFunctionShaderPathRepeat(FixedFunctionKeyD3D9 key, const AppliedFixedFunctionState& applied, uint32_t generation,
                                            uint32_t constantStamp)
{
  return applied.repeatable && key == applied.key && applied.repeatGeneration == generation && applied.repeatStamp == constantStamp;
}

// Clamped to [0, 1], rounded, packed as ARGB (called per draw: four channels at once).
inline uint32_t ColorToD3DColor(const float color[4])
{
  typedef float Float4 __attribute__((vector_size(16)));
  typedef int32_t Int4 __attribute__((vector_size(16)));
  Float4 v;
  memcpy(&v, color, sizeof(v));
  // Blue, green, red, alpha: the packed bytes then read as ARGB. A NaN channel gives 0.
#if defined(__clang__)
  v = __builtin_shufflevector(v, v, 2, 1, 0, 3);
#else
  v = __builtin_shuffle(v, Int4{2, 1, 0, 3});
#endif
  const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f}, one = {1.0f, 1.0f, 1.0f, 1.0f};
#if defined(__SSE2__)
  // The compiler's own forms of the SSE2 instructions (no library header).
  typedef short Short8 __attribute__((vector_size(16)));
  typedef char Char16 __attribute__((vector_size(16)));
  v = __builtin_ia32_minps(__builtin_ia32_maxps(v, zero), one);
  const Int4 c = __builtin_ia32_cvttps2dq(v * 255.0f + 0.5f);
  const Short8 words = __builtin_ia32_packssdw128(c, c);
  const Char16 bytes = __builtin_ia32_packuswb128(words, words);
  uint32_t packed;
  memcpy(&packed, &bytes, sizeof(packed));
  return packed;
#else
  v = v > zero ? v : zero;
  v = v < one ? v : one;
  const Int4 c = __builtin_convertvector(v * 255.0f + 0.5f, Int4);
  return uint32_t(c[3]) << 24 | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[0]);
#endif
}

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
