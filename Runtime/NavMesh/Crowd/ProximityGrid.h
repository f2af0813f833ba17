#pragma once
// A hashed 2D grid of small ids (the crowd's active-list indices) that answers
// which of them lie near a point. Rebuilt from scratch every crowd step.
#include <cstdint>

struct dtGridItem
{
  uint16_t id;
  int16_t x, y;
  uint16_t next;
};

class dtProximityGrid
{
public:
  // Cells are stored in 16 bits; coordinates beyond this many cells are clamped.
  static constexpr int kMaxCell = 32767;
  // Item links are 16 bits with 0xFFFF for the end of a chain.
  static constexpr int kMaxItems = 0xFFFF;

  dtProximityGrid();
  ~dtProximityGrid();
  dtProximityGrid(const dtProximityGrid&) = delete;
  dtProximityGrid& operator=(const dtProximityGrid&) = delete;

  bool init(int itemCapacity, float cellSize);
  void clear();
  void insert(uint16_t id, float minX, float minY, float maxX, float maxY);
  int query(float x, float y, float radius, uint16_t* ids, int maxIds) const;

  float cellSize() const { return m_CellSize; }
  int itemCapacity() const { return m_ItemCapacity; }
  int itemsUsed() const { return m_ItemsUsed; }
  int chainCount() const { return m_ChainCount; }
  // The cells a query at (x, y) looks at, own cell first; returns 1, 2 or 4.
  static int cellsNearPoint(float cellSize, float x, float y, float radius, int* cells);
  int cellOf(float v) const;

private:
  void release();
  void resetBounds();
  int gatherCell(int cx, int cy, uint16_t* out, int maxOut) const;

  float m_CellSize;
  float m_InverseCellSize;
  dtGridItem* m_Items;
  int32_t m_ItemsUsed;
  int32_t m_ItemCapacity;
  uint16_t* m_ChainHeads;
  int32_t m_ChainCount;
  int32_t m_MinX, m_MinY, m_MaxX, m_MaxY;
};

dtProximityGrid* dtCreateProximityGrid();
void dtDestroyProximityGrid(dtProximityGrid* grid);
