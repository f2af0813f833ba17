/*
 * Uploads a mesh into one array buffer and one element buffer and draws it through the client
 * arrays. DrawVBO and DrawCustomIndexed choose where the indices come from, then share Draw, which
 * resolves channels to targets and sets the arrays up only if they changed. That shortcut rests on
 * s_LastArrays and the client array epoch, so code that alters a buffer's layout must call
 * ForgetLastArrays. Buffers are bound through the tracking functions, which keeps the recorded
 * bindings in step with GL.
 */
#include "Runtime/GfxDevice/opengl/ArbBufferVBO.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/ClientArraysGL.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"

#include <algorithm>
#include <cstring>

void DrawElementsInPiecesGL(bool strip, uint32_t indexCount, const void* indices)
{
  const GLenum mode = strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
  // A byte offset when an element buffer is bound, otherwise a client address; the arithmetic is
  // the same for both.
  const uint8_t* base = static_cast<const uint8_t*>(indices);
  uint32_t start = 0;
  while (start < indexCount)
  {
    const uint32_t count = std::min<uint32_t>(indexCount - start, kMaxIndicesPerDrawGL);
    gGL.glDrawElements(mode, GLsizei(count), GL_UNSIGNED_SHORT, base + size_t(start) * 2);
    // Needed for strips: stepping back two indices after the last piece would leave two indices
    // over, and from then on start would never advance.
    if (start + count >= indexCount)
      break;
    // A strip of 100000 indices draws 0 to 62999, then 37002 more from 62998. The step is even, so
    // the winding of the triangles carries on; for lists, 63000 is a multiple of 3 and no triangle
    // is split.
    start += strip ? count - 2 : count;
  }
}

void CountDrawGL(uint32_t indexCount, bool strip, uint32_t vertexCount)
{
  GfxDeviceGL* device = GetGfxDeviceGL();
  if (device == nullptr || !device->GetFrameStats().collecting)
    return;
  GfxFrameStats& stats = device->GetFrameStats();
  // A strip of 5 indices counts 3 triangles and a list of 7 counts 2; a strip shorter than 3
  // counts none.
  const int triangles = strip ? std::max(0, int(indexCount) - 2) : int(indexCount / 3);
  ++stats.drawCalls;
  stats.triangles += triangles;
  stats.primitives += triangles;
  stats.vertices += int(vertexCount);
}

namespace
{
// The buffer and channels the client arrays were last set up for, and the arrays'
// epoch just after; a buffer's layout changing or the buffer going forgets it.
struct LastArraysGL
{
  const ArbBufferVBO* vbo = nullptr;
  uint32_t epoch = 0;
  ChannelTargetsGL targets;
};
// Shared by all buffers, because the client arrays are state of the GL context and not of a mesh.
LastArraysGL s_LastArrays;

void ForgetLastArrays(const ArbBufferVBO* vbo)
{
  if (s_LastArrays.vbo == vbo)
    s_LastArrays.vbo = nullptr;
}

void CountUpload(bool index, int bytes)
{
  GfxDeviceGL* device = GetGfxDeviceGL();
  if (device == nullptr || !device->GetFrameStats().collecting)
    return;
  GfxFrameStats& stats = device->GetFrameStats();
  if (index)
  {
    ++stats.indexUploads;
    stats.indexUploadBytes += bytes;
  }
  else
  {
    ++stats.vertexUploads;
    stats.vertexUploadBytes += bytes;
  }
}
}

ArbBufferVBO::~ArbBufferVBO()
{
  // Draw recognises a buffer by its address, which a later object may be given again.
  ForgetLastArrays(this);
  for (GLuint* name : {&m_ArrayBuffer, &m_ElementBuffer})
    if (*name != 0)
    {
      // Drops the tracked binding and pointers first, since GL may hand the same name out again.
      ForgetBufferObjectGL(*name);
      gGL.glDeleteBuffersARB(1, name);
      *name = 0;
    }
}

void ArbBufferVBO::UpdateVertexData(const VertexUploadData& data)
{
  // A buffer uploaded again is one that changes.
  const bool dynamic = m_VertexStreamMode == 1 || (m_VertexStreamMode == 0 && m_ArrayBuffer != 0);
  // Mode 0 uploads as static the first time and as dynamic from the second on; mode 1 is dynamic
  // from the start. The test must precede glGenBuffersARB, which makes m_ArrayBuffer non-zero.
  const GLenum usage = dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB;
  ForgetLastArrays(this);   // the layout (offsets, stride) may change
  if (m_ArrayBuffer == 0)
    gGL.glGenBuffersARB(1, &m_ArrayBuffer);
  BindArrayBufferGL(m_ArrayBuffer);
  const int size = data.GetDataSize() + kVertexDataOffset;
  // Null data asks for fresh storage, so the mapping below need not wait for draws still reading
  // the old one.
  gGL.glBufferDataARB(GL_ARRAY_BUFFER_ARB, size, nullptr, usage);
  CountUpload(false, size);
  m_ArraySize = size;
  m_VertexCount = data.vertexCount;
  uint8_t* mapped = static_cast<uint8_t*>(gGL.glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB));
  if (mapped == nullptr)
  {
    m_UpdateOK = false;
    return;
  }
  m_VertexStride = data.CopyInterleaved(mapped + kVertexDataOffset);
  // Follows the order in which the channels were interleaved: sizes of 12, 12 and 8 bytes give
  // offsets 32, 44 and 56.
  int offset = kVertexDataOffset;
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
  {
    if (data.channelData[channel] == nullptr)
    {
      m_ChannelOffsets[channel] = 0;
      continue;
    }
    m_ChannelOffsets[channel] = offset;
    offset += GetVertexChannelSize(channel);
  }
  // GL returns false here if the contents were lost while mapped, so this too counts as a failed
  // update.
  m_UpdateOK = gGL.glUnmapBufferARB(GL_ARRAY_BUFFER_ARB) != GL_FALSE;
}

void ArbBufferVBO::UpdateIndexData(const IndexUploadData& data)
{
  const int size = data.GetDataSize();
  // Stored before the early return: a size of zero makes DrawVBO skip the mesh, even though an
  // older element buffer may still exist.
  m_ElementSize = size;
  if (size == 0)
    return;
  if (m_ElementBuffer != 0)
  {
    BindElementBufferGL(m_ElementBuffer);
    gGL.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, size, nullptr, GL_DYNAMIC_DRAW_ARB);
  }
  else
  {
    gGL.glGenBuffersARB(1, &m_ElementBuffer);
    BindElementBufferGL(m_ElementBuffer);
    gGL.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, size, nullptr, GL_STATIC_DRAW_ARB);
  }
  CountUpload(true, size);
  void* mapped = gGL.glMapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB);
  if (mapped == nullptr)
    return;
  std::memcpy(mapped, data.indices, size_t(size));
  gGL.glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB);
}

void ArbBufferVBO::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t, uint32_t vertexCount, uint32_t, uint32_t, uint32_t)
{
  if (m_ElementSize == 0)
    return;
  // With this buffer bound, GL reads the index pointer as a byte offset into it.
  BindElementBufferGL(m_ElementBuffer);
  Draw(channels, reinterpret_cast<const void*>(uintptr_t(firstIndexByte)), indexCount, topology == kPrimitiveTriangleStripDeprecated,
       vertexCount);
}

void ArbBufferVBO::DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount,
                                     GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t vertexCount, uint32_t, uint32_t, uint32_t)
{
  // With no element buffer bound, GL takes the pointer as a client address; a bound one would turn
  // it into an offset.
  BindElementBufferGL(0);
  Draw(channels, indices, indexCount, topology == kPrimitiveTriangleStripDeprecated, vertexCount);
}

void ArbBufferVBO::Draw(const ChannelAssignments& channels, const void* indices, uint32_t indexCount, bool strip, uint32_t vertexCount)
{
  // The arrays as this buffer and these channels left them, untouched since: nothing to
  // set up again (the case of every draw of a batch of one mesh).
  LastArraysGL& last = s_LastArrays;
  GfxDeviceGL* device = GetGfxDeviceGL();
  // Resolved on each draw, because the program's attributes may change the targets while the mesh
  // and channels stay the same.
  const ChannelTargetsGL targets = ResolveChannelTargetsGL(channels, device != nullptr ? device->GetVertexProgramAttributes() : nullptr);
  const bool same = last.vbo == this && last.epoch == GetClientArrayEpochGL() && last.targets.mask == targets.mask &&
                    std::memcmp(last.targets.source, targets.source, sizeof(targets.source)) == 0;
  if (!same)
  {
    // Must come before the pointers are set: GL ties each pointer to the array buffer bound at
    // that moment.
    BindArrayBufferGL(m_ArrayBuffer);
    ClearWantedClientArraysGL();
    for (uint32_t mask = targets.mask; mask != 0; mask &= mask - 1)
    {
      const int target = __builtin_ctz(mask);
      const int channel = targets.source[target];
      const int offset = channel >= 0 ? m_ChannelOffsets[channel] : 0;
      // A target whose channel the mesh lacks is left out of the wanted set, so
      // ApplyClientArraysGL switches its array off.
      if (offset != 0)
        SetClientArrayGL(channel, target, reinterpret_cast<const void*>(uintptr_t(offset)), m_VertexStride);
    }
    ApplyClientArraysGL();
    last.vbo = this;
    // Read after the set-up, which moves the epoch itself; an earlier value would not match at the
    // next draw.
    last.epoch = GetClientArrayEpochGL();
    last.targets = targets;
  }
  if (device != nullptr)
    device->BeforeDrawCall(false);
  DrawElementsInPiecesGL(strip, indexCount, indices);
  CountDrawGL(indexCount, strip, vertexCount);
}

bool ArbBufferVBO::MapVertexStream(VertexUploadData& out)
{
  m_Mapped = true;
  BindArrayBufferGL(m_ArrayBuffer);
  // Replaces the storage, so the old vertices are gone and the caller has to write the new ones.
  gGL.glBufferDataARB(GL_ARRAY_BUFFER_ARB, m_ArraySize, nullptr, GL_DYNAMIC_DRAW_ARB);
  uint8_t* mapped = static_cast<uint8_t*>(
    gGL.glMapBufferARB(GL_ARRAY_BUFFER_ARB, m_VertexStreamMode == 1 ? GL_WRITE_ONLY_ARB : GL_READ_WRITE_ARB));
  if (mapped == nullptr)
    return false;
  out = VertexUploadData();
  for (int channel = 0; channel < kShaderChannelCount; ++channel)
    out.channelData[channel] = m_ChannelOffsets[channel] != 0 ? mapped + m_ChannelOffsets[channel] : nullptr;
  out.commonStride = m_VertexStride;
  out.vertexCount = m_VertexCount;
  CountUpload(false, m_ArraySize);
  return true;
}

void ArbBufferVBO::UnmapVertexStream()
{
  m_Mapped = false;
  // Unmapping acts on the bound buffer, and another may have been bound since the mapping.
  BindArrayBufferGL(m_ArrayBuffer);
  gGL.glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
}
