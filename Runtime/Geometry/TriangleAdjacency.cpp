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

namespace
{
template<class T>
uint32_t MaxRef(const T* indices, size_t count)
{
  uint32_t maxRef = 0;
  for (size_t i = 0; i < count; ++i)
    maxRef = indices[i] > maxRef ? uint32_t(indices[i]) : maxRef;
  return maxRef;
}

// Copies the refs in, every edge a boundary; with counts, counts each edge at its smaller ref.
template<class T>
void FillTriangles(AdjacentTriangle* triangles, const T* indices, uint32_t triangleCount, uint32_t* counts)
{
  for (uint32_t t = 0; t < triangleCount; ++t)
  {
    AdjacentTriangle& tri = triangles[t];
    const uint32_t r0 = indices[size_t(t) * 3], r1 = indices[size_t(t) * 3 + 1], r2 = indices[size_t(t) * 3 + 2];
    tri.ref[0] = r0;
    tri.ref[1] = r1;
    tri.ref[2] = r2;
    tri.link[0] = kBoundaryLink;
    tri.link[1] = kBoundaryLink;
    tri.link[2] = kBoundaryLink;
    if (counts != nullptr)
    {
      counts[std::min(r0, r1) + 1]++;
      counts[std::min(r0, r2) + 1]++;
      counts[std::min(r1, r2) + 1]++;
    }
  }
}
}

bool TriangleAdjacency::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
  Release();
  if (triangleCount > kLinkTriangleMask || (indices16 == nullptr && indices32 == nullptr))
    return false;
  m_Triangles = static_cast<AdjacentTriangle*>(ENGINE_MALLOC(kMemGeometry, (size_t(triangleCount) + 1) * sizeof(AdjacentTriangle)));
  if (m_Triangles == nullptr)
    return false;
  m_TriangleCount = triangleCount;
  const size_t indexCount = size_t(triangleCount) * 3;
  const uint32_t maxRef = indices16 ? MaxRef(indices16, indexCount) : MaxRef(indices32, indexCount);

  // Vertex refs of ordinary meshes are dense: one counting pass by the smaller ref groups
  // the edges, and each vertex's few edges are then paired by the larger ref. Sparse
  // refs go through the edge array and the byte-wise radix sort instead.
  bool ok;
  uint64_t edgeCount = uint64_t(triangleCount) * 3;
  if (maxRef <= 4 * edgeCount + 1024)
    ok = CreateLinksByVertex(maxRef, indices16, indices32);
  else
  {
    if (indices16)
      FillTriangles(m_Triangles, indices16, triangleCount, nullptr);
    else
      FillTriangles(m_Triangles, indices32, triangleCount, nullptr);
    ok = CreateLinksBySorting();
  }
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

bool TriangleAdjacency::CreateLinksByVertex(uint32_t maxRef, const uint16_t* indices16, const uint32_t* indices32)
{
  // An edge waiting for its partner: the larger ref and the link the partner will store
  // (the owner and the owner's edge number, the first of its edges with the same two
  // refs, as FindEdge gives; that matters only for degenerate triangles). A paired one
  // keeps its ref, so that a third triangle on the edge is seen, with no link left.
  struct VertexEdge
  {
    uint32_t ref1;
    uint32_t link;
  };
  const size_t edgeCount = size_t(m_TriangleCount) * 3;
  const size_t buckets = size_t(maxRef) + 1;
  uint32_t* fill = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (buckets + 1) * sizeof(uint32_t)));
  VertexEdge* edges = static_cast<VertexEdge*>(ENGINE_MALLOC(kMemGeometry, (edgeCount + 1) * sizeof(VertexEdge)));
  bool ok = fill != nullptr && edges != nullptr;
  if (ok)
  {
    std::fill(fill, fill + buckets + 1, 0u);
    if (indices16)
      FillTriangles(m_Triangles, indices16, m_TriangleCount, fill);
    else
      FillTriangles(m_Triangles, indices32, m_TriangleCount, fill);
    // Vertex v's edges go from fill[v] on; its room ends where v + 1's begins.
    for (size_t b = 1; b <= buckets; ++b)
      fill[b] += fill[b - 1];
    uint32_t* const begins = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (buckets + 1) * sizeof(uint32_t)));
    ok = begins != nullptr;
    if (ok)
      std::copy(fill, fill + buckets + 1, begins);
    // Triangle by triangle, each edge either pairs with the one waiting at its smaller ref
    // or waits there itself: the earlier edge of a pair is the first of the two, as when
    // each vertex's edges were sorted stably by the larger ref.
    auto add = [&](uint32_t lo, uint32_t hi, uint32_t link) {
      VertexEdge* const first = edges + begins[lo];
      VertexEdge* const last = edges + fill[lo];
      for (VertexEdge* e = first; e != last; ++e)
        if (e->ref1 == hi)
        {
          if (e->link == kBoundaryLink)
            return false;  // not manifold
          m_Triangles[e->link & kLinkTriangleMask].link[e->link >> 30] = link;
          m_Triangles[link & kLinkTriangleMask].link[link >> 30] = e->link;
          e->link = kBoundaryLink;
          return true;
        }
      *last = VertexEdge{hi, link};
      ++fill[lo];
      return true;
    };
    for (uint32_t t = 0; ok && t < m_TriangleCount; ++t)
    {
      const uint32_t r0 = m_Triangles[t].ref[0], r1 = m_Triangles[t].ref[1], r2 = m_Triangles[t].ref[2];
      const uint32_t lo0 = std::min(r0, r1), hi0 = std::max(r0, r1);
      const uint32_t lo1 = std::min(r0, r2), hi1 = std::max(r0, r2);
      const uint32_t lo2 = std::min(r1, r2), hi2 = std::max(r1, r2);
      const uint32_t e1 = lo1 == lo0 && hi1 == hi0 ? 0u : 1u;
      const uint32_t e2 = lo2 == lo0 && hi2 == hi0 ? 0u : (lo2 == lo1 && hi2 == hi1 ? 1u : 2u);
      ok = add(lo0, hi0, t) && add(lo1, hi1, t | (e1 << 30)) && add(lo2, hi2, t | (e2 << 30));
    }
    ENGINE_FREE(kMemGeometry, begins);
  }
  ENGINE_FREE(kMemGeometry, fill);
  ENGINE_FREE(kMemGeometry, edges);
  return ok;
}
