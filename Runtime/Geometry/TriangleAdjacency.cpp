#include "Runtime/Geometry/TriangleAdjacency.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Geometry/RadixSorter.h"

#include <algorithm>

void TriangleAdjacency::Release()
{
  ENGINE_FREE(kMemGeometry, m_Triangles);
  ENGINE_FREE(kMemGeometry, m_Edges);
  m_Triangles = nullptr;
  m_Edges = nullptr;
  m_TriangleCount = 0;
  m_EdgeCount = 0;
}

bool TriangleAdjacency::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
  Release();
  if (triangleCount > kLinkTriangleMask || (indices16 == nullptr && indices32 == nullptr))
    return false;
  m_Triangles = static_cast<AdjacentTriangle*>(ENGINE_MALLOC(kMemGeometry, (size_t(triangleCount) + 1) * sizeof(AdjacentTriangle)));
  m_Edges = static_cast<AdjacencyEdge*>(ENGINE_MALLOC(kMemGeometry, (size_t(triangleCount) * 3 + 1) * sizeof(AdjacencyEdge)));
  if (m_Triangles == nullptr || m_Edges == nullptr)
  {
    Release();
    return false;
  }
  m_TriangleCount = triangleCount;
  m_EdgeCount = triangleCount * 3;
  for (uint32_t t = 0; t < triangleCount; ++t)
  {
    AdjacentTriangle& tri = m_Triangles[t];
    for (int k = 0; k < 3; ++k)
    {
      tri.ref[k] = indices16 ? indices16[t * 3 + k] : indices32[t * 3 + k];
      tri.link[k] = kBoundaryLink;
    }
    static const int kEdgeRefs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int e = 0; e < 3; ++e)
    {
      uint32_t a = tri.ref[kEdgeRefs[e][0]], b = tri.ref[kEdgeRefs[e][1]];
      AdjacencyEdge& edge = m_Edges[t * 3 + e];
      edge.ref0 = a < b ? a : b;
      edge.ref1 = a < b ? b : a;
      edge.owner = t;
    }
  }
  bool ok = CreateLinks();
  ENGINE_FREE(kMemGeometry, m_Edges);
  m_Edges = nullptr;
  m_EdgeCount = 0;
  if (!ok)
    Release();
  return ok;
}

bool TriangleAdjacency::LinkPair(const AdjacencyEdge& a, const AdjacencyEdge& b)
{
  AdjacentTriangle& ta = m_Triangles[a.owner];
  AdjacentTriangle& tb = m_Triangles[b.owner];
  int ea = ta.FindEdge(a.ref0, a.ref1);
  int eb = tb.FindEdge(b.ref0, b.ref1);
  if (ea < 0 || eb < 0)
    return false;
  ta.link[ea] = b.owner | (static_cast<uint32_t>(eb) << 30);
  tb.link[eb] = a.owner | (static_cast<uint32_t>(ea) << 30);
  return true;
}

// Links the runs of equal (ref0, ref1) in edges taken in the given order.
bool TriangleAdjacency::LinkRuns(const uint32_t* order, uint32_t count)
{
  uint32_t i = 0;
  while (i < count)
  {
    const AdjacencyEdge& first = m_Edges[order[i]];
    uint32_t run = 1;
    while (i + run < count && m_Edges[order[i + run]].ref0 == first.ref0 && m_Edges[order[i + run]].ref1 == first.ref1)
      ++run;
    if (run > 2)
      return false;  // not manifold
    if (run == 2 && !LinkPair(first, m_Edges[order[i + 1]]))
      return false;
    i += run;
  }
  return true;
}

bool TriangleAdjacency::CreateLinks()
{
  uint32_t n = m_EdgeCount;
  uint32_t maxRef = 0;
  for (uint32_t i = 0; i < n; ++i)
    maxRef = m_Edges[i].ref1 > maxRef ? m_Edges[i].ref1 : maxRef;
  // Vertex refs of ordinary meshes are dense: one counting pass by the smaller ref then
  // groups the edges, and each vertex's few edges are ordered by the larger ref. Sparse
  // refs go through the byte-wise radix sort instead.
  if (static_cast<uint64_t>(maxRef) <= 4ull * n + 1024)
    return CreateLinksByVertex(maxRef);

  uint32_t* keys = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (size_t(n) * 3 + 1) * sizeof(uint32_t)));
  if (keys == nullptr)
    return false;
  uint32_t* owners = keys;
  uint32_t* refs0 = keys + n;
  uint32_t* refs1 = keys + 2 * n;
  for (uint32_t i = 0; i < n; ++i)
  {
    owners[i] = m_Edges[i].owner;
    refs0[i] = m_Edges[i].ref0;
    refs1[i] = m_Edges[i].ref1;
  }
  // Chained: the result is ordered by ref1, then ref0, then owner.
  RadixSorter sorter;
  const uint32_t* sorted = sorter.Sort(owners, n, true).Sort(refs0, n, true).Sort(refs1, n, true).GetRanks();
  bool ok = sorted != nullptr && LinkRuns(sorted, n);
  ENGINE_FREE(kMemGeometry, keys);
  return ok;
}

bool TriangleAdjacency::CreateLinksByVertex(uint32_t maxRef)
{
  uint32_t n = m_EdgeCount;
  size_t buckets = static_cast<size_t>(maxRef) + 2;
  uint32_t* block = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (2 * buckets + n + 1) * sizeof(uint32_t)));
  if (block == nullptr)
    return false;
  uint32_t* starts = block;
  uint32_t* cursor = block + buckets;
  uint32_t* order = block + 2 * buckets;
  for (size_t b = 0; b < buckets; ++b)
    starts[b] = 0;
  for (uint32_t i = 0; i < n; ++i)
    starts[m_Edges[i].ref0 + 1]++;
  for (size_t b = 1; b < buckets; ++b)
    starts[b] += starts[b - 1];
  for (size_t b = 0; b < buckets; ++b)
    cursor[b] = starts[b];
  for (uint32_t i = 0; i < n; ++i)
    order[cursor[m_Edges[i].ref0]++] = i;  // stable: owner order within a vertex

  bool ok = true;
  for (size_t v = 0; ok && v + 1 < buckets; ++v)
  {
    uint32_t begin = starts[v], end = starts[v + 1];
    if (end - begin < 2)
      continue;
    uint32_t* run = order + begin;
    auto byRef1 = [this](uint32_t a, uint32_t b) { return m_Edges[a].ref1 < m_Edges[b].ref1; };
    if (end - begin <= 16)
    {
      for (uint32_t i = 1; i < end - begin; ++i)
      {
        uint32_t e = run[i];
        uint32_t j = i;
        for (; j > 0 && byRef1(e, run[j - 1]); --j)
          run[j] = run[j - 1];
        run[j] = e;
      }
    }
    else
    {
      std::stable_sort(run, run + (end - begin), byRef1);
    }
    ok = LinkRuns(run, end - begin);
  }
  ENGINE_FREE(kMemGeometry, block);
  return ok;
}
