#pragma once
// One level of the threaded client's command streams: the ring (level 0) or a
// growable recording stream, with what a recording collects for its command list.

#include <cstdint>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Threads/StreamRingBuffer.h"

enum { kFogEndStateNone = -1, kFogEndStateDisabled = -2 };

struct RecordingCommandStream
{
  StreamRingBuffer stream;
  PropertyPatchLists patches;
  bool failed = false;
  bool shadersSet = false;
  uint8_t shaderActivity[3] = {0, 0, 0};   // by ShaderType
  int32_t fogEndState = kFogEndStateNone;  // or the offset of the last fog block

  void ResetRecordingState()
  {
    failed = false;
    shadersSet = false;
    shaderActivity[0] = shaderActivity[1] = shaderActivity[2] = 0;
    fogEndState = kFogEndStateNone;
    stream.ResetPositions();
    patches.Clear();
  }
};
