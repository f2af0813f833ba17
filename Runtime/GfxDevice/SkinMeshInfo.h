#pragma once
// One CPU skinning job: blends up to four bones per vertex from the source vertices
// into the destination. The device runs these as jobs, so the kernels live here.

#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"

// Four bones per vertex, as a mesh stores its skin.
struct BoneInfluence
{
  float weight[4];
  int32_t boneIndex[4];
};

// Two bones per vertex: the first two weights renormalised to sum 1.
struct BoneInfluence2
{
  float weight[2];
  int32_t boneIndex[2];
};

struct SkinMeshInfo
{
  int32_t bonesPerVertex = 0;            // 1 (influences are ints), 2 or 4
  const void* compactSkin = nullptr;     // one influence record per vertex
  int32_t boneCount = 0;
  const void* inVertices = nullptr;
  void* outVertices = nullptr;
  int32_t inStride = 0;
  int32_t outStride = 0;
  int32_t copyOffset = 0;                // block copied unchanged (colour, uvs)
  int32_t copySize = 0;
  int32_t normalOffset = 0;
  int32_t tangentOffset = 0;
  bool skinNormals = false;
  bool skinTangents = false;
  int32_t vertexCount = 0;
  const void* vertexData = nullptr;      // the mesh's vertex block, for the device's layout
  Matrix4x4f* cachedPose = nullptr;      // boneCount matrices, 64-byte aligned, owned

  // Makes room for count bone matrices (label "Skinning"); the caller fills them.
  void AllocateBoneMatrices(int count);
  void Release();
};

// Chooses the kernel from the normals, tangents and bones per vertex and runs it; a
// bones-per-vertex value other than 1, 2 or 4 writes nothing.
void DeformSkinnedMesh(const SkinMeshInfo& info);
// The job: skins info's vertices into its destination; returns null.
void* SkinMeshJob(void* info);
// The normalisation factor the kernels use: one Newton step over the bit-trick
// estimate of 1/sqrt(q).
float FastInverseSqrt(float q);
