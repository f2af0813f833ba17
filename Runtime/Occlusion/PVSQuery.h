#pragma once
// One visibility query per loaded block of visibility data: the camera's planes, the
// cell that holds the camera, its visibility row applied to the visible list, and
// the conservative fallback whenever a step has no answer. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Occlusion/PVSData.h"

namespace Occlusion
{
constexpr size_t kQueryScratchSize = 34816;
constexpr int kMaxExtraPlanes = 16;
constexpr int kMaxPlanes = 6 + kMaxExtraPlanes;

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

struct PVSCameraSetup
{
  PVSCameraSetup();
  void SetExtraPlanes(const float (*planes)[4], int count);
  // Column-major world-to-clip matrix (element (r, c) at 4c + r).
  void SetMatrix(const float matrix[16], const float position[3]);

  float matrix[16];
  float extraPlanes[kMaxExtraPlanes][4];
  int extraPlaneCount = 0;
  float position[3] = {0, 0, 0};
};

// The built form: the six frustum planes then the extra ones, as a x + b y + c z + d w.
struct PVSBuiltSetup
{
  // False when anything in the input is not finite.
  bool Build(const PVSCameraSetup& setup);
  bool TestBox(const float minimum[4], const float maximum[4]) const;

  float planes[kMaxPlanes][4];
  int planeCount = 0;
  float position[3];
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

// What a query leaves for the dynamic-object tests of the same culling pass.
struct PVSQueryScratch
{
  uint32_t* coarseCells;
  uint8_t voxelTestArmed;
  uint8_t depthTestArmed;
  alignas(16) PVSBuiltSetup camera;

  // Both on a scratch of kQueryScratchSize bytes, used from its first 16-byte boundary.
  static PVSQueryScratch* FromMemory(void* memory);
  static void Init(void* memory);
};
bool TestBoxWithScratch(const void* scratch, const float minimum[3], const float maximum[3]);

class PVSQuery
{
public:
  // Takes the memory of its decoded row once, here: a query allocates nothing.
  explicit PVSQuery(const uint8_t* blob);
  void SetPortalState(const uint32_t* bits) { m_PortalState = bits; }
  void SetScratch(void* scratch) { m_Scratch = scratch != nullptr ? PVSQueryScratch::FromMemory(scratch) : nullptr; }
  bool HasObjectBounds() const { return m_Data.HasObjectBounds(); }
  int Run(const PVSCameraSetup& setup, uint32_t mode, PVSVisibleList* list);
  int GetStatus() const { return m_Status; }

  // Cell location and rows, exposed for the tests of each step.
  int LocateTopLevelLeaf(const float point[3]) const;
  int LocateTileLeaf(const uint8_t* tile, const float point[3]) const;
  int LookupVisibilityRows(const float position[3], PVSVisibleList* list);

private:
  void AppendFallback(const PVSBuiltSetup& camera, PVSVisibleList& list) const;
  void KeepPassingPlanes(const PVSBuiltSetup& camera, PVSVisibleList& list) const;

  PVSDataView m_Data;
  const uint32_t* m_PortalState = nullptr;
  PVSQueryScratch* m_Scratch = nullptr;
  int m_Status = 0;
  std::vector<uint32_t> m_DecodedRow;  // the largest compressed row of the data
};
}
