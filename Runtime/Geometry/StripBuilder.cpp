#include "Runtime/Geometry/StripBuilder.h"
#include "Runtime/Geometry/ScratchBlocks.h"

#include <cstring>

namespace
{
constexpr uint32_t kTaken = 0xFFFFFFFFu;  // the mark of a triangle in a kept strip
constexpr uint8_t kTakenNeighbours = 0xFF;  // and its neighbour count from then on

// A triangle is free for a candidate's walk when no kept strip holds it and the walk
// has not been through it already; the three candidates of one strip walk side by side,
// each with a bit of its own.
inline bool Enter(AdjacentTriangle& tri, uint32_t strip, uint32_t walker, uint32_t mark, uint32_t walkers)
{
  walkers = mark == strip ? walkers : 0u;
  if ((mark == kTaken) | ((walkers & walker) != 0))
    return false;
  tri.mark = strip;
  tri.walkers = uint8_t(walkers | walker);
  return true;
}
inline bool Enter(AdjacentTriangle& tri, uint32_t strip, uint32_t walker)
{
  return Enter(tri, strip, walker, tri.mark, tri.walkers);
}

// A candidate starts with the oldest and middle refs (A, B), (C, A) or (B, C): the
// triangle's own winding.
inline void StartRefs(const AdjacentTriangle& tri, int candidate, uint32_t& oldest, uint32_t& middle)
{
  static const int kStart[3][2] = {{0, 1}, {2, 0}, {1, 2}};
  oldest = tri.ref[kStart[candidate][0]];
  middle = tri.ref[kStart[candidate][1]];
}

// The corner each edge leaves from along the winding: A -> B, C -> A, B -> C.
inline uint32_t EdgeStart(uint32_t edge) { return (0x18u >> (edge * 2)) & 3u; }

// The walk of a mesh without degenerate triangles. A triangle is entered over one edge
// with one of its ends as the middle ref; it leaves over the edge from the middle ref
// to the corner opposite the entry. Every triangle then sits in the strip in its own
// winding, so a neighbour may follow exactly when the shared edge runs the other way
// in it.
// Edges 0 (A, B), 1 (A, C), 2 (B, C): edge e is opposite corner 2 - e, and corners i and
// j (i < j) make edge i + j - 1.
struct CornerWalk
{
  struct State
  {
    uint32_t triangle;
    uint32_t edge;    // entered over
    uint32_t middle;  // corner of the middle ref
  };
  AdjacentTriangle* triangles;

  static State First(uint32_t triangle, int candidate)
  {
    static const uint32_t kEdge[3] = {0, 1, 2}, kMiddle[3] = {1, 0, 2};
    return State{triangle, kEdge[candidate], kMiddle[candidate]};
  }
  // The other way: entered over the edge the first way left by.
  static State Second(uint32_t triangle, int candidate)
  {
    const State first = First(triangle, candidate);
    return State{triangle, first.middle + 1 - first.edge, first.middle};
  }
  uint32_t Newest(const State& s) const { return triangles[s.triangle].ref[2 - s.edge]; }
  bool Step(State& s, uint32_t strip, uint32_t walker) const
  {
    const AdjacentTriangle& tri = triangles[s.triangle];
    const uint32_t exit = s.middle + 1 - s.edge;
    const uint32_t link = tri.link[exit];
    if (link == kBoundaryLink)
      return false;
    const uint32_t next = link & kLinkTriangleMask;
    const uint32_t edge = link >> 30;
    AdjacentTriangle& nextTri = triangles[next];
    // The windings agree where the shared edge starts at different ends of it.
    if (tri.ref[EdgeStart(exit)] == nextTri.ref[EdgeStart(edge)] || !Enter(nextTri, strip, walker))
      return false;
    // The newest ref becomes the middle one: one end of the edge entered by.
    const uint32_t newest = tri.ref[2 - s.edge];
    const uint32_t lo = edge >> 1, hi = (edge + 3) >> 1;
    s.middle = nextTri.ref[lo] == newest ? lo : hi;
    s.edge = edge;
    s.triangle = next;
    return true;
  }
};

// The walk by refs, for meshes with degenerate triangles: it follows the strip's parity
// and tests each neighbour's winding as found.
struct RefWalk
{
  struct State
  {
    uint32_t triangle;
    uint32_t oldest;
    uint32_t middle;
    bool parity;
  };
  AdjacentTriangle* triangles;

  State First(uint32_t triangle, int candidate) const
  {
    State s{triangle, 0, 0, false};
    StartRefs(triangles[triangle], candidate, s.oldest, s.middle);
    return s;
  }
  State Second(uint32_t triangle, int candidate) const
  {
    const State first = First(triangle, candidate);
    return State{triangle, Newest(first), first.middle, true};
  }
  uint32_t Newest(const State& s) const { return triangles[s.triangle].OppositeVertex(s.oldest, s.middle); }
  bool Step(State& s, uint32_t strip, uint32_t walker) const
  {
    const AdjacentTriangle& tri = triangles[s.triangle];
    const uint32_t newest = tri.OppositeVertex(s.oldest, s.middle);
    const int edge = tri.FindEdge(s.middle, newest);
    if (edge < 0)
      return false;
    const uint32_t link = tri.link[edge];
    s.parity = !s.parity;
    if (link == kBoundaryLink)
      return false;
    const uint32_t next = link & kLinkTriangleMask;
    AdjacentTriangle& nextTri = triangles[next];
    const uint32_t mark = nextTri.mark, walkers = nextTri.walkers;
    // Only a neighbour of the same winding may continue the strip.
    const bool sameWinding = s.parity ? nextTri.HasDirectedEdge(newest, s.middle) : nextTri.HasDirectedEdge(s.middle, newest);
    if (!sameWinding || !Enter(nextTri, strip, walker, mark, walkers))
      return false;
    s.triangle = next;
    s.oldest = s.middle;
    s.middle = newest;
    return true;
  }
};

}

void StripBuilder::Release()
{
  m_Adjacency.Release();
  ScratchBlocks::Give(m_Steps);
  ScratchBlocks::Give(m_Joined);
  m_Steps = nullptr;
  m_Joined = nullptr;
  m_JoinedLength = 0;
  m_JoinedCapacity = 0;
  m_Initialized = false;
  m_Computed = false;
  m_LastMark = 0;
  m_StripCount = 0;
  m_Length = 0;
}

bool StripBuilder::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
  Release();
  m_Initialized = m_Adjacency.Init(triangleCount, indices16, indices32);
  return m_Initialized;
}

bool StripBuilder::Reserve(size_t count)
{
  if (count <= m_JoinedCapacity)
    return true;
  size_t capacity = m_JoinedCapacity * 2 > count ? m_JoinedCapacity * 2 : count;
  uint32_t* grown = static_cast<uint32_t*>(ScratchBlocks::Take(capacity * sizeof(uint32_t)));
  if (grown == nullptr)
    return false;
  if (m_JoinedLength > 0)
    std::memcpy(grown, m_Joined, m_JoinedLength * sizeof(uint32_t));
  ScratchBlocks::Give(m_Joined);
  m_Joined = grown;
  m_JoinedCapacity = capacity;
  return true;
}

// Each of the three starts is grown both ways and the longest kept (the first of equals).
// The three walk side by side, so that their reads of triangles far apart overlap. Each
// step keeps the newest ref and the triangle: the first way downwards from the top of
// the candidate's room, the second upwards from its bottom.
template<class Walk>
bool StripBuilder::BuildBestStrip(uint32_t triangle)
{
  const Walk walk{m_Adjacency.m_Triangles};
  AdjacentTriangle* const triangles = m_Adjacency.m_Triangles;
  AdjacentTriangle& tri = triangles[triangle];
  const uint32_t strip = ++m_LastMark;
  tri.mark = strip;
  tri.walkers = 7;
  typename Walk::State states[3];
  StripStep* down[3];
  StripStep* up[3];
  int ways[3];
  for (int c = 0; c < 3; ++c)
  {
    StripStep* const bottom = m_Steps + size_t(c) * m_StepRoom;
    states[c] = walk.First(triangle, c);
    down[c] = bottom + m_StepRoom;
    *--down[c] = StripStep{walk.Newest(states[c]), triangle};
    up[c] = bottom;
    ways[c] = 1;
  }
  int walking = 3;
  auto advance = [&](int c) __attribute__((always_inline)) {
    if (ways[c] == 0)
      return;
    if (walk.Step(states[c], strip, 1u << c))
    {
      const StripStep step{walk.Newest(states[c]), states[c].triangle};
      if (ways[c] == 1)
        *--down[c] = step;
      else
        *up[c]++ = step;
    }
    else if (ways[c] == 1)
    {
      ways[c] = 2;
      states[c] = walk.Second(triangle, c);
      *up[c]++ = StripStep{walk.Newest(states[c]), triangle};
    }
    else
    {
      ways[c] = 0;
      --walking;
    }
  };
  while (walking > 0)
  {
    advance(0);
    advance(1);
    advance(2);
  }

  uint32_t lengths[3];
  for (int c = 0; c < 3; ++c)
    lengths[c] = uint32_t((m_Steps + size_t(c + 1) * m_StepRoom - down[c]) + (up[c] - (m_Steps + size_t(c) * m_StepRoom))) + 1;
  int best = 0;
  for (int c = 1; c < 3; ++c)
    if (lengths[c] > lengths[best])
      best = c;
  const StripStep* const firstBegin = down[best];
  const StripStep* const firstEnd = m_Steps + size_t(best + 1) * m_StepRoom;
  const StripStep* const secondBegin = m_Steps + size_t(best) * m_StepRoom;
  const StripStep* const secondEnd = up[best];
  const uint32_t length = lengths[best];
  const uint32_t firstCount = uint32_t(firstEnd - firstBegin), secondCount = uint32_t(secondEnd - secondBegin);
  const uint32_t l1 = firstCount + 2;
  uint32_t oldest, middle;
  StartRefs(tri, best, oldest, middle);
  (void)oldest;

  // The strip is the first way reversed, the middle ref, then the second way. The start
  // triangle sits at l1 - 3: at an odd l1 it would be read reversed, so the strip is
  // turned round (its first ref doubled when that leaves it at an odd place) or, at
  // three or four refs, its second and third refs swapped.
  const bool turned = (l1 & 1) != 0 && length != 3 && length != 4;
  const bool swapped = (l1 & 1) != 0 && !turned;
  const uint32_t doubled = turned ? ((length - l1) & 1) : 0;
  const uint32_t outLength = length + doubled;

  // Joining to the strip before: its last ref and this one's first, then this first
  // ref once more to keep the first triangle at an even place, unless the strip's
  // first two refs are equal already. The gap is guessed before the strip is written.
  const size_t at = m_JoinedLength;
  if (!Reserve(at + 3 + outLength))
    return false;
  const bool joined = m_StripCount > 0;
  const bool oddJoin = joined && ((at + 2) & 1) != 0;
  size_t gap = !joined ? 0 : (!oddJoin ? 2 : (doubled ? 1 : 3));
  uint32_t* out = m_Joined + at + gap;
  // The winner's triangles are taken as its refs are copied; taken triangles leave the
  // start search too.
  uint8_t* const neighbours = m_Adjacency.m_Neighbours;
  auto take = [triangles, neighbours](const StripStep& step) __attribute__((always_inline)) {
    triangles[step.triangle].mark = kTaken;
    neighbours[step.triangle] = kTakenNeighbours;
    return step.newest;
  };
  if (!turned)
  {
    uint32_t* o = out;
    for (const StripStep* p = firstBegin; p != firstEnd; ++p)
      *o++ = take(*p);
    *o++ = middle;
    for (const StripStep* p = secondBegin; p != secondEnd; ++p)
      *o++ = take(*p);
    if (swapped)
    {
      const uint32_t second = out[1];
      out[1] = out[2];
      out[2] = second;
    }
  }
  else
  {
    uint32_t* o = out + doubled;
    for (const StripStep* p = secondEnd; p != secondBegin;)
      *o++ = take(*--p);
    *o++ = middle;
    for (const StripStep* p = firstEnd; p != firstBegin;)
      *o++ = take(*--p);
    if (doubled)
      out[0] = out[1];
  }
  (void)secondCount;

  if (oddJoin)
  {
    const size_t needed = (outLength > 1 && out[1] == out[0]) ? 1 : 3;
    if (needed != gap)
    {
      std::memmove(m_Joined + at + needed, out, outLength * sizeof(uint32_t));
      gap = needed;
      out = m_Joined + at + gap;
    }
  }
  if (joined)
  {
    m_Joined[at] = m_Joined[at - 1];
    if (gap >= 2)
      m_Joined[at + 1] = out[0];
    if (gap == 3)
      m_Joined[at + 2] = out[0];
  }
  m_JoinedLength = at + gap + outLength;
  ++m_StripCount;
  return true;
}

template<class Walk>
bool StripBuilder::BuildAll()
{
  const uint32_t n = m_Adjacency.m_TriangleCount;
  if (!Reserve(size_t(n) + n / 8 + 16))
    return false;
  // Both ways of one candidate hold at most every triangle, the start twice.
  m_StepRoom = size_t(n) + 2;
  m_Steps = static_cast<StripStep*>(ScratchBlocks::Take(3 * m_StepRoom * sizeof(StripStep)));
  if (m_Steps == nullptr)
    return false;
  // Triangles with the fewest neighbours start strips first, in triangle order among
  // equals.
  const uint8_t* const neighbours = m_Adjacency.m_Neighbours;
  bool ok = true;
  // Taken triangles have their count replaced, so only starts match.
  const uint8_t* const end = neighbours + n;
  for (int count = 0; ok && count <= 3; ++count)
    for (const uint8_t* p = neighbours; ok; ++p)
    {
      p = static_cast<const uint8_t*>(std::memchr(p, count, size_t(end - p)));
      if (p == nullptr)
        break;
      ok = BuildBestStrip<Walk>(uint32_t(p - neighbours));
    }
  ScratchBlocks::Give(m_Steps);
  m_Steps = nullptr;
  return ok;
}

bool StripBuilder::Compute(StripResult& result)
{
  if (!m_Initialized)
    return false;
  const uint32_t n = m_Adjacency.m_TriangleCount;
  if (m_Computed)
  {
    for (uint32_t t = 0; t < n; ++t)
    {
      m_Adjacency.m_Triangles[t].mark = 0;
      m_Adjacency.m_Triangles[t].walkers = 0;
    }
    m_Adjacency.CountAllNeighbours();
  }
  m_Computed = true;
  m_LastMark = 0;
  m_StripCount = 0;
  m_JoinedLength = 0;
  const bool ok = m_Adjacency.m_HasDegenerate ? BuildAll<RefWalk>() : BuildAll<CornerWalk>();
  if (!ok)
    return false;
  m_Length = uint32_t(m_JoinedLength);
  result.stripCount = 1;
  result.lengths = &m_Length;
  result.indices = m_Joined;
  result.minRef = m_Adjacency.m_MinRef;
  result.maxRef = m_Adjacency.m_MaxRef;
  return true;
}
