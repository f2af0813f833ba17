#pragma once
// Full path searches for the crowd's move orders, run in slices of a shared
// iteration budget per update. At most 8 requests, named by handles (0 = none).
// Each request keeps its own copy of the filter: the crowd's filter array moves
// when the crowd grows.
#include <cstdint>
#include "Runtime/NavMesh/TileMesh/AreaFilter.h"
#include "Runtime/NavMesh/TileMesh/NavMeshStatus.h"

class dtTileMesh;
class dtTileMeshQuery;

struct dtPathRequest
{
  uint32_t handle;
  float startPos[3];
  float endPos[3];
  dtPolyId startPoly;
  dtPolyId endPoly;
  dtPolyId* path;
  int32_t pathCount;
  dtResult status;
  int32_t staleTicks;
  dtAreaFilter filter;
};

class dtPathRequestQueue
{
public:
  static constexpr int kMaxRequests = 8;

  dtPathRequestQueue();
  ~dtPathRequestQueue();
  dtPathRequestQueue(const dtPathRequestQueue&) = delete;
  dtPathRequestQueue& operator=(const dtPathRequestQueue&) = delete;

  bool init(int maxPath, int maxNodes, const dtTileMesh* mesh);
  void release();
  uint32_t enqueue(dtPolyId startPoly, dtPolyId endPoly, const float* startPos, const float* endPos,
                   const dtAreaFilter& filter);
  void update(int maxIterations);
  dtResult requestStatus(uint32_t handle) const;
  dtResult takeResult(uint32_t handle, dtPolyId* out, int* count, int max);
  // Frees a request nobody will take, so that it spends no more of the budget.
  void cancel(uint32_t handle);

  int pendingCount() const;
  const dtPathRequest& slot(int i) const { return m_Slots[i]; }

private:
  dtPathRequest* find(uint32_t handle);
  const dtPathRequest* find(uint32_t handle) const;
  static void freeSlot(dtPathRequest& r);

  dtPathRequest m_Slots[kMaxRequests];
  uint32_t m_NextHandle;
  int32_t m_MaxPath;
  int32_t m_Head;
  dtTileMeshQuery* m_Query;
};
