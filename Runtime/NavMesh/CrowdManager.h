#pragma once
// The one crowd every active NavMeshAgent lives in, with the height source its
// query uses. Made when the NavMeshSettings class starts, destroyed when it is
// cleaned up; the level's NavMeshSettings rebuilds the crowd on its NavMesh and
// the player loop steps it once a frame (then each member's agent updates).
#include <vector>

class dtAgentCrowd;
class dtTileMesh;
class dtTileMeshQuery;
class HeightMeshQuery;
struct HeightmapData;

class CrowdManager
{
public:
  CrowdManager();
  ~CrowdManager();
  CrowdManager(const CrowdManager&) = delete;
  CrowdManager& operator=(const CrowdManager&) = delete;

  // Null mesh: the crowd is emptied and released.
  void CreateCrowd(dtTileMesh* mesh, const std::vector<HeightmapData>* heightmaps);
  // When the crowd walks exactly this mesh: its agents leave and it is released.
  void CleanupForMesh(const dtTileMesh* mesh);
  void Update(float dt);
  void SetLayerCost(int layer, float cost);

  dtAgentCrowd* GetCrowd() const { return m_Crowd; }
  dtTileMeshQuery* GetQuery() const;
  const dtTileMesh* GetMesh() const;
  const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }

private:
  void RemoveAllAgents();
  void Release();

  dtAgentCrowd* m_Crowd = nullptr;
  HeightMeshQuery* m_HeightMeshQuery = nullptr;
};

// Null outside the engine's lifetime (before the class starts, after its cleanup).
CrowdManager* GetCrowdManagerPtr();
void CreateCrowdManager();
void DestroyCrowdManager();
