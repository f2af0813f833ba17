/*
 * Checks cameras against answers worked out separately: a double-precision projection model, fresh
 * matrix inverses, tables of expected results and a record of device calls. The conversion tests
 * turn a CameraCase row into a live camera through Make and feed the same row to
 * ReferenceScreenPoint, so both sides share the inputs but not the arithmetic. The other tests
 * change one camera step by step or make a new one per table row. Cameras stay alive until the
 * fixture's TearDown, while managers made inside a test leave their slot before they are deleted.
 */
#include "CameraTestSupport.h"
#include <algorithm>
#include <string>
#include <vector>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/Lighting/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Support/LogCapture.h"

namespace
{
struct CameraCase
{
  const char* name;
  Vector3f position;
  Vector3f lookAt;
  bool orthographic;
  // The full vertical angle in degrees for a perspective camera, or half the visible height in
  // world units for an orthographic one.
  float fovOrSize;
  // A fraction of the target: 0.25, 0.1, 0.5, 0.6 on the 640 x 480 window is the pixel rectangle
  // 160, 48, 320, 288.
  Rectf viewport;
  int targetWidth;    // 0: the 640 x 480 window
  int targetHeight;
};

// The order matters for the last row, which the texture target test picks by index 3.
const CameraCase kCameraCases[] = {
  {"perspective", Vector3f(0, 3, -8), Vector3f(0, 0, 0), false, 60.0f, Rectf(0, 0, 1, 1), 0, 0},
  {"orthographic", Vector3f(2, 1, -10), Vector3f(2, 1, 0), true, 5.0f, Rectf(0, 0, 1, 1), 0, 0},
  {"sub-viewport", Vector3f(1, 2, 3), Vector3f(4, 0, 10), false, 45.0f, Rectf(0.25f, 0.1f, 0.5f, 0.6f), 0, 0},
  {"texture target", Vector3f(-3, 0.5f, -4), Vector3f(0, 0, 2), false, 70.0f, Rectf(0, 0, 0.5f, 1), 256, 128},
};

// Unit axes in world space.
struct Basis
{
  double right[3], up[3], forward[3];
};

// The camera's axes from its rotation, in double precision.
Basis BasisOf(const Quaternionf& q)
{
  // The rows below are the columns of the rotation matrix and hold only for a unit quaternion. The
  // identity gives right 1, 0, 0, up 0, 1, 0 and forward 0, 0, 1.
  double x = q.x, y = q.y, z = q.z, w = q.w;
  Basis b;
  double r[3] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
  double u[3] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
  double f[3] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
  for (int i = 0; i < 3; ++i)
  {
    b.right[i] = r[i];
    b.up[i] = u[i];
    b.forward[i] = f[i];
  }
  return b;
}

// Where the reference model puts a world point on the screen.
void ReferenceScreenPoint(const CameraCase& c, const Quaternionf& rotation, const Vector3f& point, double out[3])
{
  Basis b = BasisOf(rotation);
  double d[3] = {double(point.x) - c.position.x, double(point.y) - c.position.y, double(point.z) - c.position.z};
  auto dot = [&](const double* a) { return a[0] * d[0] + a[1] * d[1] + a[2] * d[2]; };
  // Projecting the offset from the camera onto its axes gives camera space with positive z in
  // front.
  double xc = dot(b.right), yc = dot(b.up), zc = dot(b.forward);
  double tw = c.targetWidth != 0 ? c.targetWidth : 640.0, th = c.targetHeight != 0 ? c.targetHeight : 480.0;
  // Pixel edges are rounded to the nearest whole number with halves going up, but the aspect below
  // uses the unrounded sizes.
  double vx = std::floor(c.viewport.x * tw + 0.5), vy = std::floor(c.viewport.y * th + 0.5);
  double vw = std::floor(c.viewport.width * tw + 0.5), vh = std::floor(c.viewport.height * th + 0.5);
  double aspect = (c.viewport.width * tw) / (c.viewport.height * th);
  double nx, ny;
  if (c.orthographic)
  {
    nx = xc / (c.fovOrSize * aspect);
    ny = yc / c.fovOrSize;
  }
  else
  {
    // The cotangent of half the angle scales height to the -1 to 1 range: about 1.732 for 60
    // degrees. Width is divided by the aspect as well.
    double cot = 1.0 / std::tan(c.fovOrSize * 0.5 * 3.14159265358979323846 / 180.0);
    // The division by zc needs a point in front of the camera; a point in the camera's own plane
    // has no answer here.
    nx = xc * cot / aspect / zc;
    ny = yc * cot / zc;
  }
  // Maps -1 to 1 onto the viewport's pixels. A point on the axis of the sub-viewport camera has nx
  // = ny = 0 and lands on 0.5 * 320 + 160 = 320 and 0.5 * 288 + 48 = 192. The third value is the
  // distance along the forward axis in world units, not a depth buffer value.
  out[0] = (nx + 1) * 0.5 * vw + vx;
  out[1] = (ny + 1) * 0.5 * vh + vy;
  out[2] = zc;
}

class CameraConversionTest : public CameraFixture
{
protected:
  void TearDown() override
  {
    // The base class destroys the cameras first, so no camera is left pointing at a texture when
    // the textures are deleted.
    CameraFixture::TearDown();
    for (Texture2D* t : textures)
      DeleteObject(t);
  }

  Camera* Make(const CameraCase& c)
  {
    Camera* camera = MakeCamera(c.name, c.position, c.lookAt);
    if (c.targetWidth != 0)
    {
      Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
      texture->Reset();
      EXPECT_TRUE(texture->InitTexture(c.targetWidth, c.targetHeight, kTexFormatRGBA32, 0, 1));
      // The fixture's made list holds only game objects, so the texture needs a list of its own to
      // be freed.
      textures.push_back(texture);
      camera->SetTargetTexture(texture);
    }
    camera->SetOrthographic(c.orthographic);
    // Only the setter that belongs to the chosen projection is called; the other lens value keeps
    // its default.
    if (c.orthographic)
      camera->SetOrthographicSize(c.fovOrSize);
    else
      camera->SetFov(c.fovOrSize);
    camera->SetNormalizedViewportRect(c.viewport);
    return camera;
  }

  std::vector<Texture2D*> textures;
};
}

TEST_F(CameraConversionTest, WorldToScreenMatchesADoublePrecisionModel)
{
  // A fixed seed gives the same sequence of points on each run with the same library.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-4.0f, 4.0f);
  for (const CameraCase& c : kCameraCases)
  {
    Camera* camera = Make(c);
    // Read back from the transform, so the model works with the rotation the camera really has and
    // small errors in LookRotation do not count against the conversion.
    Quaternionf rotation = TransformOf(camera->GetGameObject())->GetRotation();
    Basis b = BasisOf(rotation);
    for (int i = 0; i < 50; ++i)
    {
      // Points 2 to 40 units in front, off axis.
      float depth = 2.0f + float(i) * 0.75f;
      // The random part is at most 1 on each axis, so at most about 1.73 long. Even the nearest
      // point, at depth 2, therefore stays in front of the camera, as the model's division
      // requires.
      Vector3f p = c.position + Vector3f(float(b.forward[0]), float(b.forward[1]), float(b.forward[2])) * depth +
                   Vector3f(spread(random), spread(random), spread(random)) * 0.25f;
      double expected[3];
      ReferenceScreenPoint(c, rotation, p, expected);
      bool ok = false;
      Vector3f screen = camera->WorldToScreenPoint(p, &ok);
      ASSERT_TRUE(ok) << c.name;
      EXPECT_NEAR(screen.x, expected[0], 0.02) << c.name << " point " << i;
      EXPECT_NEAR(screen.y, expected[1], 0.02) << c.name << " point " << i;
      EXPECT_NEAR(screen.z, expected[2], 1e-3) << c.name << " point " << i;

      // And back: the screen point at its distance is the world point again.
      Vector3f back = camera->ScreenToWorldPoint(screen);
      // The tolerance grows with depth because in perspective the same screen error covers more
      // world space farther away: 0.004 units at depth 2, about 0.078 at 38.75.
      EXPECT_NEAR(back.x, p.x, 2e-3 * depth) << c.name;
      EXPECT_NEAR(back.y, p.y, 2e-3 * depth) << c.name;
      EXPECT_NEAR(back.z, p.z, 2e-3 * depth) << c.name;

      // Going through viewport space must end on the same pixel as the direct conversion.
      Vector3f viewport = camera->WorldToViewportPoint(p);
      Vector3f again = camera->ViewportToScreenPoint(viewport);
      EXPECT_NEAR(again.x, screen.x, 1e-2) << c.name;
      EXPECT_NEAR(again.y, screen.y, 1e-2) << c.name;
    }
    // A ray through the screen point runs through the world point.
    Vector3f target = c.lookAt;
    // The look-at point lies on the camera's axis, so this is the centre of the viewport, for
    // example 320, 240 for the first row.
    Vector3f s = camera->WorldToScreenPoint(target);
    Ray ray = camera->ScreenPointToRay(Vector2f(s.x, s.y));
    Vector3f toTarget = target - ray.origin;
    // Taking away the part along the ray leaves the perpendicular offset, whose length is the
    // distance from the ray to the point. This needs a direction of unit length.
    Vector3f off = toTarget - ray.direction * Dot(toTarget, ray.direction);
    EXPECT_LT(Magnitude(off), 0.01f) << c.name;
  }
}

TEST_F(CameraConversionTest, TextureTargetMeasuresAgainstTheTextureNotTheWindow)
{
  Camera* camera = Make(kCameraCases[3]);
  // Half of the 256 pixel width and the full height of 128. The same rectangle must come back
  // after the window has changed size.
  EXPECT_EQ(camera->GetPixelRect(), Rectf(0, 0, 128, 128));
  renderManager->SetWindowRect(Rectf(0, 0, 1920, 1080));
  EXPECT_EQ(camera->GetPixelRect(), Rectf(0, 0, 128, 128));
  // Having a target texture is what puts the camera in the offscreen list, and it must not appear
  // in the onscreen list too.
  EXPECT_EQ(renderManager->GetOffscreenCameras(), std::vector<int>{camera->GetInstanceID()});
  EXPECT_TRUE(renderManager->GetOnscreenCameras().empty());
}

TEST_F(CameraFixture, ScreenPointAtZeroDistanceIsTheCameraPosition)
{
  Camera* camera = MakeCamera("eye", Vector3f(1, 2, 3), Vector3f(0, 0, 0));
  // In perspective the lines through all pixels meet at the eye, so at distance 0 the choice of
  // pixel makes no difference.
  Vector3f p = camera->ScreenToWorldPoint(Vector3f(100, 50, 0));
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
}

// The camera keeps its inverses between asks: each change of its view or projection
// must show in the next answer, as a fresh inverse of the matrices now in force.
TEST_F(CameraFixture, InversesFollowEveryChangeOfTheCamera)
{
  Camera* camera = MakeCamera("eye", Vector3f(1, 2, -6), Vector3f(0, 0, 0));
  Transform* transform = TransformOf(camera->GetGameObject());
  // A view set by hand: turned away from the transform's rotation, at its position (the
  // screen conversions measure depth from the transform).
  auto explicitView = [&] {
    Matrix4x4f flip, view;
    // Camera space looks down negative z while the transform looks down positive z, so the inverse
    // of the transform is followed by a flip of z.
    flip.MakeScale(Vector3f(1, 1, -1));
    Quaternionf turn;
    // The four numbers are only roughly of unit length (their squares add up to 0.9909), so they
    // are normalized before use.
    NormalizeQuaternionOrIdentity(turn, Quaternionf(0.2f, 0.1f, 0.0f, 0.97f));
    view.MakeInverseTR(transform->GetPosition(), turn);
    return flip * view;
  };
  struct Step
  {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on each other. The view reset, for instance, must return to the moved and
  // turned transform, with the orthographic projection still on.
  const Step steps[] = {
    {"as made", [] {}},
    {"moved", [&] { transform->SetPosition(Vector3f(5, -1, 2)); }},
    {"turned", [&] { transform->SetRotation(Quaternionf(0.0f, 0.38f, 0.0f, 0.92f)); }},
    {"narrower", [&] { camera->SetFov(30.0f); }},
    {"orthographic", [&] { camera->SetOrthographic(true); }},
    {"explicit view", [&] { camera->SetWorldToCameraMatrix(explicitView()); }},
    {"view reset", [&] { camera->ResetWorldToCameraMatrix(); }},
  };
  for (const Step& step : steps)
  {
    step.change();
    Matrix4x4f expected;
    // The expected inverse is computed anew from the current view matrix. The comparison below is
    // exact, so it holds only while the camera gets its inverse through the same arithmetic; a
    // different inversion method could fail by rounding alone.
    ASSERT_TRUE(InvertGeneralMatrix(camera->GetWorldToCameraMatrix(), expected)) << step.name;
    const Matrix4x4f inverse = camera->GetCameraToWorldMatrix();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(inverse.m_Data[i], expected.m_Data[i]) << step.name << " element " << i;
    // And the clip space inverse: a point in front goes to the screen and back.
    const Vector3f point = camera->GetPosition() - inverse.GetAxisZ() * 7.0f + inverse.GetAxisX() * 0.5f;
    // The test point is 7 units in front, hence the minus on the z axis, and half a unit to the
    // side, so that an error in x cannot hide on the axis.
    bool ok = false;
    const Vector3f screen = camera->WorldToScreenPoint(point, &ok);
    ASSERT_TRUE(ok) << step.name;
    const Vector3f back = camera->ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, point.x, 2e-2) << step.name;
    EXPECT_NEAR(back.y, point.y, 2e-2) << step.name;
    EXPECT_NEAR(back.z, point.z, 2e-2) << step.name;
  }
}

TEST_F(CameraFixture, DefaultsOfANewCamera)
{
  // Position and look-at are the same, which leaves the camera unrotated.
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  ColorRGBAf bg = camera->GetBackgroundColor();
  EXPECT_FLOAT_EQ(bg.r, 49.0f / 255.0f);
  EXPECT_FLOAT_EQ(bg.g, 77.0f / 255.0f);
  EXPECT_FLOAT_EQ(bg.b, 121.0f / 255.0f);
  EXPECT_FLOAT_EQ(bg.a, 5.0f / 255.0f);
  EXPECT_FLOAT_EQ(camera->GetNear(), 0.3f);
  EXPECT_FLOAT_EQ(camera->GetFar(), 1000.0f);
  EXPECT_FLOAT_EQ(camera->GetFov(), 60.0f);
  EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 100.0f);
  EXPECT_EQ(camera->GetClearFlags(), 1);
  EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFFFFu);
  EXPECT_EQ(camera->GetRenderingPathSetting(), -1);
  // The aspect follows the window's pixel rectangle.
  EXPECT_FLOAT_EQ(camera->GetAspect(), 640.0f / 480.0f);
  // An exact check: reserving a different number of nodes fails here even if nothing else changes.
  EXPECT_EQ(camera->GetVisibleNodes().capacity(), 200u);
}

TEST_F(CameraFixture, ValidToRenderTable)
{
  struct Case
  {
    const char* what;
    std::function<void(Camera&)> change;
    bool valid;
  };
  // Viewports are x, y, width, height with the target spanning 0 to 1. One that starts at x = 1 or
  // ends at x = 0 only touches the edge and counts as outside, while -0.5 to 0.5 by 0.5 to 1.5
  // still overlaps and is valid. A near distance of 0 is refused for perspective but accepted for
  // orthographic.
  const Case cases[] = {
    {"default", [](Camera&) {}, true},
    {"near equals far", [](Camera& c) { c.SetNear(5); c.SetFar(5); }, false},
    {"zero field of view", [](Camera& c) { c.SetFov(0); }, false},
    {"zero near, perspective", [](Camera& c) { c.SetNear(0); }, false},
    {"zero near, orthographic", [](Camera& c) { c.SetNear(0); c.SetOrthographic(true); }, true},
    {"zero orthographic size", [](Camera& c) { c.SetOrthographic(true); c.SetOrthographicSize(0); }, false},
    {"viewport right of the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(1, 0, 1, 1)); }, false},
    {"viewport left of the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(-1, 0, 1, 1)); }, false},
    {"viewport above the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, 1, 1, 1)); }, false},
    {"empty viewport", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, 0, 0, 1)); }, false},
    {"partly outside", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(-0.5f, 0.5f, 1, 1)); }, true},
  };
  for (const Case& c : cases)
  {
    // A new camera for each row, so one row's change cannot affect the next.
    Camera* camera = MakeCamera(c.what, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    c.change(*camera);
    EXPECT_EQ(camera->IsValidToRender(), c.valid) << c.what;
  }
}

TEST_F(CameraFixture, ScriptSetMatricesStayUntilReset)
{
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  Matrix4x4f custom;
  custom.MakePerspective(30.0f, 2.0f, 1.0f, 50.0f);
  camera->SetProjectionMatrix(custom);
  // Must not disturb the custom matrix now, but the value is kept: the matrix expected after the
  // reset is built with 90 degrees.
  camera->SetFov(90.0f);
  EXPECT_EQ(camera->GetProjectionMatrix().Get(0, 0), custom.Get(0, 0));
  // The camera was never given 1 and 50 as distances, so they can only come from the matrix
  // itself.
  EXPECT_NEAR(camera->GetProjectionNear(), 1.0f, 1e-4);
  EXPECT_NEAR(camera->GetProjectionFar(), 50.0f, 1e-2);

  // A matrix without a near plane keeps the distances found before, not NaN.
  Matrix4x4f flat;
  // Only the x and y scales are set. With the z and w rows at zero, solving for a plane distance
  // would come down to 0 / 0.
  flat.SetZero();
  flat.Get(0, 0) = flat.Get(1, 1) = 1.0f;
  camera->SetProjectionMatrix(flat);
  EXPECT_NEAR(camera->GetProjectionNear(), 1.0f, 1e-4);
  EXPECT_NEAR(camera->GetProjectionFar(), 50.0f, 1e-2);

  camera->ResetProjectionMatrix();
  Matrix4x4f expected;
  expected.MakePerspective(90.0f, camera->GetAspect(), 0.3f, 1000.0f);
  EXPECT_FLOAT_EQ(camera->GetProjectionMatrix().Get(0, 0), expected.Get(0, 0));
  EXPECT_FLOAT_EQ(camera->GetProjectionNear(), 0.3f);
}

TEST_F(CameraFixture, ExplicitAspectIgnoresWindowChangesUntilReset)
{
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  camera->SetAspect(2.0f);
  // A square window would give 1, but the explicit 2 must win. After the reset the aspect is 100 /
  // 100 = 1 and then follows the next window to 300 / 100 = 3.
  renderManager->SetWindowRect(Rectf(0, 0, 100, 100));
  EXPECT_FLOAT_EQ(camera->GetAspect(), 2.0f);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
  renderManager->SetWindowRect(Rectf(0, 0, 300, 100));
  EXPECT_FLOAT_EQ(camera->GetAspect(), 3.0f);
}

TEST_F(CameraFixture, OldClearFlagsAreConverted)
{
  // Pairs of stored and converted value. 1 to 4 pass through unchanged, 0x4000 wins when 0x100 is
  // set as well, and 0 becomes 4. 0x100 gives 3 here because this camera has no Skybox; the case
  // with one has its own test further down.
  const std::pair<UInt32, int> cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0x100, 3}, {0x4000, 2}, {0x4100, 2}, {0, 4}, {77, 1}};
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  for (auto [stored, converted] : cases)
  {
    camera->SetClearFlags(int(stored));
    camera->ConvertClearFlags();
    EXPECT_EQ(camera->GetClearFlags(), converted) << stored;
  }
}

TEST_F(CameraFixture, LayerCullDistancesNeedExactlyThirtyTwoValues)
{
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  // One more than the accepted count, so the call that claims 33 values still points at real
  // memory.
  std::vector<float> values(33, 7.0f);
  EXPECT_FALSE(camera->SetLayerCullDistances(values.data(), 31));
  EXPECT_FALSE(camera->SetLayerCullDistances(values.data(), 33));
  EXPECT_FALSE(camera->SetLayerCullDistances(nullptr, 32));
  // Still 0 after three refused calls: a wrong count or a null pointer must leave the old
  // distances alone.
  EXPECT_EQ(camera->GetLayerCullDistances()[0], 0.0f);
  EXPECT_TRUE(camera->SetLayerCullDistances(values.data(), 32));
  EXPECT_EQ(camera->GetLayerCullDistances()[31], 7.0f);
}

TEST(CameraUtil, RoundRectToPixelsTable)
{
  struct Case
  {
    Rectf in;
    PixelRect out;
  };
  // Halves round up, so -0.5 becomes 0 and 0.5 becomes 1. Sizes are rounded on their own, not from
  // the rounded edges: in the first row y runs from 0.4 to 10.6, whose edges would give 11, but
  // the height of 10.2 gives 10.
  const Case cases[] = {
    {Rectf(-0.6f, 0.4f, 99.5f, 10.2f), PixelRect{-1, 0, 100, 10}},
    {Rectf(0.5f, -0.5f, 0.4f, 0.5f), PixelRect{1, 0, 0, 1}},
    {Rectf(-1.4f, -2.6f, 3, 4), PixelRect{-1, -3, 3, 4}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoundRectToPixels(c.in), c.out) << c.in.x << " " << c.in.y;
}

TEST_F(CameraFixture, HDRCameraIsWarnedWhereItsBuffersCannotBeMade)
{
  // A device whose HDR buffers are half floats (format 2).
  ScopedCurrentDevice<NullGfxDevice> device;
  // The rows switch support for format 2 on and off, which means something only if that is the
  // format this device wants for HDR.
  ASSERT_EQ(device.device().GetDefaultHDRRTFormat(), 2);
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  QualitySettings* quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  quality->Reset();
  // Held by pointer so that the slot can be emptied before the settings object is deleted at the
  // end.
  auto qualitySlot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, quality);
  const GraphicsCaps savedCaps = gGraphicsCaps;
  // Both texts are compared with the log, so they have to match the engine's wording exactly.
  const char* kAntiAliasing = "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.";
  const char* kFormat = "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.";
  struct Case
  {
    bool hdr;
    int antiAliasing;
    int path;
    bool deferredRuns;  // the device has what the light pre-pass needs
    bool halfFloat;
    bool antiAliasingWarning;
    bool formatWarning;
  };
  // The anti-aliasing warning needs HDR, a nonzero sample count and a camera that really draws
  // forward; the format warning needs HDR without half floats. The two are independent, so the
  // fifth row expects both, and with HDR off neither appears even without half floats.
  const Case cases[] = {
    {true, 4, 1, true, true, true, false},   {true, 4, 2, true, true, false, false},  {true, 0, 1, true, true, false, false},
    {true, 0, 1, true, false, false, true},  {true, 2, 1, true, false, true, true},   {false, 4, 1, true, false, false, false},
    // A deferred camera that falls back to forward draws forward with anti-aliasing.
    {true, 4, 2, false, true, true, false},
  };
  for (const Case& c : cases)
  {
    // Each row starts from the saved capabilities, so switches set by the row before do not carry
    // over.
    gGraphicsCaps = savedCaps;
    gGraphicsCaps.hasVertexPrograms = gGraphicsCaps.hasFragmentPrograms = gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[1] = gGraphicsCaps.hasRenderTargetStencil = true;
    // The other capabilities are on for each row, which leaves this one to decide whether path 2
    // runs or falls back to forward.
    gGraphicsCaps.hasTwoSidedStencil = c.deferredRuns;
    camera->SetHDR(c.hdr);
    camera->SetRenderingPath(c.path);
    quality->GetLevels()[size_t(quality->GetCurrentIndex())].antiAliasing = c.antiAliasing;
    gGraphicsCaps.supportsRenderTextureFormat[2] = c.halfFloat;
    // Created after the setters, so that the counts reflect what Awake logs.
    LogCapture log;
    camera->Awake(kAwakeNoReason);
    EXPECT_EQ(log.Count(kAntiAliasing), c.antiAliasingWarning ? 1u : 0u) << c.hdr << " aa " << c.antiAliasing << " path " << c.path << " deferred " << c.deferredRuns;
    EXPECT_EQ(log.Count(kFormat), c.formatWarning ? 1u : 0u) << c.hdr << " half " << c.halfFloat;
  }
  gGraphicsCaps = savedCaps;
  qualitySlot.reset();
  DeleteObject(quality);
}

TEST_F(CameraFixture, OldClearFlagsKeepTheSkyboxWhereThereIsOneToShow)
{
  RenderSettings* settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
  settings->Reset();
  Material* sky = static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
  {
    // The inner block empties the slot before the settings object is deleted below.
    ScopedManagerSlot slot(kRenderSettingsManager, settings);
    settings->SetSkyboxMaterial(sky);
    Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    AddTestComponent<Skybox>(*camera->GetGameObjectPtr());
    // The same stored value that becomes 3 for a camera without a Skybox.
    camera->SetClearFlags(0x100);
    camera->ConvertClearFlags();
    EXPECT_EQ(camera->GetClearFlags(), 1) << "an enabled Skybox and the scene's skybox material";
    camera->SetOrthographic(true);
    // Stored again because the first conversion has already replaced it with 1.
    camera->SetClearFlags(0x100);
    camera->ConvertClearFlags();
    EXPECT_EQ(camera->GetClearFlags(), 3) << "an orthographic camera shows no skybox";
    // Detached first, so the settings do not refer to the material once it is deleted.
    settings->SetSkyboxMaterial(nullptr);
  }
  DeleteObject(sky);
  DeleteObject(settings);
}

namespace
{
// The order in which a camera's render sets the sRGB write and clears.
class ClearOrderDevice : public NullGfxDevice
{
public:
  void SetSRGBWrite(bool enable) override
  {
    // The call is noted and then passed on, so the null device keeps its normal behaviour.
    events.push_back(enable ? "srgb on" : "srgb off");
    NullGfxDevice::SetSRGBWrite(enable);
  }
  void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override
  {
    events.push_back("clear");
    NullGfxDevice::Clear(clearFlags, color, depth, stencil);
  }
  std::vector<std::string> events;
};
}

// The clear writes in the back buffer's colour space: with sRGB writes in linear space
// (and none in gamma space), turned off again before the scene is drawn.
TEST_F(CameraFixture, TheClearWritesInTheTargetsColourSpace)
{
  ScopedCurrentDevice<ClearOrderDevice> device;
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
  camera->SetClearFlags(2);
  const int saved = GetActiveColorSpace();
  // 1 is linear and 0 is gamma, as the expected sRGB state below shows.
  for (int space : {1, 0})
  {
    SetActiveColorSpace(space);
    // Drops whatever was recorded before, including the previous pass, so the search finds this
    // render's first clear.
    device.device().events.clear();
    camera->Render(0, nullptr, "");
    const std::vector<std::string>& events = device.device().events;
    auto clear = std::find(events.begin(), events.end(), "clear");
    ASSERT_NE(clear, events.end()) << "space " << space;
    // The neighbours of the clear are read next, so it may be neither the first nor the last
    // event.
    ASSERT_NE(clear, events.begin()) << "space " << space;
    EXPECT_EQ(*(clear - 1), space == 1 ? "srgb on" : "srgb off") << "space " << space;
    ASSERT_NE(clear + 1, events.end()) << "space " << space;
    // Expected in both spaces: even where the write was already off, another off call must
    // directly follow the clear.
    EXPECT_EQ(*(clear + 1), "srgb off") << "space " << space;
  }
  SetActiveColorSpace(saved);
}
