#include "Runtime/NavMesh/Crowd/PathRequestQueue.h"
#include <cstring>
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

dtPathRequestQueue::dtPathRequestQueue() : m_NextHandle(1), m_MaxPath(0), m_Head(0), m_Query(nullptr)
{
  for (dtPathRequest& r : m_Slots)
  {
    r.handle = 0;
    r.path = nullptr;
    freeSlot(r);
  }
}

dtPathRequestQueue::~dtPathRequestQueue()
{
  release();
}

void dtPathRequestQueue::freeSlot(dtPathRequest& r)
{
  r.handle = 0;
  r.status = 0;
  r.pathCount = 0;
  r.staleTicks = 0;
}

void dtPathRequestQueue::release()
{
  dtDestroyTileMeshQuery(m_Query);
  m_Query = nullptr;
  for (dtPathRequest& r : m_Slots)
  {
    dtRelease(r.path);
    r.path = nullptr;
    freeSlot(r);
  }
  m_MaxPath = 0;
  m_Head = 0;
}

bool dtPathRequestQueue::init(int maxPath, int maxNodes, const dtTileMesh* mesh)
{
  release();
  if (maxPath <= 0)
    return false;
  m_Query = dtCreateTileMeshQuery();
  if (m_Query == nullptr || dtFailed(m_Query->init(mesh, maxNodes)))
    return false;
  for (dtPathRequest& r : m_Slots)
  {
    r.path = static_cast<dtPolyId*>(dtAllocate(sizeof(dtPolyId) * size_t(maxPath)));
    if (r.path == nullptr)
      return false;
    freeSlot(r);
  }
  m_MaxPath = maxPath;
  m_Head = 0;
  return true;
}

uint32_t dtPathRequestQueue::enqueue(dtPolyId startPoly, dtPolyId endPoly, const float* startPos,
                                     const float* endPos, const dtAreaFilter& filter)
{
  if (m_Query == nullptr)
    return 0;
  for (dtPathRequest& r : m_Slots)
  {
    if (r.handle != 0)
      continue;
    r.handle = m_NextHandle++;
    if (m_NextHandle == 0)
      m_NextHandle = 1;
    std::memcpy(r.startPos, startPos, 12);
    std::memcpy(r.endPos, endPos, 12);
    r.startPoly = startPoly;
    r.endPoly = endPoly;
    r.status = 0;
    r.pathCount = 0;
    r.staleTicks = 0;
    r.filter = filter;
    return r.handle;
  }
  return 0;
}

void dtPathRequestQueue::update(int maxIterations)
{
  if (m_Query == nullptr)
    return;
  int budget = maxIterations;
  for (int n = 0; n < kMaxRequests; ++n)
  {
    dtPathRequest& r = m_Slots[m_Head % kMaxRequests];
    if (r.handle == 0)
    {
      m_Head = (m_Head + 1) % kMaxRequests;
      continue;
    }
    if (dtFailed(r.status) || dtSucceeded(r.status))
    {
      if (++r.staleTicks > 2)
        freeSlot(r);
      m_Head = (m_Head + 1) % kMaxRequests;
      continue;
    }
    if (r.status == 0)
      r.status = m_Query->beginPathSearch(r.startPoly, r.endPoly, r.startPos, r.endPos, r.filter);
    if (dtInProgress(r.status))
    {
      int done = 0;
      r.status = m_Query->continuePathSearch(budget, &done);
      budget -= done;
    }
    if (dtSucceeded(r.status))
    {
      int count = 0;
      r.status = m_Query->finishPathSearch(r.path, m_MaxPath, count);
      r.pathCount = count;
    }
    if (budget <= 0)
      break;
    m_Head = (m_Head + 1) % kMaxRequests;
  }
}

dtPathRequest* dtPathRequestQueue::find(uint32_t handle)
{
  if (handle == 0)
    return nullptr;
  for (dtPathRequest& r : m_Slots)
    if (r.handle == handle)
      return &r;
  return nullptr;
}

const dtPathRequest* dtPathRequestQueue::find(uint32_t handle) const
{
  return const_cast<dtPathRequestQueue*>(this)->find(handle);
}

dtResult dtPathRequestQueue::requestStatus(uint32_t handle) const
{
  const dtPathRequest* r = find(handle);
  return r != nullptr ? r->status : kDtFailed;
}

dtResult dtPathRequestQueue::takeResult(uint32_t handle, dtPolyId* out, int* count, int max)
{
  dtPathRequest* r = find(handle);
  if (r == nullptr)
    return kDtFailed;
  int n = r->pathCount < max ? r->pathCount : max;
  if (n < 0)
    n = 0;
  if (n > 0)
    std::memcpy(out, r->path, sizeof(dtPolyId) * size_t(n));
  *count = n;
  freeSlot(*r);
  return kDtSucceeded;
}

void dtPathRequestQueue::cancel(uint32_t handle)
{
  // The query's search state of a cancelled running request is simply abandoned:
  // the next request begins a fresh search.
  if (dtPathRequest* r = find(handle))
    freeSlot(*r);
}

int dtPathRequestQueue::pendingCount() const
{
  int n = 0;
  for (const dtPathRequest& r : m_Slots)
    n += r.handle != 0 ? 1 : 0;
  return n;
}
