// A cube lit only by light probes on the OpenGL device: no light and no ambient, the
// forward base pass reads the probes' blend from the seven SH vectors per pixel.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Camera/RenderLoops/DeferredOrangeSurface.h"
#include "Camera/Lighting/LightProbeSetSupport.h"
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include "Runtime/Camera/ImageEffects/CameraDepthTextures.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/LightPrePassShaders.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"

namespace
{
constexpr int kSize = 128;

// Evaluates the SH vectors per pixel from the interpolated world normal.
const char* const kSHProgram = R"(
    Program "vp" { SubProgram "opengl " { "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 zentu_SHAr; uniform vec4 zentu_SHAg; uniform vec4 zentu_SHAb;
uniform vec4 zentu_SHBr; uniform vec4 zentu_SHBg; uniform vec4 zentu_SHBb;
uniform vec4 zentu_SHC;
varying vec3 normal;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
void main() {
  vec4 n = vec4(normalize(normal), 1.0);
  vec3 a = vec3(dot(zentu_SHAr, n), dot(zentu_SHAg, n), dot(zentu_SHAb, n));
  vec4 q = n.xyzz * n.yzzx;
  vec3 b = vec3(dot(zentu_SHBr, q), dot(zentu_SHBg, q), dot(zentu_SHBb, q));
  vec3 c = zentu_SHC.rgb * (n.x * n.x - n.y * n.y);
  gl_FragColor = vec4(a + b + c, 1.0);
}
#endif
" } } })";

// The same sum in the forward base pass and in the deferred final pass, after a base
// pass that writes normals.
const std::string kProbeLit = std::string(R"(Shader "Test/ProbeLit" { SubShader {
  Pass { Tags { "LightMode" = "ForwardBase" } BindChannels { Bind "vertex", vertex Bind "normal", normal })") +
                              kSHProgram + "\n" + kNormalsPrePassBase + R"(
  Pass { Tags { "LightMode" = "PrePassFinal" } ZWrite Off BindChannels { Bind "vertex", vertex Bind "normal", normal })" +
                              kSHProgram + " } }";

// The shader's sum for a unit normal, from the constants the device is given.
Vector3f ShadeSH(const float sh[27], const Vector3f& n)
{
  float v[7][4];
  ComputeSHShaderConstants(sh, v);
  const float a[4] = {n.x, n.y, n.z, 1.0f};
  const float q[4] = {n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x};
  const float c = n.x * n.x - n.y * n.y;
  float out[3];
  for (int ch = 0; ch < 3; ++ch)
  {
    out[ch] = v[6][ch] * c;
    for (int i = 0; i < 4; ++i)
      out[ch] += v[ch][i] * a[i] + v[3 + ch][i] * q[i];
  }
  return Vector3f(out[0], out[1], out[2]);
}

class LightProbePictureGL : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    if (!StartGLScene(kSize, true))
      return;
    m_Scene = std::make_unique<LitScene>();
    m_Lightmaps = static_cast<LightmapSettings*>(CreateObjectOfClass(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Lightmaps->Reset();
    m_LightmapsSlot = std::make_unique<ScopedManagerSlot>(kLightmapSettingsManager, m_Lightmaps);
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      m_Scene.reset();
      // The deferred camera's own shaders and materials, made on first use.
      CleanupCameraDepthTextureMaterials();
      CleanupImageFilterMaterials();
      CleanupCameraBuiltinShaders();
      CleanupPrePassBuiltinShaders();
      m_LightmapsSlot.reset();
      DeleteObject(m_Lightmaps);
      if (m_Probes != nullptr)
        DeleteObject(m_Probes);
    }
    StopGLScene();
  }
  std::unique_ptr<LitScene> m_Scene;
  LightmapSettings* m_Lightmaps = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_LightmapsSlot;
  LightProbes* m_Probes = nullptr;
};
}

TEST_F(LightProbePictureGL, ACubeLitOnlyByProbes)
{
  if (!m_Scene)
    return;
  m_Scene->Build(kSize, kProbeLit.c_str());
  m_Scene->sun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  m_Scene->settings->SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
  m_Scene->renderer->SetUseLightProbes(true);
  // Every probe holds the same light: warm from above, blue from the right, a little
  // from everywhere; the blend at the cube is that set.
  float sh[27] = {};
  ProjectDirectionalLightToSH(sh, Vector3f(0, 1, 0), ColorRGBAf(0.5f, 0.3f, 0.1f, 1));
  ProjectDirectionalLightToSH(sh, Vector3f(1, 0, 0), ColorRGBAf(0.05f, 0.2f, 0.6f, 1));
  sh[0] += 0.3f;
  sh[1] += 0.3f;
  sh[2] += 0.3f;
  ProbeSet set = MakeProbeBlock(2, 0.1f, 5);
  for (Vector3f& p : set.positions)
    p = p - Vector3f(1, 1, 1);
  for (Tetrahedron& cell : set.cells)
    if (cell.indices[3] < 0)
      SetOuterMatrix(cell, set);
  for (LightProbeCoefficients& c : set.coefficients)
    std::copy(sh, sh + 27, c.sh);
  m_Probes = static_cast<LightProbes*>(CreateObjectOfClass(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
  m_Probes->SetData(set.positions, set.coefficients, set.cells, set.rays);
  ASSERT_TRUE(m_Probes->IsDataUsable()) << m_Probes->CheckData();
  m_Lightmaps->SetLightProbes(m_Probes);

  // Forward and deferred (the probes' set in the final pass) give the same picture.
  for (int path : {1, 2})
  {
    SCOPED_TRACE(path);
    m_Scene->camera->SetRenderingPath(path);
    m_Scene->RenderFrame();
    const std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
    const uint8_t* corner = PixelAt(pixels, kSize, 2, 2);
    EXPECT_NEAR(corner[2], 77, 1) << "the background";
    // Each face turned to the eye shows, at its centre, the shader's sum for its world
    // normal (the probes' set, as the base pass got it) within 1/255.
    const Matrix4x4f& world = m_Scene->renderer->GetTransformInfo().worldMatrix;
    const Vector3f eye = m_Scene->camera->GetPosition();
    const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    int inView = 0;
    for (const Vector3f& axis : axes)
    {
      const Vector3f normal = Normalize(world.MultiplyVector3(axis));
      const Vector3f centre = world.MultiplyPoint3(axis * 0.5f);
      if (Dot(normal, eye - centre) <= 0.0f)
        continue;
      ++inView;
      const Vector3f screen = m_Scene->camera->WorldToScreenPoint(centre);
      const uint8_t* p = PixelAt(pixels, kSize, int(screen.x), int(screen.y));
      const Vector3f c = ShadeSH(sh, normal);
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(p[ch], std::min(255.0f, c[ch] * 255.0f), 1.0f)
            << "face " << axis.x << "," << axis.y << "," << axis.z << " channel " << ch << " at " << int(screen.x) << "," << int(screen.y);
    }
    EXPECT_EQ(inView, 3);
    ExpectMatchesReference("probe_lit_cube", pixels, kSize, kSize);
  }
}
