// A directional light's shadow map with two cascades and 500 casters on the OpenGL
// device over EGL (llvmpipe): RenderShadowMap (budget, temporary texture, the caster cull
// with the light's planes, the per-cascade cull, the caster passes) beside the same caster
// draws issued by hand into a depth-only framebuffer in the same run.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "Platform/EGL/EGLContextSystem.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Camera/RenderLoops/Shadows.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/GLBenchSession.h"

namespace
{
// Has to match the grid in ShadowBench: 25 columns by 20 rows.
constexpr int kCasters = 500;

// The draws a caster makes, recorded so that the hand-made frame repeats them.
struct CasterDraw
{
  // View, projection and viewport belong to the cascade being drawn, world to the caster.
  Matrix4x4f view, projection, world;
  int viewport[4];
};
// Null except while a benchmark records one frame. It points at a vector local to that benchmark,
// so it must be null again before the function returns, and before timing, as recording adds a
// viewport query to each draw.
std::vector<CasterDraw>* g_Record = nullptr;

// Sends 36 vertices of a cube centred on the origin to the callback. The engine draws and the
// hand-made ones both use it, so their geometry is identical. The parameter is a plain function
// pointer, so only lambdas without captures fit.
void UnitCube(void (*vertex)(float, float, float))
{
  static const float corners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                      {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
  static const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
  // Indices 0, 1, 2 and 0, 2, 3 split each four-cornered face into two triangles along one
  // diagonal.
  for (const auto& f : faces)
    for (int i : {0, 1, 2, 0, 2, 3})
      vertex(corners[f[i]][0], corners[f[i]][1], corners[f[i]][2]);
}

// A renderer that fills in its transform and bounds directly and has no game object behind it. It
// borrows the material, which must outlive it.
class CasterRenderer : public BaseRenderer
{
public:
  CasterRenderer(Material* material, const Vector3f& position) : BaseRenderer(kRendererMesh), m_Material(material)
  {
    // The world matrix is a pure translation, so the local and world boxes have the same half size
    // of 0.5 and the inverse scale is 1.
    m_TransformInfo.worldMatrix = Matrix4x4f::Identity();
    m_TransformInfo.worldMatrix.SetPosition(position);
    m_TransformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = 0;
    m_TransformDirty = m_BoundsDirty = false;
    m_CastShadows = true;
  }
  // Runs once for each pass the caster is drawn in, so a cube that falls in both cascades leaves
  // two records.
  void Render(int, const ChannelAssignments&) override
  {
    GfxDevice& device = GetGfxDevice();
    if (g_Record != nullptr)
    {
      // The matrices are read from the device at the moment of the draw, when they are those of
      // the current cascade. The viewport is asked of OpenGL itself.
      CasterDraw d{device.GetViewMatrix(), device.GetProjectionMatrix(), m_TransformInfo.worldMatrix, {}};
      gGL.glGetIntegerv(GL_VIEWPORT, d.viewport);
      g_Record->push_back(d);
    }
    device.ImmediateBegin(kPrimitiveTriangles);
    UnitCube([](float x, float y, float z) { GetGfxDevice().ImmediateVertex(x, y, z); });
    device.ImmediateEnd();
  }
  int GetLayer() const override { return 0; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }

private:
  Material* m_Material;
};

// Builds the scene both benchmarks use and takes it down again. Callers must test ready before
// anything else, because the constructor can stop early.
struct ShadowBench
{
  ShadowBench()
  {
    // Leaving here keeps ready false, so the destructor's body does nothing and only the members
    // clean up after themselves.
    if (!gl.Ready() || !DeviceSupportsShadows())
      return;
    device = gl.device;
    // The ShadowCaster pass writes depth and no colour, culls no faces and uses an offset of 1, 1.
    // The hand-made frame repeats that offset, so a change here needs the same change there.
    material = Material::CreateWithShaderText(EngineString("Shader \"Bench/Caster\" { SubShader { "
                                                           "Pass { Tags { \"LightMode\" = \"Vertex\" } } "
                                                           "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ZWrite On Cull Off Offset 1, 1 ColorMask 0 } } }"),
                                              0);
    scene = static_cast<Scene*>(CreateObjectOfClass(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
    renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
    quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    // Taken by reference, so the assignments below alter the current quality level itself.
    QualitySetting& q = quality->GetLevels()[size_t(quality->GetCurrentIndex())];
    q.shadows = 1;
    q.shadowDistance = 60.0f;
    q.shadowCascades = 2;
    q.shadowProjection = 1;
    q.shadowResolution = 2;
    // The slots are global, so the destructor has to empty them before it deletes the objects they
    // point to.
    SetManagerInSlot(kSceneManager, scene);
    SetManagerInSlot(kRenderManager, renderManager);
    SetManagerInSlot(kQualitySettingsManager, quality);
    renderManager->SetWindowRect(Rectf(0, 0, 640, 480));
    // 25 x 20 cubes over the ground in front of the camera.
    for (int i = 0; i < kCasters; ++i)
    {
      // Integer division picks the row: caster 26 is column 1, row 1, at x = -22, z = 4.5. The
      // grid spans x from -24 to 24 and z from 2 to 49.5, and y = 0.5 stands the cubes on y = 0.
      casters.emplace_back(new CasterRenderer(material, Vector3f(-24.0f + 2.0f * float(i % 25), 0.5f, 2.0f + 2.5f * float(i / 25))));
      // The scene is given a raw pointer while casters keeps the ownership; the handle is kept for
      // the removal at the end.
      handles.push_back(scene->AddNode(casters.back().get(), 0, casters.back()->GetTransformInfo().worldAABB));
    }
    // The nullptr ends the variable list of component names.
    eye = CreateGameObjectWithComponents(EngineString("Eye"), "Transform", "Camera", nullptr);
    Transform* t = eye->QueryComponent<Transform>();
    t->SetPosition(Vector3f(0, 8, -10));
    t->SetLocalEulerAngles(Vector3f(30, 0, 0));
    camera = eye->QueryComponent<Camera>();
    sunObject = CreateGameObjectWithComponents(EngineString("Sun"), "Transform", "Light", nullptr);
    sunObject->QueryComponent<Transform>()->SetLocalEulerAngles(Vector3f(50, 30, 0));
    sun = sunObject->QueryComponent<Light>();
    sun->SetType(kLightDirectional);
    sun->SetShadows(1);
    sun->TransformChanged();
    SetupShadowCullData(*camera, camera->GetPosition(), data);
    // This box encloses the whole grid, cube halves included: x within 24.5 of zero, y from 0 to
    // 1, z from 1.5 to 50.
    receivers = MinMaxBox(Vector3f(-30, -0.1f, -5), Vector3f(30, 1.5f, 55));
    // Set last, so a true value means that each pointer above has been filled in.
    ready = true;
  }
  ~ShadowBench()
  {
    if (ready)
    {
      RenderTexture::SetActive(nullptr);
      DestroyObjectImmediate(eye, true);
      DestroyObjectImmediate(sunObject, true);
      SetManagerInSlot(kQualitySettingsManager, nullptr);
      SetManagerInSlot(kRenderManager, nullptr);
      SetManagerInSlot(kSceneManager, nullptr);
      // Nodes go before casters.clear() frees the renderers they refer to. The test compares and
      // then decrements, so the body sees size - 1 down to 0 and an empty vector runs no rounds.
      for (size_t i = handles.size(); i-- > 0;)
        scene->RemoveRenderer(handles[i]);
      DeleteObject(quality);
      DeleteObject(renderManager);
      DeleteObject(scene);
      // The renderers hold a raw pointer to the material, so they are freed ahead of it.
      casters.clear();
      // The shader has to be fetched while the material still exists.
      Shader* shader = material->GetShader();
      DeleteObject(material);
      DeleteObject(shader);
    }
  }
  // One map; the texture goes back to the pool at once.
  int RenderOnce()
  {
    // Works on a copy, so whatever the call changes in it, the next frame starts from the same
    // cull data.
    ShadowCullData work = data;
    Matrix4x4f matrices[4];
    RenderTexture* map = RenderShadowMap(work, receivers, false, *sun, matrices);
    if (map == nullptr)
      return 0;
    // The width is read before the release, since the map belongs to the pool afterwards. A result
    // of 0 tells the caller that no map was made.
    const int width = map->GetWidth();
    GetRenderBufferManagerPointer()->ReleaseTempBuffer(map);
    return width;
  }

  // Declared first and so destroyed last, which keeps the GL session alive until the other members
  // are gone.
  GLBenchSession gl;
  GfxDeviceGL* device = nullptr;
  Material* material = nullptr;
  Scene* scene = nullptr;
  RenderManager* renderManager = nullptr;
  QualitySettings* quality = nullptr;
  GameObject* eye = nullptr;
  GameObject* sunObject = nullptr;
  Camera* camera = nullptr;
  Light* sun = nullptr;
  // Held by unique_ptr so that the renderers keep their addresses, which the scene stores, while
  // the vector grows.
  std::vector<std::unique_ptr<CasterRenderer>> casters;
  std::vector<SceneHandle> handles;
  ShadowCullData data;
  MinMaxBox receivers;
  bool ready = false;
};

void BM_shadows_RenderShadowMap2Cascades500_Engine(benchmark::State& state)
{
  ShadowBench bench;
  if (!bench.ready)
    return state.SkipWithError("no OpenGL over EGL with shadows");
  std::vector<CasterDraw> draws;
  // One untimed frame is recorded first. It supplies the draw count, shows that a map can be made
  // at all, and leaves the timed frames free of recording.
  g_Record = &draws;
  const int width = bench.RenderOnce();
  g_Record = nullptr;
  if (width == 0)
    return state.SkipWithError("no shadow map");
  for (auto _ : state)
  {
    bench.RenderOnce();
    // Waits until the drawing is done, so an iteration includes the rendering and not just the
    // issuing of commands.
    gGL.glFinish();
  }
  state.counters["draws"] = double(draws.size());
  state.counters["map_width"] = width;
}
BENCHMARK(BM_shadows_RenderShadowMap2Cascades500_Engine)->Unit(benchmark::kMillisecond);

// The engine's recorded draws (matrices, viewport) into a depth texture of the same size
// on a framebuffer of our own, each cascade's tile cleared once, no engine code between.
void BM_shadows_RenderShadowMap2Cascades500_ByHand(benchmark::State& state)
{
  ShadowBench bench;
  if (!bench.ready)
    return state.SkipWithError("no OpenGL over EGL with shadows");
  std::vector<CasterDraw> draws;
  g_Record = &draws;
  const int width = bench.RenderOnce();
  g_Record = nullptr;
  if (width == 0)
    return state.SkipWithError("no shadow map");
  GLuint texture = 0, framebuffer = 0;
  gGL.glGenTextures(1, &texture);
  gGL.glBindTexture(GL_TEXTURE_2D, texture);
  // Only storage is allocated, at half the width in height; the clear in each iteration gives it
  // its contents.
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, width / 2, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps, which this texture lacks; without this it would
  // count as incomplete.
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gGL.glGenFramebuffersEXT(1, &framebuffer);
  gGL.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
  gGL.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, texture, 0);
  // The framebuffer has no colour attachment, so drawing and reading of colour are turned off, as
  // completeness requires here.
  gGL.glDrawBuffer(GL_NONE);
  gGL.glReadBuffer(GL_NONE);
  gGL.glEnable(GL_DEPTH_TEST);
  gGL.glDepthMask(GL_TRUE);
  gGL.glEnable(GL_POLYGON_OFFSET_FILL);
  gGL.glPolygonOffset(1.0f, 1.0f);
  for (auto _ : state)
  {
    gGL.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    gGL.glViewport(0, 0, width, width / 2);
    gGL.glClearDepth(1.0);
    // glClear is not limited by the viewport, so this one call covers the tiles of both cascades.
    gGL.glClear(GL_DEPTH_BUFFER_BIT);
    for (const CasterDraw& d : draws)
    {
      gGL.glViewport(d.viewport[0], d.viewport[1], d.viewport[2], d.viewport[3]);
      gGL.glMatrixMode(GL_PROJECTION);
      gGL.glLoadMatrixf(d.projection.GetPtr());
      gGL.glMatrixMode(GL_MODELVIEW);
      // Fixed-function OpenGL takes view and world as one matrix, so the recorded pair is
      // multiplied here, inside the timed loop.
      const Matrix4x4f modelView = d.view * d.world;
      gGL.glLoadMatrixf(modelView.GetPtr());
      gGL.glBegin(GL_TRIANGLES);
      UnitCube([](float x, float y, float z) { gGL.glVertex3f(x, y, z); });
      gGL.glEnd();
    }
    gGL.glFinish();
  }
  gGL.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  gGL.glDeleteFramebuffersEXT(1, &framebuffer);
  gGL.glDeleteTextures(1, &texture);
  // The calls above went straight to OpenGL, past the device's own record of its state. That
  // record is discarded before the destructor of bench uses the device again.
  bench.device->InvalidateState();
  state.counters["draws"] = double(draws.size());
}
BENCHMARK(BM_shadows_RenderShadowMap2Cascades500_ByHand)->Unit(benchmark::kMillisecond);
}
