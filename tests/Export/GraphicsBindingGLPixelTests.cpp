// Scripts drawing on the OpenGL device (llvmpipe over EGL): a script-made mesh and
// texture drawn with SetPass and DrawMeshNow under a GL.LINES frame, compared with a
// reference picture; and a camera's render into a render texture read back by script.
#include <gtest/gtest.h>
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include <memory>
#include <string>
#include "BaseClasses/MessageTestSupport.h"
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Support/GlobalStateGuard.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/ScriptSetPassState.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include "Runtime/Camera/ImageEffects/CameraDepthTextures.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/LightPrePassShaders.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Support/LogCapture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
class GraphicsBindingGLPixels : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    if (!StartGLScene(64, false))
      return;
    m_Host = std::make_unique<HeldMonoManager>();
    m_Host->Start();
    GetScriptSetPassState() = ScriptSetPassState();
  }
  void TearDown() override
  {
    if (GLSceneStarted())
    {
      m_Host->Stop();
      m_Host.reset();
      InstanceIDList made;
      Object::FindAllDerivedObjects(ClassID::Shader, &made, false);
      for (int id : made)
        if (Shader* shader = dynamic_cast<Shader*>(FindObjectByInstanceID(id)); shader != nullptr && !IsDefaultShader(shader))
          DestroyObjectImmediate(shader);
    }
    StopGLScene();
  }
  std::string Run(const char* method, void** arguments)
  {
    return ProbeText(m_Host->InvokeStatic("GraphicsPixelProbe", method, arguments));
  }

  std::unique_ptr<HeldMonoManager> m_Host;
};
}

TEST_F(GraphicsBindingGLPixels, AScriptMeshAndTextureUnderAFrameOfLines)
{
  PrepareFlatFrame(*m_Device);
  EXPECT_EQ(Run("DrawPicture", nullptr), "drawn");
  std::vector<uint8_t> pixels = ReadPixels();
  // Quadrants of the texture where the quad lands, the frame's yellow on its lines.
  EXPECT_EQ(PixelAt(pixels, 64, 20, 20)[0], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 44, 44)[1], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 0, 32)[0], 0) << "outside the quad and the frame the clear shows";
  ExpectMatchesReference("script_mesh_texture_and_lines", pixels, 64, 64);
}

TEST_F(GraphicsBindingGLPixels, ATextureThatIsNotAPowerOfTwoFillsTheSurface)
{
  PrepareFlatFrame(*m_Device);
  EXPECT_EQ(Run("DrawNonPowerOfTwoPicture", nullptr), "drawn");
  std::vector<uint8_t> pixels = ReadPixels();
  // The colours meet in the middle of the view: the material binds the resampled copy,
  // not the padded one (whose picture ends at 100 / 128 of the width).
  for (int y : {4, 32, 60})
  {
    EXPECT_EQ(PixelAt(pixels, 64, 29, y)[0], 255) << y;
    EXPECT_EQ(PixelAt(pixels, 64, 34, y)[1], 255) << y;
    EXPECT_EQ(PixelAt(pixels, 64, 34, y)[0], 0) << y;
  }
  ExpectMatchesReference("script_texture_not_a_power_of_two", pixels, 64, 64);
}

TEST_F(GraphicsBindingGLPixels, ACameraFillsARenderTextureThatReadPixelsReads)
{
  RenderManager* renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
  {
    ScopedManagerSlot slot(kRenderManager, renderManager);
    renderManager->SetWindowRect(Rectf(0, 0, 64, 64));
    GameObject* eye = MakeTransformObject("eye");
    Camera* camera = AddTestComponent<Camera>(*eye);
    eye->Activate();
    void* arguments[] = {GetOrCreateScriptWrapper(camera)};
    EXPECT_EQ(Run("FillRenderTexture", arguments), "True 51,153,255");
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the screen is the target again";
    DestroyHierarchy(eye);
  }
  DeleteObject(renderManager);
}

TEST_F(GraphicsBindingGLPixels, AScriptImageEffectInvertsTheCamerasPicture)
{
  RenderManager* renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
  InitializeRenderBufferManager();
  {
    ScopedManagerSlot slot(kRenderManager, renderManager);
    renderManager->SetWindowRect(Rectf(0, 0, 64, 64));
    GameObject* eye = MakeTransformObject("eye");
    Camera* camera = AddTestComponent<Camera>(*eye);
    MonoScript* script = CreateMonoScriptForClass(m_Host->ScriptClass("InvertEffect"));
    MonoBehaviour* effect = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    effect->SetScript(PPtr<MonoScript>(script));
    eye->AddComponentInternal(effect);
    eye->Activate();
    // The method's ImageEffectOpaque attribute made it an opaque-stage effect.
    ASSERT_EQ(camera->GetRenderLoop().GetImageFilters().GetOpaqueFilters().size(), 1u);
    void* arguments[] = {GetOrCreateScriptWrapper(camera), effect->GetInstance()};
    LogCapture log;
    // The background (51, 153, 255) inverted, by one effect call in the opaque stage.
    EXPECT_EQ(Run("InvertRenderTexture", arguments), "1 204,102,0");
    EXPECT_EQ(log.Count("Graphics.Blit: material is null"), 1u);
    EXPECT_EQ(log.Count("Graphics.BlitMultiTap: material is null"), 1u);
    // The destroyed behaviour left the camera's effects.
    EXPECT_FALSE(camera->GetRenderLoop().GetImageFilters().HasAny());
    DestroyHierarchy(eye);
    DeleteObject(script);
  }
  // The opaque stage's picture reaches the target through the built-in copy.
  CleanupImageFilterMaterials();
  CleanupRenderBufferManager();
  DeleteObject(renderManager);
}

// The OpenGL device in a window draws shadows, and says so to scripts.
TEST_F(GraphicsBindingGLPixels, ScriptsAreToldTheWindowsDeviceDrawsShadows)
{
  ASSERT_TRUE(DeviceSupportsShadows());
  EXPECT_EQ(Run("ShadowSupport", nullptr), "True True True");
}

// A deferred camera whose script asks for its depth textures, and an image effect whose
// material reads them: the cube it draws forward (no pre-pass passes) is in both.
TEST_F(GraphicsBindingGLPixels, AScriptsEffectReadsTheDeferredCamerasDepthTexturesWithItsForwardObjects)
{
  InitializeRenderBufferManager();
  {
    LitScene scene;
    scene.Build(64, R"(Shader "Test/VertexLitOpaque" { SubShader { Tags { "RenderType" = "Opaque" }
      Pass { Tags { "LightMode" = "Vertex" } Material { Diffuse (1, 0.55, 0.2, 1) } Lighting On } } })");
    // The cube's front face straight ahead, 2 units away, near 1 and far 5.
    TransformOf(scene.renderer->GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(0, 0, 0));
    GameObject* eye = scene.camera->GetGameObjectPtr();
    TransformOf(eye)->SetPosition(Vector3f(0, 0, -2.5f));
    TransformOf(eye)->SetRotation(LookRotation(Vector3f(0, 0, 1)));
    scene.camera->SetNear(1.0f);
    scene.camera->SetFar(5.0f);
    MonoScript* script = CreateMonoScriptForClass(m_Host->ScriptClass("DepthTextureView"));
    MonoBehaviour* view = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    view->SetScript(PPtr<MonoScript>(script));
    eye->Deactivate(kNormalDeactivate);
    eye->AddComponentInternal(view);
    eye->Activate();
    ASSERT_EQ(scene.camera->GetRenderLoop().GetImageFilters().GetRegularFilters().size(), 1u);
    struct Case { int mode; int channel; int centre; int sky; };
    // Depth: the window depth (1/1 - 1/2) / (1/1 - 1/5) = 0.625, the far plane beside the
    // cube. Depth and normals: 2 / 5 = 0.4 in the high byte of the depth, and beside the
    // cube what the pre-pass packs for nothing drawn.
    for (const Case& c : {Case{1, 0, 159, 255}, Case{2, 2, 102, 0}})
    {
      SCOPED_TRACE(c.mode);
      int mode = c.mode;
      void* arguments[] = {GetOrCreateScriptWrapper(scene.camera), view->GetInstance(), &mode};
      EXPECT_EQ(ProbeText(m_Host->InvokeStatic("DepthTextureProbe", "Show", arguments)), "2 " + std::to_string(c.mode));
      scene.RenderFrame();
      const std::vector<uint8_t> pixels = ReadPixels();
      EXPECT_NEAR(PixelAt(pixels, 64, 32, 32)[c.channel], c.centre, 2);
      EXPECT_NEAR(PixelAt(pixels, 64, 2, 2)[c.channel], c.sky, 1);
      if (c.mode == 2)
      {
        // The face looks at the camera: the normal packs to the middle.
        EXPECT_NEAR(PixelAt(pixels, 64, 32, 32)[0], 128, 2);
        EXPECT_NEAR(PixelAt(pixels, 64, 32, 32)[1], 128, 2);
      }
    }
    void* arguments[] = {view->GetInstance()};
    EXPECT_EQ(ProbeText(m_Host->InvokeStatic("DepthTextureProbe", "Done", arguments)), "done");
    DestroyObjectImmediate(view);
    DeleteObject(script);
  }
  CleanupCameraDepthTextureMaterials();
  CleanupImageFilterMaterials();
  CleanupCameraBuiltinShaders();
  CleanupPrePassBuiltinShaders();
  CleanupRenderBufferManager();
}
