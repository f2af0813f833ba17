#include "Runtime/Geometry/StripBuilder.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

void StripBuilder::Release()
{
  m_Adjacency.Release();
  m_StripLengths.Release();
  m_StripIndices.Release();
  m_JoinedStrip.Release();
  ENGINE_FREE(kMemGeometry, m_Done);
  ENGINE_FREE(kMemGeometry, m_StripBuffers);
  m_Done = nullptr;
  m_StripBuffers = nullptr;
  m_Initialized = false;
  m_StripCount = 0;
  m_TotalLength = 0;
  m_OutOfMemory = false;
}

bool StripBuilder::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32)
{
  Release();
  m_Initialized = m_Adjacency.Init(triangleCount, indices16, indices32);
  return m_Initialized;
}

uint32_t StripBuilder::GrowStrip(uint32_t triangle, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces,
                                 bool parity)
{
  const AdjacentTriangle* triangles = m_Adjacency.m_Triangles;
  uint32_t length = 2;
  strip[0] = oldest;
  strip[1] = middle;
  for (;;)
  {
    const AdjacentTriangle& tri = triangles[triangle];
    uint32_t newest = tri.OppositeVertex(oldest, middle);
    strip[length++] = newest;
    *faces++ = triangle;
    m_Done[triangle] = true;

    int edge = tri.FindEdge(middle, newest);
    if (edge < 0)
      break;
    uint32_t link = tri.link[edge];
    parity = !parity;
    if (link == kBoundaryLink)
      break;
    uint32_t next = link & kLinkTriangleMask;
    if (m_Done[next])
      break;
    // Only a neighbour of the same winding may continue the strip.
    bool sameWinding = parity ? triangles[next].HasDirectedEdge(newest, middle) : triangles[next].HasDirectedEdge(middle, newest);
    if (!sameWinding)
      break;
    triangle = next;
    oldest = middle;
    middle = newest;
  }
  return length;
}

uint32_t StripBuilder::BuildBestStrip(uint32_t triangle)
{
  const uint32_t n = m_Adjacency.m_TriangleCount;
  const AdjacentTriangle& tri = m_Adjacency.m_Triangles[triangle];
  const uint32_t starts[3][2] = {{tri.ref[0], tri.ref[1]}, {tri.ref[2], tri.ref[0]}, {tri.ref[1], tri.ref[2]}};
  const size_t stripSize = n + 5;
  const size_t faceSize = n + 2;
  uint32_t* strips[3];
  uint32_t* faces[3];
  for (int c = 0; c < 3; ++c)
  {
    strips[c] = m_StripBuffers + c * stripSize;
    faces[c] = m_StripBuffers + 3 * stripSize + c * faceSize;
  }

  uint32_t lengths[3], firstLengths[3];
  for (int c = 0; c < 3; ++c)
  {
    uint32_t* strip = strips[c];
    uint32_t* face = faces[c];
    uint32_t l1 = GrowStrip(triangle, starts[c][0], starts[c][1], strip, face, false);
    std::reverse(strip, strip + l1);
    std::reverse(face, face + (l1 - 2));
    uint32_t l2 = GrowStrip(triangle, strip[l1 - 3], strip[l1 - 2], strip + l1 - 3, face + l1 - 3, true);
    lengths[c] = l1 + l2 - 3;
    firstLengths[c] = l1;
    // Each candidate marks the triangles it took in the shared flags; undo that rather
    // than copying every flag per candidate.
    for (uint32_t k = 0; k < lengths[c] - 2; ++k)
      m_Done[face[k]] = false;
  }

  int best = 0;
  for (int c = 1; c < 3; ++c)
    if (lengths[c] > lengths[best])
      best = c;

  uint32_t length = lengths[best];
  uint32_t l1 = firstLengths[best];
  uint32_t* strip = strips[best];
  for (uint32_t k = 0; k < length - 2; ++k)
    m_Done[faces[best][k]] = true;
  uint32_t triangleCount = length - 2;

  // The start triangle sits at position l1 - 3: at an odd l1 it would be read reversed.
  if (l1 & 1)
  {
    if (length == 3 || length == 4)
    {
      std::swap(strip[1], strip[2]);
    }
    else
    {
      std::reverse(strip, strip + length);
      if ((length - l1) & 1)
      {
        // There is room: the buffer holds two more than any strip.
        std::memmove(strip + 1, strip, length * sizeof(uint32_t));
        ++length;
      }
    }
  }

  if (!m_StripIndices.Append(strip, length) || !m_StripLengths.Append(length))
    m_OutOfMemory = true;
  return triangleCount;
}

bool StripBuilder::Compute(StripResult& result)
{
  if (!m_Initialized)
    return false;
  const uint32_t n = m_Adjacency.m_TriangleCount;
  m_StripLengths.Release();
  m_StripIndices.Release();
  m_JoinedStrip.Release();
  m_StripCount = 0;
  m_TotalLength = 0;
  m_OutOfMemory = false;
  ENGINE_FREE(kMemGeometry, m_Done);
  ENGINE_FREE(kMemGeometry, m_StripBuffers);
  m_Done = static_cast<bool*>(ENGINE_MALLOC(kMemGeometry, n + 1));
  m_StripBuffers = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (3 * (size_t(n) + 5) + 3 * (size_t(n) + 2)) * sizeof(uint32_t)));
  uint32_t* order = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (n + 1) * sizeof(uint32_t)));
  bool ok = m_Done != nullptr && m_StripBuffers != nullptr && order != nullptr;
  if (ok)
  {
    std::memset(m_Done, 0, n + 1);
    // Triangles with the fewest neighbours start strips first, in triangle order among
    // equals: a stable counting sort of the neighbour counts 0 to 3.
    uint32_t counts[4] = {0, 0, 0, 0};
    for (uint32_t t = 0; t < n; ++t)
      ++counts[m_Adjacency.m_Triangles[t].CountNeighbours()];
    uint32_t starts[4] = {0, counts[0], counts[0] + counts[1], counts[0] + counts[1] + counts[2]};
    for (uint32_t t = 0; t < n; ++t)
      order[starts[m_Adjacency.m_Triangles[t].CountNeighbours()]++] = t;
    for (uint32_t i = 0; ok && i < n; ++i)
    {
      uint32_t t = order[i];
      if (m_Done[t])
        continue;
      BuildBestStrip(t);
      ++m_StripCount;
      ok = !m_OutOfMemory;
    }
  }
  ENGINE_FREE(kMemGeometry, order);
  ENGINE_FREE(kMemGeometry, m_Done);
  ENGINE_FREE(kMemGeometry, m_StripBuffers);
  m_Done = nullptr;
  m_StripBuffers = nullptr;
  if (!ok)
    return false;

  result.stripCount = m_StripCount;
  result.lengths = m_StripLengths.Flatten();
  result.indices = m_StripIndices.Flatten();
  if (result.lengths == nullptr || result.indices == nullptr)
    return false;
  return JoinAllStrips(result);
}

bool StripBuilder::JoinAllStrips(StripResult& result)
{
  m_JoinedStrip.Release();
  m_TotalLength = 0;
  bool ok = true;
  const uint32_t* strip = result.indices;
  for (uint32_t s = 0; s < result.stripCount && ok; ++s)
  {
    uint32_t length = result.lengths[s];
    const uint32_t* begin = strip;
    if (s > 0)
    {
      // Two degenerate triangles join the previous strip to this one.
      ok &= m_JoinedStrip.Append(strip[-1]);
      ok &= m_JoinedStrip.Append(begin[0]);
      m_TotalLength += 2;
      if (m_TotalLength & 1)
      {
        // Keep this strip's first triangle at an even position.
        if (length > 1 && begin[1] == begin[0])
        {
          ++begin;
          --length;
        }
        else
        {
          ok &= m_JoinedStrip.Append(begin[0]);
          m_TotalLength += 1;
        }
      }
    }
    ok &= m_JoinedStrip.Append(begin, length);
    m_TotalLength += length;
    strip += result.lengths[s];
  }
  if (!ok)
    return false;
  const uint32_t* joined = m_JoinedStrip.Flatten();
  if (joined == nullptr)
    return false;
  m_StripLengths.Release();
  if (!m_StripLengths.Append(m_TotalLength))
    return false;
  result.stripCount = 1;
  result.lengths = m_StripLengths.Flatten();
  result.indices = joined;
  return result.lengths != nullptr;
}
