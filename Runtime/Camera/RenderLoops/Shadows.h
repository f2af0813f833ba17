#pragma once
// What is worked out before a shadow map is drawn: the camera's shadow distance, culling
// planes and stable-fit sphere, the receivers' fade values, cascade splits, the map's size
// and the light-space matrices of cascades, cube faces and spot cones. Main thread only.

#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Geometry/MinMaxBox.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class Light;

struct ShadowCascadeInfo
{
  bool valid = false;
  Matrix4x4f lightToWorld = Matrix4x4f::Identity();
  Matrix4x4f worldToLight = Matrix4x4f::Identity();
  Matrix4x4f projection = Matrix4x4f::Identity();
  Matrix4x4f viewProjection = Matrix4x4f::Identity();
  Matrix4x4f shadowMatrix = Matrix4x4f::Identity();
  Vector3f splitCenter = Vector3f(0, 0, 0);
  float splitRadius = -1e9f;
  float splitNear = 0.0f, splitFar = 0.0f;
  float nearPlane = 0.0f, farPlane = 0.0f;
};

struct ShadowCullPlanes
{
  enum { kMaxPlanes = 10 };
  Plane planes[kMaxPlanes];
  int count = 0;
};

// The quality level's shadow values the maths reads (close fit and one cascade without one).
int GetQualityShadowProjection();
int GetQualityShadowCascades();
int GetQualityShadowResolution();

void SetupShadowCullData(const Camera& camera, const Vector3f& eyePosition, ShadowCullData& data);
float GetCameraShadowDistance(const Camera& camera);
float CalculateShadowSphereOffset(const Camera& camera);
bool CalculateShadowCullSphere(const Camera& camera, Vector3f& center, float& radius);
bool IsObjectInShadowRange(const ShadowCullData& data, const AABB& aabb);
void CalculateShadowFadeParams(const Camera& camera, float strength, Vector4f& fade, Vector4f& fadeCenterAndType);
void PrepareShadowCascades(ShadowCullData& data, const Light& light, Matrix4x4f shadowMatrices[4]);
void CalculateCascadeSplits(float zNear, float zFar, int count, float distances[5], float fractions[5]);
// The light's map size by its screen coverage, resolution level and the device's limits.
int CalculateShadowMapSize(const ShadowCullData& data, const Light& light);
void CalculateLightScreenRect(const Matrix4x4f& worldToClip, const Light& light, const Matrix4x4f& lightMatrix, Rectf& rect);
void CalculateSpotLightCorners(const Light& light, const Matrix4x4f& lightMatrix, Vector3f corners[5]);
void CalculateShadowCullPlanesForLightVector(const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearFactor,
                                             float farFactor, int lightType, const Vector3f& lightVector, const bool skip[6], ShadowCullPlanes& out);
void CalculateShadowCullPlanes(const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearFactor, float farFactor,
                               const Light& light, ShadowCullPlanes& out);
bool CalculateDirectionalCascade(ShadowCullData& data, const Light& light, int cascade, int tileWidth, int tileHeight, const MinMaxBox& casterBounds,
                                 const MinMaxBox& receiverBounds, ShadowCascadeInfo& info);
bool SetupSpotShadowMatrices(ShadowCullData& data, const Light& light, Matrix4x4f& shadowMatrix);
void SetupCubeFaceShadowMatrices(const Vector3f& lightPosition, float range, int face, Matrix4x4f& viewProjection, Vector3f& faceDirection);

// The light's placement without scale: light-to-world.
Matrix4x4f GetLightToWorldNoScale(const Light& light);
// Clip -1..1 to texture 0..1 on all three axes.
Matrix4x4f ShadowTextureBiasMatrix();
// The power-of-two step of the map size: a positive shift halves, a negative one doubles.
int ShiftShadowMapSize(int size, int shift);
// A cascade's centre moved back to whole texels along the light's x and y axes.
Vector3f SnapToShadowTexels(const Vector3f& w, const Vector3f& x, const Vector3f& y, double texelX, double texelY);
