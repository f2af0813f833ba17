#pragma once
// Which source vertex channel (0 vertex, 1 normal, 2 colour, 3 uv0, 4 uv1, 5 tangent)
// feeds each input of a pass (targets 1 vertex, 2 colour, 3 normal, 4 every stage's
// coordinates, 5-12 TexCoord0-7, 13-28 attributes; 0 unused). The mesh code takes the
// streams as they are while the assignment is directly wired.

#include <cstdint>
#include "Runtime/GfxDevice/ChannelAssignments.h"

struct ShaderChannelBindings;

enum { kShaderChannelTargetCount = 29, kShaderChannelNone = 255 };
// Targets 13-28 are the generic vertex attributes 0-15.
enum { kFirstGenericAttributeTarget = 13 };

// Vertex to 1, normal to 3, colour to 2, uv0 to 5, uv1 to 6, tangent to 7.
bool IsDirectChannelWiring(int source, int target);

struct ShaderChannelAssigns
{
  uint32_t targetMask = 0;
  uint32_t sourceMask = 0;
  uint8_t sources[kShaderChannelTargetCount];
  bool directlyWired = true;

  ShaderChannelAssigns();
  // From a text's Bind lines (-1 becomes none).
  explicit ShaderChannelAssigns(const ShaderChannelBindings& bindings);

  void Bind(int source, int target);
  void Unbind(int target);
  void MergeFrom(const ShaderChannelAssigns& other);
  void RecomputeDirectlyWired();
  bool IsEmpty() const { return targetMask == 0; }
  int GetSource(int target) const { return target >= 0 && target < kShaderChannelTargetCount ? sources[target] : int(kShaderChannelNone); }

  // The device's form: the channels used, the source of each texture coordinate set and
  // of each generic attribute.
  ChannelAssignments ToDeviceChannels() const;

  bool operator==(const ShaderChannelAssigns& other) const;
};
