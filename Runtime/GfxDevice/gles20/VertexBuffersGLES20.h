#pragma once
// Mesh geometry in ES 2.0 buffer objects (VBOGLES20: one interleaved stream with its
// data from byte 32, an optional 16-bit index buffer, three rotating buffers in
// dynamic stream mode), the per-frame geometry of the dynamic buffer (rings of
// buffers, or one mapped buffer on PowerVR, or client memory on Adreno), and the
// attribute set-up every draw of the back end goes through.

#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/VBO.h"

struct ChannelAssignments;

// Target slot of each vertex channel for a draw (0: not fed): the current pass's
// program attributes, or the fixed-function targets (1 vertex, 2 colour, 3 normal,
// 5-12 the units' coordinates).
struct VertexTargetsGLES20
{
  int8_t channelOfTarget[13];   // -1 none
  uint32_t mask = 0;            // bit s: target s is fed
};
VertexTargetsGLES20 ResolveVertexTargetsGLES20(const ChannelAssignments& channels);

// Enables, points and disables the arrays for one draw; pointers are byte offsets
// into the bound array buffer (or client pointers with none bound).
void SetupVertexAttributesGLES20(const ChannelAssignments& channels, const uint8_t* const channelPointers[kShaderChannelCount],
                                 int stride, uint32_t missingChannels);
void DisableAllVertexAttributesGLES20();
uint32_t GetActiveAttributeMaskGLES20();

class VBOGLES20 : public VBO
{
public:
  VBOGLES20() = default;
  ~VBOGLES20() override;

  void UpdateVertexData(const VertexUploadData& data) override;
  void UpdateIndexData(const IndexUploadData& data) override;
  void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
               uint32_t firstVertex, uint32_t vertexCount, uint32_t extra0, uint32_t extra1, uint32_t extra2) override;
  void DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                         uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t vertexCount, uint32_t extra0, uint32_t extra1,
                         uint32_t extra2) override;
  void RecreateAfterContextChange() override;
  bool MapVertexStream(VertexUploadData& out) override;
  void UnmapVertexStream() override;
  bool IsVertexBufferLost() const override { return m_VertexBuffers[m_CurrentBuffer] == 0; }
  int GetRuntimeMemorySize() const override { return int(m_VertexData.size()) + m_IndexDataSize; }
  void ReleaseBuffers();

  int GetChannelOffset(int channel) const { return m_Offsets[channel]; }   // -1 absent
  unsigned GetVertexBuffer(int index) const { return m_VertexBuffers[index]; }
  int GetCurrentBuffer() const { return m_CurrentBuffer; }
  size_t GetVertexDataSize() const { return m_VertexData.size(); }

private:
  void Draw(unsigned indexBuffer, const void* indexPointer, uint32_t indexCount, bool strip, const ChannelAssignments& channels,
            uint32_t triangles, uint32_t vertices);

  int m_Offsets[kShaderChannelCount] = {-1, -1, -1, -1, -1, -1};
  uint32_t m_ChannelMask = 0;
  int m_VertexCount = 0;
  unsigned m_VertexBuffers[3] = {};
  int m_CurrentBuffer = 0;
  std::vector<uint8_t> m_VertexData;   // 32 empty bytes, then the vertices
  unsigned m_IndexBuffer = 0;
  int m_IndexDataSize = 0;
  const void* m_IndexSource = nullptr;
};

// A ring of buffers one target's writes rotate through (or one mapped buffer).
struct DynamicBufferRingGLES20
{
  unsigned target = 0;
  std::vector<unsigned> names;
  std::vector<int> allocations;
  bool mapped = false;
  int next = 0;
  int inUse = -1;
  std::vector<uint8_t> staging;
  int pending = 0;

  void Create(unsigned glTarget, int count, int size, bool mappedMode);
  void Destroy();
  int NextSize() const { return allocations.empty() ? 0 : allocations[size_t(next)]; }
  void* Reserve(int bytes);
  void Commit(int bytes);
  unsigned InUseName() const { return inUse >= 0 ? names[size_t(inUse)] : 0; }
};

class DynamicVBOGLES20 : public DynamicVBO
{
public:
  DynamicVBOGLES20();
  ~DynamicVBOGLES20() override;

  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                void** outIndices) override;
  void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
  void DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument) override;
  void RecreateAfterContextChange() override;

  // Memory for target (GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER), then the buffer
  // to draw from (0: client memory).
  void* Reserve(unsigned target, int bytes);
  unsigned Commit(int bytes);

  DynamicBufferRingGLES20* ChooseRing(DynamicBufferRingGLES20* small, DynamicBufferRingGLES20* large, int bytes);
  DynamicBufferRingGLES20 m_SmallVertices, m_LargeVertices, m_SmallIndices, m_LargeIndices;
  bool m_HasLargeRings = false;
  std::vector<uint8_t> m_PlainVertices, m_PlainIndices;   // Adreno
  unsigned m_QuadIndexBuffer = 0;

private:
  bool m_Adreno = false;
  DynamicBufferRingGLES20* m_VertexRing = nullptr;
  DynamicBufferRingGLES20* m_IndexRing = nullptr;
  DynamicBufferRingGLES20* m_Pending = nullptr;
  const uint8_t* m_ChannelPointers[kShaderChannelCount] = {};
  std::vector<uint16_t> m_QuadIndices;
};
