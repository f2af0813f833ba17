#pragma once
// Vertex stream layouts of the mesh vertex data: which channels a stream holds,
// where it starts and how many bytes one vertex takes in it.

#include <cstdint>

struct StreamInfo
{
  uint32_t channelMask;   // bit i: channel i (ShaderChannel) is in this stream
  uint32_t offset;
  uint8_t stride;
  uint8_t align;
};

enum { kMaxVertexStreams = 4 };

struct StreamInfoArray
{
  StreamInfo streams[kMaxVertexStreams];
};

// Sum of the sizes of the channels in the mask.
int CalculateStreamStride(uint32_t channelMask);

// The fixed layouts, strides computed at start-up.
enum VertexStreamLayout
{
  kStreamLayoutPosition,            // mask 1
  kStreamLayoutNormal,              // mask 2
  kStreamLayoutTangent,             // mask 32
  kStreamLayoutColorTexCoords,      // mask 28
  kStreamLayoutAllChannels,         // mask 63
  kStreamLayoutPositionNormalTangent,  // mask 35
  kStreamLayoutEmpty,               // mask 0
  kStreamLayoutCount
};
const StreamInfo& GetVertexStreamLayout(VertexStreamLayout layout);

// The stream set the vertex data uses when it is given none: all six channels in
// stream 0, streams 1 to 3 empty.
const StreamInfoArray& GetDefaultVertexStreams();
