#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"

void SkinMeshInfo::AllocateBones(const Matrix4x4f* matrices, int count)
{
  Release();
  if (count <= 0)
    return;
  cachedPose = static_cast<Matrix4x4f*>(ENGINE_MALLOC_ALIGNED(kMemSkinning, sizeof(Matrix4x4f) * count, 16));
  if (cachedPose != nullptr)
  {
    std::memcpy(cachedPose, matrices, sizeof(Matrix4x4f) * count);
    boneCount = count;
  }
}

void SkinMeshInfo::Release()
{
  if (cachedPose != nullptr)
    ENGINE_FREE(kMemSkinning, cachedPose);
  cachedPose = nullptr;
  boneCount = 0;
}

namespace
{
void Blend(const SkinMeshInfo& info, const BoneInfluence& influence, Matrix4x4f& out)
{
  std::memset(out.m_Data, 0, sizeof(out.m_Data));
  int count = info.bonesPerVertex >= 4 ? 4 : (info.bonesPerVertex < 1 ? 1 : info.bonesPerVertex);
  for (int b = 0; b < count; ++b)
  {
    int bone = influence.boneIndex[b];
    float w = count == 1 ? 1.0f : influence.weight[b];
    if (bone < 0 || bone >= info.boneCount || w == 0.0f)
      continue;
    const Matrix4x4f& m = info.cachedPose[bone];
    for (int i = 0; i < 16; ++i)
      out.m_Data[i] += m.m_Data[i] * w;
  }
}
}

void* SkinMeshJob(void* userData)
{
  const SkinMeshInfo& info = *static_cast<const SkinMeshInfo*>(userData);
  if (info.inVertices == nullptr || info.outVertices == nullptr || info.bones == nullptr || info.cachedPose == nullptr)
    return nullptr;
  const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
  uint8_t* out = static_cast<uint8_t*>(info.outVertices);
  for (int v = 0; v < info.vertexCount; ++v, in += info.inStride, out += info.outStride)
  {
    Matrix4x4f m;
    Blend(info, info.bones[v], m);
    Vector3f p;
    std::memcpy(&p, in, sizeof(p));
    p = m.MultiplyPoint3(p);
    std::memcpy(out, &p, sizeof(p));
    if (info.normalOffset >= 0)
    {
      Vector3f n;
      std::memcpy(&n, in + info.normalOffset, sizeof(n));
      n = m.MultiplyVector3(n);
      std::memcpy(out + info.normalOffset, &n, sizeof(n));
    }
    if (info.tangentOffset >= 0)
    {
      Vector3f t;
      std::memcpy(&t, in + info.tangentOffset, sizeof(t));
      t = m.MultiplyVector3(t);
      std::memcpy(out + info.tangentOffset, &t, sizeof(t));
      std::memcpy(out + info.tangentOffset + 12, in + info.tangentOffset + 12, 4);
    }
  }
  return nullptr;
}
