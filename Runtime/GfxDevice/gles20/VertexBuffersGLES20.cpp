/*
 * Feeds vertex and index data to OpenGL ES 2.0 draws, from mesh buffers that keep their contents
 * and from rings of buffers refilled for short-lived geometry. Both paths end the same way: shader
 * channels are resolved to attribute targets, pointers or buffer offsets are set for them, and the
 * draw is issued and counted. The set of enabled attributes is one file-wide mask shared by both,
 * so code that switches arrays on or off elsewhere would put it out of step. Dynamic geometry goes
 * through GetChunk, ReleaseChunk and DrawChunk in that order, while Reserve and Commit lend raw
 * memory.
 */
#include "Runtime/GfxDevice/gles20/VertexBuffersGLES20.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/GfxDevice/gles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/gles20/GpuProgramsGLES20.h"
#include <algorithm>
#include <cstring>

namespace
{
// Null both when there is no device and when collection is off, so the counters below need a
// single test.
GfxFrameStats* CollectingStats()
{
  GfxDeviceGLES20* device = GetGfxDeviceGLES20();
  return device != nullptr && device->GetFrameStats().collecting ? &device->GetFrameStats() : nullptr;
}

void CountUpload(bool index, size_t bytes)
{
  GfxFrameStats* stats = CollectingStats();
  if (stats == nullptr)
    return;
  ++(index ? stats->indexUploads : stats->vertexUploads);
  (index ? stats->indexUploadBytes : stats->vertexUploadBytes) += int32_t(bytes);
}

void CountDraw(int triangles, int primitives, uint32_t vertices)
{
  GfxFrameStats* stats = CollectingStats();
  if (stats == nullptr)
    return;
  ++stats->drawCalls;
  stats->triangles += triangles;
  stats->primitives += primitives;
  stats->vertices += int32_t(vertices);
}

struct ChannelFormat
{
  int components;
  GLenum type;
  int bytes;
};
// Indexed by shader channel. The byte size must match components times type, because StrideOf and
// ReleaseChunk lay out dynamic vertices from it: entry 2 is four unsigned bytes, so 4 and not 16.
const ChannelFormat kChannelFormats[kShaderChannelCount] = {
  {3, GL_FLOAT, 12}, {3, GL_FLOAT, 12}, {4, GL_UNSIGNED_BYTE, 4}, {2, GL_FLOAT, 8}, {2, GL_FLOAT, 8}, {4, GL_FLOAT, 16}};

// One bit per target, not per attribute location, for arrays left enabled by the last setup. The
// next setup compares against it, so only changes reach the driver.
uint32_t s_ActiveAttributeMask = 0;

// Targets 1-3 become locations 0-2. Target 4 is never bound, so 5-12 close the gap and become
// 3-10; target 5 gives 5 - 2 = 3.
int LocationOfTarget(int target) { return target <= 3 ? target - 1 : target - 2; }
// For values of zero or more: 2400 with step 1024 gives 3423 / 1024 * 1024 = 3072.
int RoundUp(int value, int step) { return (value + step - 1) / step * step; }

int StrideOf(uint32_t mask)
{
  int stride = 0;
  for (int c = 0; c < kShaderChannelCount; ++c)
    if (mask & (1u << c))
      stride += kChannelFormats[c].bytes;
  return stride;
}

// Out-of-range targets and target 4 are dropped silently. Binding a target twice keeps the later
// channel.
void Bind(VertexTargetsGLES20& targets, int channel, int target)
{
  if (target < 1 || target > 12 || target == 4)
    return;
  targets.channelOfTarget[target] = int8_t(channel);
  targets.mask |= 1u << target;
}

GfxDeviceGLES20& Device() { return *GetGfxDeviceGLES20(); }
} // namespace

// Decides which shader channel feeds each attribute target. A user program's declared attributes
// win outright; otherwise position, color and normal go to targets 1, 2 and 3 and texture unit n
// goes to 5 + n. One channel may feed several targets, as when units 0 and 1 both name the first
// texture coordinates and fill targets 5 and 6.
VertexTargetsGLES20 ResolveVertexTargetsGLES20(const ChannelAssignments& channels)
{
  VertexTargetsGLES20 targets;
  // -1 means no channel, since 0 is itself a channel index.
  std::fill(std::begin(targets.channelOfTarget), std::end(targets.channelOfTarget), int8_t(-1));
  GfxDeviceGLES20* device = GetGfxDeviceGLES20();
  const SubProgram* user = device != nullptr ? device->GetState().userProgram : nullptr;
  if (user != nullptr)
  {
    // A pass with its own program feeds what its vertex text declares.
    const GlslProgramGLES20* program = static_cast<const GlslProgramGLES20*>(user->GetGpuProgram());
    for (const GlslAttributeBindingGLES20& b : program->GetAttributes())
      if (b.channel >= 0)
        Bind(targets, b.channel, b.targetSlot);
    return targets;
  }
  const uint32_t used = channels.channelMask;
  if (used & (1u << kShaderChannelVertex))
    Bind(targets, kShaderChannelVertex, 1);
  if (used & (1u << kShaderChannelColor))
    Bind(targets, kShaderChannelColor, 2);
  if (used & (1u << kShaderChannelNormal))
    Bind(targets, kShaderChannelNormal, 3);
  // Stays false when no unit names a texture coordinate channel. The channels in the mask then go
  // to units 0 and 1 by their own order, so such assignments still get their coordinates.
  bool named = false;
  for (int unit = 0; unit < 8; ++unit)
  {
    const int source = channels.texCoordSources[unit];
    if (source == kShaderChannelTexCoord0 || source == kShaderChannelTexCoord1)
    {
      Bind(targets, source, 5 + unit);
      named = true;
    }
  }
  if (!named)
  {
    if (used & (1u << kShaderChannelTexCoord0))
      Bind(targets, kShaderChannelTexCoord0, 5);
    if (used & (1u << kShaderChannelTexCoord1))
      Bind(targets, kShaderChannelTexCoord1, 6);
  }
  return targets;
}

// Brings the enabled arrays from the previous draw's set to this one's and sets each pointer
// again, since offsets and stride differ between draws. The vertex buffer must already be bound:
// glVertexAttribPointer records the current GL_ARRAY_BUFFER, and with buffer 0 the pointers are
// read as client memory.
void SetupVertexAttributesGLES20(const ChannelAssignments& channels, const uint8_t* const pointers[kShaderChannelCount], int stride,
                                 uint32_t missingChannels)
{
  const VertexTargetsGLES20 targets = ResolveVertexTargetsGLES20(channels);
  uint32_t wanted = targets.mask;
  for (int s = 1; s <= 12; ++s)
  {
    // A target whose channel the geometry lacks is left out of the wanted set, so its array is
    // disabled below instead of reading from a null pointer.
    const int channel = targets.channelOfTarget[s];
    if (channel >= 0 && (missingChannels & (1u << channel)) != 0)
      wanted &= ~(1u << s);
  }
  const int maxAttributes = gGraphicsCaps.gles20.maxAttributes;
  for (int s = 1; s <= 12; ++s)
  {
    if (s == 4)
      continue;
    const GLuint location = GLuint(LocationOfTarget(s));
    const uint32_t bit = 1u << s;
    if (int(location) >= maxAttributes)
      continue;
    if (wanted & bit)
    {
      if ((s_ActiveAttributeMask & bit) == 0)
        gGLES20.glEnableVertexAttribArray(location);
      const int channel = targets.channelOfTarget[s];
      const ChannelFormat& f = kChannelFormats[channel];
      // Only location 1, the color, is normalized, so a byte of 255 reaches the shader as 1.0.
      gGLES20.glVertexAttribPointer(location, f.components, f.type, location == 1 ? GL_TRUE : GL_FALSE, stride, pointers[channel]);
    }
    else if (s_ActiveAttributeMask & bit)
      gGLES20.glDisableVertexAttribArray(location);
  }
  s_ActiveAttributeMask = wanted;

  // Coordinates generated from positions or normals read those channels.
  GfxDeviceGLES20* device = GetGfxDeviceGLES20();
  if (device == nullptr)
    return;
  const int units = std::min(gGraphicsCaps.maxTexUnits, 8);
  const struct
  {
    bool any;
    int channel;
    bool (GfxDeviceGLES20::*unitUses)(int);
  } sources[2] = {{device->IsPositionRequiredForTexGen(), kShaderChannelVertex, &GfxDeviceGLES20::IsPositionRequiredForTexGenUnit},
                  {device->IsNormalRequiredForTexGen(), kShaderChannelNormal, &GfxDeviceGLES20::IsNormalRequiredForTexGenUnit}};
  for (const auto& source : sources)
  {
    // Generated coordinates need their source bound as well: target 1 for positions, target 3 for
    // normals.
    if (!source.any || (targets.mask & (1u << (source.channel == kShaderChannelVertex ? 1 : 3))) == 0)
      continue;
    for (int unit = 0; unit < units; ++unit)
      if ((device->*source.unitUses)(unit) && 3 + unit < maxAttributes)
      {
        // Enabled without consulting the mask, as the unit may have had no coordinates of its own.
        // If it had, the next call replaces that pointer with the three-float source.
        gGLES20.glEnableVertexAttribArray(GLuint(3 + unit));
        gGLES20.glVertexAttribPointer(GLuint(3 + unit), 3, GL_FLOAT, GL_FALSE, stride, pointers[source.channel]);
        // Recorded under the unit's texture coordinate target, so that a later setup which doesn't
        // want it disables the array.
        s_ActiveAttributeMask |= 1u << (5 + unit);
      }
  }
}

// Disables the locations whether or not the mask lists them, then clears the mask so that the next
// setup enables everything it needs again.
void DisableAllVertexAttributesGLES20()
{
  gGLES20.glDisableVertexAttribArray(0);
  gGLES20.glDisableVertexAttribArray(2);
  gGLES20.glDisableVertexAttribArray(1);
  for (int unit = 0; unit < std::min(gGraphicsCaps.maxTexUnits, 8); ++unit)
    if (3 + unit < gGraphicsCaps.gles20.maxAttributes)
      gGLES20.glDisableVertexAttribArray(GLuint(3 + unit));
  s_ActiveAttributeMask = 0;
}

uint32_t GetActiveAttributeMaskGLES20()
{
  return s_ActiveAttributeMask;
}

// ---------------------------------------------------------------- mesh buffers

VBOGLES20::~VBOGLES20()
{
  ReleaseBuffers();
}

// Does nothing while the entry points are not loaded. Names are zeroed after deletion, so a second
// call, such as the destructor's, deletes nothing twice.
void VBOGLES20::ReleaseBuffers()
{
  if (gGLES20.glDeleteBuffers == nullptr)
    return;
  const int count = m_VertexStreamMode == 1 ? 3 : 1;
  for (int i = 0; i < count; ++i)
    if (m_VertexBuffers[i] != 0)
      gGLES20.glDeleteBuffers(1, &m_VertexBuffers[i]);
  std::fill(std::begin(m_VertexBuffers), std::end(m_VertexBuffers), 0u);
  if (m_IndexBuffer != 0)
    gGLES20.glDeleteBuffers(1, &m_IndexBuffer);
  m_IndexBuffer = 0;
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, 0);
  gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Rebuilds the interleaved CPU copy and uploads it to one buffer, or to three identical ones in
// stream mode 1, which MapVertexStream then cycles through. The CPU copy is kept because
// RecreateAfterContextChange refills the buffers from it.
void VBOGLES20::UpdateVertexData(const VertexUploadData& data)
{
  const bool dynamic = m_VertexStreamMode == 1;
  const GLenum usage = dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  const size_t oldSize = m_VertexData.size();
  // The 32 extra bytes are a zeroed lead-in before the first vertex, which is why the channel
  // offsets below start at 32.
  const size_t size = size_t(data.GetDataSize()) + 32;
  m_VertexData.assign(size, 0);
  m_VertexStride = data.CopyInterleaved(m_VertexData.data() + 32);
  m_VertexCount = data.vertexCount;
  m_ChannelMask = data.GetChannelMask() | 1u;
  int offset = 32;
  for (int c = 0; c < kShaderChannelCount; ++c)
  {
    // Position counts as present even without source data, matching the bit forced into the mask
    // above. Absent channels get -1 and take no room: with 12-byte positions and normals only, the
    // offsets are 32 and 44.
    const bool present = c == kShaderChannelVertex || data.channelData[c] != nullptr;
    m_Offsets[c] = present ? offset : -1;
    if (present)
      offset += GetVertexChannelSize(c);
  }
  const int count = dynamic ? 3 : 1;
  bool fresh = false;
  if (m_VertexBuffers[0] == 0)
  {
    gGLES20.glGenBuffers(count, m_VertexBuffers);
    fresh = true;
  }
  // The stream mode may have changed since the last upload: going dynamic creates the two missing
  // buffers, going static deletes them.
  for (int i = 1; i < 3; ++i)
  {
    if (dynamic && m_VertexBuffers[i] == 0)
    {
      gGLES20.glGenBuffers(1, &m_VertexBuffers[i]);
      fresh = true;
    }
    else if (!dynamic && m_VertexBuffers[i] != 0)
    {
      gGLES20.glDeleteBuffers(1, &m_VertexBuffers[i]);
      m_VertexBuffers[i] = 0;
    }
  }
  for (int i = 0; i < count; ++i)
  {
    gGLES20.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
    // New names have no storage, and glBufferSubData cannot resize, so either case needs
    // glBufferData. One new name is enough to respecify all the buffers.
    if (fresh || size != oldSize)
      gGLES20.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), m_VertexData.data(), usage);
    else
      gGLES20.glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size), m_VertexData.data());
    CountUpload(false, size);
  }
  // All copies now hold the same data, so drawing can restart at the first.
  m_CurrentBuffer = 0;
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VBOGLES20::UpdateIndexData(const IndexUploadData& data)
{
  if (m_IndexBuffer == 0)
    gGLES20.glGenBuffers(1, &m_IndexBuffer);
  gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
  m_IndexDataSize = data.GetDataSize();
  gGLES20.glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_IndexDataSize, data.indices, GL_STATIC_DRAW);
  CountUpload(true, size_t(m_IndexDataSize));
  // Only the pointer is kept. The caller's index array must outlive this upload, because
  // RecreateAfterContextChange reads it again.
  m_IndexSource = data.indices;
  gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Common end of both mesh draws. With a nonzero indexBuffer, indexPointer is a byte offset into
// it; with 0 it is an address in client memory. Indices are always 16-bit.
void VBOGLES20::Draw(unsigned indexBuffer, const void* indexPointer, uint32_t indexCount, bool strip, const ChannelAssignments& channels,
                     uint32_t triangles, uint32_t vertices)
{
  const VertexTargetsGLES20 targets = ResolveVertexTargetsGLES20(channels);
  SetHasVertexColorsGLES20(targets.channelOfTarget[2] == kShaderChannelColor && m_Offsets[kShaderChannelColor] >= 0);
  gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
  const uint8_t* pointers[kShaderChannelCount];
  uint32_t missing = 0;
  for (int c = 0; c < kShaderChannelCount; ++c)
  {
    // A vertex buffer is bound, so these pointers carry byte offsets.
    pointers[c] = m_Offsets[c] >= 0 ? static_cast<const uint8_t*>(nullptr) + m_Offsets[c] : nullptr;
    if (m_Offsets[c] < 0)
      missing |= 1u << c;
  }
  SetupVertexAttributesGLES20(channels, pointers, m_VertexStride, missing);
  Device().BeforeDrawCall(false);
  gGLES20.glDrawElements(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, indexPointer);
  // A strip yields two fewer primitives than indices, a list a third: 12 indices count as 10 or 4.
  // If that isn't positive, the caller's triangle count stands in.
  const int computed = strip ? int(indexCount) - 2 : int(indexCount / 3);
  CountDraw(int(triangles), computed > 0 ? computed : int(triangles), vertices);
}

void VBOGLES20::DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                        uint32_t, uint32_t vertexCount, uint32_t triangleCount, uint32_t, uint32_t)
{
  Draw(m_IndexBuffer, static_cast<const uint8_t*>(nullptr) + firstIndexByte, indexCount, topology == kPrimitiveTriangleStripDeprecated,
       channels, triangleCount, vertexCount);
}

// Draws the mesh's vertices with indices supplied for this call. On Adreno they are read straight
// from the caller's memory; elsewhere they are copied through the dynamic index ring, and the draw
// is dropped if no memory can be had.
void VBOGLES20::DrawCustomIndexed(const ChannelAssignments& channels, const uint16_t* indices, uint32_t indexCount, GfxPrimitiveType topology,
                                  uint32_t, uint32_t, uint32_t vertexCount, uint32_t triangleCount, uint32_t, uint32_t)
{
  const bool strip = topology == kPrimitiveTriangleStripDeprecated;
  if (gGraphicsCaps.gles20.isAdreno)
  {
    Draw(0, indices, indexCount, strip, channels, triangleCount, vertexCount);
    return;
  }
  DynamicVBOGLES20& dynamic = static_cast<DynamicVBOGLES20&>(Device().GetDynamicVBO());
  void* memory = dynamic.Reserve(GL_ELEMENT_ARRAY_BUFFER, int(indexCount) * 2);
  if (memory == nullptr)
    return;
  std::memcpy(memory, indices, size_t(indexCount) * 2);
  const unsigned buffer = dynamic.Commit(int(indexCount) * 2);
  Draw(buffer, nullptr, indexCount, strip, channels, triangleCount, vertexCount);
}

// Generates names without deleting the old ones, which belonged to the previous context. Contents
// come from the CPU vertex copy and the remembered index pointer.
void VBOGLES20::RecreateAfterContextChange()
{
  const int count = m_VertexStreamMode == 1 ? 3 : 1;
  if (!m_VertexData.empty())
  {
    gGLES20.glGenBuffers(count, m_VertexBuffers);
    for (int i = 0; i < count; ++i)
    {
      gGLES20.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
      gGLES20.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_VertexData.size()), m_VertexData.data(),
                         m_VertexStreamMode == 1 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
      CountUpload(false, m_VertexData.size());
    }
    gGLES20.glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  if (m_IndexDataSize > 0)
  {
    gGLES20.glGenBuffers(1, &m_IndexBuffer);
    gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    gGLES20.glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_IndexDataSize, m_IndexSource, GL_STATIC_DRAW);
    CountUpload(true, size_t(m_IndexDataSize));
    gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

bool VBOGLES20::MapVertexStream(VertexUploadData& out)
{
  // Moves on to the next of the three buffers, so that writing does not touch the one the latest
  // draws used.
  m_CurrentBuffer = (m_CurrentBuffer + 1) % 3;
  const GLuint name = m_VertexBuffers[m_CurrentBuffer];
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, name);
  out = VertexUploadData();
  out.vertexCount = m_VertexCount;
  out.commonStride = m_VertexStride;
  uint8_t* base = nullptr;
  if (name == 0)
  {
    // A static buffer has no second name: the stored layout, as offsets.
    for (int c = 0; c < kShaderChannelCount; ++c)
      out.channelData[c] = m_Offsets[c] >= 0 ? static_cast<uint8_t*>(nullptr) + m_Offsets[c] : nullptr;
    m_Mapped = true;
    return true;
  }
  if (gGraphicsCaps.gles20.hasMapBuffer && gGLES20.glMapBufferOES != nullptr)
  {
    base = static_cast<uint8_t*>(gGLES20.glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
    if (base == nullptr)
      return false;
  }
  else
    base = m_VertexData.data();
  for (int c = 0; c < kShaderChannelCount; ++c)
    out.channelData[c] = m_Offsets[c] >= 0 ? base + m_Offsets[c] : nullptr;
  m_Mapped = true;
  return true;
}

void VBOGLES20::UnmapVertexStream()
{
  m_Mapped = false;
  const GLuint name = m_VertexBuffers[m_CurrentBuffer];
  if (name == 0)
    return;
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, name);
  if (gGraphicsCaps.gles20.hasMapBuffer && gGLES20.glUnmapBufferOES != nullptr)
    gGLES20.glUnmapBufferOES(GL_ARRAY_BUFFER);
  else
    gGLES20.glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_VertexData.size()), m_VertexData.data());
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---------------------------------------------------------------- dynamic rings

void DynamicBufferRingGLES20::Create(unsigned glTarget, int count, int size, bool mappedMode)
{
  target = glTarget;
  mapped = mappedMode;
  names.assign(size_t(count), 0u);
  allocations.assign(size_t(count), RoundUp(size, 8));
  gGLES20.glGenBuffers(count, names.data());
  const bool mapping = gGraphicsCaps.gles20.hasMapBuffer && gGLES20.glMapBufferOES != nullptr;
  if (!(mapped && mapping))
    staging.assign(size_t(RoundUp(size, 8)), 0);
  if (!mapped)
    for (GLuint name : names)
    {
      gGLES20.glBindBuffer(target, name);
      gGLES20.glBufferData(target, GLsizeiptr(staging.size()), staging.data(), GL_DYNAMIC_DRAW);
    }
  gGLES20.glBindBuffer(target, 0);
}

void DynamicBufferRingGLES20::Destroy()
{
  if (!names.empty() && gGLES20.glDeleteBuffers != nullptr)
    gGLES20.glDeleteBuffers(GLsizei(names.size()), names.data());
  names.clear();
  allocations.clear();
  staging.clear();
}

// Returns memory for at least the given bytes, either the mapped buffer or staging, valid until
// Commit. Null means that mapping failed.
void* DynamicBufferRingGLES20::Reserve(int bytes)
{
  pending = bytes;
  const bool mapping = gGraphicsCaps.gles20.hasMapBuffer && gGLES20.glMapBufferOES != nullptr;
  const bool hasStaging = !(mapped && mapping);
  if (hasStaging && int(staging.size()) < bytes)
    staging.resize(size_t(RoundUp(bytes, 8)), 0);
  if (mapped)
  {
    gGLES20.glBindBuffer(target, names[0]);
    if (mapping)
    {
      // Passing null gives the buffer fresh storage, so mapping need not wait for draws still
      // reading the old contents.
      gGLES20.glBufferData(target, bytes, nullptr, GL_STREAM_DRAW);
      return gGLES20.glMapBufferOES(target, GL_WRITE_ONLY_OES);
    }
    gGLES20.glBufferData(target, 0, nullptr, GL_STREAM_DRAW);
  }
  return staging.data();
}

void DynamicBufferRingGLES20::Commit(int bytes)
{
  // Zero stands for the whole reserved size, not for an empty upload.
  const int n = bytes != 0 ? bytes : pending;
  if (mapped)
  {
    gGLES20.glBindBuffer(target, names[0]);
    if (gGraphicsCaps.gles20.hasMapBuffer && gGLES20.glUnmapBufferOES != nullptr)
      gGLES20.glUnmapBufferOES(target);
    else
      gGLES20.glBufferData(target, n, staging.data(), GL_STREAM_DRAW);
    gGLES20.glBindBuffer(target, 0);
    next = inUse = 0;
  }
  else
  {
    // The ring advances on commit, so with 32 buffers one is rewritten only after the other 31.
    // InUseName is therefore meaningful for a draw only after Commit.
    inUse = next;
    next = (next + 1) % int(names.size());
    gGLES20.glBindBuffer(target, names[size_t(inUse)]);
    // A buffer grows to the committed size when too small, and the new size is recorded so that
    // later smaller commits can use glBufferSubData.
    if (allocations[size_t(inUse)] < n)
    {
      gGLES20.glBufferData(target, n, staging.data(), GL_DYNAMIC_DRAW);
      allocations[size_t(inUse)] = n;
    }
    else
      gGLES20.glBufferSubData(target, 0, n, staging.data());
    gGLES20.glBindBuffer(target, 0);
  }
  pending = 0;
}

// ---------------------------------------------------------------- the dynamic buffer

DynamicVBOGLES20::DynamicVBOGLES20() : m_Adreno(gGraphicsCaps.gles20.isAdreno)
{
  if (m_Adreno)
  {
    m_PlainVertices.assign(8096, 0);
    m_PlainIndices.assign(4096, 0);
  }
  else if (gGraphicsCaps.gles20.isPowerVR)
  {
    m_SmallVertices.Create(GL_ARRAY_BUFFER, 1, 32768, true);
    m_SmallIndices.Create(GL_ELEMENT_ARRAY_BUFFER, 1, 8096, true);
  }
  else
  {
    m_SmallVertices.Create(GL_ARRAY_BUFFER, 32, 8096, false);
    m_LargeVertices.Create(GL_ARRAY_BUFFER, 32, 32768, false);
    m_SmallIndices.Create(GL_ELEMENT_ARRAY_BUFFER, 16, 4096, false);
    m_LargeIndices.Create(GL_ELEMENT_ARRAY_BUFFER, 32, 16384, false);
    m_HasLargeRings = true;
  }
  // 16380 quads use 65520 vertices, so the highest index, 65519, still fits 16 bits. Quad 1
  // becomes 5, 6, 4 and 6, 7, 4.
  m_QuadIndices.resize(16380 * 6);
  for (int q = 0; q < 16380; ++q)
  {
    const uint16_t a = uint16_t(q * 4);
    const uint16_t quad[6] = {uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3), a};
    std::copy(quad, quad + 6, &m_QuadIndices[size_t(q) * 6]);
  }
}

DynamicVBOGLES20::~DynamicVBOGLES20()
{
  for (DynamicBufferRingGLES20* ring : {&m_SmallVertices, &m_LargeVertices, &m_SmallIndices, &m_LargeIndices})
    ring->Destroy();
  if (m_QuadIndexBuffer != 0 && gGLES20.glDeleteBuffers != nullptr)
    gGLES20.glDeleteBuffers(1, &m_QuadIndexBuffer);
}

// The small ring serves requests up to twice its next size, unless that doubled size has reached
// half the large ring's. With next sizes 8096 and 32768, up to 16192 bytes stay small; with 4096
// and 16384 the second test holds, so the large ring takes any size.
DynamicBufferRingGLES20* DynamicVBOGLES20::ChooseRing(DynamicBufferRingGLES20* small, DynamicBufferRingGLES20* large, int bytes)
{
  if (m_HasLargeRings && (2 * small->NextSize() < bytes || 2 * small->NextSize() >= large->NextSize() / 2))
    return large;
  return small;
}

// The chosen ring is remembered for Commit, so only one Reserve can be outstanding at a time.
void* DynamicVBOGLES20::Reserve(unsigned target, int bytes)
{
  if (m_Adreno)
  {
    std::vector<uint8_t>* block = target == GL_ARRAY_BUFFER ? &m_PlainVertices : target == GL_ELEMENT_ARRAY_BUFFER ? &m_PlainIndices : nullptr;
    if (block == nullptr)
      return nullptr;
    if (int(block->size()) < bytes)
      block->resize(size_t(bytes));
    return block->data();
  }
  m_Pending = target == GL_ARRAY_BUFFER ? ChooseRing(&m_SmallVertices, &m_LargeVertices, bytes)
                                        : ChooseRing(&m_SmallIndices, &m_LargeIndices, bytes);
  return m_Pending->Reserve(bytes);
}

// Returns the buffer to bind, or 0 when the data stays in client memory or nothing was reserved.
unsigned DynamicVBOGLES20::Commit(int bytes)
{
  if (m_Adreno || m_Pending == nullptr)
    return 0;
  m_Pending->Commit(bytes);
  const unsigned name = m_Pending->InUseName();
  m_Pending = nullptr;
  return name;
}

bool DynamicVBOGLES20::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode,
                                void** outVertices, void** outIndices)
{
  m_LendedChunk = true;
  m_LastChunkShaderChannelMask = channelMask;
  m_LastRenderMode = mode;
  m_LastChunkStride = uint32_t(StrideOf(channelMask));
  // Entries 0, 2 and 3 of the format table give a stride of 12 + 4 + 8 = 24, so 100 vertices need
  // 2400 bytes and reserve 3072. Zero vertices are treated as 8.
  const int vertexBytes = RoundUp(int(maxVertices != 0 ? maxVertices : 8) * int(m_LastChunkStride), 1024);
  m_VertexRing = m_IndexRing = nullptr;
  if (m_Adreno)
  {
    if (int(m_PlainVertices.size()) < vertexBytes)
      m_PlainVertices.assign(size_t(vertexBytes), 0);
    *outVertices = m_PlainVertices.data();
  }
  else
  {
    m_VertexRing = ChooseRing(&m_SmallVertices, &m_LargeVertices, vertexBytes);
    *outVertices = m_VertexRing->Reserve(vertexBytes);
    if (*outVertices == nullptr)
      return false;
  }
  if (maxIndices > 0 && (mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip))
  {
    const int indexBytes = RoundUp(int(maxIndices) * 2, 1024);
    if (m_Adreno)
    {
      if (int(m_PlainIndices.size()) < indexBytes)
        m_PlainIndices.assign(size_t(indexBytes), 0);
      *outIndices = m_PlainIndices.data();
      return true;
    }
    m_IndexRing = ChooseRing(&m_SmallIndices, &m_LargeIndices, indexBytes);
    *outIndices = m_IndexRing->Reserve(indexBytes);
    return *outIndices != nullptr;
  }
  if (outIndices != nullptr)
    *outIndices = nullptr;
  return true;
}

// Uploads only what was written and works out where each channel starts. Vertices must have been
// written interleaved in channel order, with no padding.
void DynamicVBOGLES20::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
  m_LendedChunk = false;
  m_LastChunkVertices = actualVertices;
  m_LastChunkIndices = actualIndices;
  // Commits come before the empty check, so a mapped buffer is unmapped even if nothing was
  // written.
  if (m_VertexRing != nullptr)
    m_VertexRing->Commit(int(actualVertices * m_LastChunkStride));
  if (m_IndexRing != nullptr)
    m_IndexRing->Commit(int(actualIndices * 2));
  const bool indexed = m_LastRenderMode == kDrawIndexedTriangles || m_LastRenderMode == kDrawIndexedTriangleStrip;
  if (actualVertices == 0 || (indexed && actualIndices == 0))
  {
    // A zero mask is what makes DrawChunk skip an empty chunk.
    m_LastChunkShaderChannelMask = 0;
    return;
  }
  // Adreno gets real addresses; elsewhere counting from null yields offsets into the ring's
  // buffer.
  const uint8_t* at = m_Adreno ? m_PlainVertices.data() : nullptr;
  for (int c = 0; c < kShaderChannelCount; ++c)
    if (m_LastChunkShaderChannelMask & (1u << c))
    {
      m_ChannelPointers[c] = at;
      at += kChannelFormats[c].bytes;
    }
    else
      m_ChannelPointers[c] = nullptr;
}

// Draws the last released chunk, whose state stays in place until the next GetChunk.
void DynamicVBOGLES20::DrawChunk(const ChannelAssignments& channels, uint32_t triangles)
{
  if (m_LastChunkShaderChannelMask == 0)
    return;
  const GLuint vertexBuffer = m_Adreno || m_VertexRing == nullptr ? 0 : m_VertexRing->InUseName();
  GLuint indexBuffer = 0;
  const void* indexPointer = nullptr;
  if (m_LastRenderMode == kDrawQuads)
  {
    // The shared quad indices are uploaded at the first quad draw, and again after a context
    // change resets the name.
    if (m_QuadIndexBuffer == 0)
    {
      gGLES20.glGenBuffers(1, &m_QuadIndexBuffer);
      gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
      gGLES20.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_QuadIndices.size() * 2), m_QuadIndices.data(), GL_STATIC_DRAW);
    }
    indexBuffer = m_QuadIndexBuffer;
  }
  else if (m_Adreno)
    indexPointer = m_PlainIndices.data();
  else if (m_IndexRing != nullptr)
    indexBuffer = m_IndexRing->InUseName();
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  gGLES20.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  SetHasVertexColorsGLES20((m_LastChunkShaderChannelMask & (1u << kShaderChannelColor)) != 0);
  GetGfxDeviceGLES20()->BeforeDrawCall(false);
  SetupVertexAttributesGLES20(channels, m_ChannelPointers, int(m_LastChunkStride), ~m_LastChunkShaderChannelMask & 63u);
  switch (m_LastRenderMode)
  {
  case kDrawIndexedTriangles: gGLES20.glDrawElements(GL_TRIANGLES, GLsizei(m_LastChunkIndices), GL_UNSIGNED_SHORT, indexPointer); break;
  case kDrawTriangleStrip: gGLES20.glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_LastChunkVertices)); break;
  // Each 4 vertices take 6 indices, so 8 give 12. The prepared indices cover at most 65520
  // vertices.
  case kDrawQuads: gGLES20.glDrawElements(GL_TRIANGLES, GLsizei(m_LastChunkVertices / 2 * 3), GL_UNSIGNED_SHORT, nullptr); break;
  case kDrawIndexedTriangleStrip:
    gGLES20.glDrawElements(GL_TRIANGLE_STRIP, GLsizei(m_LastChunkIndices), GL_UNSIGNED_SHORT, indexPointer);
    break;
  default: return;
  }
  CountDraw(int(triangles), int(triangles), m_LastChunkVertices);
}

void DynamicVBOGLES20::RecreateAfterContextChange()
{
  m_QuadIndexBuffer = 0;
  for (DynamicBufferRingGLES20* ring : {&m_SmallVertices, &m_SmallIndices, &m_LargeVertices, &m_LargeIndices})
  {
    if (ring->names.empty())
      continue;
    gGLES20.glGenBuffers(GLsizei(ring->names.size()), ring->names.data());
    // Mapped rings need only names, since Reserve specifies their storage.
    if (ring->mapped)
      continue;
    for (size_t i = 0; i < ring->names.size(); ++i)
    {
      gGLES20.glBindBuffer(ring->target, ring->names[i]);
      // glBufferData reads the full recorded size from staging, so staging must be at least that
      // long. Restoring that size keeps Commit's glBufferSubData within the storage.
      ring->staging.resize(std::max(ring->staging.size(), size_t(ring->allocations[i])), 0);
      gGLES20.glBufferData(ring->target, ring->allocations[i], ring->staging.data(), GL_DYNAMIC_DRAW);
    }
    gGLES20.glBindBuffer(ring->target, 0);
  }
}
