// The Camera binding seen from C#, through the probes of tests/Mono/Scripts/CameraScripts.cs.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include <gtest/gtest.h>
#include "Support/LogCapture.h"
#include <string>
#include "../Camera/CameraTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
// Runs named C# probes against a live Camera and compares the text they return with what native
// code should hold. SetUp puts a RenderManager in its slot before the camera is added and
// activated, and TearDown undoes this in reverse, so the slot is given up before its manager is
// deleted. Tests that change gGraphicsCaps or the current device copy them first and put them back
// at the end, because both are global. The derived terrain fixture loads one more script assembly
// and asks it which culling calls arrived.
class CameraBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
    slot = std::make_unique<ScopedManagerSlot>(kRenderManager, renderManager);
    renderManager->SetWindowRect(Rectf(0, 0, 200, 100));
    owner = MakeTransformObject("eye");
    // ScreenPointOfTheOrigin depends on this and on the window rect: the origin falls in the
    // middle of 200 by 100, at (100, 50), and lies 10 in front of the eye.
    TransformOf(owner)->SetPosition(Vector3f(0, 0, -10));
    camera = AddTestComponent<Camera>(*owner);
    owner->Activate();
  }
  void TearDown() override
  {
    DestroyHierarchy(owner);
    slot.reset();
    DeleteObject(renderManager);
    MonoManagerFixture::TearDown();
  }
  std::string Probe(const char* probe)
  {
    return RunProbe("CameraProbe", probe, {camera});
  }
  RenderManager* renderManager = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot;
  GameObject* owner = nullptr;
  Camera* camera = nullptr;
};
}

TEST_F(CameraBindingTest, ScriptsSetLayerDistancesAndConvertPoints)
{
  struct Case { const char* probe; const char* expected; };
  const Case cases[] = {
    {"ThirtyOneDistances", "ZentuException: Array needs to contain exactly 32 floats for layerCullDistances."},
    {"NullDistances", "NullReferenceException:(null)"},
    {"ThirtyTwoDistances", "32 25"},
    {"ScreenPointOfTheOrigin", "100 50 10 200"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.probe);
    std::string seen = Probe(c.probe);
    // Compares only as many characters as the expected text has, so whatever a raised exception
    // prints behind its message does not matter.
    EXPECT_EQ(seen.substr(0, std::string(c.expected).size()), c.expected);
  }
  // The refused arrays left the distances as they were.
  EXPECT_EQ(camera->GetLayerCullDistances()[4], 25.0f);
  EXPECT_EQ(camera->GetLayerCullDistances()[0], 0.0f);
}

TEST_F(CameraBindingTest, ArgumentsAreCheckedBeforeTheCameraIsLookedFor)
{
  LogCapture log;
  // The camera is already destroyed, yet the first answers are about the arguments; only the last
  // exception is the camera's own. The two False answers go with the two cubemap messages counted
  // below.
  EXPECT_EQ(Probe("DestroyedCameraArguments"), "ZentuException: Array needs to contain exactly 32 floats for layerCullDistances. | "
                                               "NullReferenceException:(null) | False False | NullReferenceException:");
  EXPECT_EQ(log.Count("Cubemap must not be null"), 2u) << log.Text();
}

TEST_F(CameraBindingTest, ScriptsSwitchToTheDeferredPathWhereTheDeviceHasIt)
{
  const GraphicsCaps saved = gGraphicsCaps;
  gGraphicsCaps.hasVertexPrograms = gGraphicsCaps.hasFragmentPrograms = true;
  gGraphicsCaps.hasRenderToTexture = gGraphicsCaps.hasRenderTargetStencil = gGraphicsCaps.hasTwoSidedStencil = true;
  gGraphicsCaps.supportsRenderTextureFormat[1] = true;
  // The probe prints the stored path before the switch, the stored path after it and the path in
  // use. The camera keeps its path between calls, so the runs chain: -1 to 2, 2 to 1, then 1 to 2
  // with 1 in use once two-sided stencil is gone.
  EXPECT_EQ(Probe("SwitchToDeferred"), "-1 2 2");
  EXPECT_EQ(Probe("SwitchToDeferred"), "2 1 1") << "and back to forward";
  gGraphicsCaps.hasTwoSidedStencil = false;
  EXPECT_EQ(Probe("SwitchToDeferred"), "1 2 1") << "a device without two-sided stencil draws deferred cameras forward";
  gGraphicsCaps = saved;
}

TEST_F(CameraBindingTest, RenderingPathReadsAsStoredAndTheActualPathAndHDRFollowTheDevice)
{
  GraphicsCaps saved = gGraphicsCaps;
  NullGfxDevice device;
  GfxDevice* previous = GetGfxDevicePointer();
  SetGfxDevice(&device);
  gGraphicsCaps.hasVertexPrograms = gGraphicsCaps.hasFragmentPrograms = true;
  gGraphicsCaps.hasRenderToTexture = gGraphicsCaps.hasRenderTargetStencil = gGraphicsCaps.hasTwoSidedStencil = true;
  gGraphicsCaps.supportsRenderTextureFormat[1] = true;
  const int hdrFormat = GetGfxDevice().GetDefaultHDRRTFormat();
  // The format indexes supportsRenderTextureFormat on the next line, so a negative answer has to
  // stop the test first.
  ASSERT_GE(hdrFormat, 0);
  gGraphicsCaps.supportsRenderTextureFormat[hdrFormat] = true;
  // Without player settings the default path is forward (1); this device allows deferred (2).
  EXPECT_EQ(Probe("RenderingPathsAndHDR"), "-1 1 2 2 True False");
  gGraphicsCaps.supportsRenderTextureFormat[hdrFormat] = false;
  gGraphicsCaps.hasTwoSidedStencil = false;
  // Only the path in use (2 to 1) and the HDR answer (True to False) change; the stored values
  // read the same as before.
  EXPECT_EQ(Probe("RenderingPathsAndHDR"), "-1 1 2 1 False False");
  // The device is a local object, so the global pointer must leave it before the test returns.
  SetGfxDevice(previous);
  gGraphicsCaps = saved;
}

TEST_F(CameraBindingTest, ScriptsReadAndSwitchARenderer)
{
  GameObject* go = MakeTransformObject("box");
  TransformOf(go)->SetPosition(Vector3f(3, 0, 0));
  BoxTestRenderer* renderer = AddTestComponent<BoxTestRenderer>(*go);
  renderer->box = AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 1));
  go->Activate();
  void* arguments[] = {GetOrCreateScriptWrapper(renderer)};
  MonoObject* result = InvokeStatic("RendererProbe", "Run", arguments);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result)).c_str()), "-1 254 3 2 False False");
  EXPECT_FALSE(renderer->GetEnabled());
  // Registration is run by hand before the handle is read; otherwise the handle would be invalid
  // merely because no update had happened yet.
  UpdateAllRenderersOnUpdateList();
  EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle) << "a renderer switched off by script never registers";
  DestroyHierarchy(go);
}

namespace
{
class CameraTerrainTest : public CameraBindingTest
{
protected:
  const char* ExtraAssembly() const override { return "TerrainScripts.dll"; }
  std::string TakeTerrainCalls()
  {
    MonoImage* image = manager->GetAssemblyImage(3);
    MonoClass* terrain = image != nullptr ? gMono.mono_class_from_name(image, "ZentuEngine", "Terrain") : nullptr;
    MonoMethod* take = terrain != nullptr ? gMono.mono_class_get_method_from_name(terrain, "TakeCalls", 0) : nullptr;
    if (take == nullptr)
      return "no stand-in";
    return ProbeText(InvokeStaticMonoMethod(take, nullptr));
  }
};
}

TEST_F(CameraTerrainTest, CullingCallsTheTerrainsWithTheCullingMaskUnlessItIsZero)
{
  // Discards calls recorded so far, so that the first check counts just the Cull below.
  TakeTerrainCalls();
  camera->SetCullingMask(0x105u);
  camera->Cull();
  // One call, with the mask in decimal: 0x105 is 256 + 4 + 1 = 261.
  EXPECT_EQ(TakeTerrainCalls(), "1 261");
  camera->SetCullingMask(0);
  camera->Cull();
  EXPECT_EQ(TakeTerrainCalls(), "0 0");
  // A camera that cannot render culls nothing and calls nobody.
  camera->SetCullingMask(~0u);
  // The mask is full again here, so the empty viewport alone must be what keeps the terrains from
  // being called.
  camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
  camera->Cull();
  EXPECT_EQ(TakeTerrainCalls(), "0 0");
}
