#pragma once
// Turns a triangle list into strips grown greedily across shared edges, keeping the
// winding of every triangle, and joins them into one strip with degenerate triangles.

#include <cstdint>
#include "Runtime/Geometry/GrowableIntArray.h"
#include "Runtime/Geometry/TriangleAdjacency.h"

struct StripResult
{
  uint32_t stripCount = 0;
  const uint32_t* lengths = nullptr;  // one per strip
  const uint32_t* indices = nullptr;  // all strips back to back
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
  uint32_t BuildBestStrip(uint32_t triangle);
  uint32_t GrowStrip(uint32_t triangle, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, bool parity);
  bool JoinAllStrips(StripResult& result);

  TriangleAdjacency m_Adjacency;
  bool m_Initialized = false;
  GrowableIntArray m_StripLengths;
  GrowableIntArray m_StripIndices;
  GrowableIntArray m_JoinedStrip;
  bool* m_Done = nullptr;
  uint32_t* m_StripBuffers = nullptr;  // three candidates' strips, then their faces
  uint32_t m_StripCount = 0;
  uint32_t m_TotalLength = 0;
  bool m_OutOfMemory = false;
};
