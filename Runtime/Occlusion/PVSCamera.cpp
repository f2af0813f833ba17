/*
 * Turns a camera matrix, a position and optional extra planes into culling planes, then tests
 * boxes against them and measures their depth. PVSCameraSetup only collects input; Build derives
 * the rows and planes that TestBox and the depth methods read, so it has to run first.
 */
#include "Runtime/Occlusion/PVSCamera.h"
#include <cmath>
#include <cstring>

namespace Occlusion
{
PVSCameraSetup::PVSCameraSetup()
{
  // Indices 0, 5, 10 and 15 are the diagonal, which gives the identity matrix.
  for (int i = 0; i < 16; ++i)
    matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  std::memset(extraPlanes, 0, sizeof(extraPlanes));
}

void PVSCameraSetup::SetExtraPlanes(const float (*planes)[4], int count)
{
  extraPlaneCount = count < 0 ? 0 : (count > kMaxExtraPlanes ? kMaxExtraPlanes : count);
  for (int i = 0; i < extraPlaneCount; ++i)
    for (int k = 0; k < 4; ++k)
      extraPlanes[i][k] = planes[i][k];
}

void PVSCameraSetup::SetMatrix(const float m[16], const float p[3])
{
  std::memcpy(matrix, m, sizeof(matrix));
  std::memcpy(position, p, sizeof(position));
}

bool PVSBuiltSetup::Build(const PVSCameraSetup& setup)
{
  bool finite = true;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
    {
      // The input is stored column by column: row 0, column 3 comes from index 12.
      rows[r][c] = setup.matrix[c * 4 + r];
      finite = finite && std::isfinite(rows[r][c]);
    }
  // Near, far, left, right, bottom, top.
  static const int kRow[6] = {2, 2, 0, 0, 1, 1};
  for (int i = 0; i < 6; ++i)
  {
    // A point is inside where w + axis and w - axis are both positive, so each pair of planes is
    // the w row plus and minus one axis row. The near plane is w + z and the far plane w - z. They
    // are not normalized, as only the sign of the result is used.
    const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    for (int k = 0; k < 4; ++k)
      planes[i][k] = rows[3][k] + sign * rows[kRow[i]][k];
  }
  planeCount = 6;
  for (int i = 0; i < setup.extraPlaneCount && i < kMaxExtraPlanes; ++i, ++planeCount)
    for (int k = 0; k < 4; ++k)
    {
      planes[planeCount][k] = setup.extraPlanes[i][k];
      finite = finite && std::isfinite(setup.extraPlanes[i][k]);
    }
  for (int k = 0; k < 3; ++k)
  {
    position[k] = setup.position[k];
    finite = finite && std::isfinite(position[k]);
  }
  // The planes are filled in either way; false reports that some input was infinite or NaN.
  return finite;
}

bool PVSBuiltSetup::TestBox(const float minimum[4], const float maximum[4]) const
{
  for (int i = 0; i < planeCount; ++i)
  {
    float sum = 0.0f;
    // Picks the corner farthest along the plane's normal; if even that one is not inside, the
    // whole box is outside. The fourth component multiplies the plane's constant, so it must be 1
    // in both corners for an ordinary box.
    for (int k = 0; k < 4; ++k)
      sum += planes[i][k] * (planes[i][k] > 0.0f ? maximum[k] : minimum[k]);
    // Written as a negation so that a NaN sum also rejects the box; merely touching a plane counts
    // as outside.
    if (!(sum > 0.0f))
      return false;
  }
  return true;
}

namespace
{
// Clip z of the box's eight corners: the least or the greatest, 0 when negative or NaN.
float BoxDepth(const float (&rows)[4][4], const float minimum[3], const float maximum[3], bool farthest)
{
  float found = 0.0f;
  for (int corner = 0; corner < 8; ++corner)
  {
    // The three bits of corner choose minimum or maximum per axis: corner 5 takes maximum x,
    // minimum y and maximum z.
    const float x = (corner & 1) ? maximum[0] : minimum[0], y = (corner & 2) ? maximum[1] : minimum[1];
    const float z = (corner & 4) ? maximum[2] : minimum[2];
    const float depth = rows[2][0] * x + rows[2][1] * y + rows[2][2] * z + rows[2][3];
    // Once found is NaN, no ordinary depth compares as nearer or farther, so a single NaN corner
    // decides the result.
    if (corner == 0 || depth != depth || (farthest ? depth > found : depth < found))
      found = depth;
  }
  return found >= 0.0f ? found : 0.0f;
}
}

float PVSBuiltSetup::BoxNearestDepth(const float minimum[3], const float maximum[3]) const
{
  return BoxDepth(rows, minimum, maximum, false);
}

float PVSBuiltSetup::BoxFarthestDepth(const float minimum[3], const float maximum[3]) const
{
  return BoxDepth(rows, minimum, maximum, true);
}

uint16_t DepthKey(float depth)
{
  uint32_t bits;
  std::memcpy(&bits, &depth, 4);
  // The upper half of the float holds the sign, the exponent and the top 7 mantissa bits. For
  // non-negative depths the keys sort as the depths do, though close depths may share one: 1.0
  // gives 0x3F80 and 2.0 gives 0x4000.
  return uint16_t(bits >> 16);
}
}
