#pragma once
// The layer's height field: a grid of 32-bit samples (16-bit signed height, two 7-bit
// material indices, the tessellation bit) that a height-field shape reads in place.
// Each cell (r, c)-(r+1, c+1) is split along its diagonal from (r, c) to (r+1, c+1):
// triangle 0 (the half with more row than column offset) takes the first material,
// triangle 1 the second; a triangle whose material is the shape's hole material is
// not there. Rows run along the shape's local X, columns along its local Z.

#include <cstddef>
#include <cstdint>
#include <vector>

// Sample bits.
constexpr uint32_t kHeightFieldHeightMask = 0xFFFFu;
constexpr int kHeightFieldMaterial0Shift = 16;
constexpr uint32_t kHeightFieldTessellationBit = 1u << 23;
constexpr int kHeightFieldMaterial1Shift = 24;

struct PhysicsHeightFieldDesc
{
  int rows = 0;
  int columns = 0;
  const uint32_t* samples = nullptr;   // rows x columns, row-major
  int sampleStride = 4;                // bytes
  float verticalExtent = 0;
  float thickness = 0;
  float convexEdgeThreshold = 4;
  uint32_t flags = 0;
};

class PhysicsHeightField
{
public:
  // Null for an invalid description (fewer than 2 rows or columns, no samples, a stride
  // below 4 bytes).
  static PhysicsHeightField* Create(const PhysicsHeightFieldDesc& desc);
  static void Release(PhysicsHeightField* field);

  // The whole grid again; false (grid unchanged) for an invalid description.
  bool LoadFromDesc(const PhysicsHeightFieldDesc& desc);
  // Copies a block of samples in (rowStride in bytes) and updates the height bounds;
  // the part of the block outside the grid is ignored.
  void ReplaceBlock(int firstRow, int firstColumn, int rowCount, int columnCount, const uint32_t* samples, int rowStrideBytes);

  int GetRows() const { return m_Rows; }
  int GetColumns() const { return m_Columns; }
  uint32_t GetSample(int row, int column) const { return m_Samples[size_t(row) * size_t(m_Columns) + size_t(column)]; }
  static int HeightOf(uint32_t sample) { return int(int16_t(uint16_t(sample & kHeightFieldHeightMask))); }
  int GetMinHeight() const { return m_MinHeight; }
  // How far (in height units) a neighbouring triangle must fall away below a triangle's
  // plane before the edge between them counts as convex and makes edge contacts.
  float GetConvexEdgeThreshold() const { return m_ConvexEdgeThreshold; }
  int GetMaxHeight() const { return m_MaxHeight; }

private:
  PhysicsHeightField() = default;
  void UpdateBounds();
  std::vector<uint32_t> m_Samples;
  int m_Rows = 0, m_Columns = 0;
  int m_MinHeight = 0, m_MaxHeight = 0;
  float m_ConvexEdgeThreshold = 0;
};

struct PhysicsShapeDesc;
// The kit shape of a height-field shape description (made by the scene's shape code).
void* MakeHeightFieldKitShape(const PhysicsShapeDesc& desc);
// The compound child index a height-field kit shape reports its hits and contacts under.
void SetHeightFieldKitShapeChildIndex(void* kitShape, int childIndex);
// The corners of a height-field shape's triangle (the index its hits report), in the
// shape's frame and in the winding the kit meets; false for an index outside the grid.
bool GetHeightFieldTriangle(const PhysicsShapeDesc& desc, uint32_t triangle, float outCorners[9]);
