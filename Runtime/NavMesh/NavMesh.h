#pragma once
// The level's baked navigation data: the tile set as stored bytes and the terrains
// whose heightmaps correct agent heights. Awake builds the tiled mesh and a query
// over it; the five queries below answer for agents and scripts. The crowd is
// built on it by the level's NavMeshSettings, never by the asset itself.
#include <cstdint>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/TileMesh/AreaFilter.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFlags.h"

class dtTileMesh;
class dtTileMeshQuery;

struct HeightmapData
{
  Vector3f position = Vector3f(0, 0, 0);   // where the heightmap's sample (0, 0) at height 0 lies
  PPtr<Object> terrainData;

  static const char* GetTypeString() { return "HeightmapData"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(position);
    TRANSFER(terrainData);
  }
};

// Result of the ray cast, nearest edge, sample position and path sampling queries.
struct NavSurfaceHit
{
  Vector3f position;
  Vector3f normal;
  float distance;
  uint32_t mask;   // polygon flags at the point; 0 when nothing was hit
  int32_t hit;
};
static_assert(sizeof(NavSurfaceHit) == 36);

constexpr int kNavMeshPathMaxPolygons = 256;
enum NavMeshPathStatus { kPathComplete = 0, kPathPartial = 1, kPathInvalid = 2 };

// The record behind the script class NavMeshPath.
struct NavMeshPath
{
  uint32_t timestamp = 0;   // the mesh's link state counter when computed
  int32_t status = kPathInvalid;
  dtPolyId polygons[kNavMeshPathMaxPolygons];
  int32_t polygonCount = 0;
  Vector3f sourcePosition = Vector3f(0, 0, 0);
  Vector3f targetPosition = Vector3f(0, 0, 0);
};

class NavMesh : public NamedObject
{
  DECLARE_ENGINE_CLASS(NavMesh, NamedObject, 194)
  DECLARE_OBJECT_SERIALIZE()
public:
  NavMesh(MemoryLabel label, CreationKind kind);
  ~NavMesh() override;

  void Awake(AwakeReason reason) override;

  int CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const dtAreaFilter& filter,
                           NavMeshPath& path) const;
  // Corners written are clamped to the path's own capacity; polygon counts out of
  // range give no corners.
  int CalculatePathCorners(const NavMeshPath& path, Vector3f* corners, int maxCorners) const;
  bool Raycast(const Vector3f& source, const Vector3f& target, NavSurfaceHit& hit, const dtAreaFilter& filter) const;
  bool SamplePosition(const Vector3f& point, NavSurfaceHit& hit, const dtAreaFilter& filter, float maxDistance) const;
  bool FindClosestEdge(const Vector3f& point, NavSurfaceHit& hit, const dtAreaFilter& filter) const;

  // The stored tile set; SetMeshData leaves the mesh as it is until the next Awake.
  void SetMeshData(const std::vector<uint8_t>& data) { m_MeshData = data; }
  const std::vector<uint8_t>& GetMeshData() const { return m_MeshData; }
  std::vector<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }
  const std::vector<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }

  dtTileMesh* GetMesh() { return m_Mesh; }
  const dtTileMesh* GetMesh() const { return m_Mesh; }
  dtTileMeshQuery* GetQuery() const { return m_Query; }
  const Vector3f& GetQueryExtents() const { return m_QueryExtents; }

private:
  void Create();
  void DestroyMesh();
  void AfterRead(bool swapBytes);

  std::vector<uint8_t> m_MeshData;
  std::vector<HeightmapData> m_Heightmaps;
  dtTileMesh* m_Mesh = nullptr;
  dtTileMeshQuery* m_Query = nullptr;
  Vector3f m_QueryExtents = Vector3f(1, 1, 1);
  // A blob whose byte-order conversion failed is never handed to the loader.
  bool m_MeshDataUnreadable = false;
};

template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_MeshData);
  transfer.AlignTo4();
  TRANSFER(m_Heightmaps);
  if constexpr (TransferFunction::kIsReading)
  {
    if constexpr (requires { TransferFunction::kSwapsBytes; })
      AfterRead(TransferFunction::kSwapsBytes);
    else
      AfterRead((transfer.GetFlags() & kSwapEndianess) != 0);
  }
}

// The NavMesh the level's NavMeshSettings names, or null.
NavMesh* GetSceneNavMesh();
