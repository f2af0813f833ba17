/*
 * Checks the geometry that ImmediateShape sends through the immediate-mode calls. A recording
 * device keeps each vertex and feeds the draw statistics when the shape ends, so the tests can
 * check position, winding and triangle count from one call.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "GfxDevice/GfxDeviceTestSupport.h"

namespace
{
typedef RecordingGfxDevice::Vertex V;
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Every polygon of n corners (first n vertices a face) wound counter-clockwise seen from
// outside the shape centred at c: its normal points away from c.
void ExpectOutwardWinding(const std::vector<V>& vertices, int n, V c)
{
  // Each face is flat, so its first three corners give the normal. For a cube face centred 0.5 to
  // the +x side of c, the normal must have a positive x.
  for (size_t f = 0; f + n <= vertices.size(); f += n)
  {
    V a = vertices[f], b = vertices[f + 1], d = vertices[f + 2];
    V centre = {0, 0, 0};
    for (int k = 0; k < n; ++k)
      centre = {centre.x + vertices[f + k].x / n, centre.y + vertices[f + k].y / n, centre.z + vertices[f + k].z / n};
    EXPECT_GT(Dot(Cross(Sub(b, a), Sub(d, a)), Sub(centre, c)), 0.0f) << "face " << f / n;
  }
}
}

TEST(ImmediateShape, CubeIsSixOutwardQuadsOfHalfExtentSize)
{
  RecordingGfxDevice device;
  // Draws are counted only while statistics are being collected, so this must come before the
  // shape.
  device.BeginFrameStats();
  device.ImmediateShape(1, 2, 3, 0.5f, kImmediateShapeCube);
  ASSERT_EQ(device.begins, std::vector<int>{kPrimitiveQuads});
  ASSERT_EQ(device.vertices.size(), 24u);
  EXPECT_EQ(device.ends, 1);
  for (const V& v : device.vertices)
  {
    // Each coordinate lies exactly size away from the centre, which makes the cube's edge twice
    // the size.
    EXPECT_FLOAT_EQ(std::fabs(v.x - 1), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(v.y - 2), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(v.z - 3), 0.5f);
  }
  ExpectOutwardWinding(device.vertices, 4, {1, 2, 3});
  // 24 vertices make 6 quads of two triangles each.
  EXPECT_EQ(device.GetFrameStats().triangles, 12);
}

TEST(ImmediateShape, DodecahedronFacesTouchTheSphereOfSize)
{
  RecordingGfxDevice device;
  device.BeginFrameStats();
  device.ImmediateShape(0, 0, 0, 2.0f, kImmediateShapeDodecahedron);
  ASSERT_EQ(device.begins, std::vector<int>{kPrimitiveTriangles});
  // 12 faces, 3 triangles a face, 3 vertices a triangle.
  ASSERT_EQ(device.vertices.size(), 108u);
  ExpectOutwardWinding(device.vertices, 3, {0, 0, 0});
  // Each face is three triangles; the face centre (mean of its 5 corners) lies at size.
  for (size_t face = 0; face < 12; ++face)
  {
    const V* t = &device.vertices[face * 9];
    // The triangles fan out from the first corner as (0,1,2), (0,2,3), (0,3,4), so the last
    // vertices of the second and third triangles, t[5] and t[8], are corners 3 and 4.
    V corners[5] = {t[0], t[1], t[2], t[5], t[8]};
    V centre = {0, 0, 0};
    for (const V& c : corners)
      centre = {centre.x + c.x / 5, centre.y + c.y / 5, centre.z + c.z / 5};
    EXPECT_NEAR(std::sqrt(Dot(centre, centre)), 2.0f, 0.01f) << face;
  }
  EXPECT_EQ(device.GetFrameStats().triangles, 36);
}

TEST(ImmediateShape, UnknownShapeLogsAndDrawsNothing)
{
  RecordingGfxDevice device;
  GfxLogCapture log;
  device.ImmediateShape(0, 0, 0, 1, 2);
  EXPECT_TRUE(device.begins.empty());
  EXPECT_EQ(log.Count("Unknown ImmediateShape"), 1u);
}
