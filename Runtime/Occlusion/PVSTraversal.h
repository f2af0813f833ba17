#pragma once
// The walks through the portal graphs of the visibility data: the front-to-back walk
// on the coverage and depth buffers (fine cells, then the coarse graph after 200
// cells) and the ray-sampled walk of 64 x 64 beams. Both start at the cell holding the
// camera and list the static objects they reach.

#include <cstddef>
#include <cstdint>
#include "Runtime/Occlusion/PVSCamera.h"
#include "Runtime/Occlusion/PVSData.h"

namespace Occlusion
{
struct PVSVisibleList;

// The query's memory: allocations from the cursor are released by resetting it.
class PVSArena
{
public:
  void Init(uint8_t* base, size_t size);
  // Rounded up to 16 bytes; null when it would pass the top.
  void* Allocate(size_t bytes);
  size_t Mark() const { return m_Cursor; }
  void Release(size_t mark) { m_Cursor = mark; }
  // The row cache's region at the arena's end.
  void* AllocateTop(size_t bytes);
  void DropTop() { m_Top = m_End; }
  bool HasTop() const { return m_Top < m_End; }
  uint8_t* TopRegion() const { return m_Base + m_Top; }

private:
  uint8_t* m_Base = nullptr;
  size_t m_Cursor = 0;
  size_t m_Top = 0;
  size_t m_End = 0;
};

struct PVSTraversalInput
{
  PVSDataView data;
  const uint32_t* portalState;  // null: every door counts as open
  const PVSBuiltSetup* camera;
  PVSArena* arena;
};

// Where a walk starts: the top-level leaf of the camera, the local and global fine cell.
struct PVSStartCell
{
  uint32_t tileReference;
  int32_t localCell;
  uint32_t globalCell;
};

// The local fine cell of a tile leaf holding the point, or -1.
int GetPortalCell(const uint8_t* tile, uint32_t leaf, const float point[3]);
// 0 with the start cell, 3 when the camera's tile has no portal graph, 5 outside.
int FindCameraStartCell(const PVSDataView& data, const float position[3], PVSStartCell& start);
// The leaf of a tile's tree holding the point (stored splits honoured), or -1.
int LocateTileLeaf(const uint8_t* tile, const float point[3]);
int LocateTopLevelLeaf(const PVSDataView& data, const float point[3]);

void SetBitRange(uint32_t* bits, uint32_t first, uint32_t end);
// 0 when all bits of [first, end) are clear, 2 when all are set, 1 otherwise.
int TestBitRange(const uint32_t* bits, uint32_t first, uint32_t end);
bool TestBitRangeAny(const uint32_t* bits, uint32_t first, uint32_t end);
// Marks every coarse cell that holds a visited fine cell.
void MarkVisibleCoarseCells(const PVSDataView& data, uint32_t* coarseCells, const uint32_t* visitedFine);

// Source may be the destination; a singular matrix gives non-finite elements.
void InvertMatrix4x4(float destination[16], const float source[16]);

// Both leave in *tested the arena's bit per static object that the walk tested
// (or excluded through the prefilter); null when the walk did not run.
// Portal traversal with the coverage buffer; the depth buffer (or null) receives the
// farthest depth seen per pixel. Status 0, 3 or 5.
template<class K>
int RunRasterTraversal(const PVSTraversalInput& input, PVSVisibleList* list, const uint32_t* prefilter, uint32_t* coarseCells,
                       uint16_t* depthBuffer, uint32_t** tested);
// Ray-sampled traversal. Status 0, 3 or 5.
template<class K>
int RunRayTraversal(const PVSTraversalInput& input, PVSVisibleList* list, const uint32_t* prefilter, uint32_t* coarseCells,
                    uint32_t** tested);

constexpr size_t kTraversalContextSize = 39088;
constexpr size_t kRayContextSize = 4416;
constexpr int kFineCellLimit = 200;
constexpr int kHeapCapacity = 1024;
constexpr int kBeamStackCapacity = 256;
constexpr int kBeamGrid = 64;
}
