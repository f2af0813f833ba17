#pragma once
// Turns a triangle list into strips grown greedily across shared edges, keeping the
// winding of every triangle, and joins them into one strip with degenerate triangles.

#include <cstddef>
#include <cstdint>
#include "Runtime/Geometry/TriangleAdjacency.h"

struct StripResult
{
  uint32_t stripCount = 0;
  const uint32_t* lengths = nullptr;  // one per strip
  const uint32_t* indices = nullptr;  // all strips back to back
  // The smallest and largest refs: the strips hold every ref of the triangles and no
  // other.
  uint32_t minRef = 0;
  uint32_t maxRef = 0;
};

// One step of a candidate strip: the newest ref and the triangle it completes.
struct StripStep
{
  uint32_t newest;
  uint32_t triangle;
};

class StripBuilder
{
public:
  StripBuilder() = default;
  ~StripBuilder() { Release(); }
  StripBuilder(const StripBuilder&) = delete;
  StripBuilder& operator=(const StripBuilder&) = delete;

  // One of the index lists, three indices per triangle.
  bool Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32);
  // The joined strip (count 1); the arrays stay owned by the builder.
  bool Compute(StripResult& result);
  void Release();

private:
  template<class Walk>
  bool BuildAll();
  template<class Walk>
  bool BuildBestStrip(uint32_t triangle);
  bool Reserve(size_t count);

  TriangleAdjacency m_Adjacency;
  bool m_Initialized = false;
  bool m_Computed = false;       // the marks need clearing before another Compute
  uint32_t m_LastMark = 0;       // the latest candidate's mark
  StripStep* m_Steps = nullptr;  // while computing: three candidates' rooms
  size_t m_StepRoom = 0;
  uint32_t* m_Joined = nullptr;  // the strips joined so far
  size_t m_JoinedLength = 0;
  size_t m_JoinedCapacity = 0;
  uint32_t m_StripCount = 0;
  uint32_t m_Length = 0;  // result.lengths[0]
};
