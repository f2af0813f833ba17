#pragma once
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;

// The client's per-frame geometry: chunks gathered in main-thread memory and sent
// whole to the real dynamic VBO.
class ClientDynamicVBO : public DynamicVBO
{
public:
  explicit ClientDynamicVBO(GfxDeviceClient& client);

  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                void** outIndices) override;
  void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
  void DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument) override;

private:
  GfxDeviceClient& m_Client;
  dynamic_array<uint8_t> m_Vertices;
  dynamic_array<uint16_t> m_Indices;
  bool m_Drawable;
};
