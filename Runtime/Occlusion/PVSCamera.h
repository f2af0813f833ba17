#pragma once
// The camera a query is asked for (PVSCameraSetup) and the built form every kernel
// reads: the world-to-clip rows and the six frustum planes followed by the caller's
// extra ones.

#include <cstdint>

namespace Occlusion
{
constexpr int kMaxExtraPlanes = 16;
constexpr int kMaxPlanes = 6 + kMaxExtraPlanes;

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

// Planes as a x + b y + c z + d w; a point is inside when that is >= 0.
struct PVSBuiltSetup
{
  // False when anything in the input is not finite.
  bool Build(const PVSCameraSetup& setup);
  // Every plane's value at the box corner farthest along its normal is above 0.
  bool TestBox(const float minimum[4], const float maximum[4]) const;
  // Clip z of the box's eight corners (w = 1): the least and the greatest, 0 when
  // negative or not a number.
  float BoxNearestDepth(const float minimum[3], const float maximum[3]) const;
  float BoxFarthestDepth(const float minimum[3], const float maximum[3]) const;

  float rows[4][4];  // clip x, y, z, w
  float planes[kMaxPlanes][4];
  int planeCount = 0;
  float position[3];
};

// Inclusive pixel rectangle of the 128 x 128 grid (or half-open for the depth test).
struct ScreenRect
{
  int x0, y0, x1, y1;
};

// The upper 16 bits of a non-negative float: keys order as the depths do.
uint16_t DepthKey(float depth);
}
