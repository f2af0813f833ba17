// The mesh's device buffer and the caches renderers and skinning read.
#include <cmath>
#include <cstring>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

void Mesh::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  m_CollisionMesh.Awake(reason);
  // Without a graphics device the mesh stays without a buffer, and GetSharedVBO then returns null.
  // A buffer from an earlier Awake is kept.
  if (m_VBO == nullptr && HasGfxDevice())
    m_VBO = GetGfxDevice().CreateVBO();
  ClearSkinCaches();
  uint32_t missing = 0;
  // Called for its side effect of uploading the mesh's own channels now rather than at the first
  // request; the result is not needed.
  GetSharedVBO(GetChannelMask(), missing);
}

// Returns the mesh's own device buffer, brought up to date first if data changed, the buffer was
// lost or a channel is new to it. Null means there is nothing to draw; missing names the requested
// channels that the mesh could not supply.
VBO* Mesh::GetSharedVBO(uint32_t requested, uint32_t& missing)
{
  missing = 0;
  if (m_IndexBuffer.empty() || m_VBO == nullptr)
    return nullptr;
  // Nothing to draw without positions: no buffer rather than reading one.
  if ((requested & kVertexChannelMaskVertex) != 0 && !HasChannel(kShaderChannelVertex))
  {
    missing = kVertexChannelMaskVertex;
    return nullptr;
  }
  // Channels add up over requests. If the buffer holds positions and normals and a caller wants
  // positions and UVs, all three are uploaded, and both kinds of request are then served without
  // another upload.
  uint32_t channels = requested | m_ChannelsInVBO;
  const bool lost = m_VBO->IsVertexBufferLost();
  if (!m_VerticesDirty && !m_IndicesDirty && channels == m_ChannelsInVBO && !lost)
  {
    // The stored mask covers everything asked for so far, so it is cut down to this caller's
    // channels.
    missing = m_MissingChannelsInVBO & requested;
    return m_VBO;
  }
  VertexUploadData vertices;
  uint32_t uploadMissing = 0;
  GetVertexUploadData(vertices, channels, uploadMissing);
  if (m_VerticesDirty || channels != m_ChannelsInVBO || lost)
    m_VBO->UpdateVertexData(vertices);
  if (m_IndicesDirty)
  {
    IndexUploadData indices;
    GetIndexUploadData(indices);
    m_VBO->UpdateIndexData(indices);
  }
  m_VerticesDirty = false;
  m_IndicesDirty = false;
  // Channels that turned out to be missing are recorded here as well. Otherwise each request for
  // one would look new and upload the vertices again.
  m_ChannelsInVBO = channels;
  m_MissingChannelsInVBO = uploadMissing;
  missing = uploadMissing & requested;
  return m_VBO;
}

// Fills a buffer owned by the caller, always with both vertices and indices. It neither consults
// nor clears the dirty flags, which describe m_VBO.
bool Mesh::UploadToVBO(uint32_t channels, uint32_t& missing, VBO& vbo)
{
  missing = 0;
  if (m_IndexBuffer.empty())
    return false;
  if ((channels & kVertexChannelMaskVertex) != 0 && !HasChannel(kShaderChannelVertex))
  {
    missing = kVertexChannelMaskVertex;
    return false;
  }
  VertexUploadData vertices;
  GetVertexUploadData(vertices, channels, missing);
  vbo.UpdateVertexData(vertices);
  IndexUploadData indices;
  GetIndexUploadData(indices);
  vbo.UpdateIndexData(indices);
  return true;
}

// Hands out pointers into m_VertexData, not copies, so they have to be used before the vertex data
// is laid out anew.
void Mesh::GetVertexUploadData(VertexUploadData& out, uint32_t channels, uint32_t& missing)
{
  // Must come first: it can add channels and so change the layout that the stream info, stride and
  // pointers below are read from.
  PrepareChannelsForDevice(channels);
  out = VertexUploadData();
  for (int c = 0; c < kShaderChannelCount; ++c)
    out.channelFormats[c].format = c == kShaderChannelColor ? 7 : 0;
  for (int s = 0; s < kMaxVertexStreams; ++s)
    out.streams[s].info = m_VertexData.GetStreams().streams[s];
  out.commonStride = int32_t(m_VertexData.GetVertexSize());
  missing = 0;
  if ((channels & kVertexChannelMaskVertex) != 0)
    out.channelData[kShaderChannelVertex] = m_VertexData.GetChannelPointer(kShaderChannelVertex);
  static const int kOthers[] = {kShaderChannelTangent, kShaderChannelNormal, kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelColor};
  for (int c : kOthers)
  {
    if ((channels & (1u << c)) == 0)
      continue;
    // Tangents, normals and the first UV set are not made up for the device, so their absence is
    // reported to the caller.
    if (HasChannel(c))
      out.channelData[c] = m_VertexData.GetChannelPointer(c);
    else
      missing |= 1u << c;
  }
  out.vertexCount = int32_t(GetVertexCount());
}

// Adds colors and the second UV set with default values when they are wanted but absent. The mesh
// itself is changed, so its channel mask stays larger afterwards.
void Mesh::PrepareChannelsForDevice(uint32_t channels)
{
  uint32_t added = 0;
  if ((channels & kVertexChannelMaskColor) && !HasChannel(kShaderChannelColor))
    added |= kVertexChannelMaskColor;
  if ((channels & kVertexChannelMaskTexCoord1) && !HasChannel(kShaderChannelTexCoord1))
    added |= kVertexChannelMaskTexCoord1;
  if (added != 0)
  {
    FormatVertices(GetChannelMask() | added);
    InitChannelsToDefault(0, GetVertexCount(), added);
  }
  // Comes after the filling so that newly added colors are put in device order too.
  SwizzleColorsIfNeeded();
}

// Swaps red and blue in the mesh's own memory. The flag guards against a second swap, which would
// undo the first, and tells CPU readers which order they will find.
void Mesh::SwizzleColorsIfNeeded()
{
  if (!gGraphicsCaps.usesBGRAVertexColors || m_ColorsSwizzled || !HasChannel(kShaderChannelColor))
    return;
  StrideIterator<ColorRGBA32> c = GetColorChannel();
  for (uint32_t i = 0; i < GetVertexCount(); ++i)
    std::swap(c[i].r, c[i].b);
  m_ColorsSwizzled = true;
}

void Mesh::RestoreColorOrder()
{
  if (!m_ColorsSwizzled)
    return;
  if (HasChannel(kShaderChannelColor))
  {
    StrideIterator<ColorRGBA32> c = GetColorChannel();
    for (uint32_t i = 0; i < GetVertexCount(); ++i)
      std::swap(c[i].r, c[i].b);
  }
  // Cleared even without a color channel, so that colors added later are not taken for swapped
  // ones.
  m_ColorsSwizzled = false;
}

void Mesh::GetIndexUploadData(IndexUploadData& out) const
{
  out = IndexUploadData();
  out.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
  out.bytesPerIndex = 2;
  // The index buffer is kept as bytes: 12 bytes are 6 indices.
  out.indexCount = int32_t(m_IndexBuffer.size() / 2);
}

// ---- Skin caches ----

void Mesh::ClearSkinCaches()
{
  // Must be called whenever the skin or bind poses change, because the getters below judge a cache
  // only by its size or by the -1 marker.
  m_CachedBonesBounds.clear();
  m_CachedSkin2.clear();
  m_CachedSkin1.clear();
  // -1 means not yet computed. It can't be a real result, as the search for the highest index
  // starts at 0.
  m_MaxBoneIndex = -1;
  m_MinBoneIndex = 0;
}

int Mesh::GetMaxBoneIndex()
{
  if (m_MaxBoneIndex == -1)
  {
    // Both limits start at 0, so a mesh without skin reports 0 and 0. Indices count even if their
    // weight is zero.
    int highest = 0, lowest = 0;
    for (const BoneInfluence& b : m_Skin)
      for (int k = 0; k < 4; ++k)
      {
        highest = std::max(highest, b.boneIndex[k]);
        lowest = std::min(lowest, b.boneIndex[k]);
      }
    m_MaxBoneIndex = highest;
    m_MinBoneIndex = lowest;
  }
  return m_MaxBoneIndex;
}

int Mesh::GetMinBoneIndex()
{
  // Called only to fill the cache, since one pass finds both limits.
  GetMaxBoneIndex();
  return m_MinBoneIndex;
}

// The element type behind the pointer depends on bonesPerVertex: BoneInfluence for 4,
// BoneInfluence2 for 2 and a bare bone index for 1. The narrower forms are built on first use and
// stay valid until the caches are cleared.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
  if (m_Skin.empty())
    return nullptr;
  switch (bonesPerVertex)
  {
  case 4:
    return m_Skin.data();
  case 2:
    if (m_CachedSkin2.empty())
    {
      m_CachedSkin2.resize_uninitialized(m_Skin.size());
      for (size_t i = 0; i < m_Skin.size(); ++i)
      {
        const BoneInfluence& b = m_Skin[i];
        // The two kept weights are scaled to sum to 1 again: 0.5 and 0.3 out of four become 0.625
        // and 0.375.
        const float sum = b.weight[0] + b.weight[1];
        BoneInfluence2& out = m_CachedSkin2[i];
        // A vertex whose first two weights sum to nothing follows its first bone alone.
        if (sum > 0.0f && std::isfinite(sum))
        {
          out.weight[0] = b.weight[0] / sum;
          out.weight[1] = b.weight[1] / sum;
        }
        else
        {
          out.weight[0] = 1.0f;
          out.weight[1] = 0.0f;
        }
        out.boneIndex[0] = b.boneIndex[0];
        out.boneIndex[1] = b.boneIndex[1];
      }
    }
    return m_CachedSkin2.data();
  case 1:
    if (m_CachedSkin1.empty())
    {
      m_CachedSkin1.resize_uninitialized(m_Skin.size());
      for (size_t i = 0; i < m_Skin.size(); ++i)
        m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
    }
    return m_CachedSkin1.data();
  default:
    return nullptr;
  }
}

// Gives one box per bone, in that bone's bind space, around the vertices it influences. A vertex
// weighted to bones 2 and 5 extends both boxes.
const std::vector<MinMaxBox, STLAllocator<MinMaxBox> >& Mesh::GetCachedBonesBounds()
{
  // The cache counts as current when it has one box per bind pose, so poses replaced by an equal
  // number go unnoticed until ClearSkinCaches.
  if (m_CachedBonesBounds.size() == m_BindPose.size())
    return m_CachedBonesBounds;
  m_CachedBonesBounds.assign(m_BindPose.size(), MinMaxBox());
  const uint8_t* positions = m_VertexData.GetChannelPointer(kShaderChannelVertex);
  if (positions == nullptr)
    return m_CachedBonesBounds;
  const uint32_t stride = m_VertexData.GetChannel(kShaderChannelVertex).stride;
  // The skin may be shorter or longer than the vertex array, so only vertices that have both are
  // visited.
  const size_t n = std::min<size_t>(GetVertexCount(), m_Skin.size());
  const int boneCount = int(m_BindPose.size());
  for (size_t i = 0; i < n; ++i)
  {
    Vector3f p;
    std::memcpy(&p, positions + i * stride, sizeof(p));
    const BoneInfluence& b = m_Skin[i];
    for (int k = 0; k < 4; ++k)
    {
      // An influence naming no bind pose bounds nothing.
      if (b.weight[k] > 0.0f && b.boneIndex[k] >= 0 && b.boneIndex[k] < boneCount)
        m_CachedBonesBounds[size_t(b.boneIndex[k])].ExtendToPoint(m_BindPose[size_t(b.boneIndex[k])].MultiplyPoint3(p));
    }
  }
  return m_CachedBonesBounds;
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
  if (&source == this)
    return;
  const uint32_t count = source.GetVertexCount();
  const uint32_t channels = source.GetChannelMask();
  // Waits before the vertex data is replaced, as other work may still be using it.
  WaitOnCPUFence();
  // A fresh layout like the source's, whatever this mesh held before.
  {
    VertexData empty;
    m_VertexData.Swap(empty);
  }
  m_VertexData.Resize(count, channels, &source.m_VertexData.GetStreams());
  if (!m_Skin.empty())
    m_Skin.clear();
  const VertexData& from = source.m_VertexData;
  if (HasChannel(kShaderChannelVertex) && from.HasChannel(kShaderChannelVertex))
    matrix.TransformPointsStrided(from.GetChannelPointer(kShaderChannelVertex), int(from.GetChannel(kShaderChannelVertex).stride),
                                  m_VertexData.GetChannelPointer(kShaderChannelVertex), int(m_VertexData.GetChannel(kShaderChannelVertex).stride), int(count));
  Matrix3x3f normalMatrix(matrix);
  normalMatrix.InvertTranspose();
  auto transformDirections = [&](int channel) {
    if (!HasChannel(channel) || !from.HasChannel(channel))
      return;
    const uint8_t* src = from.GetChannelPointer(channel);
    uint8_t* dst = m_VertexData.GetChannelPointer(channel);
    const uint32_t ss = from.GetChannel(channel).stride, ds = m_VertexData.GetChannel(channel).stride;
    for (uint32_t i = 0; i < count; ++i)
    {
      Vector3f n;
      std::memcpy(&n, src + size_t(i) * ss, sizeof(n));
      Vector3f t = normalMatrix.MultiplyVector3(n);
      const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
      // A vector shrunk to almost nothing has no usable direction and becomes zero instead of
      // being blown up by the division.
      t = length > 0.00001f ? Vector3f(t.x / length, t.y / length, t.z / length) : Vector3f(0, 0, 0);
      std::memcpy(dst + size_t(i) * ds, &t, sizeof(t));
      // The fourth tangent component lies 12 bytes in, after three floats, and is copied unchanged
      // because the loop writes only x, y and z.
      if (channel == kShaderChannelTangent)
        std::memcpy(dst + size_t(i) * ds + 12, src + size_t(i) * ss + 12, 4);
    }
  };
  transformDirections(kShaderChannelNormal);
  transformDirections(kShaderChannelTangent);
  m_IndexBuffer = source.m_IndexBuffer;
  m_SubMeshes = source.m_SubMeshes;
  m_Skin = source.m_Skin;
  // Only channels that don't depend on the matrix are copied as they are; positions, normals and
  // tangents were already written above and must not be overwritten.
  CopyVertexChannels(from.GetDataPtr(), count, from.GetChannels(), m_VertexData.GetDataPtr(), m_VertexData.GetChannels(),
                     channels & (kVertexChannelMaskTexCoord0 | kVertexChannelMaskTexCoord1 | kVertexChannelMaskColor));
  // The color bytes were copied in whatever order the source holds them, so the flag has to go
  // with them.
  m_ColorsSwizzled = source.m_ColorsSwizzled;
  m_LocalAABB = source.m_LocalAABB;
  MarkModified(channels, true);
  ClearSkinCaches();
}
