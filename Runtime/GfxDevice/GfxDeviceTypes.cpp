#include "Runtime/GfxDevice/GfxDeviceTypes.h"

int GetVertexChannelSize(int channel)
{
  static const int kSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
  return kSizes[channel];
}
