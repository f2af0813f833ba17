#pragma once
// What the culling scene needs of the occlusion culling runtime: the opaque block
// of precomputed visibility data, the query made over it, its frustum, visible-object
// list and scratch area, and the box test against the state a query left behind.
// The runtime itself is installed through SetOcclusionRuntime; with none installed
// no data loads and culling uses the planes alone. Main thread only.

#include <cstddef>
#include <cstdint>
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

constexpr size_t kOcclusionScratchSize = 34816;

// Indices of the static objects a query finds, over the caller's buffer.
struct OcclusionVisibleList
{
  OcclusionVisibleList(int* buffer, int capacity) : indices(buffer), capacity(capacity), count(0) {}
  int GetCount() const { return count; }
  int* indices;
  int capacity;
  int count;
};

struct OcclusionFrustum
{
  enum { kMaxExtraPlanes = 4 };
  void AddExtraPlanes(const Plane* planes, int n)
  {
    for (int i = 0; i < n && extraPlaneCount < kMaxExtraPlanes; ++i)
      extraPlanes[extraPlaneCount++] = planes[i];
  }
  void Setup(const Matrix4x4f& worldToClipMatrix, const Vector3f& viewPosition)
  {
    worldToClip = worldToClipMatrix;
    position = viewPosition;
  }
  Plane extraPlanes[kMaxExtraPlanes];
  int extraPlaneCount = 0;
  Matrix4x4f worldToClip;
  Vector3f position = Vector3f(0, 0, 0);
};

class OcclusionQuery
{
public:
  virtual ~OcclusionQuery() = default;
  // Bit j of the words: portal j open.
  virtual void SetPortalState(const uint32_t* words) = 0;
  virtual void SetScratch(void* scratch) = 0;
  virtual void Run(uint32_t queryMode, OcclusionVisibleList& visible, const OcclusionFrustum& frustum) = 0;
  virtual bool ResultsAreFrustumCulled() const = 0;
};

class PVSData
{
public:
  virtual ~PVSData() = default;
  virtual int GetStaticObjectCount() const = 0;
  virtual int GetPortalCount() const = 0;
  size_t GetPortalStateSize() const { return size_t((GetPortalCount() + 31) / 32) * 4; }
  virtual int GetStaticObjectUserIndex(int i) const = 0;
  virtual int GetPortalUserIndex(int j) const = 0;
  virtual size_t GetDataSize() const = 0;
  virtual const uint8_t* GetData() const = 0;
  // Null when the query's memory cannot be had.
  virtual OcclusionQuery* CreateQuery() const = 0;
};

struct OcclusionRuntime
{
  // A private copy of the bytes as visibility data, or null when they are unusable.
  PVSData* (*loadPVSData)(const uint8_t* bytes, size_t length);
  void (*initScratch)(void* scratch);
  // Whether a box may be visible after the last query that used the scratch.
  bool (*testBoxAgainstOcclusion)(const void* scratch, const Vector3f& minimum, const Vector3f& maximum);
};

// The slot starts with the precomputed-visibility runtime; a replacement (tests).
// Returns the runtime installed before (null: none).
const OcclusionRuntime* SetOcclusionRuntime(const OcclusionRuntime* runtime);
const OcclusionRuntime* GetOcclusionRuntime();

PVSData* LoadPVSData(const uint8_t* bytes, size_t length);
void FreePVSData(PVSData* data);
