/*
 * Feeds vertices to ES 1.x through client arrays, from three sources: stored meshes (GLESVBO),
 * per-frame chunks (DynamicGLESVBO) and immediate mode. The two buffer classes hand their channel
 * pointers to SetupVertexArraysGLES, which enables and points the arrays a pass wants; then the
 * device's pre-draw hook runs and the draw is issued. s_ActiveClientArrays remembers the enabled
 * arrays between draws, so code that switches arrays by itself has to reset it. A channel pointer
 * is a byte offset while a buffer object is bound and a memory address otherwise, so the binding
 * must be right before pointers are set.
 */
#include "Runtime/GfxDevice/opengles/GLESVBO.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/HighResTimer.h"

namespace
{
// One bit per target whose array is enabled in GL. It must mirror the real client state, because
// SetupVertexArraysGLES skips enabling arrays whose bit is already set.
uint32_t s_ActiveClientArrays = 0;

// Both tables are indexed by shader channel and must keep its order; a colour is four bytes while
// the other channels are floats.
const int kChannelComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
const GLenum kChannelTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT};

// Clamped again here, so a record not yet filled, with 0 units, still yields one unit.
int UnitCount() { return std::clamp(gGraphicsCaps.maxTexUnits, 1, 8); }

// The source channel of every target a pass's assignments feed (-1 none).
void ResolveTargets(const ChannelAssignments& channels, int8_t source[16], uint32_t& mask)
{
  // Filling with 0xFF bytes makes each int8_t entry -1.
  std::memset(source, -1, 16);
  mask = 0;
  auto bind = [&](int channel, int target) {
    source[target] = int8_t(channel);
    mask |= 1u << target;
  };
  const uint32_t used = channels.channelMask;
  if (used & (1u << kShaderChannelVertex))
    bind(kShaderChannelVertex, kGLESTargetVertex);
  if (used & (1u << kShaderChannelColor))
    bind(kShaderChannelColor, kGLESTargetColor);
  if (used & (1u << kShaderChannelNormal))
    bind(kShaderChannelNormal, kGLESTargetNormal);
  // Explicit unit assignments take precedence. One channel may feed several units: with units 0
  // and 1 both naming TexCoord0, both read the first coordinate set. If no unit names a set, the
  // sets go to units 0 and 1 by their own number.
  bool named = false;
  for (int unit = 0; unit < 8; ++unit)
  {
    const int from = channels.texCoordSources[unit];
    if (from == kShaderChannelTexCoord0 || from == kShaderChannelTexCoord1)
    {
      bind(from, kGLESTargetTexCoord0 + unit);
      named = true;
    }
  }
  if (!named)
  {
    if (used & (1u << kShaderChannelTexCoord0))
      bind(kShaderChannelTexCoord0, kGLESTargetTexCoord0);
    if (used & (1u << kShaderChannelTexCoord1))
      bind(kShaderChannelTexCoord1, kGLESTargetTexCoord0 + 1);
  }
}

void EnableTarget(int target, bool on)
{
  if (target >= kGLESTargetTexCoord0)
  {
    // Coordinate arrays are state of the selected client unit, so the unit is chosen before the
    // switch. It stays selected afterwards, and later code has to select its own.
    gGLES.glClientActiveTexture(GL_TEXTURE0 + (target - kGLESTargetTexCoord0));
    if (on)
      gGLES.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
      gGLES.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return;
  }
  const GLenum array = target == kGLESTargetVertex ? GL_VERTEX_ARRAY : target == kGLESTargetColor ? GL_COLOR_ARRAY : GL_NORMAL_ARRAY;
  if (on)
    gGLES.glEnableClientState(array);
  else
    gGLES.glDisableClientState(array);
}

void PointTarget(int target, int components, GLenum type, int stride, const void* pointer)
{
  if (target == kGLESTargetVertex)
    gGLES.glVertexPointer(components, type, stride, pointer);
  else if (target == kGLESTargetColor)
    gGLES.glColorPointer(components, type, stride, pointer);
  else if (target == kGLESTargetNormal)
    gGLES.glNormalPointer(type, stride, pointer);
  else
  {
    gGLES.glClientActiveTexture(GL_TEXTURE0 + (target - kGLESTargetTexCoord0));
    gGLES.glTexCoordPointer(components, type, stride, pointer);
  }
}

void CountDraw(int triangles, int vertices, uint64_t)
{
  GfxDeviceGLES* device = GetGfxDeviceGLES();
  // Draws made without a device, or while statistics are off, go uncounted.
  if (device == nullptr || !device->GetFrameStats().collecting)
    return;
  GfxFrameStats& stats = device->GetFrameStats();
  ++stats.drawCalls;
  stats.triangles += triangles;
  stats.primitives += triangles;
  stats.vertices += vertices;
}

void BeforeDraw()
{
  if (GfxDeviceGLES* device = GetGfxDeviceGLES())
    device->BeforeDrawCall(false);
}
}

uint32_t GetActiveClientArrayMaskGLES() { return s_ActiveClientArrays; }

// Maps the pass's channels to array targets, drops those the vertices lack, then brings GL from
// the previous set of arrays to the new one. The buffer binding that matches the pointers must be
// in place, since GL captures it with each pointer call.
void SetupVertexArraysGLES(const ChannelAssignments& channels, void* const pointers[kShaderChannelCount], int stride, uint32_t missing)
{
  int8_t source[16];
  uint32_t targets = 0;
  ResolveTargets(channels, source, targets);
  if (missing & (1u << kShaderChannelVertex))
    targets &= ~(1u << kGLESTargetVertex);
  if (missing & (1u << kShaderChannelColor))
    targets &= ~(1u << kGLESTargetColor);
  if (missing & (1u << kShaderChannelNormal))
    targets &= ~(1u << kGLESTargetNormal);
  if (missing & (1u << kShaderChannelTexCoord0))
    targets &= ~(1u << kGLESTargetTexCoord0);
  if (missing & (1u << kShaderChannelTexCoord1))
    targets &= ~(1u << (kGLESTargetTexCoord0 + 1));
  // Pointers are byte offsets while a buffer object is bound, so the position at offset
  // 0 is null: what a draw lacks comes in the missing mask, not as null pointers.
  for (int target = 0; target < 16; ++target)
    if ((targets & (1u << target)) && source[target] < 0)
      targets &= ~(1u << target);
  // Covers at least two coordinate targets even with one unit, since the fallback assignment can
  // use unit 1.
  const int lastTarget = kGLESTargetTexCoord0 + (UnitCount() > 2 ? UnitCount() : 2);
  // Just the differences are switched. Going from position and colour to position and normal
  // enables the normal array, disables the colour array and leaves the position array enabled.
  const uint32_t newly = targets & ~s_ActiveClientArrays;
  const uint32_t stale = s_ActiveClientArrays & ~targets;
  for (int target = kGLESTargetVertex; target < lastTarget; ++target)
  {
    if (target == kGLESTargetTexCoord0 - 1)
      continue;
    const uint32_t bit = 1u << target;
    if (targets & bit)
    {
      if (newly & bit)
        EnableTarget(target, true);
      const int channel = source[target];
      // A stride of 0 means that the channel stands in an array of its own, so its element size is
      // the step.
      const int channelStride = stride != 0 ? stride : GetVertexChannelSize(channel);
      // Pointers are set again even for arrays that were already enabled, because the source
      // buffer or memory may differ from the last draw.
      PointTarget(target, kChannelComponents[channel], kChannelTypes[channel], channelStride, pointers[channel]);
    }
    else if (stale & bit)
      EnableTarget(target, false);
  }
  // Recorded before the texgen step, which adds its own bits. When a later draw no longer
  // generates coordinates, those bits show up as stale and the arrays are switched off.
  s_ActiveClientArrays = targets;

  // Texgen emulation: the units that generate from positions or normals read them as
  // three-component coordinates.
  GfxDeviceGLES* device = GetGfxDeviceGLES();
  if (device == nullptr)
    return;
  const uint32_t used = channels.channelMask;
  const int units = UnitCount();
  for (int pass = 0; pass < 2; ++pass)
  {
    const int channel = pass == 0 ? kShaderChannelVertex : kShaderChannelNormal;
    const bool wanted = pass == 0 ? device->IsPositionRequiredForTexGen() : device->IsNormalRequiredForTexGen();
    // A generated coordinate needs its source channel both in the pass's mask and in the vertices;
    // otherwise the units keep what was set above.
    if (!wanted || !(used & (1u << channel)) || (missing & (1u << channel)))
      continue;
    for (int unit = 0; unit < units; ++unit)
    {
      const bool generates = pass == 0 ? device->IsPositionRequiredForTexGenUnit(unit) : device->IsNormalRequiredForTexGenUnit(unit);
      if (!generates)
        continue;
      const int target = kGLESTargetTexCoord0 + unit;
      gGLES.glClientActiveTexture(GL_TEXTURE0 + unit);
      gGLES.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      // Replaces a coordinate pointer set earlier for this unit. Three floats take 12 bytes, the
      // step used when the channel is not interleaved. Normals are handled second, so they would
      // win on a unit that asked for both.
      gGLES.glTexCoordPointer(3, GL_FLOAT, stride != 0 ? stride : 12, pointers[channel]);
      s_ActiveClientArrays |= 1u << target;
    }
  }
}

void DisableClientArraysGLES()
{
  // Lets callers run this when the ES library was not loaded.
  if (gGLES.glDisableClientState == nullptr)
    return;
  // Switched off without consulting the mask, because DrawImmediateGLES enables arrays that the
  // mask does not record.
  gGLES.glDisableClientState(GL_VERTEX_ARRAY);
  gGLES.glDisableClientState(GL_COLOR_ARRAY);
  gGLES.glDisableClientState(GL_NORMAL_ARRAY);
  for (int unit = 0; unit < UnitCount(); ++unit)
  {
    gGLES.glClientActiveTexture(GL_TEXTURE0 + unit);
    gGLES.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  s_ActiveClientArrays = 0;
}

// ---------------------------------------------------------------- GLESVBO

GLESVBO::~GLESVBO() { ReleaseDeviceResources(); }

// Can be called repeatedly: the handle and pointer are cleared after release. With the copy gone,
// the draw calls return early until UpdateVertexData runs again.
void GLESVBO::ReleaseDeviceResources()
{
  if (m_Buffer != 0 && gGLES.glDeleteBuffers != nullptr)
    gGLES.glDeleteBuffers(1, &m_Buffer);
  m_Buffer = 0;
  std::free(m_Copy);
  m_Copy = nullptr;
  m_CopySize = 0;
}

// Packs the present channels one after another in channel order; the running total becomes the
// stride. A null base yields plain offsets, so the position gets 0 and the next present channel
// gets the size of a position.
void GLESVBO::LayOut(uint8_t* base, VertexUploadData& out) const
{
  int offset = 0;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    // The position is always counted as present.
    if (channel != kShaderChannelVertex && m_Layout.channelData[channel] == nullptr)
    {
      out.channelData[channel] = nullptr;
      continue;
    }
    out.channelData[channel] = base + offset;
    offset += GetVertexChannelSize(channel);
  }
  out.commonStride = offset;
}

void GLESVBO::UpdateVertexData(const VertexUploadData& data)
{
  const int size = data.GetDataSize();
  if (size != m_CopySize || m_Copy == nullptr)
  {
    std::free(m_Copy);
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up to 32:
    // 100 bytes become 128, and an empty upload still gets 32.
    m_Copy = static_cast<uint8_t*>(std::aligned_alloc(32, (size_t(size > 0 ? size : 1) + 31) & ~size_t(31)));
    m_CopySize = size;
  }
  // Taken over first because LayOut reads from m_Layout which channels are present. The caller's
  // pointers are replaced below.
  m_Layout = data;
  // The position always has its place in the vertex.
  m_ChannelMask = data.GetChannelMask() | (1u << kShaderChannelVertex);
  if (size > 0)
    data.CopyInterleaved(m_Copy);
  // Offsets into the buffer object, or addresses in the copy when drawn from memory.
  VertexUploadData laid = m_Layout;
  LayOut(m_VertexStreamMode == 1 ? m_Copy : nullptr, laid);
  m_Layout.commonStride = laid.commonStride;
  // From here the layout refers to the object's own storage. Later LayOut calls can still tell
  // which channels exist: the position comes first, so the offsets of the others are above zero,
  // and the position itself is not tested.
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
    m_Layout.channelData[channel] = laid.channelData[channel];
  m_VertexStride = laid.commonStride;
  if (m_Buffer == 0 && m_VertexStreamMode != 1)
    gGLES.glGenBuffers(1, &m_Buffer);
  if (m_Buffer != 0)
    Upload();
}

void GLESVBO::Upload()
{
  gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
  gGLES.glBufferData(GL_ARRAY_BUFFER, m_CopySize, m_Copy, GL_STATIC_DRAW);
  // Unbound again so that later pointers into client memory are not taken for offsets.
  gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (GfxDeviceGLES* device = GetGfxDeviceGLES())
  {
    GfxFrameStats& stats = device->GetFrameStats();
    if (stats.collecting)
    {
      ++stats.vertexUploads;
      stats.vertexUploadBytes += m_CopySize;
    }
  }
}

void GLESVBO::UpdateIndexData(const IndexUploadData& data)
{
  // Keeps the pointer without copying, so the index memory must stay valid for as long as DrawVBO
  // may use it.
  m_Indices = static_cast<const uint8_t*>(data.indices);
  m_IndexBytes = data.GetDataSize();
}

void GLESVBO::Draw(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, bool strip, uint32_t vertexCount)
{
  const uint64_t start = ReadHighResTicks();
  // In stream mode 1 no buffer was made, so this binds 0 and the layout's addresses are read as
  // client memory.
  gGLES.glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
  // Channels the pass asks for but the stored vertices do not have.
  const uint32_t missing = channels.channelMask & ~m_ChannelMask;
  SetupVertexArraysGLES(channels, m_Layout.channelData, m_Layout.commonStride, missing);
  BeforeDraw();
  // The indices are given as a memory address, which GL accepts while no element array buffer is
  // bound.
  gGLES.glDrawElements(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
  gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Twelve indices make 4 triangles as a list and 10 as a strip. A strip of one index gives -1,
  // which is counted as 0.
  int triangles = strip ? int(indexCount) - 2 : int(indexCount / 3);
  CountDraw(triangles > 0 ? triangles : 0, int(vertexCount), start);
}

// The index range is summed in 64 bits so a large start or count cannot wrap past the test. With
// 60 stored bytes, starting at byte 40, 10 indices end exactly at 60 and are drawn, while 11 are
// refused.
void GLESVBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                      uint32_t, uint32_t vertexCount, uint32_t, uint32_t, uint32_t)
{
  if (m_Indices == nullptr || m_Copy == nullptr)
    return;
  // Indices past the stored ones are never read.
  if (uint64_t(firstIndexByte) + uint64_t(indexCount) * 2 > uint64_t(m_IndexBytes))
    return;
  Draw(channels, reinterpret_cast<const uint16_t*>(m_Indices + firstIndexByte), indexCount, topology == kPrimitiveTriangleStripDeprecated,
       vertexCount);
}

// Draws the stored vertices with the caller's own indices. No index size is passed, so the caller
// answers for the range.
void GLESVBO::DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                uint32_t, uint32_t, uint32_t vertexCount, uint32_t, uint32_t, uint32_t)
{
  if (indices == nullptr || m_Copy == nullptr)
    return;
  Draw(channels, indices, indexCount, topology == kPrimitiveTriangleStripDeprecated, vertexCount);
}

void GLESVBO::RecreateAfterContextChange()
{
  if (m_VertexStreamMode == 1 || m_Copy == nullptr)
    return;
  // The old name belonged to the lost context, so it is dropped without a delete, which could hit
  // an unrelated buffer in the new one. The contents come back from the memory copy.
  m_Buffer = 0;
  gGLES.glGenBuffers(1, &m_Buffer);
  Upload();
}

bool GLESVBO::MapVertexStream(VertexUploadData& out)
{
  out = m_Layout;
  // With a buffer object the layout holds offsets, so it is rebased onto the copy to give writable
  // addresses. In memory mode it already points there.
  if (m_Buffer != 0)
    LayOut(m_Copy, out);
  m_Mapped = true;
  return true;
}

void GLESVBO::UnmapVertexStream()
{
  // Writes made through the mapped pointers reach the buffer object here, by uploading the whole
  // copy again.
  m_Mapped = false;
  if (m_Buffer != 0)
    Upload();
}

// ---------------------------------------------------------------- DynamicGLESVBO

DynamicGLESVBO::~DynamicGLESVBO()
{
  std::free(m_Vertices);
  std::free(m_Indices);
  std::free(m_QuadIndices);
}

// Lends scratch memory for one chunk. The order is GetChunk, fill, ReleaseChunk with the real
// counts, then DrawChunk. The blocks grow and are reused, so the pointers hold until a later
// GetChunk.
bool DynamicGLESVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                              void** outIndices)
{
  m_LastRenderMode = mode;
  m_ChannelMask = channelMask;
  m_LendedChunk = true;
  uint32_t stride = 0;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
    if (channelMask & (1u << channel))
      stride += uint32_t(GetVertexChannelSize(channel));
  m_LastChunkStride = stride;
  // Rounded up to a multiple of 8: three vertices of 12 bytes need 36 and reserve 40. A count of 0
  // reserves room for eight vertices.
  const size_t bytes = (size_t(maxVertices != 0 ? maxVertices : 8) * stride + 7) & ~size_t(7);
  if (bytes > m_VertexCapacity)
  {
    // Kept in a separate variable because a failed realloc leaves the old block allocated; the
    // member still owns it.
    void* grown = std::realloc(m_Vertices, bytes);
    if (grown == nullptr)
      return false;
    m_Vertices = static_cast<uint8_t*>(grown);
    m_VertexCapacity = bytes;
  }
  *outVertices = m_Vertices;
  const bool indexed = mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip;
  if (indexed && maxIndices != 0)
  {
    const size_t indexBytes = size_t(maxIndices) * 2;
    if (indexBytes > m_IndexCapacity)
    {
      void* grown = std::realloc(m_Indices, indexBytes);
      if (grown == nullptr)
        return false;
      m_Indices = static_cast<uint16_t*>(grown);
      m_IndexCapacity = indexBytes;
    }
    if (outIndices != nullptr)
      *outIndices = m_Indices;
  }
  return true;
}

void DynamicGLESVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
  m_LendedChunk = false;
  m_LastChunkVertices = actualVertices;
  m_LastChunkIndices = actualIndices;
  const bool indexed = m_LastRenderMode == kDrawIndexedTriangles || m_LastRenderMode == kDrawIndexedTriangleStrip;
  if (actualVertices == 0 || (indexed && actualIndices == 0))
  {
    // A zero mask marks the chunk as empty, and DrawChunk returns on it. Index counts matter here
    // just for the indexed modes.
    m_ChannelMask = 0;
    return;
  }
  // Walks the channels in the same order as the stride sum in GetChunk, so the writer must
  // interleave them in that order as well.
  uint32_t offset = 0;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    m_Pointers[channel] = nullptr;
    if (m_ChannelMask & (1u << channel))
    {
      m_Pointers[channel] = m_Vertices + offset;
      offset += uint32_t(GetVertexChannelSize(channel));
    }
  }
  m_LastChunkShaderChannelMask = m_ChannelMask;
}

void DynamicGLESVBO::DrawChunk(const ChannelAssignments& channels, uint32_t drawArgument)
{
  if (m_ChannelMask == 0)
    return;
  const uint64_t start = ReadHighResTicks();
  // The chunk lies in client memory; with a buffer still bound, GL would read these addresses as
  // offsets into it.
  gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
  SetupVertexArraysGLES(channels, m_Pointers, int(m_LastChunkStride), channels.channelMask & ~m_ChannelMask);
  BeforeDraw();
  switch (m_LastRenderMode)
  {
  case kDrawIndexedTriangles:
    m_LastDrawIndices = m_LastChunkIndices;
    gGLES.glDrawElements(GL_TRIANGLES, GLsizei(m_LastChunkIndices), GL_UNSIGNED_SHORT, m_Indices);
    break;
  case kDrawTriangleStrip:
    m_LastDrawIndices = 0;
    gGLES.glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_LastChunkVertices));
    break;
  case kDrawQuads:
  {
    // 16380 quads use 65520 vertices, so the highest index, 65519, fits in 16 bits. The table is
    // built on the first quad draw and reused until destruction.
    constexpr int kQuads = 16380;
    if (m_QuadIndices == nullptr)
    {
      m_QuadIndices = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * 6 * kQuads));
      if (m_QuadIndices == nullptr)
        return;
      for (int q = 0; q < kQuads; ++q)
      {
        // Quad 0 becomes the triangles 1, 2, 0 and 2, 3, 0; quad 1 becomes 5, 6, 4 and 6, 7, 4.
        // Both halves share a diagonal and the same winding.
        const uint16_t a = uint16_t(q * 4);
        uint16_t* out = m_QuadIndices + q * 6;
        out[0] = uint16_t(a + 1);
        out[1] = uint16_t(a + 2);
        out[2] = a;
        out[3] = uint16_t(a + 2);
        out[4] = uint16_t(a + 3);
        out[5] = a;
      }
    }
    // Never more quads than the block holds.
    const uint32_t vertices = std::min<uint32_t>(m_LastChunkVertices, kQuads * 4);
    // Six indices for four vertices: 8 vertices give 12 indices, and 70000 are cut to 65520,
    // giving 98280, the size of the table.
    m_LastDrawIndices = vertices / 2 * 3;
    gGLES.glDrawElements(GL_TRIANGLES, GLsizei(m_LastDrawIndices), GL_UNSIGNED_SHORT, m_QuadIndices);
    break;
  }
  case kDrawIndexedTriangleStrip:
    m_LastDrawIndices = m_LastChunkIndices;
    gGLES.glDrawElements(GL_TRIANGLE_STRIP, GLsizei(m_LastChunkIndices), GL_UNSIGNED_SHORT, m_Indices);
    break;
  }
  CountDraw(int(drawArgument), int(m_LastChunkVertices), start);
}

// ---------------------------------------------------------------- immediate mode

void DrawImmediateGLES(GfxDeviceGLES& device, ImmediateModeGLES& immediate, GfxFrameStats& stats)
{
  const int n = int(immediate.vertices.size());
  if (n == 0)
    return;
  gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(immediate.vertices.data());
  const int stride = int(sizeof(ImmediateVertexGLES));
  // These arrays are enabled without updating s_ActiveClientArrays, which is why the function ends
  // by disabling them.
  gGLES.glEnableClientState(GL_VERTEX_ARRAY);
  gGLES.glVertexPointer(3, GL_FLOAT, stride, base);
  gGLES.glEnableClientState(GL_NORMAL_ARRAY);
  // The offsets must match ImmediateVertexGLES: 12 bytes of position, 12 of normal, 4 of colour,
  // then 8 per coordinate pair, so unit 2 starts at byte 44.
  gGLES.glNormalPointer(GL_FLOAT, stride, base + 12);
  gGLES.glEnableClientState(GL_COLOR_ARRAY);
  gGLES.glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + 24);
  for (int unit = 0; unit < UnitCount(); ++unit)
  {
    gGLES.glClientActiveTexture(GL_TEXTURE0 + unit);
    gGLES.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gGLES.glTexCoordPointer(2, GL_FLOAT, stride, base + 28 + 8 * unit);
  }
  device.BeforeDrawCall(true);
  int triangles = 0;
  switch (immediate.mode)
  {
  case 0:
    gGLES.glDrawArrays(GL_TRIANGLES, 0, n);
    triangles = n / 3;
    break;
  case 1:
    gGLES.glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
    triangles = n - 2;
    break;
  case 2:
    // ES has no quad primitive, so quads go through an index table that must cover n vertices: 8
    // vertices draw 12 indices, or 4 triangles.
    gGLES.glDrawElements(GL_TRIANGLES, GLsizei(n / 2 * 3), GL_UNSIGNED_SHORT, immediate.quadIndices.get());
    triangles = n / 2;
    break;
  default:
    gGLES.glDrawArrays(GL_LINES, 0, n);
    triangles = n / 2;
    break;
  }
  if (stats.collecting)
  {
    ++stats.drawCalls;
    stats.vertices += n;
    // A strip of fewer than three vertices yields zero or less and adds nothing.
    stats.triangles += triangles > 0 ? triangles : 0;
    stats.primitives += triangles > 0 ? triangles : 0;
    }
  // Puts GL and the mask back in step, so the next SetupVertexArraysGLES starts from no enabled
  // arrays.
  DisableClientArraysGLES();
  // The vertices are used up by the draw; a second call without new ones returns at the top.
  immediate.vertices.clear();
}
