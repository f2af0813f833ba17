/*
 * Keeps the channel bindings of a pass as one source byte per target, two bit masks and a flag
 * that tells whether the bound pairs are all the natural ones. Bindings come from a parsed text,
 * from single binds or from merging another table, and each of these paths updates the flag.
 * ToDeviceChannels then condenses the table for a device that knows six source channels.
 */
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include <cstring>
#include "Runtime/Shaders/ShaderChannelBindings.h"

bool IsDirectChannelWiring(int source, int target)
{
  static const int kNatural[6] = {1, 3, 2, 5, 6, 7};
  return source >= 0 && source < 6 && kNatural[source] == target;
}

ShaderChannelAssigns::ShaderChannelAssigns()
{
  // memset works because the none marker, 255, fits one byte, so each entry reads as none.
  std::memset(sources, kShaderChannelNone, sizeof(sources));
}

ShaderChannelAssigns::ShaderChannelAssigns(const ShaderChannelBindings& bindings) : ShaderChannelAssigns()
{
  targetMask = bindings.targetMask;
  sourceMask = bindings.sourceMask;
  // 255 is the none marker itself, so only 0 to 254 count as real sources; -1 becomes 255.
  for (int t = 0; t < kShaderChannelTargetCount; ++t)
    sources[t] = bindings.sources[t] < 0 || bindings.sources[t] > 254 ? uint8_t(kShaderChannelNone) : uint8_t(bindings.sources[t]);
  RecomputeDirectlyWired();
}

void ShaderChannelAssigns::Bind(int source, int target)
{
  if (target < 0 || target >= kShaderChannelTargetCount || source < 0 || source > 31)
    return;
  sources[target] = uint8_t(source);
  targetMask |= 1u << target;
  sourceMask |= 1u << source;
  // While the flag holds, the earlier pairs are all natural, so checking the new pair is enough.
  if (directlyWired)
    directlyWired = IsDirectChannelWiring(source, target);
}

void ShaderChannelAssigns::Unbind(int target)
{
  if (target < 0 || target >= kShaderChannelTargetCount)
    return;
  targetMask &= ~(1u << target);
  sources[target] = kShaderChannelNone;
  RecomputeDirectlyWired();
}

void ShaderChannelAssigns::MergeFrom(const ShaderChannelAssigns& other)
{
  for (int t = 0; t < kShaderChannelTargetCount; ++t)
    if ((other.targetMask & (1u << t)) != 0 && other.sources[t] != kShaderChannelNone)
      Bind(other.sources[t], t);
}

void ShaderChannelAssigns::RecomputeDirectlyWired()
{
  directlyWired = true;
  for (int t = 0; t < kShaderChannelTargetCount && directlyWired; ++t)
  {
    const int s = sources[t];
    // Unbound targets do not spoil the wiring, so an empty table counts as directly wired.
    if (s == kShaderChannelNone)
      continue;
    directlyWired = s <= 5 && IsDirectChannelWiring(s, t);
  }
}

ChannelAssignments ShaderChannelAssigns::ToDeviceChannels() const
{
  ChannelAssignments out;
  // Only the six channel bits pass: a mask of 0x49 becomes 0x09.
  out.channelMask = sourceMask & 0x3Fu;
  for (int i = 0; i < 8; ++i)
  {
    // Any vertex channel may feed a texture coordinate set; devices take what they can.
    const int s = sources[5 + i];
    out.texCoordSources[i] = s < 6 ? int8_t(s) : int8_t(-1);
  }
  // Any vertex channel may feed a generic attribute.
  for (int t = kFirstGenericAttributeTarget; t < kShaderChannelTargetCount; ++t)
    out.attributeSources[t - kFirstGenericAttributeTarget] = sources[t] < 6 ? int8_t(sources[t]) : int8_t(-1);
  // Target 4 fills just the sets without a source of their own: with 3 at target 4 and 4 at target
  // 6, the sets become 3, 4, 3, 3, 3, 3, 3, 3.
  if (sources[4] == 3 || sources[4] == 4)
    for (int8_t& uv : out.texCoordSources)
      if (uv == -1)
        uv = int8_t(sources[4]);
  return out;
}

bool ShaderChannelAssigns::operator==(const ShaderChannelAssigns& other) const
{
  return targetMask == other.targetMask && sourceMask == other.sourceMask && directlyWired == other.directlyWired &&
         std::memcmp(sources, other.sources, sizeof(sources)) == 0;
}
