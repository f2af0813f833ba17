#pragma once
// Fixed-function vertex processing as generated vs_2_0 shaders: the device's 64-bit
// fixed-function key picks fragments of a fixed library, which are linked into one
// program (inputs numbered, linked values and temporaries given registers), assembled
// and cached per key for the life of the device.

#include <cstdint>
#include <string>
#include "Platform/Direct3D9/D3D9Interfaces.h"

typedef uint64_t FixedFunctionKeyD3D9;

// The key's fields.
namespace FixedFunctionKey
{
constexpr int kColorMaterialShift = 40, kUnitCountShift = 43;
constexpr uint64_t kVertexColor = 1ull << 47, kLighting = 1ull << 48, kSpecular = 1ull << 49;
constexpr uint64_t kSpotLights = 1ull << 50, kDirectionalLights = 1ull << 51, kPointLights = 1ull << 52;
constexpr uint64_t kLightKinds = kSpotLights | kDirectionalLights | kPointLights;
constexpr uint64_t kNormalize = 1ull << 53;
inline int MatrixMode(uint64_t key, int unit) { return int(key >> (2 * unit)) & 3; }
inline int TexCoordSource(uint64_t key, int unit) { return int(key >> (16 + 3 * unit)) & 7; }
inline int ColorMaterial(uint64_t key) { return int(key >> kColorMaterialShift) & 7; }
inline int UnitCount(uint64_t key) { return int(key >> kUnitCountShift) & 15; }
inline uint64_t WithMatrixMode(uint64_t key, int unit, int mode)
{
  return (key & ~(3ull << (2 * unit))) | uint64_t(mode & 3) << (2 * unit);
}
inline uint64_t WithTexCoordSource(uint64_t key, int unit, int source)
{
  return (key & ~(7ull << (16 + 3 * unit))) | uint64_t(source & 7) << (16 + 3 * unit);
}
inline uint64_t WithColorMaterial(uint64_t key, int mode)
{
  return (key & ~(7ull << kColorMaterialShift)) | uint64_t(mode & 7) << kColorMaterialShift;
}
inline uint64_t WithUnitCount(uint64_t key, int count)
{
  return (key & ~(15ull << kUnitCountShift)) | uint64_t(count & 15) << kUnitCountShift;
}
inline uint64_t WithBit(uint64_t key, uint64_t bit, bool on) { return on ? key | bit : key & ~bit; }
}

// The library's fragments, in table order.
enum VertexFragmentId
{
  kVFPositionTransform, kVFObjectNormal, kVFNormalizeNormal, kVFObjectPosition, kVFCameraPosition,
  kVFCameraNormal, kVFViewVector, kVFReflectionVector, kVFSphereMap, kVFUV0, kVFUV1,
  kVFTexOutNoMatrix, kVFTexOutMatrix2D, kVFTexOutMatrix3D, kVFVertexColorOutput, kVFLightingStart,
  kVFDirectionalLights, kVFPointLights, kVFSpotLights, kVFLightingStartSpecular,
  kVFDirectionalLightsSpecular, kVFPointLightsSpecular, kVFSpotLightsSpecular, kVFLitColorOutput,
  kVFSpecularOutput, kVFLitColorAmbientDiffuse, kVFLitColorEmission, kVFWhiteColorOutput,
  kVertexFragmentCount
};

// Flags the per-draw step reads.
enum : uint32_t { kVFFlagNormalMatrix = 4, kVFFlagSpecularColor = 0x100 };

struct VertexFragmentUse
{
  int fragment;
  const char* argument;   // a linked value's name, or null
  int parameter;          // -1 none
};
struct VertexFragmentList
{
  static constexpr int kCapacity = 32;
  VertexFragmentUse uses[kCapacity];
  int count = 0;
  bool overflow = false;   // a use did not fit: the program is not made
};

void AddVertexFragment(VertexFragmentList& list, int fragment, const char* argument, int parameter);
// The fragments a key needs, in the order they are linked.
void ChooseVertexFragments(FixedFunctionKeyD3D9 key, VertexFragmentList& list);
// Links the list into shader text; the flags are the OR of the fragments'. False when
// the list overflowed or ran out of temporaries (the text is then empty).
bool LinkVertexFragments(const VertexFragmentList& list, std::string& text, uint32_t& flags);

// The cached shader for a key (null when it could not be made; remembered as such).
IDirect3DVertexShader9* GetFixedFunctionVertexShader(FixedFunctionKeyD3D9 key, IDirect3DDevice9* device, uint32_t& flags);
// The linked text stored for a key, null when the key is not cached (tests, diagnostics).
const std::string* GetFixedFunctionShaderText(FixedFunctionKeyD3D9 key);
size_t GetFixedFunctionShaderCacheSize();
void ReleaseFixedFunctionShaders();

// The device's vertex declarations by vertex channel mask (position, normal, colour,
// first and second UV set, tangent, interleaved on stream 0 in that order), made on
// first use; a failed creation is remembered as null.
IDirect3DVertexDeclaration9* GetVertexDeclaration(uint32_t channelMask);
void ReleaseVertexDeclarations();
