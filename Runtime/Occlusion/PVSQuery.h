#pragma once
// One visibility query object per loaded block of visibility data, with its arena:
// per camera the planes, the cell that holds the camera, its visibility row, the
// portal traversals, and the conservative fallback whenever a step has no answer. A
// query leaves in the caller's scratch the test for the dynamic boxes of the same
// culling pass. Main thread only; nothing is allocated during a query.

#include <cstddef>
#include <cstdint>
#include <memory>
#include "Runtime/Occlusion/PVSCamera.h"
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSTraversal.h"

namespace Occlusion
{
constexpr size_t kQueryScratchSize = 34816;
constexpr size_t kQueryBlockSize = 118784;
constexpr uint32_t kMaxVoxels = 64000;

enum PVSQueryMode : uint32_t
{
  kQueryRows = 0x1,
  kQueryPortalTraversal = 0x2,
  kQueryRaySampled = 0x4,
};

enum PVSQueryStatus
{
  kQueryOk = 0,
  kQueryNoRow = 1,
  kQueryNothingToDo = 3,
  kQueryNoTile = 4,
  kQueryOutside = 5,
  kQueryNoViewCell = 6,
  kQueryNoViewCellMap = 7,
};

struct PVSVisibleList
{
  PVSVisibleList(int* items, int capacity) : items(items), capacity(capacity) {}
  bool IsPresent() const { return items != nullptr && capacity > 0; }
  bool Append(int value);
  int* items;
  int capacity;
  int count = 0;
};

// Made by a portal traversal: the farthest depth key seen through each pixel.
struct DepthBufferTest
{
  PVSBuiltSetup camera;
  float sceneMinimum[3];
  float sceneMaximum[3];
  uint8_t valid;
  alignas(16) uint16_t depth[16384];
};

// Made from the voxel part of the camera's row: which voxels may hold something visible.
struct VoxelGridTest
{
  PVSBuiltSetup camera;
  uint8_t frustum;
  float gridMinimum[3];
  float gridMaximum[3];
  float position[3];
  uint32_t dimensions[3];  // dimensions[0] 0: no grid
  uint32_t bits[kMaxVoxels / 32];

  void VoxelOf(const float point[3], uint32_t out[3]) const;
};

// What a query leaves for the dynamic-object tests of the same culling pass.
struct PVSQueryScratch
{
  uint32_t* coarseCells;
  uint8_t voxelTestArmed;
  uint8_t depthTestArmed;
  alignas(16) uint8_t test[sizeof(DepthBufferTest) > sizeof(VoxelGridTest) ? sizeof(DepthBufferTest) : sizeof(VoxelGridTest)];

  DepthBufferTest& Depth() { return *reinterpret_cast<DepthBufferTest*>(test); }
  VoxelGridTest& Voxels() { return *reinterpret_cast<VoxelGridTest*>(test); }
  const DepthBufferTest& Depth() const { return *reinterpret_cast<const DepthBufferTest*>(test); }
  const VoxelGridTest& Voxels() const { return *reinterpret_cast<const VoxelGridTest*>(test); }

  // Both on a scratch of kQueryScratchSize bytes, used from its first 16-byte boundary.
  static PVSQueryScratch* FromMemory(void* memory);
  static void Init(void* memory);
};

// Whether a dynamic box may be visible after the query that filled the scratch.
bool TestBoxWithScratch(const void* scratch, const float minimum[3], const float maximum[3]);
template<class K>
bool TestBoxWithScratchUsing(const void* scratch, const float minimum[3], const float maximum[3]);

class PVSQuery
{
public:
  // Takes its block (arena included) once, here.
  explicit PVSQuery(const uint8_t* blob);
  void SetPortalState(const uint32_t* bits) { m_PortalState = bits; }
  void SetScratch(void* scratch) { m_Scratch = scratch != nullptr ? PVSQueryScratch::FromMemory(scratch) : nullptr; }
  bool HasObjectBounds() const { return m_Data.HasObjectBounds(); }
  // The packed kernels where the processor has them (and no switch forbids them).
  int Run(const PVSCameraSetup& setup, uint32_t mode, PVSVisibleList* list);
  template<class K>
  int RunWith(const PVSCameraSetup& setup, uint32_t mode, PVSVisibleList* list);
  int GetStatus() const { return m_Status; }
  uint32_t GetSavedControlWord() const { return m_SavedControl; }

  // Cell location and rows, exposed for the tests of each step.
  int LocateTopLevelLeaf(const float point[3]) const { return Occlusion::LocateTopLevelLeaf(m_Data, point); }
  int LocateTileLeaf(const uint8_t* tile, const float point[3]) const { return Occlusion::LocateTileLeaf(tile, point); }
  int LookupVisibilityRows(const float position[3], PVSVisibleList* list, uint32_t* prefilter, uint32_t* coarseCells,
                           VoxelGridTest* voxels, bool useCache);
  // How many rows the ring cache holds (0: none made yet or no room).
  uint32_t CachedRowCapacity() const;

private:
  const uint32_t* FetchVisibilityRow(const uint8_t* tile, uint32_t row, uint32_t grid[7], bool& useCache);
  template<class K>
  void AppendFallback(const PVSBuiltSetup& camera, PVSVisibleList& list) const;
  void KeepPassingPlanes(const PVSBuiltSetup& camera, PVSVisibleList& list) const;

  PVSDataView m_Data;
  const uint32_t* m_PortalState = nullptr;
  PVSQueryScratch* m_Scratch = nullptr;
  int m_Status = 0;
  uint32_t m_SavedControl = 0;
  std::unique_ptr<uint8_t[]> m_Block;
  PVSArena m_Arena;
};
}
