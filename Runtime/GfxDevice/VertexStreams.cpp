/*
 * Keeps a fixed table of vertex stream layouts and a default stream set built from it. One
 * start-up callback computes the strides and a second copies finished layouts into the default
 * set, so the two getters return references to static data that is complete only after both have
 * run.
 */
#include "Runtime/GfxDevice/VertexStreams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

namespace
{
// Masks and alignment are in the image; the strides are filled at start-up.
StreamInfo s_Layouts[kStreamLayoutCount] = {
  {1, 0, 0, 16}, {2, 0, 0, 16}, {32, 0, 0, 16}, {28, 0, 0, 16}, {63, 0, 0, 16}, {35, 0, 0, 16}, {0, 0, 0, 16}};
StreamInfoArray s_DefaultStreams = {};

bool ComputeLayoutStrides()
{
  for (StreamInfo& layout : s_Layouts)
    layout.stride = static_cast<uint8_t>(CalculateStreamStride(layout.channelMask));
  return true;
}

// Copies the computed layouts: runs after the strides.
bool FillDefaultStreams()
{
  // Copied by value: a stride computed after this point would not reach the default set.
  s_DefaultStreams.streams[0] = s_Layouts[kStreamLayoutAllChannels];
  for (int i = 1; i < kMaxVertexStreams; ++i)
    s_DefaultStreams.streams[i] = s_Layouts[kStreamLayoutEmpty];
  return true;
}

REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(VertexStreamStrides, kRuntimeInitializeVertexStreamStrides, ComputeLayoutStrides, nullptr);
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(DefaultVertexStreams, kRuntimeInitializeDefaultVertexStreams, FillDefaultStreams, nullptr);
}

int CalculateStreamStride(uint32_t channelMask)
{
  int stride = 0;
  // Mask 35 is binary 100011, so the sizes of channels 0, 1 and 5 are added; mask 0 gives 0.
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
    if (channelMask & (1u << channel))
      stride += GetVertexChannelSize(channel);
  return stride;
}

const StreamInfo& GetVertexStreamLayout(VertexStreamLayout layout)
{
  return s_Layouts[layout];
}

const StreamInfoArray& GetDefaultVertexStreams()
{
  return s_DefaultStreams;
}
