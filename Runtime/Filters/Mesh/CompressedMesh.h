#pragma once
// The quantised, bit-packed form a mesh saved with mesh compression stores.

#include "Runtime/Filters/Mesh/PackedBitVector.h"

class Mesh;

class CompressedMesh
{
public:
  void Compress(Mesh& mesh, int level);
  // Counts come from the stored vectors and are checked against their data and the
  // vertex count: a vector that cannot be read is dropped (one log line), and no
  // decoding reads past what is stored.
  void Decompress(Mesh& mesh) const;

  static const char* GetTypeString() { return "CompressedMesh"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_BindPoses, "m_BindPoses");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_Colors, "m_Colors");
  }

  PackedBitVector m_Vertices;
  PackedBitVector m_UV;
  PackedBitVector m_BindPoses;
  PackedBitVector m_Normals;
  PackedBitVector m_Tangents;
  PackedIntVector m_Weights;
  PackedIntVector m_NormalSigns;
  PackedIntVector m_TangentSigns;
  PackedIntVector m_BoneIndices;
  PackedIntVector m_Triangles;
  PackedIntVector m_Colors;
};
