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

static const int kEdgeRefs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

bool TriangleAdjacency::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
  Release();
  if (triangleCount > kLinkTriangleMask || (indices16 == nullptr && indices32 == nullptr))
    return false;
  m_Triangles = static_cast<AdjacentTriangle*>(ENGINE_MALLOC(kMemGeometry, (size_t(triangleCount) + 1) * sizeof(AdjacentTriangle)));
  if (m_Triangles == nullptr)
    return false;
  m_TriangleCount = triangleCount;
  uint32_t maxRef = 0;
  for (uint32_t t = 0; t < triangleCount; ++t)
  {
    AdjacentTriangle& tri = m_Triangles[t];
    for (int k = 0; k < 3; ++k)
    {
      uint32_t ref = indices16 ? indices16[t * 3 + k] : indices32[t * 3 + k];
      tri.ref[k] = ref;
      tri.link[k] = kBoundaryLink;
      maxRef = ref > maxRef ? ref : maxRef;
    }
  }

  // Vertex refs of ordinary meshes are dense: one counting pass by the smaller ref groups
  // the edges, and each vertex's few edges are then ordered by the larger ref. Sparse
  // refs go through the edge array and the byte-wise radix sort instead.
  bool ok;
  uint64_t edgeCount = uint64_t(triangleCount) * 3;
  if (maxRef <= 4 * edgeCount + 1024)
    ok = CreateLinksByVertex(maxRef);
  else
    ok = CreateLinksBySorting();
  if (!ok)
    Release();
  return ok;
}

bool TriangleAdjacency::LinkPair(uint32_t ref0, uint32_t ref1, uint32_t ownerA, uint32_t ownerB)
{
  AdjacentTriangle& ta = m_Triangles[ownerA];
  AdjacentTriangle& tb = m_Triangles[ownerB];
  int ea = ta.FindEdge(ref0, ref1);
  int eb = tb.FindEdge(ref0, ref1);
  if (ea < 0 || eb < 0)
    return false;
  ta.link[ea] = ownerB | (static_cast<uint32_t>(eb) << 30);
  tb.link[eb] = ownerA | (static_cast<uint32_t>(ea) << 30);
  return true;
}

bool TriangleAdjacency::CreateLinksBySorting()
{
  m_EdgeCount = m_TriangleCount * 3;
  uint32_t n = m_EdgeCount;
  m_Edges = static_cast<AdjacencyEdge*>(ENGINE_MALLOC(kMemGeometry, (size_t(n) + 1) * sizeof(AdjacencyEdge)));
  uint32_t* keys = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (size_t(n) * 3 + 1) * sizeof(uint32_t)));
  bool ok = m_Edges != nullptr && keys != nullptr;
  if (ok)
  {
    for (uint32_t t = 0; t < m_TriangleCount; ++t)
      for (int e = 0; e < 3; ++e)
      {
        uint32_t a = m_Triangles[t].ref[kEdgeRefs[e][0]], b = m_Triangles[t].ref[kEdgeRefs[e][1]];
        AdjacencyEdge& edge = m_Edges[t * 3 + e];
        edge.ref0 = a < b ? a : b;
        edge.ref1 = a < b ? b : a;
        edge.owner = t;
      }
    uint32_t* owners = keys;
    uint32_t* refs0 = keys + n;
    uint32_t* refs1 = keys + 2 * size_t(n);
    for (uint32_t i = 0; i < n; ++i)
    {
      owners[i] = m_Edges[i].owner;
      refs0[i] = m_Edges[i].ref0;
      refs1[i] = m_Edges[i].ref1;
    }
    // Chained: the result is ordered by ref1, then ref0, then owner.
    RadixSorter sorter;
    const uint32_t* sorted = sorter.Sort(owners, n, true).Sort(refs0, n, true).Sort(refs1, n, true).GetRanks();
    ok = sorted != nullptr;
    uint32_t i = 0;
    while (ok && i < n)
    {
      const AdjacencyEdge& first = m_Edges[sorted[i]];
      uint32_t run = 1;
      while (i + run < n && m_Edges[sorted[i + run]].ref0 == first.ref0 && m_Edges[sorted[i + run]].ref1 == first.ref1)
        ++run;
      if (run > 2)
        ok = false;  // not manifold
      else if (run == 2)
        ok = LinkPair(first.ref0, first.ref1, first.owner, m_Edges[sorted[i + 1]].owner);
      i += run;
    }
  }
  ENGINE_FREE(kMemGeometry, keys);
  ENGINE_FREE(kMemGeometry, m_Edges);
  m_Edges = nullptr;
  m_EdgeCount = 0;
  return ok;
}

bool TriangleAdjacency::CreateLinksByVertex(uint32_t maxRef)
{
  struct VertexEdge
  {
    uint32_t ref1;
    uint32_t owner;
  };
  const size_t edgeCount = size_t(m_TriangleCount) * 3;
  const size_t buckets = size_t(maxRef) + 1;
  uint32_t* ends = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (buckets + 1) * sizeof(uint32_t)));
  VertexEdge* edges = static_cast<VertexEdge*>(ENGINE_MALLOC(kMemGeometry, (edgeCount + 1) * sizeof(VertexEdge)));
  bool ok = ends != nullptr && edges != nullptr;
  if (ok)
  {
    for (size_t b = 0; b <= buckets; ++b)
      ends[b] = 0;
    for (uint32_t t = 0; t < m_TriangleCount; ++t)
      for (int e = 0; e < 3; ++e)
      {
        uint32_t a = m_Triangles[t].ref[kEdgeRefs[e][0]], b = m_Triangles[t].ref[kEdgeRefs[e][1]];
        ends[(a < b ? a : b) + 1]++;
      }
    for (size_t b = 1; b <= buckets; ++b)
      ends[b] += ends[b - 1];
    // Scattering moves each vertex's start up to the next vertex's start: afterwards
    // vertex v's edges are [ends[v - 1], ends[v]), in triangle order.
    for (uint32_t t = 0; t < m_TriangleCount; ++t)
      for (int e = 0; e < 3; ++e)
      {
        uint32_t a = m_Triangles[t].ref[kEdgeRefs[e][0]], b = m_Triangles[t].ref[kEdgeRefs[e][1]];
        uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
        edges[ends[lo]++] = VertexEdge{hi, t};
      }
  }
  auto byRef1 = [](const VertexEdge& x, const VertexEdge& y) { return x.ref1 < y.ref1; };
  for (size_t v = 0; ok && v < buckets; ++v)
  {
    uint32_t begin = v == 0 ? 0 : ends[v - 1], end = ends[v];
    uint32_t count = end - begin;
    if (count < 2)
      continue;
    VertexEdge* run = edges + begin;
    if (count <= 16)
    {
      for (uint32_t i = 1; i < count; ++i)
      {
        VertexEdge e = run[i];
        uint32_t j = i;
        for (; j > 0 && byRef1(e, run[j - 1]); --j)
          run[j] = run[j - 1];
        run[j] = e;
      }
    }
    else
    {
      std::stable_sort(run, run + count, byRef1);
    }
    uint32_t i = 0;
    while (ok && i < count)
    {
      uint32_t same = 1;
      while (i + same < count && run[i + same].ref1 == run[i].ref1)
        ++same;
      if (same > 2)
        ok = false;  // not manifold
      else if (same == 2)
        ok = LinkPair(static_cast<uint32_t>(v), run[i].ref1, run[i].owner, run[i + 1].owner);
      i += same;
    }
  }
  ENGINE_FREE(kMemGeometry, ends);
  ENGINE_FREE(kMemGeometry, edges);
  return ok;
}
