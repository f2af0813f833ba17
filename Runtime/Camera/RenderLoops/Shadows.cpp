/*
 * Turns a camera, a light and the current quality level into the numbers a shadow pass needs.
 * SetupShadowCullData fills a ShadowCullData from the camera, then PrepareShadowCascades adds the
 * resolution shift and the splits for one light. CalculateShadowMapSize and
 * CalculateDirectionalCascade read both sets, so they have to run after those two. The quality
 * projection mode runs through the whole file: 0 fits tightly and culls by plane, while other
 * values also use a sphere around the view. The spot and cube functions work from the light alone
 * and also hand their matrices to the graphics device when there is one.
 */
#include "Runtime/Camera/RenderLoops/Shadows.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
const QualitySetting* CurrentQuality()
{
  QualitySettings* q = GetQualitySettings();
  return q != nullptr ? &q->GetCurrent() : nullptr;
}

// A regular perspective has each far corner on the ray from the eye through its near corner, at
// far/near times the distance. Corners i and i + 4 are such a pair.
bool IsRegularPerspectiveFrustum(const Matrix4x4f& clipToWorld, float ratio, const Vector3f& eye)
{
  Vector3f corners[8];
  CalculateFrustumCorners(clipToWorld, corners);
  for (int i = 0; i < 4; ++i)
  {
    const Vector3f& n = corners[i];
    const Vector3f& f = corners[i + 4];
    const Vector3f predicted = eye + (n - eye) * ratio;
    // Both sides are squared, so 0.01 allows an error of a tenth of the near-to-far edge: an edge
    // 100 long tolerates 10.
    if (SqrMagnitude(predicted - f) > 0.01f * SqrMagnitude(f - n))
      return false;
  }
  return true;
}

// The smallest power of two >= n, for n >= 1.
int NextPowerOfTwo(int n)
{
  // Taking one off first keeps exact powers unchanged: 64 becomes 63, the shifts leave 63, and
  // adding one gives 64 again. 65 becomes 64, fills up to 127 and gives 128.
  unsigned v = unsigned(std::max(n, 1)) - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return int(v + 1);
}

// A pixel count as an int: huge or NaN coverage must not reach the integer conversion.
int ClampedPixels(float v)
{
  // The negated comparison is also true for NaN, which therefore counts as one pixel.
  if (!(v >= 1.0f))
    return 1;
  // The cap is 2^30, a power of two itself, so NextPowerOfTwo returns it without leaving the range
  // of int.
  return v >= 1073741824.0f ? 1073741824 : int(v);
}

// The minimum is tested first, so it also catches the 0 that a very large shift produces. A size
// of 8 with a minimum of 16 and a limit of 1024 gives 16.
int FinishMapSize(int size, int minimum, int limit)
{
  return size < minimum ? minimum : std::min(size, limit);
}

// Callers divide by this value or build a projection from it, so zero is replaced by 1, a
// half-angle of 45 degrees.
float LightSpotCotangent(const Light& light)
{
  const float c = light.GetSpotCotangent();
  return c != 0.0f ? c : 1.0f;
}

// Clip-space outward directions of the six frustum planes.
const Vector3f kPlaneDirections[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                      Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes walked as a cycle: left, bottom, right, top.
const int kSideCycle[4] = {kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumRight, kPlaneFrustumTop};

// Builds the plane through the edge shared by frustum faces i and j that also contains the light's
// direction or position. The third index k only says along which axis the edge runs. For a
// directional light lightVector is a direction, otherwise it is a position.
Plane MakeCasterSilhouettePlane(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearFactor, float farFactor,
                                int lightType, const Vector3f& lightVector, int i, int j, int k)
{
  // The two ends of the edge in clip space. With directions (-1,0,0), (0,-1,0) and (0,0,1) for i,
  // j and k they are (-1,-1,-1) and (-1,-1,1).
  Vector3f points[2] = {kPlaneDirections[i] + kPlaneDirections[j] - kPlaneDirections[k],
                        kPlaneDirections[i] + kPlaneDirections[j] + kPlaneDirections[k]};
  for (Vector3f& p : points)
  {
    // Must be read before p is overwritten with its world position.
    const bool nearEnd = p.z < 0.0f;
    Vector3f world;
    clipToWorld.PerspectiveTransformPoint(p, world);
    // Scaling about the eye slides the corner along its own view ray, which shortens or lengthens
    // the frustum without changing its side planes. A factor of 1 leaves the corner in place.
    p = eye + (world - eye) * (nearEnd ? nearFactor : farFactor);
  }
  // Frustum normals point inward, so their sum tells which way the new plane has to face.
  const Vector3f inside = frustum[i].normal + frustum[j].normal;
  Plane plane;
  if (lightType == kLightDirectional)
  {
    Vector3f normal = NormalizeSafe(Cross(NormalizeSafe(points[1] - points[0]), lightVector));
    if (Dot(normal, inside) < 0.0f)
      normal = -normal;
    plane = Plane(normal, -Dot(normal, points[0]));
  }
  else
  {
    // Here the plane is spanned by the edge and the line from its first end to the light.
    const Vector3f normal = NormalizeSafe(Cross(points[1] - points[0], lightVector - points[0]));
    plane = Plane(normal, -Dot(normal, points[0]));
    if (Dot(normal, inside) < 0.0f)
      plane = Plane(-plane.normal, -plane.distance);
  }
  return plane;
}
}

int GetQualityShadowProjection()
{
  const QualitySetting* q = CurrentQuality();
  return q != nullptr ? q->shadowProjection : 0;
}

int GetQualityShadowCascades()
{
  const QualitySetting* q = CurrentQuality();
  return q != nullptr ? q->shadowCascades : 1;
}

// Used for lights whose own resolution is -1. The fallback level 0 becomes a shift of 3 in
// PrepareShadowCascades, an eighth of the full size.
int GetQualityShadowResolution()
{
  const QualitySetting* q = CurrentQuality();
  return q != nullptr ? q->shadowResolution : 0;
}

Matrix4x4f ShadowTextureBiasMatrix()
{
  Matrix4x4f m = Matrix4x4f::Identity();
  // Gives 0.5 * x + 0.5 * w per axis. The offset scales with w, so it is still one half after the
  // perspective divide and the matrix also suits spot lights.
  m(0, 0) = m(1, 1) = m(2, 2) = 0.5f;
  m(0, 3) = m(1, 3) = m(2, 3) = 0.5f;
  return m;
}

// A matrix that cannot be inverted yields identity, so callers still get usable axes, placed at
// the origin.
Matrix4x4f GetLightToWorldNoScale(const Light& light)
{
  Matrix4x4f out;
  if (!InvertAffineMatrix(light.GetWorldToLocalMatrix(), out))
    out = Matrix4x4f::Identity();
  return out;
}

int ShiftShadowMapSize(int size, int shift)
{
  // Shifting an int by its full width is undefined, so 31 and up give 0 directly. Otherwise 1024
  // with a shift of 2 gives 256.
  if (shift >= 0)
    return shift >= 31 ? 0 : size >> shift;
  // A level above 3: double instead of shifting by a negative count; the limit clamps it.
  for (int s = -shift; s > 0 && size < (1 << 30); --s)
    size <<= 1;
  return size;
}

Vector3f SnapToShadowTexels(const Vector3f& w, const Vector3f& x, const Vector3f& y, double texelX, double texelY)
{
  // A texel of no size would make the modulo NaN: nothing to snap then.
  const double sx = texelX > 0.0 ? std::fmod(double(Dot(w, x)), texelX) : 0.0;
  // The remainder is what the centre has moved past a whole texel: at 10.3 with texels of 0.25 it
  // is 0.05, which leaves 10.25. This expects x and y to be perpendicular unit vectors.
  const double sy = texelY > 0.0 ? std::fmod(double(Dot(w, y)), texelY) : 0.0;
  return w - x * float(sx) - y * float(sy);
}

// The culling planes, the cull sphere and the fade all take the distance from here, so they end at
// the same place.
float GetCameraShadowDistance(const Camera& camera)
{
  const float quality = GetQualityShadowDistance();
  const float far = camera.GetFar();
  return far < quality ? far : quality;
}

// How far ahead of the eye the cull sphere's centre sits, as a fraction of the shadow distance. A
// field of view of 90 degrees gives 0.2, and 180 gives 0. CalculateDirectionalCascade relies on
// the same value.
float CalculateShadowSphereOffset(const Camera& camera)
{
  return 0.4f * std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f);
}

// The sphere always reaches exactly the shadow distance ahead, as k * d + (1 - k) * d = d. With k
// = 0.2 and d = 100 the centre is 20 ahead and the radius 80. In projection mode 0 it returns
// false and leaves both outputs as the caller set them.
bool CalculateShadowCullSphere(const Camera& camera, Vector3f& center, float& radius)
{
  if (GetQualityShadowProjection() == 0)
    return false;
  const float d = GetCameraShadowDistance(camera);
  const float k = CalculateShadowSphereOffset(camera);
  // The camera looks down its negative z axis, hence the minus.
  const Vector3f forward = -NormalizeSafe(camera.GetCameraToWorldMatrix().GetAxisZ());
  center = camera.GetPosition() + forward * (k * d);
  radius = (1.0f - k) * d;
  return true;
}

void SetupShadowCullData(const Camera& camera, const Vector3f& eye, ShadowCullData& data)
{
  data.camera = &camera;
  data.shadowDistance = GetCameraShadowDistance(camera);
  data.eyePosition = eye;
  const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
  data.viewDirection = -NormalizeSafe(cameraToWorld.GetAxisZ());
  data.projectionNear = camera.GetProjectionNear();
  data.projectionFar = camera.GetProjectionFar();
  data.shadowDistanceFraction = data.projectionFar != 0.0f ? data.shadowDistance / data.projectionFar : 0.0f;
  const Rectf rect = camera.GetPixelRect();
  data.viewWidth = rect.width;
  data.viewHeight = rect.height;
  data.worldToClip = camera.GetWorldToClipMatrix();
  InvertGeneralMatrix(data.worldToClip, data.clipToWorld);
  // A near plane of zero has no ratio. The 0 then predicts every far corner at the eye itself,
  // which the test rejects for a normal frustum.
  const float ratio = data.projectionNear != 0.0f ? data.projectionFar / data.projectionNear : 0.0f;
  if (!IsRegularPerspectiveFrustum(data.clipToWorld, ratio, eye))
  {
    // The later maths slides corners along rays from the eye, which a skewed or orthographic
    // matrix does not allow, so the matrix is rebuilt from the camera's plain near and far
    // distances.
    data.worldToClip = camera.GetProjectionMatrixWithNearFar(camera.GetNear(), camera.GetFar()) * camera.GetWorldToCameraMatrix();
    InvertGeneralMatrix(data.worldToClip, data.clipToWorld);
  }
  camera.CalculateFrustumPlanes(data.shadowPlanes, data.worldToClip, data.shadowDistance, data.farPlaneOffset, true);
  std::copy(data.shadowPlanes, data.shadowPlanes + 6, data.planes);
  // The two plane sets differ in the far plane: shadowPlanes ends at the shadow distance, planes
  // at the camera's far distance.
  data.planes[kPlaneFrustumFar].distance = data.farPlaneOffset + camera.GetFar();
  data.farDistance = camera.GetFar();
  data.shadowSphereCenter = Vector3f(0, 0, 0);
  // Stands when no sphere is used. Its square, 1e30, still fits in a float.
  data.shadowSphereRadius = 1e15f;
  data.useShadowSphere = CalculateShadowCullSphere(camera, data.shadowSphereCenter, data.shadowSphereRadius);
  data.shadowSphereRadiusSq = data.shadowSphereRadius * data.shadowSphereRadius;
  std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, data.layerCullDistances);
  data.layerCullSpherical = camera.GetLayerCullSpherical();
}

// Tests only the end of the shadow range, not the side planes: the far plane in tight fit, the
// sphere otherwise.
bool IsObjectInShadowRange(const ShadowCullData& data, const AABB& aabb)
{
  if (!data.useShadowSphere)
    return TestAABBAgainstPlanes(aabb, &data.shadowPlanes[kPlaneFrustumFar], 1);
  // A centre inside the sphere settles it cheaply. The second test measures to the box's nearest
  // point, for boxes that only reach in.
  if (SqrMagnitude(aabb.center - data.shadowSphereCenter) < data.shadowSphereRadiusSq)
    return true;
  return AABBSqrDistance(data.shadowSphereCenter, aabb) < data.shadowSphereRadiusSq;
}

// Receivers can compute distance * fade.z + fade.w, which rises from 0 where the fade begins to 1
// at the edge. The fade takes the last fifth of the shadow distance: with d = r = 100 it begins at
// 80, z is 0.05 and w is -4. The centre's w is 1 for the sphere and 0 for the planar range.
void CalculateShadowFadeParams(const Camera& camera, float strength, Vector4f& fade, Vector4f& fadeCenterAndType)
{
  const float d = GetCameraShadowDistance(camera);
  Vector3f center = camera.GetPosition();
  float r = d;
  const bool stable = CalculateShadowCullSphere(camera, center, r);
  if (r > 0.0f)
  {
    const float t = 0.2f * d;
    const float w0 = r - t;
    fade.x = 1.0f - strength;
    fade.y = camera.GetFar() / d;
    fade.z = 1.0f / (r - w0);
    fade.w = -(fade.z * w0);
  }
  else
    fade = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
  fadeCenterAndType = Vector4f(center.x, center.y, center.z, stable ? 1.0f : 0.0f);
}

// The count must be 1 to 4, as the arrays hold five boundaries. The ends are stored directly, so
// they carry no rounding.
void CalculateCascadeSplits(float zNear, float zFar, int count, float distances[5], float fractions[5])
{
  fractions[0] = 0.0f;
  fractions[count] = 1.0f;
  if (count == 2)
    fractions[1] = 0.33333334f;
  else if (count == 4)
  {
    // The boundaries are 1/15, 3/15 and 7/15, so each cascade is twice as deep as the one before.
    // From 0 to 150 the splits fall at 10, 30 and 70.
    fractions[1] = 0.06666667f;
    fractions[2] = 0.2f;
    fractions[3] = 0.46666667f;
  }
  else
    for (int i = 1; i < count; ++i)
      fractions[i] = float(i) / float(count);
  distances[0] = zNear;
  distances[count] = zFar;
  for (int i = 1; i < count; ++i)
    distances[i] = zNear + (zFar - zNear) * fractions[i];
}

// Run once per light, after SetupShadowCullData, because it reads the camera and the shadow
// distance from data. Level 3 gives a shift of 0, and each level below it halves the map. Only a
// directional light seen by a perspective camera gets more than one cascade.
void PrepareShadowCascades(ShadowCullData& data, const Light& light, Matrix4x4f shadowMatrices[4])
{
  const int level = light.GetShadowSettings().m_Resolution == -1 ? GetQualityShadowResolution() : light.GetShadowSettings().m_Resolution;
  // Levels come from data: far-off ones must not overflow the subtraction.
  data.resolutionShift = int(std::clamp<int64_t>(3 - int64_t(level), -31, 31));
  const float zNear = data.camera != nullptr ? data.camera->GetNear() : 0.0f;
  if (light.GetType() == kLightDirectional && data.camera != nullptr && !data.camera->GetOrthographic())
  {
    data.cascadeCount = std::clamp(GetQualityShadowCascades(), 1, 4);
    CalculateCascadeSplits(zNear, data.shadowDistance, data.cascadeCount, data.splitDistances, data.splitFractions);
  }
  else
  {
    data.cascadeCount = 1;
    data.splitDistances[0] = zNear;
    data.splitDistances[1] = data.shadowDistance;
    data.splitFractions[0] = 0.0f;
    data.splitFractions[1] = 1.0f;
  }
  // The boundaries after the last cascade lie beyond it.
  for (int i = data.cascadeCount + 1; i <= 4; ++i)
  {
    // With one cascade ending at 100 the rest become 110, 121 and 133.1, so no depth within the
    // shadow range falls into an unused cascade.
    data.splitDistances[i] = data.splitDistances[i - 1] * 1.1f;
    data.splitFractions[i] = data.splitFractions[i - 1] * 1.1f;
  }
  // Nothing compares below minus infinity, so a sphere that is not filled in later contains no
  // point.
  const float inf = std::numeric_limits<float>::infinity();
  for (Vector4f& s : data.splitSpheres)
    s = Vector4f(0, 0, 0, -inf);
  for (int i = data.cascadeCount; i < 4; ++i)
    shadowMatrices[i].SetZero();
}

// Corner 0 is the tip and 1 to 4 go round the base, each next to the following one.
// CalculateLightScreenRect builds its side triangles from that order. A range of 10 with a
// cotangent of 2 gives a base reaching 5 to each side.
void CalculateSpotLightCorners(const Light& light, const Matrix4x4f& lightMatrix, Vector3f corners[5])
{
  const Vector3f position = lightMatrix.GetPosition();
  const float range = light.GetRange();
  const float s = range / LightSpotCotangent(light);
  const Vector3f r = lightMatrix.GetAxisX(), u = lightMatrix.GetAxisY(), f = lightMatrix.GetAxisZ();
  const Vector3f far = position + f * range;
  corners[0] = position;
  corners[1] = far - r * s - u * s;
  corners[2] = far + r * s - u * s;
  corners[3] = far + r * s + u * s;
  corners[4] = far - r * s + u * s;
}

// Gives the part of the screen the light's volume can touch, in 0 to 1. The volume is a box for a
// point light and a pyramid for a spot, and its faces are clipped at the near plane before
// projecting, since points behind the eye would project to nonsense.
void CalculateLightScreenRect(const Matrix4x4f& worldToClip, const Light& light, const Matrix4x4f& lightMatrix, Rectf& rect)
{
  if (light.GetType() == kLightDirectional)
  {
    rect = Rectf(0, 0, 1, 1);
    return;
  }
  Vector3f vertices[24];
  uint8_t counts[6];
  int polygons = 0;
  if (light.GetType() == kLightPoint)
  {
    const Vector3f c = lightMatrix.GetPosition();
    const float r = light.GetRange();
    Vector3f box[8];
    MinMaxBox(c - Vector3f(r, r, r), c + Vector3f(r, r, r)).GetCorners(box);
    // The six faces of the corner order: min-z (0-3), max-z (4-7) and the four sides.
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& face : faces)
    {
      for (int i = 0; i < 4; ++i)
        vertices[polygons * 4 + i] = box[face[i]];
      counts[polygons++] = 4;
    }
  }
  else
  {
    Vector3f c[5];
    CalculateSpotLightCorners(light, lightMatrix, c);
    int n = 0;
    for (int i = 1; i <= 4; ++i)
      vertices[n++] = c[i];
    counts[polygons++] = 4;
    for (int i = 1; i <= 4; ++i)
    {
      vertices[n++] = c[0];
      vertices[n++] = c[i];
      vertices[n++] = c[i == 4 ? 1 : i + 1];
      counts[polygons++] = 3;
    }
  }
  Plane nearPlane;
  ExtractNearPlaneFromMatrix(worldToClip, nearPlane);
  // Subtracting the absolute value lowers the distance whatever its sign, which moves the plane
  // slightly into the view: -0.3 becomes -0.30003.
  nearPlane.distance -= std::fabs(nearPlane.distance) * 0.0001f;
  MinMaxBox bounds;
  CalculateProjectedPolygonBounds(vertices, counts, polygons, nearPlane, worldToClip, bounds);
  if (!bounds.IsValid())
  {
    rect = Rectf(0, 0, 0, 0);
    return;
  }
  // Bounds entirely off screen cross over here: 1.5 to 2 becomes 1.5 to 1, and the negative width
  // is raised to zero below.
  const float minX = std::max(bounds.min.x, -1.0f), maxX = std::min(bounds.max.x, 1.0f);
  const float minY = std::max(bounds.min.y, -1.0f), maxY = std::min(bounds.max.y, 1.0f);
  rect = Rectf((minX + 1) * 0.5f, (minY + 1) * 0.5f, std::max(maxX - minX, 0.0f) * 0.5f, std::max(maxY - minY, 0.0f) * 0.5f);
}

// Needs the view data from SetupShadowCullData and the shift from PrepareShadowCascades.
int CalculateShadowMapSize(const ShadowCullData& data, const Light& light)
{
  const bool plentiful = gGraphicsCaps.videoMemoryMB >= 480.0f;
  const int shift = data.resolutionShift;
  const int type = light.GetType();
  if (type == kLightPoint || type == kLightSpot)
  {
    Rectf rect;
    CalculateLightScreenRect(data.worldToClip, light, GetLightToWorldNoScale(light), rect);
    const float v = std::max(rect.width * data.viewWidth, rect.height * data.viewHeight);
    if (type == kLightPoint)
    {
      const int limit = std::min(plentiful ? 1024 : 512, gGraphicsCaps.maxCubeMapSize);
      // A point light covering 300 pixels rounds up to 512, and a shift of 1 makes it 256. The
      // limit applies to one cube face.
      return FinishMapSize(ShiftShadowMapSize(NextPowerOfTwo(ClampedPixels(v)), shift), 16, limit);
    }
    const int limit = std::min(plentiful ? 2048 : 1024, gGraphicsCaps.maxRenderTextureSize);
    // Spots get twice the covered pixels: 300 becomes 600, then 1024, and 512 after a shift of 1.
    return FinishMapSize(ShiftShadowMapSize(NextPowerOfTwo(ClampedPixels(2.0f * v)), shift), 16, limit);
  }
  if (type == kLightDirectional)
  {
    const int limit = std::min(plentiful ? 4096 : 2048, gGraphicsCaps.maxRenderTextureSize);
    // A directional light has no screen bounds, so the larger view side decides. 1920 * 3.8 = 7296
    // rounds up to 8192, and a shift of 1 brings it to 4096.
    const float m = float(ClampedPixels(std::max(data.viewWidth, data.viewHeight)));
    return FinishMapSize(ShiftShadowMapSize(NextPowerOfTwo(ClampedPixels(3.8f * m)), shift), 32, limit);
  }
  return 128;
}

// Bounds the space where a caster can still throw a shadow into the frustum. Faces the light
// leaves through are kept, faces it enters through are dropped because casters may stand beyond
// them, and the gap is closed with planes through the silhouette edges. Stopping at the full array
// only loosens the bounds, as fewer planes reject fewer casters.
void CalculateShadowCullPlanesForLightVector(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearFactor,
                                             float farFactor, int lightType, const Vector3f& L, const bool skip[6], ShadowCullPlanes& out)
{
  out.count = 0;
  bool lit[6], usable[6];
  for (int i = 0; i < 6; ++i)
  {
    Plane p = frustum[i];
    usable[i] = true;
    if (lightType == kLightDirectional)
      lit[i] = Dot(p.normal, L) < 0.0f;
    else
    {
      lit[i] = false;
      // The signed distance from face to light, positive on the inner side. Within 0.01 of the
      // face the light counts as lit but gives no silhouette plane, since that plane would nearly
      // coincide with the face.
      const float e = Dot(p.normal, L) + p.distance;
      if (e > -0.01f)
      {
        lit[i] = true;
        if (e < 0.01f)
          usable[i] = false;
        if (e < 0.0f)
          p.distance += -e;   // the light lies on the moved plane
      }
    }
    if (lit[i] && !skip[i])
    {
      out.planes[out.count++] = p;
      if (out.count == ShadowCullPlanes::kMaxPlanes)
        return;
    }
  }
  // Returns true once the array is full, which ends the search in the loops below.
  auto add = [&](int i, int j, int k) {
    out.planes[out.count++] = MakeCasterSilhouettePlane(frustum, clipToWorld, eye, nearFactor, farFactor, lightType, L, i, j, k);
    return out.count == ShadowCullPlanes::kMaxPlanes;
  };
  // An edge between a lit and an unlit side lies on the silhouette as the light sees it. Passing
  // the far direction as the third index makes its ends the near and far corners.
  for (int c = 0; c < 4; ++c)
  {
    const int i = kSideCycle[c], j = kSideCycle[(c + 1) % 4];
    if (!skip[i] && lit[i] != lit[j] && usable[i] && usable[j] && add(i, j, kPlaneFrustumFar))
      return;
  }
  for (int i : {int(kPlaneFrustumNear), int(kPlaneFrustumFar)})
  {
    if (skip[i])
      continue;
    for (int c = 0; c < 4; ++c)
    {
      // Here the edge lies on the near or far face, and the next side in the cycle supplies the
      // axis it runs along.
      const int j = kSideCycle[c], k = kSideCycle[(c + 1) % 4];
      if (lit[i] != lit[j] && usable[i] && usable[j] && add(i, j, k))
        return;
    }
  }
}

void CalculateShadowCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearFactor, float farFactor,
                               const Light& light, ShadowCullPlanes& out)
{
  const bool skip[6] = {};
  const Vector3f L = light.GetType() == kLightDirectional ? light.GetForward() : light.GetWorldPosition();
  CalculateShadowCullPlanesForLightVector(frustum, clipToWorld, eye, nearFactor, farFactor, light.GetType(), L, skip, out);
}

// Places one cascade's orthographic light camera: slice the view, measure the slice along the
// light's axes, take depth from the casters and receivers, then snap. It needs a camera in data
// and the splits from PrepareShadowCascades. False means there is nothing to draw.
bool CalculateDirectionalCascade(ShadowCullData& data, const Light& light, int cascade, int tileWidth, int tileHeight, const MinMaxBox& casterBounds,
                                 const MinMaxBox& receiverBounds, ShadowCascadeInfo& info)
{
  const Camera& camera = *data.camera;
  const int projectionMode = GetQualityShadowProjection();
  Matrix4x4f frustumSource = data.clipToWorld;
  float q = 1.0f;
  if (projectionMode == 1)
  {
    static Matrix4x4f s_InverseProjection;
    // Inverting the projection alone gives corners in view space, so the slice's sphere does not
    // change size as the camera moves or turns.
    InvertGeneralMatrix(camera.GetProjectionMatrixWithNearFar(data.projectionNear, data.projectionFar), s_InverseProjection);
    frustumSource = s_InverseProjection;
    const Vector4f h = frustumSource.MultiplyVector4(Vector4f(1, 1, 1, 1));
    const Vector3f c = std::fabs(h.w) <= 1e-7f ? Vector3f(0, 0, 0) : Vector3f(h.x / h.w, h.y / h.w, h.z / h.w);
    const float a = Magnitude(c) / data.projectionFar;
    const float k = CalculateShadowSphereOffset(camera);
    const float a2 = a * a;
    // The positive root of the equation for where the ray through the frustum's corner leaves the
    // cull sphere, as a fraction of the shadow distance. A square 60 degree view gives about 0.71,
    // so a distance of 100 is sliced to a depth of 71.
    q = a2 > 0.0f ? (std::sqrt(a2 * (1 - k) * (1 - k) - a2 * k * k + k * k) + k) / a2 : 1.0f;
  }
  const float range = data.projectionFar - data.projectionNear;
  // Expresses the shadow's end as a fraction of the near-to-far range: near 1, far 1001 and a
  // distance of 101 give 0.1 when q is 1.
  const float t = range != 0.0f ? (q * data.shadowDistance - data.projectionNear) / range : 0.0f;
  if (!(t > 0.00001f))
    return false;
  Vector3f corners[8], slice[8];
  CalculateFrustumCorners(frustumSource, corners);
  const float fa = t * data.splitFractions[cascade], fb = t * data.splitFractions[cascade + 1];
  info.splitNear = range * fa + data.projectionNear;
  info.splitFar = range * fb + data.projectionNear;
  SliceFrustumCorners(corners, fa, fb, slice);

  const Matrix4x4f lightMatrix = GetLightToWorldNoScale(light);
  const Vector3f x = NormalizeSafe(lightMatrix.GetAxisX()), y = NormalizeSafe(lightMatrix.GetAxisY()), z = NormalizeSafe(lightMatrix.GetAxisZ());
  const float R = Magnitude(casterBounds.max - casterBounds.min) * 0.5f;
  // A provisional origin for measuring. 1.2 times the half diagonal puts it behind the whole
  // caster box, whichever way the light points.
  const Vector3f position = casterBounds.GetCenter() - z * (R * 1.2f);
  info.lightToWorld.SetBasisAndPosition(position, x, y, z);

  Vector3f boxCorners[8];
  // Receivers count too, so the depth range covers both what casts and what is shadowed.
  MinMaxBoxUnion(casterBounds, receiverBounds).GetCorners(boxCorners);
  float zMin = std::numeric_limits<float>::infinity(), zMax = -zMin;
  for (const Vector3f& c : boxCorners)
  {
    const float d = Dot(c - position, z);
    zMin = std::min(zMin, d);
    zMax = std::max(zMax, d);
  }
  const float zc = (zMin + zMax) * 0.5f, zh = (zMax - zMin) * 0.5f;

  float minX, maxX, minY, maxY;
  auto boundsOf = [&](const Vector3f* points, int count, float& x0, float& x1, float& y0, float& y1) {
    x0 = y0 = std::numeric_limits<float>::infinity();
    x1 = y1 = -x0;
    for (int i = 0; i < count; ++i)
    {
      const float px = Dot(points[i] - position, x), py = Dot(points[i] - position, y);
      x0 = std::min(x0, px);
      x1 = std::max(x1, px);
      y0 = std::min(y0, py);
      y1 = std::max(y1, py);
    }
  };
  if (projectionMode == 0)
  {
    // Only the part of the slice where receivers are can show a shadow: fit around that.
    Vector3fArray points;
    ClipFrustumAgainstBox(slice, receiverBounds, z, points);
    if (!points.empty())
      boundsOf(points.data(), int(points.size()), minX, maxX, minY, maxY);
    // A slice that only grazes the receivers leaves no area to draw into either.
    if (points.empty() || !(minX < maxX) || !(minY < maxY))
    {
      info.lightToWorld = Matrix4x4f::Identity();
      info.projection.MakeOrtho(-1, 1, -1, 1, 0.1f, 10);
      return false;
    }
  }
  else if (projectionMode == 1)
  {
    Vector3f center;
    float r = 0.0f;
    CalculateBoundingSphereFromCorners(slice, center, r);
    // The centre is still in view space here, so its z is a depth. The next line takes it to world
    // space for the light's axes.
    info.splitFar = std::min(std::fabs(center.z) + r, data.shadowDistance);
    info.splitCenter = camera.GetCameraToWorldMatrix().MultiplyPoint3(center);
    info.splitRadius = r;
    const float cx = Dot(info.splitCenter - position, x), cy = Dot(info.splitCenter - position, y);
    // A square of the sphere's size keeps the texel size steady while the camera turns.
    minX = cx - r;
    maxX = cx + r;
    minY = cy - r;
    maxY = cy + r;
  }
  else
    boundsOf(slice, 8, minX, maxX, minY, maxY);

  // Snap the centre to whole texels, so the map does not crawl as the camera moves.
  const Vector3f w = position + x * ((minX + maxX) * 0.5f) + y * ((minY + maxY) * 0.5f) + z * zc;
  const float ex = maxX - minX, ey = maxY - minY;
  const double texelX = double(ex) / double(std::max(tileWidth, 1)), texelY = double(ey) / double(std::max(tileHeight, 1));
  // Backing off 1.1 half depths puts the near plane of 0.1 exactly at the front of the range and
  // leaves a tenth spare at the back. With a half depth of 50 the light moves back 55 and the
  // planes are at 5 and 110.
  const Vector3f snapped = SnapToShadowTexels(w, x, y, texelX, texelY) - z * (zh * 1.1f);
  info.lightToWorld.SetBasisAndPosition(snapped, x, y, z);
  info.nearPlane = zh * 0.1f;
  info.farPlane = zh * 2.2f;
  info.projection.MakeOrtho(-ex * 0.5f, ex * 0.5f, -ey * 0.5f, ey * 0.5f, info.nearPlane, info.farPlane);
  // The projection looks down negative z, so the z axis is negated before inverting. worldToLight
  // is therefore not the plain inverse of lightToWorld.
  Matrix4x4f flipped = info.lightToWorld;
  flipped[8] = -flipped[8];
  flipped[9] = -flipped[9];
  flipped[10] = -flipped[10];
  InvertAffineMatrix(flipped, info.worldToLight);
  info.viewProjection = info.projection * info.worldToLight;
  info.shadowMatrix = ShadowTextureBiasMatrix() * info.viewProjection;
  return true;
}

bool SetupSpotShadowMatrices(ShadowCullData&, const Light& light, Matrix4x4f& shadowMatrix)
{
  Matrix4x4f flip;
  flip.MakeScale(Vector3f(1, 1, -1));
  const Matrix4x4f view = flip * light.GetWorldToLocalMatrix();
  // The near plane is 4% of the range: 0.4 for a range of 10.
  const float zNear = 0.04f * light.GetRange(), zFar = light.GetRange();
  Matrix4x4f projection;
  projection.SetPerspectiveCotan(LightSpotCotangent(light), zNear, zFar);
  // Without a device only the binding is skipped; the matrix and the projection parameters are
  // still produced.
  if (HasGfxDevice())
  {
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection, true);
    device.SetViewMatrix(view);
    SetBuiltinShadowVector("zentu_LightShadowBias", Vector4f(light.GetShadowSettings().m_Bias, 0, 0, 0));
  }
  shadowMatrix = ShadowTextureBiasMatrix() * projection * view;
  SetShadowProjectionParams(zNear, zFar);
  return true;
}

void SetupCubeFaceShadowMatrices(const Vector3f& lightPosition, float range, int face, Matrix4x4f& viewProjection, Vector3f& faceDirection)
{
  // Each row holds the face's direction and then the view's x, y and z axes. The last is the
  // direction negated, as the view looks down negative z.
  static const float kFaces[6][4][3] = {
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  Matrix4x4f rotation = Matrix4x4f::Identity();
  faceDirection = Vector3f(0, 0, 0);
  // An index outside 0 to 5 leaves the rotation at identity and the direction at zero.
  if (face >= 0 && face < 6)
  {
    const auto& f = kFaces[face];
    faceDirection = Vector3f(f[0][0], f[0][1], f[0][2]);
    rotation.SetBasisTransposed(Vector3f(f[1][0], f[1][1], f[1][2]), Vector3f(f[2][0], f[2][1], f[2][2]), Vector3f(f[3][0], f[3][1], f[3][2]));
  }
  Matrix4x4f translation;
  translation.MakeTranslation(-lightPosition);
  const Matrix4x4f view = rotation * translation;
  // The near plane is at most 0.01 and shrinks with short ranges: a range of 0.5 gives 0.005. The
  // far plane lies 1% past the range, so its edge is not clipped.
  const float zNear = std::min(0.01f * range, 0.01f), zFar = range * 1.01f;
  Matrix4x4f projection;
  // Six square 90 degree views meet edge to edge and cover every direction.
  projection.MakePerspective(90.0f, 1.0f, zNear, zFar);
  if (HasGfxDevice())
  {
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection, true);
    device.SetViewMatrix(view);
  }
  viewProjection = projection * view;
  SetShadowProjectionParams(zNear, zFar);
}
