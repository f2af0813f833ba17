#include "Runtime/Geometry/TriangleAdjacency.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Geometry/RadixSorter.h"
#include "Runtime/Geometry/ScratchBlocks.h"

#include <algorithm>
#include <cstring>

void TriangleAdjacency::Release()
{
  ScratchBlocks::Give(m_Triangles);
  ScratchBlocks::Give(m_Neighbours);
  ENGINE_FREE(kMemGeometry, m_Edges);
  m_Triangles = nullptr;
  m_Neighbours = nullptr;
  m_Edges = nullptr;
  m_TriangleCount = 0;
  m_EdgeCount = 0;
  m_HasDegenerate = false;
  m_MinRef = 0;
  m_MaxRef = 0;
}

static const int kEdgeRefs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

namespace
{
// Copies the refs in, every edge a boundary; gives the largest ref, the smallest and
// whether two refs of one triangle are equal.
template<class T>
uint32_t FillTriangles(AdjacentTriangle* triangles, const T* indices, uint32_t triangleCount, uint32_t& minRef, bool& degenerate)
{
  uint32_t maxRef = 0, lowest = 0xFFFFFFFFu;
  bool anyDegenerate = false;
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
    tri.mark = 0;
    tri.walkers = 0;
    tri.unused[0] = tri.unused[1] = tri.unused[2] = 0;
    const uint32_t m = std::max(r0, std::max(r1, r2));
    maxRef = m > maxRef ? m : maxRef;
    const uint32_t l = std::min(r0, std::min(r1, r2));
    lowest = l < lowest ? l : lowest;
    anyDegenerate |= (r0 == r1) | (r0 == r2) | (r1 == r2);
  }
  degenerate = anyDegenerate;
  minRef = lowest;
  return maxRef;
}
}

bool TriangleAdjacency::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
  Release();
  if (triangleCount > kLinkTriangleMask || (indices16 == nullptr && indices32 == nullptr))
    return false;
  m_Triangles = static_cast<AdjacentTriangle*>(ScratchBlocks::Take((size_t(triangleCount) + 1) * sizeof(AdjacentTriangle)));
  m_Neighbours = static_cast<uint8_t*>(ScratchBlocks::Take(size_t(triangleCount) + 1));
  if (m_Triangles == nullptr || m_Neighbours == nullptr)
  {
    Release();
    return false;
  }
  m_TriangleCount = triangleCount;
  const uint32_t maxRef = indices16 ? FillTriangles(m_Triangles, indices16, triangleCount, m_MinRef, m_HasDegenerate)
                                    : FillTriangles(m_Triangles, indices32, triangleCount, m_MinRef, m_HasDegenerate);
  m_MaxRef = maxRef;

  // Vertex refs of ordinary meshes are dense: one counting pass by the smaller ref groups
  // the edges, and each vertex's few edges are then paired by the larger ref. Sparse
  // refs go through the edge array and the byte-wise radix sort instead.
  bool ok;
  uint64_t edgeCount = uint64_t(triangleCount) * 3;
  if (maxRef <= 4 * edgeCount + 1024)
    ok = CreateLinksByVertex(maxRef, indices16, indices32);
  else
  {
    ok = CreateLinksBySorting();
    if (ok)
      CountAllNeighbours();
  }
  if (!ok)
    Release();
  return ok;
}

void TriangleAdjacency::CountAllNeighbours()
{
  for (uint32_t t = 0; t < m_TriangleCount; ++t)
    m_Neighbours[t] = uint8_t(m_Triangles[t].CountNeighbours());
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

namespace
{
// A vertex's edges: room from begin on, as many as have the vertex as smaller ref.
struct Bucket
{
  uint32_t begin;
  uint32_t end;
};

template<class T>
void CountEdgesBySmallerRef(const T* indices, uint32_t triangleCount, Bucket* buckets)
{
  for (uint32_t t = 0; t < triangleCount; ++t)
  {
    const uint32_t r0 = indices[size_t(t) * 3], r1 = indices[size_t(t) * 3 + 1], r2 = indices[size_t(t) * 3 + 2];
    buckets[std::min(r0, r1)].end++;
    buckets[std::min(r0, r2)].end++;
    buckets[std::min(r1, r2)].end++;
  }
}

// Without degenerate triangles each of a triangle's edges has its own refs, so the
// triangle's links and neighbour count are made in registers and stored once: no
// earlier triangle can have reached its edges. An edge waiting for its partner is one
// word, the larger ref and the owner's link; the scan of a vertex's waiting edges stops
// at a copy of the new edge put where it would wait. Windings are compared by the walk.
bool LinkCleanByVertex(AdjacentTriangle* triangles, uint8_t* neighbours, uint32_t triangleCount, Bucket* buckets, uint64_t* edges)
{
  for (uint32_t t = 0; t < triangleCount; ++t)
  {
    AdjacentTriangle& tri = triangles[t];
    const uint32_t r0 = tri.ref[0], r1 = tri.ref[1], r2 = tri.ref[2];
    // Edge 0 runs A -> B, edge 1 C -> A, edge 2 B -> C.
    const uint32_t lo[3] = {std::min(r0, r1), std::min(r0, r2), std::min(r1, r2)};
    const uint32_t hi[3] = {std::max(r0, r1), std::max(r0, r2), std::max(r1, r2)};
    uint32_t link[3];
    uint32_t count = 0;
#pragma GCC unroll 3
    for (uint32_t k = 0; k < 3; ++k)
    {
      Bucket& bucket = buckets[lo[k]];
      uint64_t* const last = edges + bucket.end;
      uint64_t* e = edges + bucket.begin;
      const uint32_t own = t | (k << 30);
      *last = (uint64_t(own) << 32) | hi[k];
      while (uint32_t(*e) != hi[k])
        ++e;
      if (e == last)
      {
        ++bucket.end;
        link[k] = kBoundaryLink;
        continue;
      }
      const uint32_t other = uint32_t(*e >> 32);
      if (other == kBoundaryLink)
        return false;  // not manifold
      *e = (uint64_t(kBoundaryLink) << 32) | hi[k];
      const uint32_t ta = other & kLinkTriangleMask, ea = other >> 30;
      triangles[ta].link[ea] = own;
      ++neighbours[ta];
      link[k] = other;
      ++count;
    }
    tri.link[0] = link[0];
    tri.link[1] = link[1];
    tri.link[2] = link[2];
    neighbours[t] = uint8_t(count);
  }
  return true;
}
}

bool TriangleAdjacency::CreateLinksByVertex(uint32_t maxRef, const uint16_t* indices16, const uint32_t* indices32)
{
  // An edge waiting for its partner: the larger ref and the link the partner will
  // store (the owner and the owner's edge number, the first of its edges with the same
  // two refs, as FindEdge gives; that matters only for degenerate triangles). A paired
  // one keeps its ref, so that a third triangle on the edge is seen, with no link left.
  struct VertexEdge
  {
    uint32_t ref1;
    uint32_t link;
  };
  static_assert(sizeof(VertexEdge) == sizeof(uint64_t));
  const size_t edgeCount = size_t(m_TriangleCount) * 3;
  const size_t vertices = size_t(maxRef) + 1;
  Bucket* buckets = static_cast<Bucket*>(ScratchBlocks::Take(vertices * sizeof(Bucket)));
  VertexEdge* edges = static_cast<VertexEdge*>(ScratchBlocks::Take((edgeCount + 1) * sizeof(VertexEdge)));
  bool ok = buckets != nullptr && edges != nullptr;
  if (ok)
  {
    // Counted in the ends first.
    std::memset(buckets, 0, vertices * sizeof(Bucket));
    if (indices16)
      CountEdgesBySmallerRef(indices16, m_TriangleCount, buckets);
    else
      CountEdgesBySmallerRef(indices32, m_TriangleCount, buckets);
    uint32_t running = 0;
    for (size_t v = 0; v < vertices; ++v)
    {
      const uint32_t count = buckets[v].end;
      buckets[v].begin = running;
      buckets[v].end = running;
      running += count;
    }
    if (!m_HasDegenerate)
    {
      ok = LinkCleanByVertex(m_Triangles, m_Neighbours, m_TriangleCount, buckets, reinterpret_cast<uint64_t*>(edges));
      ScratchBlocks::Give(buckets);
      ScratchBlocks::Give(edges);
      return ok;
    }
    std::memset(m_Neighbours, 0, m_TriangleCount);
    AdjacentTriangle* const triangles = m_Triangles;
    uint8_t* const neighbours = m_Neighbours;
    // Triangle by triangle, each edge either pairs with the one waiting at its smaller ref
    // or waits there itself: the earlier edge of a pair is the first of the two, as when
    // each vertex's edges were sorted stably by the larger ref.
    auto add = [&](uint32_t lo, uint32_t hi, uint32_t link) {
      Bucket& bucket = buckets[lo];
      VertexEdge* const last = edges + bucket.end;
      for (VertexEdge* e = edges + bucket.begin; e != last; ++e)
        if (e->ref1 == hi)
        {
          if (e->link == kBoundaryLink)
            return false;  // not manifold
          const uint32_t ta = e->link & kLinkTriangleMask, ea = e->link >> 30;
          const uint32_t tb = link & kLinkTriangleMask, eb = link >> 30;
          triangles[ta].link[ea] = link;
          triangles[tb].link[eb] = e->link;
          ++neighbours[ta];
          ++neighbours[tb];
          e->link = kBoundaryLink;
          return true;
        }
      *last = VertexEdge{hi, link};
      ++bucket.end;
      return true;
    };
    for (uint32_t t = 0; ok && t < m_TriangleCount; ++t)
    {
      const uint32_t r0 = triangles[t].ref[0], r1 = triangles[t].ref[1], r2 = triangles[t].ref[2];
      const uint32_t lo0 = std::min(r0, r1), hi0 = std::max(r0, r1);
      const uint32_t lo1 = std::min(r0, r2), hi1 = std::max(r0, r2);
      const uint32_t lo2 = std::min(r1, r2), hi2 = std::max(r1, r2);
      const uint32_t e1 = lo1 == lo0 && hi1 == hi0 ? 0u : 1u;
      const uint32_t e2 = lo2 == lo0 && hi2 == hi0 ? 0u : (lo2 == lo1 && hi2 == hi1 ? 1u : 2u);
      ok = add(lo0, hi0, t) && add(lo1, hi1, t | (e1 << 30)) && add(lo2, hi2, t | (e2 << 30));
    }
    // An edge of a degenerate triangle may land twice on one link: count the links.
    if (ok && m_HasDegenerate)
      CountAllNeighbours();
  }
  ScratchBlocks::Give(buckets);
  ScratchBlocks::Give(edges);
  return ok;
}
