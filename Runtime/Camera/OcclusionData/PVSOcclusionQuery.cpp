/*
 * Repacks the scene's frustum as plain float arrays for the occlusion runtime, runs the query
 * straight into the caller's index buffer and passes back the count.
 */
#include "Runtime/Camera/OcclusionData/PVSOcclusionQuery.h"
#include <algorithm>

void PVSOcclusionQuery::Run(uint32_t queryMode, OcclusionVisibleList& visible, const OcclusionFrustum& frustum)
{
  Occlusion::PVSCameraSetup setup;
  float planes[OcclusionFrustum::kMaxExtraPlanes][4];
  // Clamped to 0..4, the rows planes has: a count of 6 copies four planes, a negative one none.
  const int extra = frustum.extraPlaneCount < 0 ? 0 : std::min(frustum.extraPlaneCount, int(OcclusionFrustum::kMaxExtraPlanes));
  for (int i = 0; i < extra; ++i)
  {
    const Plane& plane = frustum.extraPlanes[i];
    planes[i][0] = plane.normal.x;
    planes[i][1] = plane.normal.y;
    planes[i][2] = plane.normal.z;
    planes[i][3] = plane.distance;
  }
  setup.SetExtraPlanes(planes, extra);
  const float position[3] = {frustum.position.x, frustum.position.y, frustum.position.z};
  float matrix[16];
  for (int i = 0; i < 16; ++i)
    matrix[i] = frustum.worldToClip[i];
  setup.SetMatrix(matrix, position);
  Occlusion::PVSVisibleList list(visible.indices, visible.capacity);
  m_Query.Run(setup, queryMode, &list);
  visible.count = list.count;
}
