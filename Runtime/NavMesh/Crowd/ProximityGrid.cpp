#include "Runtime/NavMesh/Crowd/ProximityGrid.h"
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"

namespace
{
const uint16_t kEnd = 0xFFFF;
// Id lists up to this size are gathered on the stack.
const int kStackScratchBytes = 2000;

uint32_t HashCell(int x, int y, int chainCount)
{
  return (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) & uint32_t(chainCount - 1);
}

int FloorToCell(float v)
{
  // NaN goes to cell 0; far coordinates stop at the last cell a 16-bit column holds.
  if (!(v == v))
    return 0;
  float f = std::floor(v);
  if (f > float(dtProximityGrid::kMaxCell))
    return dtProximityGrid::kMaxCell;
  if (f < -float(dtProximityGrid::kMaxCell))
    return -dtProximityGrid::kMaxCell;
  return int(f);
}
}

dtProximityGrid* dtCreateProximityGrid()
{
  void* mem = dtAllocate(sizeof(dtProximityGrid));
  return mem != nullptr ? new (mem) dtProximityGrid() : nullptr;
}

void dtDestroyProximityGrid(dtProximityGrid* grid)
{
  if (grid == nullptr)
    return;
  grid->~dtProximityGrid();
  dtRelease(grid);
}

dtProximityGrid::dtProximityGrid()
    : m_CellSize(0.0f), m_InverseCellSize(0.0f), m_Items(nullptr), m_ItemsUsed(0), m_ItemCapacity(0),
      m_ChainHeads(nullptr), m_ChainCount(0)
{
  resetBounds();
}

dtProximityGrid::~dtProximityGrid()
{
  release();
}

void dtProximityGrid::release()
{
  dtRelease(m_Items);
  dtRelease(m_ChainHeads);
  m_Items = nullptr;
  m_ChainHeads = nullptr;
  m_ItemCapacity = m_ChainCount = m_ItemsUsed = 0;
}

void dtProximityGrid::resetBounds()
{
  m_MinX = m_MinY = 0xFFFF;
  m_MaxX = m_MaxY = -0xFFFF;
}

bool dtProximityGrid::init(int itemCapacity, float cellSize)
{
  release();
  if (itemCapacity <= 0 || itemCapacity > kMaxItems || !(cellSize > 0.0f) || !std::isfinite(cellSize))
    return false;
  m_CellSize = cellSize;
  m_InverseCellSize = 1.0f / cellSize;
  int chains = 1;
  while (chains < itemCapacity)
    chains *= 2;
  m_ChainHeads = static_cast<uint16_t*>(dtAllocate(sizeof(uint16_t) * size_t(chains)));
  m_Items = static_cast<dtGridItem*>(dtAllocate(sizeof(dtGridItem) * size_t(itemCapacity)));
  if (m_ChainHeads == nullptr || m_Items == nullptr)
  {
    release();
    return false;
  }
  m_ChainCount = chains;
  m_ItemCapacity = itemCapacity;
  clear();
  return true;
}

void dtProximityGrid::clear()
{
  if (m_ChainHeads != nullptr)
    std::memset(m_ChainHeads, 0xFF, sizeof(uint16_t) * size_t(m_ChainCount));
  m_ItemsUsed = 0;
  resetBounds();
}

int dtProximityGrid::cellOf(float v) const
{
  return FloorToCell(v * m_InverseCellSize);
}

void dtProximityGrid::insert(uint16_t id, float minX, float minY, float maxX, float maxY)
{
  if (m_Items == nullptr)
    return;
  int x0 = cellOf(minX), y0 = cellOf(minY), x1 = cellOf(maxX), y1 = cellOf(maxY);
  m_MinX = x0 < m_MinX ? x0 : m_MinX;
  m_MinY = y0 < m_MinY ? y0 : m_MinY;
  m_MaxX = x1 > m_MaxX ? x1 : m_MaxX;
  m_MaxY = y1 > m_MaxY ? y1 : m_MaxY;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
    {
      // Once the items are used up the remaining cells are dropped.
      if (m_ItemsUsed >= m_ItemCapacity)
        return;
      int index = m_ItemsUsed++;
      dtGridItem& item = m_Items[index];
      item.id = id;
      item.x = int16_t(x);
      item.y = int16_t(y);
      uint32_t h = HashCell(x, y, m_ChainCount);
      item.next = m_ChainHeads[h];
      m_ChainHeads[h] = uint16_t(index);
    }
}

int dtProximityGrid::cellsNearPoint(float cellSize, float x, float y, float radius, int* cells)
{
  int cx = FloorToCell(x / cellSize), cy = FloorToCell(y / cellSize);
  float fx = x - float(cx) * cellSize, fy = y - float(cy) * cellSize;
  float half = cellSize * 0.5f;
  int sx = (radius < fx && fx < cellSize - radius) ? 0 : (fx < half ? -1 : 1);
  int sy = (radius < fy && fy < cellSize - radius) ? 0 : (fy < half ? -1 : 1);
  cells[0] = cx;
  cells[1] = cy;
  if (sx == 0 && sy == 0)
    return 1;
  if (sy == 0)
  {
    cells[2] = cx + sx, cells[3] = cy;
    return 2;
  }
  if (sx == 0)
  {
    cells[2] = cx, cells[3] = cy + sy;
    return 2;
  }
  if (std::fabs(fx - half) > std::fabs(fy - half))
  {
    cells[2] = cx + sx, cells[3] = cy;
    cells[4] = cx, cells[5] = cy + sy;
  }
  else
  {
    cells[2] = cx, cells[3] = cy + sy;
    cells[4] = cx + sx, cells[5] = cy;
  }
  cells[6] = cx + sx, cells[7] = cy + sy;
  return 4;
}

int dtProximityGrid::gatherCell(int cx, int cy, uint16_t* out, int maxOut) const
{
  int n = 0;
  for (uint16_t i = m_ChainHeads[HashCell(cx, cy, m_ChainCount)]; i != kEnd && n < maxOut; i = m_Items[i].next)
    if (m_Items[i].x == cx && m_Items[i].y == cy)
      out[n++] = m_Items[i].id;
  return n;
}

int dtProximityGrid::query(float x, float y, float radius, uint16_t* ids, int maxIds) const
{
  if (m_Items == nullptr || maxIds <= 0)
    return 0;
  int n = gatherCell(cellOf(x), cellOf(y), ids, maxIds);
  if (n >= maxIds)
    return maxIds;
  int cells[8];
  int cellCount = cellsNearPoint(m_CellSize, x, y, radius, cells);
  if (cellCount == 1)
    return n;

  size_t scratchBytes = 2 * size_t(maxIds) + 7;
  uint16_t stackScratch[kStackScratchBytes / 2];
  uint16_t* scratch = stackScratch;
  if (scratchBytes >= size_t(kStackScratchBytes))
  {
    scratch = static_cast<uint16_t*>(
        AllocateWithLabel(scratchBytes, 8, kMemDefaultTemp, kAllocateOptionNone, __FILE__, __LINE__));
    if (scratch == nullptr)
      return n;
  }
  for (int c = 1; c < cellCount && n < maxIds; ++c)
  {
    int found = gatherCell(cells[c * 2], cells[c * 2 + 1], scratch, maxIds);
    for (int k = 0; k < found && n < maxIds; ++k)
    {
      bool held = false;
      for (int h = 0; h < n && !held; ++h)
        held = ids[h] == scratch[k];
      if (!held)
        ids[n++] = scratch[k];
    }
  }
  if (scratch != stackScratch)
    FreeWithLabel(scratch, kMemDefaultTemp);
  return n;
}
