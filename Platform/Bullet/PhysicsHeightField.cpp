/*
 * Keeps a grid of packed 32-bit samples and presents it to Bullet as a concave triangle shape.
 * Loading and block edits both end by rescanning the height range, which the shape reads through
 * its field pointer whenever Bullet asks for its box, so the field must outlive the shape.
 * Bullet's queries are turned into a range of grid cells, and each triangle handed back carries a
 * number that GetHeightFieldTriangle can later turn into the same three corners.
 */
#include "Platform/Bullet/PhysicsHeightField.h"

#include <btBulletCollisionCommon.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/Bullet/PhysicsScene.h"

PhysicsHeightField* PhysicsHeightField::Create(const PhysicsHeightFieldDesc& desc)
{
  PhysicsHeightField* field = new PhysicsHeightField;
  if (!field->LoadFromDesc(desc))
  {
    delete field;
    return nullptr;
  }
  return field;
}

void PhysicsHeightField::Release(PhysicsHeightField* field)
{
  delete field;
}

// A refused description leaves the field as it was. At least two rows and two columns are needed
// because a cell spans neighbouring samples.
bool PhysicsHeightField::LoadFromDesc(const PhysicsHeightFieldDesc& desc)
{
  if (desc.rows < 2 || desc.columns < 2 || desc.samples == nullptr || desc.sampleStride < 4)
    return false;
  m_Rows = desc.rows;
  m_Columns = desc.columns;
  // Finiteness is tested first because std::max would pass a NaN in its first argument straight
  // through.
  m_ConvexEdgeThreshold = std::isfinite(desc.convexEdgeThreshold) ? std::max(desc.convexEdgeThreshold, 0.0f) : 0.0f;
  m_Samples.resize(size_t(m_Rows) * size_t(m_Columns));
  const uint8_t* in = reinterpret_cast<const uint8_t*>(desc.samples);
  // The source may interleave other data, so the stride steps over it and only the first four
  // bytes of each record are kept, row after row.
  for (size_t i = 0; i < m_Samples.size(); ++i)
    std::memcpy(&m_Samples[i], in + i * size_t(desc.sampleStride), 4);
  UpdateBounds();
  return true;
}

// Cells of the block that fall off the grid are skipped, while the source offset still counts from
// the block's own corner. With firstRow -1, source row 0 is dropped and source row 1 lands in grid
// row 0.
void PhysicsHeightField::ReplaceBlock(int firstRow, int firstColumn, int rowCount, int columnCount, const uint32_t* samples, int rowStrideBytes)
{
  const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
  for (int r = 0; r < rowCount; ++r)
  {
    int row = firstRow + r;
    if (row < 0 || row >= m_Rows)
      continue;
    for (int c = 0; c < columnCount; ++c)
    {
      int column = firstColumn + c;
      if (column < 0 || column >= m_Columns)
        continue;
      std::memcpy(&m_Samples[size_t(row) * size_t(m_Columns) + size_t(column)], in + size_t(r) * size_t(rowStrideBytes) + size_t(c) * 4, 4);
    }
  }
  // The whole grid is rescanned, since overwriting the old peak can shrink the range as well as
  // grow it.
  UpdateBounds();
}

void PhysicsHeightField::UpdateBounds()
{
  // The range starts inside out, at the 16-bit extremes, so the first sample sets both ends.
  m_MinHeight = 32767;
  m_MaxHeight = -32768;
  for (uint32_t s : m_Samples)
  {
    m_MinHeight = std::min(m_MinHeight, HeightOf(s));
    m_MaxHeight = std::max(m_MaxHeight, HeightOf(s));
  }
}

namespace
{
// Rows run along x and columns along z, in the shape's own frame.
btVector3 GridVertex(const PhysicsHeightField& field, float rowScale, float heightScale, float columnScale, int r, int c)
{
  return btVector3(float(r) * rowScale, float(PhysicsHeightField::HeightOf(field.GetSample(r, c))) * heightScale, float(c) * columnScale);
}

// Triangle 0 of a cell is (r, c), (r+1, c+1), (r+1, c); triangle 1 is (r, c), (r, c+1),
// (r+1, c+1): counter-clockwise seen from above, so the faces look up.
void CellTriangle(const PhysicsHeightField& field, float rowScale, float heightScale, float columnScale, int r, int c, int half, btVector3 out[3])
{
  out[0] = GridVertex(field, rowScale, heightScale, columnScale, r, c);
  out[1] = GridVertex(field, rowScale, heightScale, columnScale, half == 0 ? r + 1 : r, c + 1);
  out[2] = GridVertex(field, rowScale, heightScale, columnScale, r + 1, half == 0 ? c : c + 1);
}

// The grid as triangles for the kit: only the cells under the asked box are walked,
// so rays and contacts cost what they touch.
class HeightFieldKitShape : public btConcaveShape
{
public:
  explicit HeightFieldKitShape(const PhysicsShapeDesc& d)
    : m_Field(d.heightField), m_HeightScale(d.heightScale), m_RowScale(d.rowScale), m_ColumnScale(d.columnScale),
      m_HoleMaterial(d.holeMaterial)
  {
    // Not the custom concave type: the kit reads that one as a distance-field shape.
    m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  }

  const char* getName() const override { return "ZentuHeightField"; }
  // Scaling from Bullet is ignored; the three scales taken from the description are already in
  // every vertex.
  void setLocalScaling(const btVector3&) override {}
  const btVector3& getLocalScaling() const override { return m_Scaling; }
  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }

  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override
  {
    btVector3 mn, mx;
    LocalBounds(mn, mx);
    btVector3 centre = (mn + mx) * 0.5f, half = (mx - mn) * 0.5f + btVector3(getMargin(), getMargin(), getMargin());
    // Taking the absolute value of the rotation gives the box that encloses the turned one: after
    // a quarter turn about y, half extents (4, 1, 2) become (2, 1, 4).
    btMatrix3x3 abs = t.getBasis().absolute();
    btVector3 c = t(centre);
    btVector3 e(abs[0].dot(half), abs[1].dot(half), abs[2].dot(half));
    aabbMin = c - e;
    aabbMax = c + e;
  }

  // Height is not tested, so the callback also receives triangles above or below the asked box.
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const override
  {
    const int rows = m_Field->GetRows(), columns = m_Field->GetColumns();
    // A zero scale is replaced by 1 for the division only; the vertices still use the real scale.
    const float rs = std::fabs(m_RowScale) > 0 ? m_RowScale : 1, cs = std::fabs(m_ColumnScale) > 0 ? m_ColumnScale : 1;
    float r0 = aabbMin.x() / rs, r1 = aabbMax.x() / rs, c0 = aabbMin.z() / cs, c1 = aabbMax.z() / cs;
    // A negative scale reverses the interval, so its ends are put back in order.
    if (r0 > r1)
      std::swap(r0, r1);
    if (c0 > c1)
      std::swap(c0, c1);
    // Written as a negated conjunction so that a NaN bound also returns here, before any
    // conversion to int.
    if (!(r1 >= 0 && c1 >= 0 && r0 <= float(rows - 1) && c0 <= float(columns - 1)))
      return;
    // The last cell starts at rows - 2. With a row scale of 2 and 4 rows, a box from x = 3 to 7
    // covers 1.5 to 3.5 and walks rows 1 and 2.
    int rowBegin = std::max(0, int(std::floor(r0))), rowEnd = std::min(rows - 2, int(std::floor(r1)));
    int columnBegin = std::max(0, int(std::floor(c0))), columnEnd = std::min(columns - 2, int(std::floor(c1)));
    for (int r = rowBegin; r <= rowEnd; ++r)
      for (int c = columnBegin; c <= columnEnd; ++c)
      {
        uint32_t s = m_Field->GetSample(r, c);
        int m0 = int((s >> kHeightFieldMaterial0Shift) & 0x7f), m1 = int((s >> kHeightFieldMaterial1Shift) & 0x7f);
        btVector3 tri[3];
        // Each half has its own material, so a hole can take one triangle and leave the other.
        // Skipped triangles keep their number, so holes never shift the numbering.
        if (m0 != m_HoleMaterial)
        {
          CellTriangle(*m_Field, m_RowScale, m_HeightScale, m_ColumnScale, r, c, 0, tri);
          callback->processTriangle(tri, m_ChildIndex, (r * (columns - 1) + c) * 2);
        }
        if (m1 != m_HoleMaterial)
        {
          CellTriangle(*m_Field, m_RowScale, m_HeightScale, m_ColumnScale, r, c, 1, tri);
          callback->processTriangle(tri, m_ChildIndex, (r * (columns - 1) + c) * 2 + 1);
        }
      }
  }

  // Handed to the callback as the part number, beside the triangle number.
  int m_ChildIndex = 0;

private:
  void LocalBounds(btVector3& mn, btVector3& mx) const
  {
    float x = float(m_Field->GetRows() - 1) * m_RowScale, z = float(m_Field->GetColumns() - 1) * m_ColumnScale;
    float y0 = float(m_Field->GetMinHeight()) * m_HeightScale, y1 = float(m_Field->GetMaxHeight()) * m_HeightScale;
    // Min and max are taken again because a negative scale swaps the ends.
    mn.setValue(std::min(0.0f, x), std::min(y0, y1), std::min(0.0f, z));
    mx.setValue(std::max(0.0f, x), std::max(y0, y1), std::max(0.0f, z));
  }

  const PhysicsHeightField* m_Field;
  float m_HeightScale, m_RowScale, m_ColumnScale;
  int m_HoleMaterial;
  btVector3 m_Scaling = btVector3(1, 1, 1);
};
}

void* MakeHeightFieldKitShape(const PhysicsShapeDesc& desc)
{
  // The cast to the base comes before the pointer becomes void*, because
  // SetHeightFieldKitShapeChildIndex casts back to btCollisionShape. The caller owns the shape.
  return static_cast<btCollisionShape*>(new HeightFieldKitShape(desc));
}

void SetHeightFieldKitShapeChildIndex(void* kitShape, int childIndex)
{
  // Shapes of another type, and null, are left alone.
  if (HeightFieldKitShape* shape = dynamic_cast<HeightFieldKitShape*>(static_cast<btCollisionShape*>(kitShape)))
    shape->m_ChildIndex = childIndex;
}

// Undoes the numbering of processAllTriangles: with 5 columns, triangle 23 is half 1 of cell 11,
// which is row 2, column 3. Corners come out in the shape's frame, and triangles in holes are
// answered too.
bool GetHeightFieldTriangle(const PhysicsShapeDesc& desc, uint32_t triangle, float outCorners[9])
{
  const PhysicsHeightField* field = desc.heightField;
  if (field == nullptr)
    return false;
  const uint32_t cells = uint32_t(field->GetRows() - 1) * uint32_t(field->GetColumns() - 1);
  if (triangle / 2 >= cells)
    return false;
  const int cell = int(triangle / 2), r = cell / (field->GetColumns() - 1), c = cell % (field->GetColumns() - 1);
  btVector3 tri[3];
  CellTriangle(*field, desc.rowScale, desc.heightScale, desc.columnScale, r, c, int(triangle % 2), tri);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
      outCorners[3 * k + i] = tri[k][i];
  return true;
}
