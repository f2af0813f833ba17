#pragma once
// One culling pass's input, a renderer's record in the culling scene, the
// per-node callback, and a camera's visible-renderer record.

#include <cstdint>
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef int SceneHandle;
constexpr SceneHandle kInvalidSceneHandle = -1;
constexpr int kMaxCullingPlanes = 10;

enum LayerCullMode
{
  kLayerCullNone = 0,
  kLayerCullPlanar = 1,
  kLayerCullSpherical = 2
};

struct SceneNode
{
  BaseRenderer* renderer = nullptr;
  int32_t layer = 0;
  int32_t staticObjectIndex = -1;
  int32_t lodGroupIndex = 0;
  int32_t lodMask = 0;
  uint8_t isIntermediate = 0;
  uint8_t needsWillRenderMessage = 0;
  uint8_t isDirty = 0;
  uint8_t isRemovalPending = 0;
};

struct CullingParameters
{
  Vector3f lodPosition = Vector3f(0, 0, 0);
  float lodFieldOfView = 60.0f;
  float orthoSize = 0.0f;
  int32_t cameraPixelHeight = 0;
  Plane cullingPlanes[kMaxCullingPlanes];
  int32_t cullingPlaneCount = 0;
  uint32_t cullingMask = 0;
  float layerFarCullDistances[32] = {};
  int32_t layerCull = kLayerCullNone;
  bool isOrthographic = false;
  bool useOcclusionCulling = false;
  // Owned by the pass; null outside it.
  const uint8_t* lodMasks = nullptr;
  int32_t lodMaskCount = 0;
  void* occlusionScratch = nullptr;
  Matrix4x4f worldToClipMatrix;
  Vector3f position = Vector3f(0, 0, 0);
};

// Called once per node that passed every test; answers whether it counts as visible.
typedef bool (*CullingCallback)(void* userData, SceneNode& node, const AABB& worldBox);

struct VisibleNode
{
  TransformInfo transformInfo;
  // Null once the renderer was destroyed after the pass: skip the record.
  BaseRenderer* renderer;
  float lodFade;
};

typedef dynamic_array<VisibleNode> VisibleNodes;

class IntermediateRenderer;
typedef dynamic_array<IntermediateRenderer*> IntermediateRendererList;
