#pragma once
// Vertex buffers of the OpenGL ES 1.x device: static meshes in a GL buffer with a CPU
// copy kept for the VBO's life (mapping writes the copy, unmapping uploads it);
// streamed meshes and all indices drawn from engine memory; the dynamic VBO for
// per-frame geometry; the client arrays with the texgen inputs; immediate mode.

#include <cstdint>
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/opengles/GLESIncludes.h"

class GfxDeviceGLES;
struct GfxFrameStats;
struct ImmediateModeGLES;

// Client-array targets: bit 1 position, 2 colour, 3 normal, 5..12 the units' sets.
enum { kGLESTargetVertex = 1, kGLESTargetColor = 2, kGLESTargetNormal = 3, kGLESTargetTexCoord0 = 5 };

// Points and enables the client arrays for a draw from pointers by channel; missing
// channels drop the targets they would feed.
void SetupVertexArraysGLES(const ChannelAssignments& channels, void* const pointers[kShaderChannelCount], int stride, uint32_t missing);
void DisableClientArraysGLES();
uint32_t GetActiveClientArrayMaskGLES();

class GLESVBO : public VBO
{
public:
  GLESVBO() = default;
  ~GLESVBO() override;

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
  bool IsVertexBufferLost() const override { return m_Buffer == 0 && m_VertexStreamMode != 1; }
  int GetRuntimeMemorySize() const override { return m_CopySize; }
  void ReleaseDeviceResources() override;

  GLuint GetBuffer() const { return m_Buffer; }

private:
  void Draw(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, bool strip, uint32_t vertexCount);
  void Upload();
  void LayOut(uint8_t* base, VertexUploadData& out) const;

  VertexUploadData m_Layout;
  uint32_t m_ChannelMask = 0;
  const uint8_t* m_Indices = nullptr;
  int m_IndexBytes = 0;
  GLuint m_Buffer = 0;
  uint8_t* m_Copy = nullptr;
  int m_CopySize = 0;
};

class DynamicGLESVBO : public DynamicVBO
{
public:
  DynamicGLESVBO() = default;
  ~DynamicGLESVBO() override;

  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                void** outIndices) override;
  void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
  void DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument) override;

  // How many indices the last draw of the chunk sent (tests read it).
  uint32_t GetLastDrawIndexCount() const { return m_LastDrawIndices; }

private:
  uint8_t* m_Vertices = nullptr;
  size_t m_VertexCapacity = 0;
  uint16_t* m_Indices = nullptr;
  size_t m_IndexCapacity = 0;
  uint16_t* m_QuadIndices = nullptr;
  uint32_t m_ChannelMask = 0;
  void* m_Pointers[kShaderChannelCount] = {};
  uint32_t m_LastDrawIndices = 0;
};

// Draws what the immediate mode collected: triangles, strips and quads in batches
// that fit the 256-quad index block, lines in pairs.
void DrawImmediateGLES(GfxDeviceGLES& device, ImmediateModeGLES& immediate, GfxFrameStats& stats);
