#pragma once
// One camera's culling pass: the parameters go to the culling scene, the
// renderers it accepts become the camera's visible list, renderers whose
// GameObject listens get OnWillRenderObject, and the records get their
// placement last. Every culler is known process-wide so that a level unload can
// flush them and a destroyed renderer can void the records that name it.

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Utilities/DestructionWatch.h"

class Culler
{
public:
  Culler();
  ~Culler();
  Culler(const Culler&) = delete;
  Culler& operator=(const Culler&) = delete;

  // False when a script the pass ran destroyed this culler (its camera went): nothing
  // of the culler, the renderers list or the output is touched after that.
  bool Cull(CullingParameters& parameters, IntermediateRendererList* cameraRenderers, VisibleNodes& output);
  void Flush();
  bool IsCulling() const { return m_CullingInProgress; }

  static bool OnVisibleNode(void* userData, SceneNode& node, const AABB& worldBox);
  // Nulls every record and will-render entry that names the renderer.
  void VoidRenderer(const BaseRenderer* renderer);

private:
  VisibleNodes* m_Output;
  dynamic_array<BaseRenderer*> m_WillRender;
  bool m_CullingInProgress;
  DestructionWatch* m_Watches = nullptr;
};

// The last step of a pass: each record gets its renderer's placement, refreshed
// first where it is stale; voided records are passed over.
void CopyVisiblePlacements(VisibleNodes& records);
// Flushes every culler, then ends and forgets the scene's visibility frame.
void FlushAllCullers();
// Called when a renderer dies: no culler keeps a pointer to it afterwards.
void VoidRendererInAllCullers(const BaseRenderer* renderer);

// Planes of a matrix (left, right, bottom, top, near, far), each scaled to a unit
// normal; answers the far plane's normal length before scaling. A plane without a
// normal is left unscaled instead of turning into NaN.
float ExtractPlanesFromMatrix(const Matrix4x4f& matrix, Plane planes[6]);
float ExtractNearPlaneFromMatrix(const Matrix4x4f& matrix, Plane& plane);
