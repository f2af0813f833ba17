#pragma once
// Frustum planes from a matrix, frustum corners, slices and their bounding spheres.

#include "Runtime/Geometry/Plane.h"

class Matrix4x4f;

enum FrustumPlane
{
  kPlaneFrustumLeft,
  kPlaneFrustumRight,
  kPlaneFrustumBottom,
  kPlaneFrustumTop,
  kPlaneFrustumNear,
  kPlaneFrustumFar,
  kPlaneFrustumNum
};

// The six planes (facing inwards, unit normals) of the clip volume -w <= x, y, z <= w of
// a projection or view-projection matrix, in FrustumPlane order.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);

// Corners of the clip cube through the matrix: near face 0-3, far face 4-7, each face in
// the order (-1,-1), (1,-1), (1,1), (-1,1).
void CalculateFrustumCorners(const Matrix4x4f& matrix, Vector3f corners[8]);
void SliceFrustumCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]);
// Circumsphere of a tetrahedron; when the points are coplanar (no circumsphere) the
// smallest sphere through fewer of them that holds all four is used. False in that case.
bool CircumsphereOf4Points(const Vector3f points[4], Vector3f& center, float& radius);
// Bounding sphere of a frustum slice from its corners 0, 3, 5 and 7.
void CalculateBoundingSphereFromCorners(const Vector3f corners[8], Vector3f& center, float& radius);
