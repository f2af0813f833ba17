#pragma once
// Triangle neighbours across shared edges, found by grouping the edges at their smaller
// vertex (by sorting them where the vertex refs are sparse).

#include <cstdint>

// A link: the neighbour's triangle index in the low 30 bits and its own edge number
// (0 to 2) in the top 2 bits; kBoundaryLink for an edge without a neighbour.
constexpr uint32_t kBoundaryLink = 0xFFFFFFFFu;
constexpr uint32_t kLinkTriangleMask = 0x3FFFFFFFu;

// 32 bytes: a strip walk reads one triangle's refs, links and mark from one place.
struct AdjacentTriangle
{
  uint32_t ref[3];   // vertex refs A, B, C
  uint32_t link[3];  // across edge 0 (A, B), edge 1 (A, C), edge 2 (B, C)
  // Free for the strip builder: which strip took the triangle, and which of the strip's
  // candidates went through it.
  uint32_t mark;
  uint8_t walkers;
  uint8_t unused[3];

  // Edge number holding the two refs in either order, or -1. The tests are combined
  // without branches: strips walk these in an order no predictor follows.
  int FindEdge(uint32_t a, uint32_t b) const
  {
    const uint32_t r0 = ref[0], r1 = ref[1], r2 = ref[2];
    const bool e0 = ((r0 == a) & (r1 == b)) | ((r0 == b) & (r1 == a));
    const bool e1 = ((r0 == a) & (r2 == b)) | ((r0 == b) & (r2 == a));
    const bool e2 = ((r1 == a) & (r2 == b)) | ((r1 == b) & (r2 == a));
    return e0 ? 0 : (e1 ? 1 : (e2 ? 2 : -1));
  }
  // The vertex that is neither a nor b.
  uint32_t OppositeVertex(uint32_t a, uint32_t b) const
  {
    const uint32_t r0 = ref[0], r1 = ref[1], r2 = ref[2];
    const bool other0 = (r0 != a) & (r0 != b), other1 = (r1 != a) & (r1 != b);
    return other0 ? r0 : (other1 ? r1 : r2);
  }
  // Whether the triangle's winding A -> B -> C -> A holds the directed edge a -> b.
  bool HasDirectedEdge(uint32_t a, uint32_t b) const
  {
    const uint32_t r0 = ref[0], r1 = ref[1], r2 = ref[2];
    return ((r0 == a) & (r1 == b)) | ((r1 == a) & (r2 == b)) | ((r2 == a) & (r0 == b));
  }
  int CountNeighbours() const
  {
    return (link[0] != kBoundaryLink) + (link[1] != kBoundaryLink) + (link[2] != kBoundaryLink);
  }
};
static_assert(sizeof(AdjacentTriangle) == 32);

struct AdjacencyEdge
{
  uint32_t ref0;   // the smaller ref
  uint32_t ref1;   // the larger ref
  uint32_t owner;  // triangle index
};

class TriangleAdjacency
{
public:
  TriangleAdjacency() = default;
  ~TriangleAdjacency() { Release(); }
  TriangleAdjacency(const TriangleAdjacency&) = delete;
  TriangleAdjacency& operator=(const TriangleAdjacency&) = delete;

  // False when an edge is shared by three or more triangles, for more triangles than a
  // link can name, or when memory ran out.
  bool Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32);
  void Release();
  // m_Neighbours from the links again.
  void CountAllNeighbours();

  uint32_t m_TriangleCount = 0;
  AdjacentTriangle* m_Triangles = nullptr;  // marks and walkers 0
  uint8_t* m_Neighbours = nullptr;  // CountNeighbours() of each triangle (the strip builder's after)
  // Two equal refs in some triangle.
  bool m_HasDegenerate = false;
  // The smallest and largest refs of the triangles.
  uint32_t m_MinRef = 0;
  uint32_t m_MaxRef = 0;
  // Only while the links are made, and only for sparse vertex refs.
  uint32_t m_EdgeCount = 0;
  AdjacencyEdge* m_Edges = nullptr;

private:
  bool CreateLinksBySorting();
  bool CreateLinksByVertex(uint32_t maxRef, const uint16_t* indices16, const uint32_t* indices32);
  bool LinkPair(uint32_t ref0, uint32_t ref1, uint32_t ownerA, uint32_t ownerB);
};
