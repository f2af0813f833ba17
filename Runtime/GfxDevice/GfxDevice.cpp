#include "Runtime/GfxDevice/GfxDevice.h"
#include <immintrin.h>
#include <algorithm>
#include <array>
#include <utility>
#include <atomic>
#include <cstring>
#include <mutex>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/HighResTimer.h"
#include "Runtime/Utilities/IntrusiveList.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
enum { kStaticBatchMaxIndices = 32000 };

std::atomic<uint32_t> s_TextureIDCounter{0};

// Allocated on first use and kept for the life of the process.
uint16_t* s_StaticBatchIndices = nullptr;
std::once_flag s_StaticBatchIndicesOnce;

uint16_t* GetStaticBatchIndexBuffer()
{
  std::call_once(s_StaticBatchIndicesOnce, [] {
    s_StaticBatchIndices = static_cast<uint16_t*>(ENGINE_MALLOC_ALIGNED(kMemBatchedGeometry, kStaticBatchMaxIndices * sizeof(uint16_t), 32));
  });
  return s_StaticBatchIndices;
}

GfxResourceHook s_ReuploadTextures = nullptr;
GfxResourceHook s_ReloadShaders = nullptr;
GfxResourceHook s_ReleaseRenderTextures = nullptr;

// Appends count 16-bit indices rebased by offset (wrapping like the 16-bit sums they
// are); source and destination never overlap, which lets the loop be vectorised.
inline void CopyRebased(uint16_t* __restrict dst, const uint16_t* __restrict src, int count, int offset)
{
  const uint16_t add = uint16_t(offset);
  // Eight at a time (the compiler left this loop scalar), wrapping as the 16-bit sum does.
  const __m128i adds = _mm_set1_epi16(int16_t(add));
  int i = 0;
  for (; i + 8 <= count; i += 8)
  {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi16(v, adds));
  }
  if (i < count && count >= 8)
  {
    // The last eight again, overlapping what was written: the same values.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + count - 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + count - 8), _mm_add_epi16(v, adds));
    return;
  }
  for (; i < count; ++i)
    dst[i] = uint16_t(src[i] + add);
}
}

// ---------------------------------------------------------------- lifetime

GfxDevice::GfxDevice()
  : m_ActiveRenderSurface(nullptr),
    m_Renderer(kGfxRendererNull),
    m_UsesOpenGLConventions(false),
    m_UsesHalfTexelOffset(false),
    m_MaxBufferedFrames(-1),
    m_SkinningGroup(-1),
    m_SkinningOpen(false),
    m_SkinJobs(kMemSkinning)
{
  std::memset(&m_FogParams, 0, sizeof(m_FogParams));
  std::memset(&m_Stats, 0, sizeof(m_Stats));
  std::memset(&m_SavedStats, 0, sizeof(m_SavedStats));
  m_Stats.SetScreenParams(64, 64, 4, 4, 4, 0);
  m_SavedStats = m_Stats;
  for (int i = 0; i < 3; ++i)
    m_BuiltinMatrixParams[i] = &m_DefaultBuiltinMatrixParams;
  m_VBOList = ENGINE_NEW(IntrusiveList, kMemRenderer);
}

GfxDevice::~GfxDevice()
{
  // VBOs still listed are detached, not destroyed: their owners delete them.
  m_VBOList->Clear();
  ENGINE_DELETE(m_VBOList, kMemRenderer);
  m_VBOList = nullptr;
}

// ---------------------------------------------------------------- base operations

void GfxDevice::SetMaxBufferedFrames(int frames)
{
  m_MaxBufferedFrames = frames;
}

void GfxDevice::SetBlendStateFromProperties(const DeviceBlendState* state, const ShaderFloatValue& alphaRef, const PropertySheet* props)
{
  SetBlendState(state, alphaRef.Resolve(props));
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& world, int transformType)
{
  SetWorldMatrix(world);
  SetNormalizationMode(transformType & kTransformScaleMask, (transformType & kTransformOddNegativeScale) != 0);
}

void GfxDevice::SetInverseScale(float scale)
{
  m_BuiltinParamValues.SetVectorParam(kBuiltinVectorScale, Vector4f(0.0f, 0.0f, 0.0f, scale));
}

void GfxDevice::SetMaterialFromProperties(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse, const ShaderVectorValue& specular,
                                          const ShaderVectorValue& emission, const ShaderFloatValue& shininess, const PropertySheet* props)
{
  Vector4f a = ambient.Resolve(props), d = diffuse.Resolve(props), s = specular.Resolve(props), e = emission.Resolve(props);
  SetFixedFunctionMaterial(&a.x, &d.x, &s.x, &e.x, shininess.Resolve(props));
}

void GfxDevice::SetColorFromProperty(const ShaderVectorValue& color, const PropertySheet* props)
{
  Vector4f c = color.Resolve(props);
  SetColor(&c.x);
}

GpuProgram* GfxDevice::CreateGpuProgram(SubProgram& owner, const EngineString& source, ShaderErrors& errors)
{
  return CreateGpuProgramFromText(GetRealGfxDevice().GetRenderer(), owner, source, errors);
}

void GfxDevice::EnableFogFromProperties(int fogMode, const ShaderFloatValue& start, const ShaderFloatValue& end, const ShaderFloatValue& density,
                                        const ShaderVectorValue& color, const PropertySheet* props)
{
  GfxFogParams fog;
  fog.mode = fogMode;
  fog.color = color.Resolve(props);
  fog.start = start.Resolve(props);
  fog.end = end.Resolve(props);
  fog.density = density.Resolve(props);
  EnableFog(fog);
}

void GfxDevice::DeleteVBO(VBO* vbo)
{
  if (vbo == nullptr)
    return;
  UnregisterVBO(*vbo);
  delete vbo;
}

// ---------------------------------------------------------------- skinning

void GfxDevice::BeginSkinning(int jobCount)
{
  JobScheduler* scheduler = GetJobSchedulerInstance();
  m_SkinningGroup = scheduler != nullptr ? scheduler->OpenJobGroup(1) : -1;
  // Records must not move while their jobs run: room for every job is made now, and
  // a job beyond it runs at once on this thread.
  m_SkinJobs.clear();
  m_SkinJobs.reserve(jobCount > 0 ? size_t(jobCount) : 1);
  m_SkinningOpen = true;
}

bool GfxDevice::QueueSkinningJob(SkinMeshInfo& info, VBO* destination)
{
  void* output = info.outVertices;
  if (destination != nullptr)
  {
    VertexUploadData mapped;
    if (!destination->MapVertexStream(mapped))
    {
      info.Release();
      return false;
    }
    // The job writes vertexCount vertices of outStride bytes: a buffer laid out for other
    // vertices (another upload's count or channels) is not written past its end.
    if (mapped.channelData[kShaderChannelVertex] == nullptr || mapped.commonStride != info.outStride || mapped.vertexCount < info.vertexCount)
    {
      destination->UnmapVertexStream();
      info.Release();
      return false;
    }
    output = mapped.channelData[kShaderChannelVertex];
  }

  JobScheduler* scheduler = GetJobSchedulerInstance();
  const bool canDefer = m_SkinningOpen && m_SkinJobs.size() < m_SkinJobs.capacity();
  if (!canDefer)
  {
    SkinMeshInfo now = info;
    now.outVertices = output;
    SkinMeshJob(&now);
    if (destination != nullptr)
      destination->UnmapVertexStream();
    now.Release();
    info.cachedPose = nullptr;
    return true;
  }

  SkinJob* job = m_SkinJobs.emplace_back();
  job->info = info;
  job->info.outVertices = output;
  job->destination = destination;
  info.cachedPose = nullptr;   // the record owns the bone matrices now
  if (scheduler == nullptr || m_SkinningGroup < 0 || !scheduler->EnqueueJob(m_SkinningGroup, SkinMeshJob, &job->info))
    SkinMeshJob(&job->info);
  return true;
}

void GfxDevice::EndSkinning()
{
  JobScheduler* scheduler = GetJobSchedulerInstance();
  if (scheduler != nullptr && m_SkinningGroup >= 0)
    scheduler->CompleteJobGroup(m_SkinningGroup);
  m_SkinningGroup = -1;
  for (SkinJob& job : m_SkinJobs)
  {
    if (job.destination != nullptr)
      job.destination->UnmapVertexStream();
    job.info.Release();
  }
  m_SkinJobs.clear();
  m_SkinningOpen = false;
}

// ---------------------------------------------------------------- static batching

namespace
{
  std::atomic<bool> g_VertexLitLoopDrawing{false};
}

void SetVertexLitLoopDrawing(bool drawing)
{
  g_VertexLitLoopDrawing.store(drawing, std::memory_order_relaxed);
}

bool IsVertexLitLoopDrawing()
{
  return g_VertexLitLoopDrawing.load(std::memory_order_relaxed);
}

int GetStaticBatchMaxIndices()
{
  return kStaticBatchMaxIndices;
}

int StaticBatchStripCost(int indexCount, bool batchHasIndices)
{
  return indexCount + (batchHasIndices ? 2 : 0) + (indexCount & 1);
}

void GfxDevice::BeginStaticBatching(const ChannelAssignments& channels, bool strips)
{
  GetStaticBatchIndexBuffer();
  m_StaticBatch.startTicks = ReadHighResTicks();
  m_StaticBatch.channels = channels;
  m_StaticBatch.strips = strips;
  m_StaticBatch.indexCount = 0;
  m_StaticBatch.vertexCount = 0;
  m_StaticBatch.meshCount = 0;
  m_StaticBatch.endVertex = 0;
  m_StaticBatch.firstVertex = UINT32_MAX;
  m_StaticBatch.open = true;
}

void GfxDevice::StaticBatchMesh(int firstVertex, int vertexCount, const IndexBufferData& indices, int firstIndexByte, int indexCount)
{
  uint16_t* buffer = GetStaticBatchIndexBuffer();
  if (!m_StaticBatch.open || buffer == nullptr || indexCount <= 0 || indices.indices == nullptr)
    return;
  const bool strips = m_StaticBatch.strips;
  const int cost = strips ? StaticBatchStripCost(indexCount, m_StaticBatch.indexCount != 0) : indexCount;
  if (int(m_StaticBatch.indexCount) + cost > kStaticBatchMaxIndices)
  {
    // Callers split batches at the capacity; a mesh that does not fit is not drawn
    // rather than written past the buffer.
    ErrorString(FormatToString("Static batch holds at most %d indices; a mesh of %d indices was left out", int(kStaticBatchMaxIndices), indexCount));
    return;
  }

  const uint16_t* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
  uint16_t* dst = buffer + m_StaticBatch.indexCount;
  if (strips && m_StaticBatch.indexCount != 0)
  {
    dst[0] = dst[-1];
    dst[1] = src[0];
    dst += 2;
  }
  std::memcpy(dst, src, size_t(indexCount) * sizeof(uint16_t));
  dst += indexCount;
  if (strips && (indexCount & 1))
  {
    dst[0] = dst[-1];
    ++dst;
  }
  m_StaticBatch.indexCount = uint32_t(dst - buffer);
  m_StaticBatch.vertexCount += uint32_t(vertexCount);
  m_StaticBatch.firstVertex = std::min(m_StaticBatch.firstVertex, uint32_t(firstVertex));
  m_StaticBatch.endVertex = std::max(m_StaticBatch.endVertex, uint32_t(firstVertex + vertexCount));
  ++m_StaticBatch.meshCount;
}

int GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& world, int transformType, uint32_t extra0, uint32_t extra1, uint32_t extra2)
{
  if (!m_StaticBatch.open)
    return 0;
  m_StaticBatch.open = false;
  const int meshes = int(m_StaticBatch.meshCount);
  if (m_StaticBatch.indexCount == 0)
    return meshes;
  SetWorldMatrixAndType(world, transformType);
  const GfxPrimitiveType topology = m_StaticBatch.strips ? kPrimitiveTriangleStripDeprecated : kPrimitiveTriangles;
  vbo.DrawCustomIndexed(m_StaticBatch.channels, GetStaticBatchIndexBuffer(), m_StaticBatch.indexCount, topology,
                        m_StaticBatch.firstVertex, m_StaticBatch.endVertex, m_StaticBatch.vertexCount, extra0, extra1, extra2);
  const int count = int(m_StaticBatch.indexCount);
  const int triangles = m_StaticBatch.strips ? std::max(0, count - 2) : count / 3;
  m_Stats.AddBatch(meshes, int64_t(HighResTicksSince(m_StaticBatch.startTicks)), triangles, int(m_StaticBatch.vertexCount));
  return meshes;
}

// ---------------------------------------------------------------- dynamic batching

namespace
{
constexpr uint32_t kPositionNormalUv = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);

bool HasAvx2()
{
  static const bool s_HasAvx2 = __builtin_cpu_supports("avx2");
  return s_HasAvx2;
}
}

bool GfxDevice::BeginBatch(const ChannelAssignments& channels, uint32_t channelMask, int maxVertices, int maxIndices, bool strips)
{
  DynamicBatchState& b = m_DynamicBatch;
  b.startTicks = ReadHighResTicks();
  b.channels = channels;
  b.channelMask = channelMask;
  b.maxVertices = uint32_t(std::max(0, maxVertices));
  b.maxIndices = uint32_t(std::max(0, maxIndices));
  b.strips = strips;
  b.vertexCount = b.indexCount = b.meshCount = 0;
  b.stride = uint32_t(GetVertexStrideForChannels(channelMask));
  void* vertices = nullptr;
  void* indices = nullptr;
  b.open = GetDynamicVBO().GetChunk(channelMask, b.maxVertices, b.maxIndices, strips ? kDrawIndexedTriangleStrip : kDrawIndexedTriangles,
                                    &vertices, &indices);
  b.vertexWrite = static_cast<uint8_t*>(vertices);
  b.indexWrite = b.indexBase = static_cast<uint16_t*>(indices);
  if (b.open && (vertices == nullptr || (b.maxIndices != 0 && indices == nullptr)))
  {
    GetDynamicVBO().ReleaseChunk(0, 0);
    b.open = false;
  }
  // What the common case of AppendMeshToBatch needs of the batch, asked once here.
  b.fastLayout = b.open && !strips && channelMask == kPositionNormalUv && HasAvx2();
  b.vertexLimit = std::min(b.maxVertices, 65536u);
  return b.open;
}

namespace
{
// Fixed-size copies, so that each is a couple of moves rather than a library call.
template<int kBytes>
void CopyStrided(const uint8_t* src, int srcStep, uint8_t* dst, int dstStride, int vertexCount)
{
  for (int v = 0; v < vertexCount; ++v, src += srcStep, dst += dstStride)
    std::memcpy(dst, src, kBytes);
}

// Points (w 1) or directions (w 0) through the upper 3x4 of the matrix (normals are not
// renormalised). Plain scalar code: the strided vector helpers go through the stack
// and stall on it.
template<bool kPoint>
void TransformStrided3(const Matrix4x4f& matrix, const uint8_t* src, int srcStep, uint8_t* dst, int dstStride, int vertexCount)
{
  const float* m = matrix.m_Data;
  const float m00 = m[0], m10 = m[1], m20 = m[2], m01 = m[4], m11 = m[5], m21 = m[6], m02 = m[8], m12 = m[9], m22 = m[10];
  const float m03 = kPoint ? m[12] : 0.0f, m13 = kPoint ? m[13] : 0.0f, m23 = kPoint ? m[14] : 0.0f;
  for (int v = 0; v < vertexCount; ++v, src += srcStep, dst += dstStride)
  {
    float in[3];
    std::memcpy(in, src, sizeof(in));
    const float out[3] = {m00 * in[0] + m01 * in[1] + m02 * in[2] + m03,
                          m10 * in[0] + m11 * in[1] + m12 * in[2] + m13,
                          m20 * in[0] + m21 * in[1] + m22 * in[2] + m23};
    std::memcpy(dst, out, sizeof(out));
  }
}

// One channel of vertexCount vertices from src (step srcStep) into the interleaved
// destination at dst (step dstStride).
void WriteBatchChannel(int channel, const Matrix4x4f& world, const uint8_t* src, int srcStep, uint8_t* dst, int dstStride, int vertexCount)
{
  switch (channel)
  {
  case kShaderChannelVertex:
    TransformStrided3<true>(world, src, srcStep, dst, dstStride, vertexCount);
    break;
  case kShaderChannelNormal:
    TransformStrided3<false>(world, src, srcStep, dst, dstStride, vertexCount);
    break;
  case kShaderChannelTangent:
    TransformStrided3<false>(world, src, srcStep, dst, dstStride, vertexCount);
    CopyStrided<4>(src + 12, srcStep, dst + 12, dstStride, vertexCount);
    break;
  case kShaderChannelColor:
    CopyStrided<4>(src, srcStep, dst, dstStride, vertexCount);
    break;
  default:
    CopyStrided<8>(src, srcStep, dst, dstStride, vertexCount);
    break;
  }
}
}

namespace
{
// The interleaved vertex writer of one channel mask: per vertex, each channel in order.
inline float LoadFloat(const uint8_t* p)
{
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

inline void StoreFloat(uint8_t* p, float f)
{
  std::memcpy(p, &f, 4);
}

// The interleaved vertex writer of one channel mask: per vertex, each channel in order.
// Positions, normals and tangents go through the matrix's columns, hoisted into registers,
// four lanes at a time: the products and sums of each lane in the same order as the plain
// m00 * x + m01 * y + m02 * z (+ m03), so the results are the same bits.
struct BatchColumns
{
  __m128 c0, c1, c2, c3;
};

// x, y, z of a vector at p; with kWide, the 4 bytes behind it are read too (there is data
// behind: another vertex of the range, or the vector's fourth float).
template<bool kWide>
inline __m128 LoadVector3(const uint8_t* p)
{
  if constexpr (kWide)
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
  else
    return _mm_movelh_ps(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))), _mm_load_ss(reinterpret_cast<const float*>(p + 8)));
}

template<bool kPoint>
inline __m128 TransformVector3(const BatchColumns& m, __m128 v)
{
  const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
  const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
  __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, x), _mm_mul_ps(m.c1, y)), _mm_mul_ps(m.c2, z));
  if constexpr (kPoint)
    r = _mm_add_ps(r, m.c3);
  return r;
}

// x, y, z of r at p; with kWide, 16 bytes, the fourth lane landing where the next channel
// (or the next vertex) is written afterwards.
template<bool kWide>
inline void StoreVector3(uint8_t* p, __m128 r)
{
  if constexpr (kWide)
    _mm_storeu_ps(reinterpret_cast<float*>(p), r);
  else
  {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), r);
    _mm_store_ss(reinterpret_cast<float*>(p + 8), _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 2, 2)));
  }
}

// One vertex. kInside: not the range's last vertex, so a position or normal may be read
// and written 16 bytes wide.
template<uint32_t kMask, bool kInside>
inline void WriteVertex(const BatchColumns& m, const uint8_t* const* s, uint8_t* out)
{
  if constexpr ((kMask & 1) != 0)
  {
    const __m128 r = TransformVector3<true>(m, LoadVector3<kInside>(s[0]));
    StoreVector3<kInside || (kMask & ~1u) != 0>(out, r);
    out += 12;
  }
  if constexpr ((kMask & 2) != 0)
  {
    const __m128 r = TransformVector3<false>(m, LoadVector3<kInside>(s[1]));
    StoreVector3<kInside || (kMask & ~3u) != 0>(out, r);
    out += 12;
  }
  if constexpr ((kMask & 4) != 0)
  {
    std::memcpy(out, s[2], 4);
    out += 4;
  }
  if constexpr ((kMask & 8) != 0)
  {
    std::memcpy(out, s[3], 8);
    out += 8;
  }
  if constexpr ((kMask & 16) != 0)
  {
    std::memcpy(out, s[4], 8);
    out += 8;
  }
  if constexpr ((kMask & 32) != 0)
  {
    // The tangent's w is copied as it is.
    const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(s[5]));
    const __m128 r = TransformVector3<false>(m, v);
    const __m128 zw = _mm_shuffle_ps(r, v, _MM_SHUFFLE(3, 3, 2, 2));
    _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_shuffle_ps(r, zw, _MM_SHUFFLE(2, 0, 1, 0)));
  }
}

template<uint32_t kMask>
void WriteInterleaved(const Matrix4x4f& world, const uint8_t* const* sourcesIn, const int* steps, uint8_t* out, int vertexCount)
{
  if (vertexCount <= 0)
    return;
  const float* m = world.m_Data;
  const BatchColumns columns = {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
  constexpr int kStride = ((kMask & 1) ? 12 : 0) + ((kMask & 2) ? 12 : 0) + ((kMask & 4) ? 4 : 0) + ((kMask & 8) ? 8 : 0) +
                          ((kMask & 16) ? 8 : 0) + ((kMask & 32) ? 16 : 0);
  // Locals: stores through out (bytes) could alias anything the loop reads from memory.
  const uint8_t* s[kShaderChannelCount];
  int t[kShaderChannelCount];
  for (int c = 0; c < kShaderChannelCount; ++c)
  {
    s[c] = sourcesIn[c];
    t[c] = steps[c];
  }
  for (int v = 0; v + 1 < vertexCount; ++v, out += kStride)
  {
    WriteVertex<kMask, true>(columns, s, out);
    if constexpr ((kMask & 1) != 0) s[0] += t[0];
    if constexpr ((kMask & 2) != 0) s[1] += t[1];
    if constexpr ((kMask & 4) != 0) s[2] += t[2];
    if constexpr ((kMask & 8) != 0) s[3] += t[3];
    if constexpr ((kMask & 16) != 0) s[4] += t[4];
    if constexpr ((kMask & 32) != 0) s[5] += t[5];
  }
  WriteVertex<kMask, false>(columns, s, out);
}

// Where the CPU has AVX (picked once at run time): each component comes in as a
// broadcast load instead of a shuffle, which leaves the shuffle unit to nothing but the
// stores' assembly; the same lane operations as above, so the same bits.
template<bool kPoint>
__attribute__((target("avx"))) inline __m128 TransformBroadcast3(const BatchColumns& m, const uint8_t* p)
{
  const __m128 x = _mm_broadcast_ss(reinterpret_cast<const float*>(p));
  const __m128 y = _mm_broadcast_ss(reinterpret_cast<const float*>(p + 4));
  const __m128 z = _mm_broadcast_ss(reinterpret_cast<const float*>(p + 8));
  __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, x), _mm_mul_ps(m.c1, y)), _mm_mul_ps(m.c2, z));
  if constexpr (kPoint)
    r = _mm_add_ps(r, m.c3);
  return r;
}

template<uint32_t kMask, bool kInside>
__attribute__((target("avx"))) inline void WriteVertexAvx(const BatchColumns& m, const uint8_t* const* s, uint8_t* out)
{
  if constexpr ((kMask & 1) != 0)
  {
    StoreVector3<kInside || (kMask & ~1u) != 0>(out, TransformBroadcast3<true>(m, s[0]));
    out += 12;
  }
  if constexpr ((kMask & 2) != 0)
  {
    StoreVector3<kInside || (kMask & ~3u) != 0>(out, TransformBroadcast3<false>(m, s[1]));
    out += 12;
  }
  if constexpr ((kMask & 4) != 0)
  {
    std::memcpy(out, s[2], 4);
    out += 4;
  }
  if constexpr ((kMask & 8) != 0)
  {
    std::memcpy(out, s[3], 8);
    out += 8;
  }
  if constexpr ((kMask & 16) != 0)
  {
    std::memcpy(out, s[4], 8);
    out += 8;
  }
  if constexpr ((kMask & 32) != 0)
  {
    const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(s[5]));
    const __m128 r = TransformBroadcast3<false>(m, s[5]);
    const __m128 zw = _mm_shuffle_ps(r, v, _MM_SHUFFLE(3, 3, 2, 2));
    _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_shuffle_ps(r, zw, _MM_SHUFFLE(2, 0, 1, 0)));
  }
}

template<uint32_t kMask>
__attribute__((target("avx"))) void WriteInterleavedAvx(const Matrix4x4f& world, const uint8_t* const* sourcesIn, const int* steps, uint8_t* out,
                                                        int vertexCount)
{
  if (vertexCount <= 0)
    return;
  const float* m = world.m_Data;
  const BatchColumns columns = {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
  constexpr int kStride = ((kMask & 1) ? 12 : 0) + ((kMask & 2) ? 12 : 0) + ((kMask & 4) ? 4 : 0) + ((kMask & 8) ? 8 : 0) +
                          ((kMask & 16) ? 8 : 0) + ((kMask & 32) ? 16 : 0);
  const uint8_t* s[kShaderChannelCount];
  int t[kShaderChannelCount];
  for (int c = 0; c < kShaderChannelCount; ++c)
  {
    s[c] = sourcesIn[c];
    t[c] = steps[c];
  }
  for (int v = 0; v + 1 < vertexCount; ++v, out += kStride)
  {
    WriteVertexAvx<kMask, true>(columns, s, out);
    if constexpr ((kMask & 1) != 0) s[0] += t[0];
    if constexpr ((kMask & 2) != 0) s[1] += t[1];
    if constexpr ((kMask & 4) != 0) s[2] += t[2];
    if constexpr ((kMask & 8) != 0) s[3] += t[3];
    if constexpr ((kMask & 16) != 0) s[4] += t[4];
    if constexpr ((kMask & 32) != 0) s[5] += t[5];
  }
  WriteVertexAvx<kMask, false>(columns, s, out);
}

typedef void (*InterleavedWriter)(const Matrix4x4f&, const uint8_t* const*, const int*, uint8_t*, int);
template<size_t... kMasks>
constexpr std::array<InterleavedWriter, sizeof...(kMasks)> MakeInterleavedWriters(std::index_sequence<kMasks...>)
{
  return {&WriteInterleaved<uint32_t(kMasks)>...};
}
constexpr std::array<InterleavedWriter, 64> kInterleavedWriters = MakeInterleavedWriters(std::make_index_sequence<64>());
template<size_t... kMasks>
constexpr std::array<InterleavedWriter, sizeof...(kMasks)> MakeInterleavedWritersAvx(std::index_sequence<kMasks...>)
{
  return {&WriteInterleavedAvx<uint32_t(kMasks)>...};
}
constexpr std::array<InterleavedWriter, 64> kInterleavedWritersAvx = MakeInterleavedWritersAvx(std::make_index_sequence<64>());

const std::array<InterleavedWriter, 64>& InterleavedWriters()
{
  static const bool s_HasAvx = __builtin_cpu_supports("avx");
  return s_HasAvx ? kInterleavedWritersAvx : kInterleavedWriters;
}


// Position, normal and uv already interleaved as the batch writes them (32 bytes a
// vertex), on a CPU with AVX2: the vertex's sums in the lanes where it is written, lanes
// 0-2 the position's, 3-5 the normal's. Each of x, y and z comes in as the 16 bytes that
// start at it, repeated in both halves; one in-lane permute hands every lane the
// component it wants (no lane-crossing step). Lane 3 adds -0, which leaves any sum as it
// is (+0 would turn a -0 into +0); the uv lanes are taken from the source. Each lane's
// products and sums in the plain order: the same bits.
struct PositionNormalUvColumns
{
  __m256 c0, c1, c2, c3;
  __m256i pick;
};

__attribute__((target("avx2"))) inline void WritePositionNormalUv(const PositionNormalUvColumns& m, const uint8_t* src, uint8_t* out)
{
  const __m256 x = _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(src)), m.pick);
  const __m256 y = _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(src + 4)), m.pick);
  const __m256 z = _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(src + 8)), m.pick);
  const __m256 r = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m.c0, x), _mm256_mul_ps(m.c1, y)), _mm256_mul_ps(m.c2, z)), m.c3);
  _mm256_storeu_ps(reinterpret_cast<float*>(out), _mm256_blend_ps(r, _mm256_loadu_ps(reinterpret_cast<const float*>(src)), 0xC0));
}

__attribute__((target("avx2"))) inline PositionNormalUvColumns PositionNormalUvColumnsOf(const Matrix4x4f& world)
{
  const float* f = world.m_Data;
  // Each column's rows 0-2, then rows 0-2 again from lane 3 (the normal's).
  const __m256i spread = _mm256_setr_epi32(0, 1, 2, 0, 1, 2, 0, 0);
  PositionNormalUvColumns m;
  m.c0 = _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(f)), spread);
  m.c1 = _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(f + 4)), spread);
  m.c2 = _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(f + 8)), spread);
  m.c3 = _mm256_blend_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + 12)), _mm256_set1_ps(-0.0f), 0xF8);
  m.pick = _mm256_setr_epi32(0, 0, 0, 3, 3, 3, 3, 3);
  return m;
}

__attribute__((target("avx2"))) void WritePositionNormalUvAvx2(const Matrix4x4f& world, const uint8_t* src, uint8_t* out, int vertexCount)
{
  const PositionNormalUvColumns m = PositionNormalUvColumnsOf(world);
  for (int v = 0; v < vertexCount; ++v, src += 32, out += 32)
    WritePositionNormalUv(m, src, out);
}

// The common case's whole append in one call: the indices rebased, then the vertices.
__attribute__((target("avx2"))) void AppendPositionNormalUvAvx2(const Matrix4x4f& world, const uint8_t* src, uint8_t* out, int vertexCount,
                                                               uint16_t* indexOut, const uint16_t* indexSrc, int indexCount, int rebase)
{
  CopyRebased(indexOut, indexSrc, indexCount, rebase);
  const PositionNormalUvColumns m = PositionNormalUvColumnsOf(world);
  for (int v = 0; v < vertexCount; ++v, src += 32, out += 32)
    WritePositionNormalUv(m, src, out);
}
}

int GfxDevice::AppendMeshToBatch(const Matrix4x4f& world, const VertexUploadData& mesh, int firstVertex, int vertexCount,
                                 const IndexBufferData& indices, int firstIndexByte, int indexCount)
{
  // The common case with little set-up per mesh: a triangle list of position, normal and
  // uv interleaved as the batch writes them, with room left, on a CPU with AVX2.
  DynamicBatchState& b = m_DynamicBatch;
  const uint8_t* const position = static_cast<const uint8_t*>(mesh.channelData[kShaderChannelVertex]);
  if (b.fastLayout && vertexCount > 0 && indexCount > 0 && indices.indices != nullptr && mesh.commonStride == 32 && position != nullptr &&
      mesh.channelData[kShaderChannelNormal] == position + 12 && mesh.channelData[kShaderChannelTexCoord0] == position + 24 &&
      b.vertexCount + uint32_t(vertexCount) <= b.vertexLimit && b.indexCount + uint32_t(indexCount) <= b.maxIndices)
  {
    const uint16_t* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
    AppendPositionNormalUvAvx2(world, position + size_t(firstVertex) * 32, b.vertexWrite, vertexCount, b.indexWrite, src, indexCount,
                               int(b.vertexCount) - firstVertex);
    b.indexWrite += indexCount;
    b.indexCount += uint32_t(indexCount);
    b.vertexWrite += size_t(vertexCount) * 32;
    b.vertexCount += uint32_t(vertexCount);
    ++b.meshCount;
    return vertexCount;
  }
  return AppendMeshToBatchInGeneral(world, mesh, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
}

__attribute__((noinline)) int GfxDevice::AppendMeshToBatchInGeneral(const Matrix4x4f& world, const VertexUploadData& mesh, int firstVertex,
                                                                    int vertexCount, const IndexBufferData& indices, int firstIndexByte,
                                                                    int indexCount)
{
  DynamicBatchState& b = m_DynamicBatch;
  if (!b.open || vertexCount <= 0)
    return 0;
  const bool join = b.strips && b.indexCount != 0;
  const uint32_t indexCost = uint32_t(indexCount) + (join ? 2u : 0u) + (b.strips && (indexCount & 1) ? 1u : 0u);
  if (b.vertexCount + uint32_t(vertexCount) > b.maxVertices || b.indexCount + indexCost > b.maxIndices || b.vertexCount + uint32_t(vertexCount) > 65536u)
  {
    // The chunk was sized by the caller; a mesh beyond it is left out, not written past it.
    ErrorString("Dynamic batch chunk is full; a mesh was left out");
    return 0;
  }

  const int rebase = int(b.vertexCount) - firstVertex;
  if (indexCount > 0 && indices.indices != nullptr)
  {
    const uint16_t* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indices.indices) + firstIndexByte);
    uint16_t* dst = b.indexWrite;
    if (join)
    {
      dst[0] = dst[-1];
      dst[1] = uint16_t(src[0] + rebase);
      dst += 2;
    }
    CopyRebased(dst, src, indexCount, rebase);
    dst += indexCount;
    if (b.strips && (indexCount & 1))
    {
      dst[0] = dst[-1];
      ++dst;
    }
    b.indexCount += uint32_t(dst - b.indexWrite);
    b.indexWrite = dst;
  }

  // Every channel present: one pass over the vertices made for exactly this mask.
  const uint8_t* const position = static_cast<const uint8_t*>(mesh.channelData[kShaderChannelVertex]);
  if (b.channelMask == kPositionNormalUv && mesh.commonStride == 32 && position != nullptr &&
      mesh.channelData[kShaderChannelNormal] == position + 12 && mesh.channelData[kShaderChannelTexCoord0] == position + 24 && HasAvx2())
    WritePositionNormalUvAvx2(world, position + size_t(firstVertex) * 32, b.vertexWrite, vertexCount);
  else if ((mesh.GetChannelMask() & b.channelMask) == b.channelMask)
  {
    const uint8_t* sources[kShaderChannelCount] = {};
    int steps[kShaderChannelCount] = {};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
      if (b.channelMask & (1u << channel))
      {
        steps[channel] = mesh.GetSourceStride(channel);
        sources[channel] = static_cast<const uint8_t*>(mesh.channelData[channel]) + size_t(firstVertex) * steps[channel];
      }
    InterleavedWriters()[b.channelMask & 63](world, sources, steps, b.vertexWrite, vertexCount);
  }
  else
  {
    // A channel the pass wants is missing: channel by channel, zeros for the missing.
    int offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
      if (!(b.channelMask & (1u << channel)))
        continue;
      const int size = GetVertexChannelSize(channel);
      uint8_t* dst = b.vertexWrite + offset;
      const uint8_t* src = static_cast<const uint8_t*>(mesh.channelData[channel]);
      if (src == nullptr)
      {
        for (int v = 0; v < vertexCount; ++v)
          std::memset(dst + size_t(v) * b.stride, 0, size_t(size));
      }
      else
      {
        const int step = mesh.GetSourceStride(channel);
        WriteBatchChannel(channel, world, src + size_t(firstVertex) * step, step, dst, int(b.stride), vertexCount);
      }
      offset += size;
    }
  }
  b.vertexWrite += size_t(vertexCount) * b.stride;
  b.vertexCount += uint32_t(vertexCount);
  ++b.meshCount;
  return vertexCount;
}

int GfxDevice::EndBatch(int transformType, uint32_t drawArgument)
{
  DynamicBatchState& b = m_DynamicBatch;
  if (!b.open)
    return 0;
  b.open = false;
  b.fastLayout = false;
  DynamicVBO& vbo = GetDynamicVBO();
  vbo.ReleaseChunk(b.vertexCount, b.indexCount);
  SetWorldMatrixAndType(Matrix4x4f::Identity(), transformType);
  vbo.DrawChunk(b.channels, drawArgument);
  const int count = int(b.indexCount);
  const int triangles = b.strips ? std::max(0, count - 2) : count / 3;
  m_Stats.AddBatch(int(b.meshCount), int64_t(HighResTicksSince(b.startTicks)), triangles, int(b.vertexCount));
  return int(b.meshCount);
}

// ---------------------------------------------------------------- render targets, textures, frames

void GfxDevice::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip, uint32_t flags)
{
  SetRenderTargets(count, colors, depth, faceAndMip);
}

bool GfxDevice::IsTextureSizeSupported(int width, int height)
{
  return width <= gGraphicsCaps.maxRenderTextureSize && height <= gGraphicsCaps.maxRenderTextureSize;
}

TextureID GfxDevice::CreateTextureID()
{
  return s_TextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::EnsureFrameBegun(bool noWait)
{
  BeginFrame();
}

// ---------------------------------------------------------------- statistics

void GfxDevice::ResetFrameStats()
{
  m_Stats.ResetCounters();
}

void GfxDevice::BeginFrameStats()
{
  m_Stats.collecting = true;
  m_Stats.timerStart = GetSecondsSinceTimerStart();
}

void GfxDevice::EndFrameStats()
{
  // Only a running count adds its time: an end without a begin adds nothing.
  if (!m_Stats.collecting)
    return;
  m_Stats.collecting = false;
  m_Stats.renderTime += GetSecondsSinceTimerStart() - m_Stats.timerStart;
}

void GfxDevice::SaveStats()
{
  m_SavedStats = m_Stats;
}

void GfxDevice::RestoreStats()
{
  m_Stats = m_SavedStats;
}

void GfxDevice::IssuePluginEvent(int eventID)
{
  if (void (*renderEvent)(int) = GetGfxDeviceListeners().renderEvent)
    renderEvent(eventID);
}

// ---------------------------------------------------------------- VBO list

void GfxDevice::RegisterVBO(VBO& vbo)
{
  m_VBOList->PushFront(vbo.m_ListNode);
}

void GfxDevice::UnregisterVBO(VBO& vbo)
{
  vbo.m_ListNode.RemoveFromList();
}

void GfxDevice::NotifyVBOsOfContextChange()
{
  for (IntrusiveListNode* n = m_VBOList->First(); n != m_VBOList->End(); n = n->GetNext())
    n->GetData<VBO>()->RecreateAfterContextChange();
  GetDynamicVBO().RecreateAfterContextChange();
}

void GfxDevice::ReleaseVBODeviceResources()
{
  for (IntrusiveListNode* n = m_VBOList->First(); n != m_VBOList->End(); n = n->GetNext())
    n->GetData<VBO>()->ReleaseDeviceResources();
}

int GfxDevice::GetRegisteredVBOCount() const
{
  return int(m_VBOList->size());
}

// ---------------------------------------------------------------- immediate shapes

namespace
{
const signed char kCubeCorners[24][3] = {
  {+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1},
  {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1},
  {-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1},
  {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1},
  {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1},
  {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}};

const float kDodecahedronCorners[20][3] = {
  {0.607f, 0.0f, 0.795f}, {0.188f, 0.577f, 0.795f}, {-0.491f, 0.357f, 0.795f}, {-0.491f, -0.357f, 0.795f}, {0.188f, -0.577f, 0.795f},
  {0.982f, 0.0f, 0.188f}, {0.304f, 0.934f, 0.188f}, {-0.795f, 0.577f, 0.188f}, {-0.795f, -0.577f, 0.188f}, {0.304f, -0.934f, 0.188f},
  {0.795f, 0.577f, -0.188f}, {-0.304f, 0.934f, -0.188f}, {-0.982f, 0.0f, -0.188f}, {-0.304f, -0.934f, -0.188f}, {0.795f, -0.577f, -0.188f},
  {-0.607f, 0.0f, -0.795f}, {-0.188f, 0.577f, -0.795f}, {0.491f, 0.357f, -0.795f}, {0.491f, -0.357f, -0.795f}, {-0.188f, -0.577f, -0.795f}};

// Each face's corners counter-clockwise seen from outside; fanned from the first.
const unsigned char kDodecahedronFaces[12][5] = {
  {0, 1, 2, 3, 4},
  {0, 5, 10, 6, 1}, {1, 6, 11, 7, 2}, {2, 7, 12, 8, 3}, {3, 8, 13, 9, 4}, {4, 9, 14, 5, 0},
  {17, 16, 11, 6, 10}, {16, 15, 12, 7, 11}, {15, 19, 13, 8, 12}, {19, 18, 14, 9, 13}, {18, 17, 10, 5, 14},
  {17, 18, 19, 15, 16}};

// Circumradius over inradius: the faces touch the sphere of radius size.
const float kDodecahedronRadiusScale = 1.258408f;
}

void GfxDevice::ImmediateShape(float x, float y, float z, float size, int shape)
{
  if (shape == kImmediateShapeCube)
  {
    ImmediateBegin(kPrimitiveQuads);
    ImmediateNormal(0.0f, 0.0f, 0.0f);
    for (const signed char* c : kCubeCorners)
      ImmediateVertex(x + size * c[0], y + size * c[1], z + size * c[2]);
    ImmediateEnd();
  }
  else if (shape == kImmediateShapeDodecahedron)
  {
    const float r = size * kDodecahedronRadiusScale;
    ImmediateBegin(kPrimitiveTriangles);
    ImmediateNormal(0.0f, 0.0f, 0.0f);
    for (const unsigned char* face : kDodecahedronFaces)
      for (int t = 1; t <= 3; ++t)
      {
        const int corners[3] = {face[0], face[t], face[t + 1]};
        for (int k : corners)
        {
          const float* d = kDodecahedronCorners[k];
          ImmediateVertex(x + r * d[0], y + r * d[1], z + r * d[2]);
        }
      }
    ImmediateEnd();
  }
  else
  {
    WriteLogEntry("Unknown ImmediateShape", 0, __FILE__, __LINE__, kLogModeError | kLogModeFatal);
  }
}

// ---------------------------------------------------------------- free functions

void MakeGPUProjectionMatrix(Matrix4x4f& m, bool openGLConvention, bool invertY)
{
  if (openGLConvention)
    return;
  for (int c = 0; c < 4; ++c)
  {
    if (invertY)
      m.Get(1, c) = -m.Get(1, c);
    m.Get(2, c) = 0.5f * (m.Get(2, c) + m.Get(3, c));
  }
}

int DepthFormatFromBits(int bits)
{
  if (bits <= 0)
    return 0;
  return bits <= 16 ? 1 : 2;
}

int ChooseAntiAliasingSamples(int width, int height, int bytesA, int bytesB, int bytesC, int samples)
{
  if (!gGraphicsCaps.hasMultiSample)
    return 0;
  const int64_t videoKB = int64_t(gGraphicsCaps.videoMemoryMB * 1024.0f);
  const int64_t budget = std::min({videoKB - 16384, int64_t(262144), videoKB / 2});
  for (;;)
  {
    const int64_t size = (int64_t(std::max(samples, 1)) * (bytesA + bytesC) + bytesB) * width * height / 1024;
    if (size < budget || samples <= 1)
      break;
    samples /= 2;
  }
  return samples == 1 ? 0 : samples;
}

void SetGfxResourceHooks(GfxResourceHook reuploadTextures, GfxResourceHook reloadShaders, GfxResourceHook releaseRenderTextures)
{
  s_ReuploadTextures = reuploadTextures;
  s_ReloadShaders = reloadShaders;
  s_ReleaseRenderTextures = releaseRenderTextures;
}

GfxResourceHook SetGfxTextureReuploadHook(GfxResourceHook reuploadTextures)
{
  GfxResourceHook previous = s_ReuploadTextures;
  s_ReuploadTextures = reuploadTextures;
  return previous;
}

void RecreateGfxResources(uint32_t flags)
{
  if ((flags & kRecreateReuploadTextures) && s_ReuploadTextures)
    s_ReuploadTextures();
  if ((flags & kRecreateReloadShaders) && s_ReloadShaders)
    s_ReloadShaders();
  if ((flags & kRecreateReleaseRenderTextures) && s_ReleaseRenderTextures)
    s_ReleaseRenderTextures();
}
