/*
 * Skins vertices on the CPU: the bone matrices of a vertex are blended by weight into one affine
 * matrix, which transforms its position and, on request, its normal and tangent. SkinMeshJob
 * unwraps the job pointer, and DeformSkinnedMesh turns the bone count and channel flags into one
 * template kernel, so the vertex loop does not test them. The caller has to allocate and fill
 * cachedPose before the job runs, as the kernels only read it.
 */
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include <bit>
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"

void SkinMeshInfo::AllocateBoneMatrices(int count)
{
  // The old block goes first, so a repeated call does not leak it. A count of zero or less leaves
  // cachedPose null, and DeformSkinnedMesh then returns without writing.
  Release();
  if (count <= 0)
    return;
  cachedPose = static_cast<Matrix4x4f*>(ENGINE_MALLOC_ALIGNED(kMemSkinning, sizeof(Matrix4x4f) * size_t(count), 64));
}

void SkinMeshInfo::Release()
{
  if (cachedPose != nullptr)
    ENGINE_FREE(kMemSkinning, cachedPose);
  cachedPose = nullptr;
}

float FastInverseSqrt(float q)
{
  // Shifting the bits right halves the exponent and the subtraction negates it, which gives a
  // rough 1/sqrt(q). For q = 4 the estimate is about 0.4831, and the Newton step below brings it
  // to about 0.4992.
  const uint32_t bits = 0x5F3759DFu - (std::bit_cast<uint32_t>(q) >> 1);
  float r = std::bit_cast<float>(bits);
  return r * (1.5f - 0.5f * q * r * r);
}

namespace
{
// The affine part of a blended matrix: three columns and the translation.
struct Affine
{
  float m[12];
};

inline void Load(const Matrix4x4f& source, Affine& out)
{
  // Elements 3, 7, 11 and 15 are skipped: they are the bottom row, which an affine matrix does not
  // need.
  const float* s = source.m_Data;
  out.m[0] = s[0]; out.m[1] = s[1]; out.m[2] = s[2];
  out.m[3] = s[4]; out.m[4] = s[5]; out.m[5] = s[6];
  out.m[6] = s[8]; out.m[7] = s[9]; out.m[8] = s[10];
  out.m[9] = s[12]; out.m[10] = s[13]; out.m[11] = s[14];
}

inline void Accumulate(const Matrix4x4f& source, float w, Affine& out)
{
  const float* s = source.m_Data;
  out.m[0] += s[0] * w; out.m[1] += s[1] * w; out.m[2] += s[2] * w;
  out.m[3] += s[4] * w; out.m[4] += s[5] * w; out.m[5] += s[6] * w;
  out.m[6] += s[8] * w; out.m[7] += s[9] * w; out.m[8] += s[10] * w;
  out.m[9] += s[12] * w; out.m[10] += s[13] * w; out.m[11] += s[14] * w;
}

inline void Scale(const Matrix4x4f& source, float w, Affine& out)
{
  const float* s = source.m_Data;
  out.m[0] = s[0] * w; out.m[1] = s[1] * w; out.m[2] = s[2] * w;
  out.m[3] = s[4] * w; out.m[4] = s[5] * w; out.m[5] = s[6] * w;
  out.m[6] = s[8] * w; out.m[7] = s[9] * w; out.m[8] = s[10] * w;
  out.m[9] = s[12] * w; out.m[10] = s[13] * w; out.m[11] = s[14] * w;
}

template<int Bones>
inline void BlendVertexMatrix(const Matrix4x4f* pose, const void* skin, int v, Affine& m)
{
  if constexpr (Bones == 1)
  {
    int32_t bone;
    std::memcpy(&bone, static_cast<const uint8_t*>(skin) + size_t(v) * sizeof(int32_t), sizeof(bone));
    Load(pose[bone], m);
  }
  else if constexpr (Bones == 2)
  {
    BoneInfluence2 b;
    std::memcpy(&b, static_cast<const uint8_t*>(skin) + size_t(v) * sizeof(BoneInfluence2), sizeof(b));
    // Scale assigns where Accumulate adds, so it has to come first: m arrives uninitialised. The
    // weights are not normalised here, so they must already sum to 1.
    Scale(pose[b.boneIndex[0]], b.weight[0], m);
    Accumulate(pose[b.boneIndex[1]], b.weight[1], m);
  }
  else
  {
    BoneInfluence b;
    std::memcpy(&b, static_cast<const uint8_t*>(skin) + size_t(v) * sizeof(BoneInfluence), sizeof(b));
    Scale(pose[b.boneIndex[0]], b.weight[0], m);
    Accumulate(pose[b.boneIndex[1]], b.weight[1], m);
    Accumulate(pose[b.boneIndex[2]], b.weight[2], m);
    Accumulate(pose[b.boneIndex[3]], b.weight[3], m);
  }
}

inline void TransformVector(const Affine& m, const float* in, float* out)
{
  out[0] = m.m[0] * in[0] + m.m[3] * in[1] + m.m[6] * in[2];
  out[1] = m.m[1] * in[0] + m.m[4] * in[1] + m.m[7] * in[2];
  out[2] = m.m[2] * in[0] + m.m[5] * in[1] + m.m[8] * in[2];
}

inline void Normalise(float* v)
{
  // A zero vector stays zero: the factor for q = 0 is large but finite, so no division by zero or
  // NaN arises.
  const float r = FastInverseSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  v[0] *= r;
  v[1] *= r;
  v[2] *= r;
}

// One kernel per bone count and channel set; the block between the normal and the
// tangent goes over as 32-bit words.
template<int Bones, bool Normals, bool Tangents>
void SkinKernel(const SkinMeshInfo& info)
{
  const uint8_t* s = static_cast<const uint8_t*>(info.inVertices);
  uint8_t* d = static_cast<uint8_t*>(info.outVertices);
  // Whole words only: a copySize of 24 gives 6 words, and zero skips the copy.
  const int words = info.copySize / 4;
  for (int v = 0; v < info.vertexCount; ++v, s += info.inStride, d += info.outStride)
  {
    Affine m;
    BlendVertexMatrix<Bones>(info.cachedPose, info.compactSkin, v, m);
    float p[3], out[3];
    std::memcpy(p, s, sizeof(p));
    TransformVector(m, p, out);
    // The translation is added for positions alone; normals and tangents are directions and must
    // not move with the bone.
    out[0] += m.m[9];
    out[1] += m.m[10];
    out[2] += m.m[11];
    std::memcpy(d, out, sizeof(out));
    if constexpr (Normals)
    {
      float n[3], nOut[3];
      std::memcpy(n, s + info.normalOffset, sizeof(n));
      TransformVector(m, n, nOut);
      Normalise(nOut);
      std::memcpy(d + info.normalOffset, nOut, sizeof(nOut));
    }
    if (words > 0)
      std::memcpy(d + info.copyOffset, s + info.copyOffset, size_t(words) * 4);
    if constexpr (Tangents)
    {
      float t[4], tOut[4];
      std::memcpy(t, s + info.tangentOffset, sizeof(t));
      TransformVector(m, t, tOut);
      Normalise(tOut);
      // The fourth component is a sign for the bitangent, not part of the direction, so it passes
      // through unblended.
      tOut[3] = t[3];
      std::memcpy(d + info.tangentOffset, tOut, sizeof(tOut));
    }
  }
}

template<int Bones>
void RunForBones(const SkinMeshInfo& info)
{
  if (info.skinNormals && info.skinTangents)
    SkinKernel<Bones, true, true>(info);
  else if (info.skinNormals)
    SkinKernel<Bones, true, false>(info);
  else
    SkinKernel<Bones, false, false>(info);
}
}

void DeformSkinnedMesh(const SkinMeshInfo& info)
{
  if (info.inVertices == nullptr || info.outVertices == nullptr || info.compactSkin == nullptr || info.cachedPose == nullptr)
    return;
  switch (info.bonesPerVertex)
  {
  case 1: RunForBones<1>(info); break;
  case 2: RunForBones<2>(info); break;
  case 4: RunForBones<4>(info); break;
  default: break;
  }
}

void* SkinMeshJob(void* userData)
{
  // The info and the buffers it points to must stay alive until the job has ended; the pose is not
  // freed here.
  DeformSkinnedMesh(*static_cast<const SkinMeshInfo*>(userData));
  return nullptr;
}
