#pragma once
// Which vertex channels feed a pass's inputs, as the shader library hands it to the
// device (copied whole into the threaded command stream).

#include <cstdint>

struct ChannelAssignments
{
  uint32_t channelMask = 0;           // bit i: vertex channel i is used by the pass
  int8_t texCoordSources[8] = {-1, -1, -1, -1, -1, -1, -1, -1};   // 3 uv0, 4 uv1, else none
  // The vertex channel (0-5) a pass binds to each generic attribute 0-15, else -1.
  int8_t attributeSources[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t shaderLibraryData[3] = {};  // the shader library's own; passed through untouched

  bool operator==(const ChannelAssignments&) const = default;
};
static_assert(sizeof(ChannelAssignments) == 40);

// Bit 1 of the first word: the pass may be drawn through the batcher.
enum { kChannelAssignmentsBatchable = 1u << 1 };
