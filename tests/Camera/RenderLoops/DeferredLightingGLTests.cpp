// The light pre-pass on the OpenGL device: the lit cube of the forward loop drawn by
// the deferred path gives the same pixels (with the main light's shadow too), lights are
// drawn as quads or shapes by their distance, and an object without pre-pass passes is
// drawn forward.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Camera/RenderLoops/DeferredOrangeSurface.h"
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include "Runtime/Camera/ImageEffects/CameraDepthTextures.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/LightPrePass.h"
#include "Runtime/Camera/RenderLoops/LightPrePassShaders.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// Pictures are kSize x kSize with four bytes a pixel, so byte offset i belongs to pixel i / 4, at
// column pixel % kSize and row pixel / kSize. The pixel counts and fixed sample points the tests
// expect, such as more than 2000 of 16384 pixels or pixel (30, 30), hold for this size and must be
// measured again if it changes.
constexpr int kSize = 128;

// The same surface with the main light's shadow: forward from the screen-space shadows
// its collector pass gathers, deferred from the light buffer. Its forward passes (base,
// caster, collector) go into a subshader with the pre-pass passes or without them.
const std::string kShadowedForwardPasses = std::string(R"(    Pass { Tags { "LightMode" = "ForwardBase" } BindChannels { Bind "vertex", vertex Bind "normal", normal }
      Program "vp" {
        SubProgram "opengl " { Keywords { "SHADOWS_OFF" } )" + kOrangeForwardBaseProgram + R"( }
        SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } )" + OrangeForwardBaseProgram("uniform vec4 _ScreenParams;\nuniform sampler2D _ShadowMapTexture;\n",
                                         "  float lit = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n", " * lit") + R"( } } }
    Pass { Name "SHADOWCASTER" Tags { "LightMode" = "ShadowCaster" } Fog { Mode Off } ZWrite On ZTest LEqual Cull Off Offset 1, 1
      Program "vp" { SubProgram "opengl " { Keywords { "SHADOWS_DEPTH" } Bind "vertex" Vertex "!!GLSL
#version 120
uniform vec4 zentu_LightShadowBias;
#ifdef VERTEX
void main() { vec4 p = gl_ModelViewProjectionMatrix * gl_Vertex; p.z += zentu_LightShadowBias.x * p.w; gl_Position = p; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
" }
      SubProgram "opengl " { Keywords { "SHADOWS_CUBE" } Bind "vertex" Vertex "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 fromLight;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; fromLight = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz; }
#endif
#ifdef FRAGMENT
void main() {
  float d = min(length(fromLight) * _LightPositionRange.w, 0.999);
  vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
  gl_FragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
" } } }
    Pass { Name "SHADOWCOLLECTOR" Tags { "LightMode" = "ShadowCollector" } Fog { Mode Off } ZWrite On ZTest LEqual
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _World2Shadow; uniform mat4 _World2Shadow1; uniform mat4 _World2Shadow2; uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear; uniform vec4 _LightSplitsFar; uniform vec4 _LightShadowData;
uniform sampler2D _ShadowMapTexture;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; world = _Object2World * gl_Vertex; depth = -(gl_ModelViewMatrix * gl_Vertex).z; }
#endif
#ifdef FRAGMENT
void main() {
  vec4 inside = vec4(greaterThanEqual(vec4(depth), _LightSplitsNear)) * vec4(lessThan(vec4(depth), _LightSplitsFar));
  vec4 coord = (_World2Shadow * world) * inside.x + (_World2Shadow1 * world) * inside.y + (_World2Shadow2 * world) * inside.z + (_World2Shadow3 * world) * inside.w;
  float lit = coord.z <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : _LightShadowData.x;
  float fade = clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragColor = vec4(clamp(lit + fade, 0.0, 1.0));
}
#endif
" } } }
)");
// One subshader carries both sets of passes, so the same material can be drawn on either path and
// compared. In the forward passes, the collector's "inside" has a 1 for the split that holds the
// fragment's depth, and that picks the one matrix that counts. The cube caster caps the distance
// at 0.999 because fract(1.0) is 0, which would turn the farthest distance into the nearest. These
// strings are built in order of definition, so this one must stay below kShadowedForwardPasses.
const std::string kShadowedSurface = "Shader \"Test/DeferredShadowedOrange\" {\n  SubShader {\n" + kShadowedForwardPasses + kPrePassPasses + "  }\n}";
// With no pre-pass passes here, a deferred camera has to draw this surface forward as a leftover.
const std::string kShadowedForwardSurface =
  "Shader \"Test/ForwardShadowedOrange\" {\n  SubShader { Tags { \"RenderType\" = \"Opaque\" }\n" + kShadowedForwardPasses + "  }\n}";

// Each test fills m_Scene with Build, draws the same scene on path 1 (forward) and path 2
// (deferred), and compares the bytes or the pre-pass's counters. What tests make through
// MakeMaterial, AddBox and SetPixelLightCount belongs to the fixture and goes in TearDown; lights,
// cookies and the box from AddGround are destroyed by the test that made them.
class DeferredLightingGL : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    // Returning here leaves m_Scene null, which is how TearDown knows that there is no scene to
    // take apart.
    if (!StartGLScene(kSize, true))
      return;
    m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    // The slot is held by pointer so that TearDown can end it before it deletes the mapper the
    // slot refers to.
    m_MapperSlot = std::make_unique<ScopedManagerSlot>(kScriptMapperManager, m_Mapper);
    const char* text = GetPrePassBuiltinShaderText("Internal-PrePassLighting.shader");
    ASSERT_NE(text, nullptr);
    m_Lighting = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    m_Lighting->AssignScriptText(EngineString(text));
    m_Lighting->Awake(kAwakeInstantiateOrCreate);
    // Registers the lighting shader under its "Hidden/" name, so that a lookup by name through the
    // mapper can find it.
    m_Mapper->AddShader(m_Lighting->GetInstanceID(), EngineString("Hidden/Internal-PrePassLighting"));
    // Made last, so a non-null m_Scene also means that the mapper, its slot and the lighting
    // shader exist.
    m_Scene = std::make_unique<LitScene>();
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      // Boxes use the scene's mesh and materials of the scene or the fixture, so they go before
      // any of those.
      for (GameObject* box : m_Boxes)
        DestroyHierarchy(box);
      // The scene goes before the fixture's materials, because a test may have put one of them on
      // the cube's renderer and stopped before putting the old one back.
      m_Scene.reset();
      for (Material* material : m_Materials)
      {
        // The shader has to be fetched while its material still exists. Each material from
        // MakeMaterial comes with a shader built from its own text, so deleting them in pairs
        // deletes no shader twice.
        Shader* shader = material->GetShader();
        DeleteObject(material);
        DeleteObject(shader);
      }
      // The camera's own shaders and materials, made on first use by the deferred camera.
      CleanupCameraDepthTextureMaterials();
      CleanupImageFilterMaterials();
      CleanupCameraBuiltinShaders();
      CleanupPrePassBuiltinShaders();
      // The slot ends before the settings it refers to are deleted. m_Quality is still null in a
      // test that does not call SetPixelLightCount, such as
      // AnObjectWithoutPrePassPassesIsDrawnForward.
      m_QualitySlot.reset();
      if (m_Quality != nullptr)
        DeleteObject(m_Quality);
      m_MapperSlot.reset();
      DeleteObject(m_Mapper);
      DeleteObject(m_Lighting);
    }
    StopGLScene();
  }
  // Renders one frame on the asked path, 1 for forward or 2 for deferred, and reads the picture
  // back. The path is a request: callers check GetRenderingPath() after the draw, because a device
  // that cannot run the deferred path would otherwise have forward compared with forward.
  std::vector<uint8_t> Draw(int path)
  {
    m_Scene->camera->SetRenderingPath(path);
    m_Scene->RenderFrame();
    return ReadPixels(kSize, kSize);
  }
  const LightPrePassLoop::Stats& Stats() const
  {
    const LightPrePassLoop* loop = m_Scene->camera->GetRenderLoop().GetLightPrePass();
    // Stands in when the camera has no pre-pass loop. It is static because the method returns a
    // reference, which must outlive the call.
    static const LightPrePassLoop::Stats none;
    return loop != nullptr ? loop->GetStats() : none;
  }
  // The largest difference of any one channel, alpha included, with the pixel where it first
  // occurs in "at", or -1 if the pictures are equal. Byte 16772 is pixel 4193, which callers print
  // as column 97, row 32. Only the length both vectors share is compared, so an empty vector gives
  // 0.
  static int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int& at)
  {
    int worst = 0;
    at = -1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (std::abs(int(a[i]) - int(b[i])) > worst)
      {
        worst = std::abs(int(a[i]) - int(b[i]));
        at = int(i / 4);
      }
    return worst;
  }
  // Installs quality settings of the test's own and returns the current level by reference, so a
  // test can switch shadows or cascades between two draws without building the scene again. Call
  // it at most once in a test, since m_Quality keeps one object for TearDown;
  // BuildShadowedSunScene already makes that call.
  QualitySetting& SetPixelLightCount(int count)
  {
    m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Quality->Reset();
    m_Quality->SetPixelLightCount(count);
    m_QualitySlot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, m_Quality);
    return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())];
  }

  // The cube in the shadowed surface under a sun turned so that the cube's hard shadow
  // falls beside it, on a quality level with shadows; that level.
  QualitySetting& BuildShadowedSunScene()
  {
    QualitySetting& q = SetPixelLightCount(4);
    q.shadows = 1;
    q.shadowDistance = 12.0f;
    q.shadowProjection = 1;
    q.shadowResolution = 3;
    // Build comes before the changes to the sun and the ambient light below, which adjust the
    // scene it has set up.
    m_Scene->Build(kSize, kShadowedSurface.c_str());
    TransformOf(m_Scene->sun->GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(40, -70, 0));
    m_Scene->sun->SetShadows(1);
    m_Scene->sun->SetIntensity(0.5f);
    m_Scene->settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.25f, 1));
    return q;
  }
  // A box of the cube's mesh in its own material; the caller destroys it.
  GameObject* MakeBox(const char* name, const Vector3f& position, const Vector3f& scale, Material* material)
  {
    GameObject* box = MakeTransformObject(name);
    TransformOf(box)->SetPosition(position);
    TransformOf(box)->SetLocalScale(scale);
    AddTestComponent<MeshFilter>(*box)->SetSharedMesh(PPtr<Mesh>(m_Scene->mesh));
    MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*box);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    box->Activate();
    return box;
  }
  // A flat box under the cube, in the cube's material.
  GameObject* AddGround() { return MakeBox("Ground", Vector3f(0, -0.8f, 0.5f), Vector3f(6, 0.1f, 6), m_Scene->material); }

  // The texture which() names as the scene leaves it: read when the camera's post-render
  // message comes, before the camera gives its temporary textures back to the pool.
  std::vector<uint8_t> DrawAndRead(int path, const std::function<RenderTexture*()>& which)
  {
    // The probe is added to the camera's object on first use and then reused, so several reads in
    // one test do not stack up probes that each answer the message.
    if (m_Probe == nullptr)
      m_Probe = AddTestComponent<CameraEventProbe>(*m_Scene->camera->GetGameObjectPtr());
    std::vector<uint8_t> pixels;
    m_Probe->onMessage = [&](const std::string& message) {
      // Other messages, and a null texture from which(), leave the pixels empty. Callers therefore
      // check the size before they index into the result.
      RenderTexture* texture = message == "OnPostRender" ? which() : nullptr;
      if (texture == nullptr)
        return;
      pixels = ReadTexture(*texture);
    };
    m_Scene->camera->SetRenderingPath(path);
    m_Scene->RenderFrame();
    // The callback holds references to this call's locals, so it must be cleared before they go
    // out of scope; a later frame would otherwise write into a dead vector.
    m_Probe->onMessage = nullptr;
    return pixels;
  }
  static std::vector<uint8_t> ReadTexture(RenderTexture& texture)
  {
    // This runs in the middle of a frame, from the camera's post-render message, so the active
    // target has to be put back before the camera goes on.
    RenderTexture* previous = RenderTexture::GetActive();
    RenderTexture::SetActive(&texture);
    const int w = texture.GetWidth(), h = texture.GetHeight();
    Texture2D* copy = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    copy->Reset();
    std::vector<uint8_t> pixels;
    // If the copy cannot be set up, the result stays empty instead of holding undefined pixels.
    if (copy->InitTexture(w, h, kTexFormatARGB32, 0, 1))
    {
      copy->ReadPixels(0, 0, 0, w, h, 0, 0, false, false);
      // Row by row from y = 0, in the order red, green, blue, alpha, which is the layout PixelAt
      // and the comparison helpers index.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
          const ColorRGBA32 c(copy->GetPixel(0, x, y));
          pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    }
    DeleteObject(copy);
    RenderTexture::SetActive(previous);
    return pixels;
  }
  // "_CameraDepthNormalsTexture" as the scene leaves it: the pre-pass's on path 2.
  std::vector<uint8_t> DepthNormalsAtTheEnd(int path)
  {
    // The loop is looked up when the message arrives, not before the frame, so one that the camera
    // makes during this frame is found as well. Without a loop the result is empty. Callers first
    // set depth texture mode 2, which asks for this texture.
    return DrawAndRead(path, [&]() -> RenderTexture* {
      const LightPrePassLoop* loop = m_Scene->camera->GetRenderLoop().GetLightPrePass();
      if (path != 2)
        return m_Scene->camera->GetDepthNormalsTexture();
      return loop != nullptr ? loop->GetDepthNormals() : nullptr;
    });
  }
  // The fixture keeps the material and deletes it along with its shader in TearDown, so a test
  // must not delete either.
  Material* MakeMaterial(const char* text)
  {
    Material* material = Material::CreateWithShaderText(EngineString(text), 0);
    m_Materials.push_back(material);
    return material;
  }
  // A box that the fixture destroys; its renderer.
  MeshRenderer* AddBox(const char* name, const Vector3f& position, const Vector3f& scale, Material* material)
  {
    m_Boxes.push_back(MakeBox(name, position, scale, material));
    return m_Boxes.back()->QueryComponent<MeshRenderer>();
  }

  // Null until SetUp has run to its end; TearDown relies on that.
  std::unique_ptr<LitScene> m_Scene;
  // A component on the camera's object that the fixture does not delete itself; null until
  // DrawAndRead first needs it.
  CameraEventProbe* m_Probe = nullptr;
  std::vector<Material*> m_Materials;
  std::vector<GameObject*> m_Boxes;
  ScriptMapper* m_Mapper = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_MapperSlot;
  Shader* m_Lighting = nullptr;
  // Null until SetPixelLightCount makes it. m_QualitySlot refers to it and has to be reset first.
  QualitySettings* m_Quality = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_QualitySlot;
};
}

TEST_F(DeferredLightingGL, OneDirectionalLightGivesTheForwardPicture)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kDeferredOrangeSurface.c_str());
  m_Scene->sun->SetIntensity(0.5f);
  m_Scene->settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.25f, 1));
  const std::vector<uint8_t> forward = Draw(1);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 1);
  const std::vector<uint8_t> deferred = Draw(2);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2) << "the device cannot run the deferred path";
  EXPECT_EQ(Stats().lightsDrawn, 1);
  // A directional light has no bounds to draw as a shape, so it is counted as one quad.
  EXPECT_EQ(Stats().quads, 1);
  EXPECT_GT(Stats().basePassDraws, 0);
  int at = 0;
  // The two paths do their sums in different passes and buffers, so a difference of up to 2 of 255
  // in a channel is accepted.
  EXPECT_LE(MaxDifference(forward, deferred, at), 2) << "at pixel " << at % kSize << "," << at / kSize;
  // The cube is lit, not only ambient (ambient alone gives 26 in red).
  int brightest = 0;
  // Steps over whole pixels and looks at red alone. A limit of 60 is well above the 26 that
  // ambient light gives, so two equally unlit pictures cannot pass this test.
  for (size_t i = 0; i < deferred.size(); i += 4)
    brightest = std::max(brightest, int(deferred[i]));
  EXPECT_GT(brightest, 60);
  ExpectMatchesReference("deferred_directional", deferred, kSize, kSize);
}

TEST_F(DeferredLightingGL, PointLightsFarAwayAreSpheresAndNearOnesQuads)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kDeferredOrangeSurface.c_str());
  // With the sun off, the two point lights are the only ones the counters below can count.
  m_Scene->sun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  // One light beyond the cube (its centre 4.6 from the camera, range 1.5: a sphere), one
  // around the camera (a quad).
  const Vector3f positions[2] = {Vector3f(0.3f, 0.6f, 2.0f), Vector3f(0, 0.6f, -2.6f)};
  // The first light's sphere starts 4.6 - 1.5 = 3.1 in front of the camera, so its shape can be
  // seen from outside. The second's range of 3.5 encloses the camera, which would be looking from
  // inside the shape, and so it is drawn as a quad.
  const float ranges[2] = {1.5f, 3.5f};
  std::vector<GameObject*> points;
  for (int i = 0; i < 2; ++i)
  {
    GameObject* go = MakeTransformObject(i == 0 ? "Near" : "Around");
    TransformOf(go)->SetPosition(positions[i]);
    Light* light = AddTestComponent<Light>(*go);
    light->SetType(kLightPoint);
    light->SetRange(ranges[i]);
    light->SetIntensity(0.6f);
    go->Activate();
    points.push_back(go);
  }
  const std::vector<uint8_t> forward = Draw(1);
  const std::vector<uint8_t> deferred = Draw(2);
  EXPECT_EQ(Stats().lightsDrawn, 2);
  EXPECT_EQ(Stats().spheres, 1);
  EXPECT_EQ(Stats().quads, 1);
  int at = 0;
  EXPECT_LE(MaxDifference(forward, deferred, at), 2) << "at pixel " << at % kSize << "," << at / kSize;
  // These lights are not in m_Boxes, so TearDown would not destroy them.
  for (GameObject* go : points)
    DestroyHierarchy(go);
}

TEST_F(DeferredLightingGL, AnObjectWithoutPrePassPassesIsDrawnForward)
{
  // The vertex-lit cube has no pre-pass subshader: it is a leftover, drawn as before.
  m_Scene->Build(kSize);
  const std::vector<uint8_t> forward = Draw(1);
  const std::vector<uint8_t> deferred = Draw(2);
  EXPECT_EQ(Stats().basePassDraws, 0);
  // The light buffer is accounted for either way: lights were drawn into it, or a neutral one was
  // made because there were none to draw.
  EXPECT_TRUE(Stats().madeNeutralLightBuffer || Stats().lightsDrawn > 0);
  int at = 0;
  // Closer than the 2 allowed elsewhere, because here the cube is drawn by forward passes on both
  // paths.
  EXPECT_LE(MaxDifference(forward, deferred, at), 1);
}

TEST_F(DeferredLightingGL, TheMainLightsShadowMatchesTheForwardShadow)
{
  QualitySetting& q = BuildShadowedSunScene();
  GameObject* ground = AddGround();

  // q refers to the level in use, so this takes effect at the next draw. The unshadowed picture is
  // what the shadow's darkness is measured against below.
  q.shadows = 0;
  const std::vector<uint8_t> unshadowed = Draw(2);
  EXPECT_EQ(Stats().shadowMaps, 0);
  q.shadows = 1;
  // Where the cube's shadow falls on the ground.
  constexpr int kShadowX = 30, kShadowY = 30;
  for (int cascades : {1, 4})
  {
    q.shadowCascades = cascades;
    const std::vector<uint8_t> forward = Draw(1);
    const std::vector<uint8_t> deferred = Draw(2);
    ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2);
    // The count is 1 for four cascades as well as for one: the splits share a single map, which
    // the collector pass reads through four matrices.
    EXPECT_EQ(Stats().shadowMaps, 1) << cascades;
    EXPECT_TRUE(Stats().collectedShadows) << cascades;
    // Comparing with the unshadowed picture shows that there is a shadow at all. Without this, two
    // pictures that both lack it would still match each other.
    EXPECT_LT(PixelAt(deferred, kSize, kShadowX, kShadowY)[0], PixelAt(unshadowed, kSize, kShadowX, kShadowY)[0] - 20) << cascades;
    int at = 0;
    EXPECT_LE(MaxDifference(forward, deferred, at), 2) << cascades << " cascades, at pixel " << at % kSize << "," << at / kSize;
    if (cascades == 1)
      ExpectMatchesReference("deferred_directional_shadow", deferred, kSize, kSize);
  }
  DestroyHierarchy(ground);
  // The destroyed ground has to leave the renderer list before the next frame. That frame then
  // shows that the scene gives every temporary buffer back to the pool.
  UpdateAllRenderersOnUpdateList();
  m_Scene->RenderFrame();
  EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0);
}

TEST_F(DeferredLightingGL, ShadowedSpotAndPointLightsReadTheirOwnShadowMaps)
{
  struct Case
  {
    int type;
    Vector3f position;
    const char* reference;
  };
  const Case cases[] = {
    {kLightSpot, Vector3f(-1.6f, 1.6f, -0.3f), "deferred_spot_shadow"},
    // The point light's map is a cube whose faces hold packed distances.
    {kLightPoint, Vector3f(-1.4f, 1.5f, -0.2f), "deferred_point_shadow"},
  };
  QualitySetting& q = SetPixelLightCount(4);
  q.shadowDistance = 12.0f;
  q.shadowResolution = 3;
  m_Scene->Build(kSize, kShadowedSurface.c_str());
  // The sun would add its own light and shadow map, and the count of one map below would no longer
  // speak for the light under test.
  m_Scene->sun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  GameObject* ground = AddGround();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.reference);
    GameObject* lightObject = MakeTransformObject("Shadowed light");
    TransformOf(lightObject)->SetPosition(c.position);
    // Aims the spot at the cube: from (-1.6, 1.6, -0.3) this direction leads to (0, -0.2, 0.2). A
    // point light shines every way, so the rotation and the spot angle make no difference to it.
    TransformOf(lightObject)->SetRotation(LookRotation(Vector3f(1.6f, -1.8f, 0.5f)));
    Light* light = AddTestComponent<Light>(*lightObject);
    light->SetType(c.type);
    light->SetRange(8.0f);
    light->SetSpotAngle(80.0f);
    light->SetShadows(1);
    // A hard-edged cone: the level has no spot cookie of its own here.
    if (c.type == kLightSpot)
      light->SetCookie(GetBuiltinWhiteTexture());
    lightObject->Activate();

    q.shadows = 0;
    const std::vector<uint8_t> unshadowed = Draw(2);
    q.shadows = 1;
    const std::vector<uint8_t> shadowed = Draw(2);
    EXPECT_EQ(Stats().shadowMaps, 1);
    EXPECT_FALSE(Stats().collectedShadows) << "only the main directional light's shadows are collected on screen";
    // The cube's shadow darkens a patch of ground; nothing gets brighter.
    int darker = 0, brighter = 0;
    for (size_t i = 0; i < shadowed.size(); i += 4)
    {
      // Red must fall by more than 20 to count: from 100, a value of 79 is counted and 80 is not.
      // The sums are done in int, so adding 20 to a byte near 255 does not wrap.
      darker += shadowed[i] + 20 < unshadowed[i] ? 1 : 0;
      brighter += shadowed[i] > unshadowed[i] + 2 ? 1 : 0;
    }
    EXPECT_GT(darker, 200);
    EXPECT_EQ(brighter, 0);
    ExpectMatchesReference(c.reference, shadowed, kSize, kSize);
    // The map went back to the pool once the light was drawn.
    EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0);
    // Each round removes its light and updates the renderer list, so the next case starts with a
    // single shadowed light and its map count can be 1 again.
    DestroyHierarchy(lightObject);
    UpdateAllRenderersOnUpdateList();
  }
  DestroyHierarchy(ground);
  UpdateAllRenderersOnUpdateList();
}

TEST_F(DeferredLightingGL, ADirectionalCookieStripesTheLight)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kDeferredOrangeSurface.c_str());
  m_Scene->sun->SetIntensity(0.5f);
  m_Scene->settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.25f, 1));
  const std::vector<uint8_t> plain = Draw(2);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2) << "the device cannot run the deferred path";
  // Two texels, light and none, repeated every half unit across the light's plane.
  Texture2D* cookie = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  cookie->Reset();
  ASSERT_TRUE(cookie->InitTexture(2, 2, kTexFormatAlpha8, 0, 1));
  UInt8* texels = cookie->GetRawImageData();
  // Texels 0 and 2 are the left column of the two rows and 1 and 3 the right, so the pattern
  // varies in one direction only and repeats as stripes.
  texels[0] = texels[2] = 255;
  texels[1] = texels[3] = 0;
  // Nearest filtering keeps each texel's full value. Blending the two would give half-lit pixels
  // that count as neither kept nor darkened below.
  cookie->SetFilterMode(kTexFilterNearest);
  cookie->UploadTexture(false);
  m_Scene->sun->SetCookie(cookie);
  m_Scene->sun->SetCookieSize(0.5f);
  const std::vector<uint8_t> striped = Draw(2);
  EXPECT_EQ(Stats().lightsDrawn, 1);
  int kept = 0, darkened = 0;
  for (size_t i = 0; i < plain.size(); i += 4)
  {
    if (plain[i] < 60)
      continue;   // the background and the unlit faces
    // A pixel of 120 is kept at 118 to 122 and darkened below 100. Values in between, such as
    // those on a stripe's edge, are left out of both counts.
    if (std::abs(int(striped[i]) - int(plain[i])) <= 2)
      ++kept;
    else if (striped[i] + 20 < plain[i])
      ++darkened;
  }
  EXPECT_GT(kept, 200) << "the cookie's light stripes keep the light";
  EXPECT_GT(darkened, 200) << "its dark stripes take it away";
  ExpectMatchesReference("deferred_directional_cookie", striped, kSize, kSize);
  // The sun lives on until TearDown, so it must let go of the cookie before the cookie is deleted.
  m_Scene->sun->SetCookie(nullptr);
  DeleteObject(cookie);
}

TEST_F(DeferredLightingGL, ADeferredCameraAskingForDepthAndNormalsGetsThemPacked)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kDeferredOrangeSurface.c_str());
  m_Scene->camera->SetDepthTextureMode(2);
  const std::vector<uint8_t> packed = DepthNormalsAtTheEnd(2);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2) << "the device cannot run the deferred path";
  ASSERT_EQ(packed.size(), size_t(kSize) * kSize * 4) << "the depth-normals texture was combined, camera-sized";
  // The cube's pixels hold its normal and depth, the sky's the far plane.
  const uint8_t* cube = PixelAt(packed, kSize, kSize / 2, kSize / 2);
  const uint8_t* sky = PixelAt(packed, kSize, 2, 2);
  EXPECT_NE(std::vector<uint8_t>(cube, cube + 4), std::vector<uint8_t>(sky, sky + 4));
  EXPECT_NE(std::vector<uint8_t>(cube, cube + 4), std::vector<uint8_t>({128, 128, 255, 255})) << "more than the clear colour";
  // The low byte changes quickly with depth, so a tolerance of 2 here pins the depth far more
  // tightly than the same tolerance on the high byte would.
  EXPECT_NEAR(cube[3], 124, 2) << "the low byte of the cube's depth";
}

namespace
{
// Surfaces without pre-pass passes, which a deferred camera draws forward: fixed-function
// vertex lighting and a GLSL forward program.
const char kVertexLitOpaque[] = R"(Shader "Test/VertexLitOpaque" { SubShader { Tags { "RenderType" = "Opaque" }
  Pass { Tags { "LightMode" = "Vertex" } Material { Diffuse (1, 0.55, 0.2, 1) } Lighting On } } })";
const std::string kForwardOpaque = std::string(R"(Shader "Test/ForwardOpaque" { SubShader { Tags { "RenderType" = "Opaque" }
  Pass { Tags { "LightMode" = "ForwardBase" } BindChannels { Bind "vertex", vertex Bind "normal", normal }
    Program "vp" { SubProgram "opengl " { )") + kOrangeForwardBaseProgram + " } } } } }";

// Here i is the byte offset of a pixel's first channel, not a pixel index. All four channels must
// be within the tolerance, which is itself allowed; 0 asks for identical bytes.
bool SamePixel(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t i, int tolerance)
{
  for (size_t c = 0; c < 4; ++c)
    if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance)
      return false;
  return true;
}

// Nothing drawn at byte offset i: the value of the corner, which no object covers.
bool ShowsNothing(const std::vector<uint8_t>& pixels, size_t i)
{
  // The match is exact, so it depends on the empty background having one value all over and on the
  // test keeping its objects away from pixel (2, 2).
  return std::equal(pixels.begin() + long(i), pixels.begin() + long(i) + 4, PixelAt(pixels, kSize, 2, 2));
}
}

TEST_F(DeferredLightingGL, TheObjectsDrawnForwardJoinTheDepthNormalsTexture)
{
  // The forward camera draws every object into its depth-normals texture; the deferred
  // camera's must hold the objects it draws forward alike, on every pixel.
  SetPixelLightCount(4);
  m_Scene->Build(kSize);
  m_Scene->camera->SetDepthTextureMode(2);
  for (const char* text : {kVertexLitOpaque, kForwardOpaque.c_str()})
  {
    SCOPED_TRACE(text);
    // Both surfaces go on the same cube, so the scene's shape stays the same and only the way it
    // is drawn changes.
    m_Scene->renderer->SetMaterial(PPtr<Material>(MakeMaterial(text)), 0);
    const std::vector<uint8_t> forward = DepthNormalsAtTheEnd(1);
    const std::vector<uint8_t> deferred = DepthNormalsAtTheEnd(2);
    ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2) << "the device cannot run the deferred path";
    // The loop below indexes both vectors by the first one's size, and a failed read gives an
    // empty vector, so the sizes are settled here.
    ASSERT_EQ(forward.size(), size_t(kSize) * kSize * 4);
    ASSERT_EQ(deferred.size(), forward.size());
    int covered = 0, differing = 0;
    for (size_t i = 0; i < forward.size(); i += 4)
    {
      // The forward texture decides which pixels count. Including the empty background would let a
      // large area that agrees anyway hide how little of the cube was compared.
      if (ShowsNothing(forward, i))
        continue;
      ++covered;
      differing += SamePixel(forward, deferred, i, 1) ? 0 : 1;
    }
    EXPECT_GT(covered, 2000) << "the cube fills a good part of the view";
    EXPECT_EQ(differing, 0) << "of " << covered << " pixels of the cube";
  }
  // Puts the cube's own material back, so that its renderer no longer points at one the fixture
  // will delete.
  m_Scene->renderer->SetMaterial(PPtr<Material>(m_Scene->material), 0);
}

TEST_F(DeferredLightingGL, AnObjectDrawnForwardStaysBehindThePrePassObjectsInFrontOfIt)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kVertexLitOpaque);
  m_Scene->camera->SetDepthTextureMode(2);
  // A pre-pass wall between the camera and the cube's left half.
  AddBox("Wall", Vector3f(-0.45f, 0.1f, -1.0f), Vector3f(0.6f, 0.6f, 0.1f), MakeMaterial(kDeferredOrangeSurface.c_str()));
  const std::vector<uint8_t> both = DepthNormalsAtTheEnd(2);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2) << "the device cannot run the deferred path";
  const std::vector<uint8_t> cubeOnly = DepthNormalsAtTheEnd(1);
  // Switching off the cube gives the wall's own values on the deferred path, the yardstick for the
  // pixels where the wall must win.
  m_Scene->renderer->SetEnabled(false);
  const std::vector<uint8_t> wallOnly = DepthNormalsAtTheEnd(2);
  m_Scene->renderer->SetEnabled(true);
  ASSERT_EQ(both.size(), size_t(kSize) * kSize * 4);
  ASSERT_EQ(wallOnly.size(), both.size());
  ASSERT_EQ(cubeOnly.size(), both.size());
  int hidden = 0, shown = 0, overwritten = 0;
  for (size_t i = 0; i < both.size(); i += 4)
  {
    const bool cube = !ShowsNothing(cubeOnly, i);
    // Where the wall is, the combined texture must equal the wall's exactly, since the same path
    // drew both. Elsewhere on the cube it is compared with the forward camera's texture, with a
    // tolerance of 1. The count of hidden pixels proves that the two really overlap.
    if (!ShowsNothing(wallOnly, i))
    {
      hidden += cube ? 1 : 0;
      overwritten += SamePixel(both, wallOnly, i, 0) ? 0 : 1;
    }
    else if (cube)
      shown += SamePixel(both, cubeOnly, i, 1) ? 1 : 0;
  }
  EXPECT_GT(hidden, 300) << "the wall hides part of the cube";
  EXPECT_GT(shown, 1000) << "the rest of the cube is drawn";
  EXPECT_EQ(overwritten, 0) << "the cube behind the wall never replaces it";
}

TEST_F(DeferredLightingGL, TransparentObjectsJoinTheDepthNormalsTextureByTheirRenderType)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kVertexLitOpaque);
  m_Scene->camera->SetDepthTextureMode(2);
  Material* glass = MakeMaterial(R"(Shader "Test/Glass" { SubShader { Tags { "Queue" = "Transparent" "RenderType" = "Transparent" }
    Pass { Lighting Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Color (0, 1, 0, 0.5) } } })");
  // Differs from the glass above in its RenderType tag and its name alone, so a change in the
  // texture can be put down to the tag.
  Material* opaqueGlass = MakeMaterial(R"(Shader "Test/GlassTaggedOpaque" { SubShader { Tags { "Queue" = "Transparent" "RenderType" = "Opaque" }
    Pass { Lighting Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Color (0, 1, 0, 0.5) } } })");
  MeshRenderer* paneRenderer = AddBox("Pane", Vector3f(0.6f, 0.2f, -0.9f), Vector3f(0.5f, 0.5f, 0.1f), glass);
  // The pane exists from the start but is switched off, which gives a baseline of the same scene
  // without it.
  paneRenderer->SetEnabled(false);
  const std::vector<uint8_t> withoutPane = DepthNormalsAtTheEnd(2);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2) << "the device cannot run the deferred path";
  // Reads the picture left by the frame just drawn, so it must come before the next draw.
  const std::vector<uint8_t> pictureWithoutPane = ReadPixels(kSize, kSize);
  paneRenderer->SetEnabled(true);
  // A transparent surface stays out; one that says it is opaque is drawn in.
  EXPECT_EQ(DepthNormalsAtTheEnd(2), withoutPane);
  // Taken while the pane still has the glass material. The comparison at the end puts that
  // material back and turns the depth textures off, so that only the depth textures differ.
  const std::vector<uint8_t> picture = ReadPixels(kSize, kSize);
  paneRenderer->SetMaterial(PPtr<Material>(opaqueGlass), 0);
  const std::vector<uint8_t> withPane = DepthNormalsAtTheEnd(2);
  ASSERT_EQ(withPane.size(), withoutPane.size());
  int changed = 0;
  for (size_t i = 0; i < withPane.size(); i += 4)
    changed += SamePixel(withPane, withoutPane, i, 0) ? 0 : 1;
  EXPECT_GT(changed, 300);
  // The depth textures leave the camera's picture as it was: the pane is still blended
  // over the scene, in the target the camera draws into.
  m_Scene->camera->SetDepthTextureMode(0);
  paneRenderer->SetMaterial(PPtr<Material>(glass), 0);
  Draw(2);
  int at = 0;
  EXPECT_LE(MaxDifference(ReadPixels(kSize, kSize), picture, at), 1) << "at pixel " << at % kSize << "," << at / kSize;
  // Makes sure that the pane can be seen in the picture. Otherwise the match above would also hold
  // if the pane were missing from both.
  EXPECT_GT(MaxDifference(picture, pictureWithoutPane, at), 40) << "the pane shows";
}

// A ground drawn forward (no pre-pass passes) under the pre-pass cube's shadow: it is
// shadowed from the pre-pass's own screen-space shadows, the main light's casters drawn
// once in the frame, as the forward camera draws them.
TEST_F(DeferredLightingGL, LeftoversReceiveTheMainLightsShadowFromThePrePassWithoutASecondMap)
{
  QualitySetting& q = BuildShadowedSunScene();
  q.shadowCascades = 1;
  MeshRenderer* ground = AddBox("Ground", Vector3f(0, -0.8f, 0.5f), Vector3f(6, 0.1f, 6), MakeMaterial(kShadowedForwardSurface.c_str()));
  // The ground only receives. That leaves the cube and the second box as casters, the two that are
  // counted below.
  ground->SetCastShadows(false);
  AddBox("Second", Vector3f(1.2f, -0.5f, 1.5f), Vector3f(0.4f, 0.4f, 0.4f), m_Scene->material);
  GfxDevice& device = GetGfxDevice();
  // The statistics are reset and opened around one whole frame and closed before they are read, so
  // the caster count covers that frame alone.
  auto drawCounting = [&](int path, int& casters) {
    device.ResetFrameStats();
    device.BeginFrameStats();
    std::vector<uint8_t> pixels = Draw(path);
    device.EndFrameStats();
    casters = device.GetFrameStats().shadowCasters;
    return pixels;
  };
  int forwardCasters = 0, deferredCasters = 0;
  const std::vector<uint8_t> forward = drawCounting(1, forwardCasters);
  const std::vector<uint8_t> deferred = drawCounting(2, deferredCasters);
  ASSERT_EQ(m_Scene->camera->GetRenderingPath(), 2) << "the device cannot run the deferred path";
  EXPECT_EQ(forwardCasters, 2);
  // Drawing the map a second time for the leftovers would count both casters again and give 4.
  EXPECT_EQ(deferredCasters, 2) << "the leftovers render the main light's map again";
  EXPECT_EQ(Stats().shadowMaps, 1);
  q.shadows = 0;
  const std::vector<uint8_t> unshadowed = Draw(2);
  q.shadows = 1;
  constexpr int kShadowX = 30, kShadowY = 30;
  EXPECT_LT(PixelAt(deferred, kSize, kShadowX, kShadowY)[0], PixelAt(unshadowed, kSize, kShadowX, kShadowY)[0] - 20);
  int at = 0;
  // The ground is drawn forward in both pictures but takes its shadow from different places, so a
  // match means that the pre-pass's screen-space shadows are right for leftovers too.
  EXPECT_LE(MaxDifference(forward, deferred, at), 2) << "at pixel " << at % kSize << "," << at / kSize;
  UpdateAllRenderersOnUpdateList();
  // One more frame without shadow switching or counting, after which nothing may still be taken
  // from the pool.
  m_Scene->RenderFrame();
  EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0) << "the pre-pass's shadows go back to the pool once";
}

namespace
{
// Counts how often the render loop calls it and draws nothing, so it does not change the picture.
struct CallCounter : CustomRenderObject
{
  int calls = 0;
  void Render() override { ++calls; }
};
}

// The opaque pass of a deferred camera runs the custom render objects below the
// transparent queues only in the forward loop of its leftovers; without leftovers there
// is none. Those of the transparent queues run on every path.
TEST_F(DeferredLightingGL, CustomRenderObjectsOfTheOpaqueQueuesRunOnlyWithLeftovers)
{
  SetPixelLightCount(4);
  m_Scene->Build(kSize, kDeferredOrangeSurface.c_str());
  CallCounter opaque, transparent;
  // Queue 2000 is below the transparent queues and 3000 is among them. Both objects are locals
  // that are registered by reference, so they must be removed before the test ends.
  m_Scene->renderManager->AddCustomRenderObject(opaque, 2000);
  m_Scene->renderManager->AddCustomRenderObject(transparent, 3000);
  struct Case
  {
    int path;
    bool leftover;
    int opaqueCalls;
  };
  // The rows are the deferred path without a leftover, the deferred path with one, and the forward
  // path without one. In the last, the opaque object runs although there is no leftover, because
  // the whole opaque pass is a forward loop.
  const Case cases[] = {{2, false, 0}, {2, true, 1}, {1, false, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "path " << c.path << (c.leftover ? " with a leftover" : ""));
    MeshRenderer* box = c.leftover ? AddBox("Leftover", Vector3f(0.8f, 0, 1), Vector3f(0.3f, 0.3f, 0.3f), MakeMaterial(kVertexLitOpaque)) : nullptr;
    // Cleared for each case, so the counts belong to the single frame drawn next.
    opaque.calls = transparent.calls = 0;
    Draw(c.path);
    ASSERT_EQ(m_Scene->camera->GetRenderingPath(), c.path) << "the device cannot run the deferred path";
    EXPECT_EQ(opaque.calls, c.opaqueCalls);
    EXPECT_EQ(transparent.calls, 1);
    // Switched off so that the next case has no leftover; the box itself stays with the fixture
    // until TearDown.
    if (box != nullptr)
      box->SetEnabled(false);
  }
  m_Scene->renderManager->RemoveCustomRenderObject(opaque);
  m_Scene->renderManager->RemoveCustomRenderObject(transparent);
}
