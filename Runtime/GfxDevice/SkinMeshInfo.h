#pragma once
// One CPU skinning job: blends up to four bones per vertex from the source vertices
// into the destination.

#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"

struct BoneInfluence
{
  float weight[4];
  int32_t boneIndex[4];
};

struct SkinMeshInfo
{
  const void* inVertices = nullptr;
  void* outVertices = nullptr;
  Matrix4x4f* cachedPose = nullptr;      // bone matrices, owned (freed by Release)
  const BoneInfluence* bones = nullptr;  // one per vertex
  int32_t vertexCount = 0;
  int32_t inStride = 0;
  int32_t outStride = 0;
  int32_t boneCount = 0;
  int32_t bonesPerVertex = 4;            // 1, 2 or 4
  int32_t normalOffset = -1;             // byte offsets in a vertex, -1 absent
  int32_t tangentOffset = -1;
  uint32_t channelFlags = 0;
  int32_t reserved[8] = {};

  // Copies the matrices into a block the info owns.
  void AllocateBones(const Matrix4x4f* matrices, int count);
  void Release();
};
static_assert(sizeof(SkinMeshInfo) == 96);

// The job: skins info's vertices into its destination; returns null.
void* SkinMeshJob(void* info);
