#pragma once
// The crowd query's height source: the nearer of a polygon's detail triangles and
// the terrains below the point, looked at from climbHeight x 1.05 above it, so an
// agent on a slope or a terrain stands on the surface it walks over.
#include <vector>
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

struct HeightmapData;

class HeightMeshQuery : public dtHeightSource
{
public:
  HeightMeshQuery() = default;

  // The list stays the NavMesh's; Clear drops it before that NavMesh goes.
  void Init(const dtTileMeshQuery* query, const std::vector<HeightmapData>* heightmaps, float climbHeight);
  void Clear();

  dtResult polyHeight(dtPolyId id, const float* pos, float& height) const override;
  bool GetMeshHeight(dtPolyId id, const float* p, float& height) const;
  // The highest terrain surface below p; false when none lies below it.
  bool GetTerrainHeight(const float* p, float& height) const;

  const dtTileMeshQuery* GetQuery() const { return m_Query; }
  const std::vector<HeightmapData>* GetHeightmaps() const { return m_Heightmaps; }
  float GetVerticalOffset() const { return m_VerticalOffset; }

private:
  const std::vector<HeightmapData>* m_Heightmaps = nullptr;
  float m_VerticalOffset = 0.0f;
};
