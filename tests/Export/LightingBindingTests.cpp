// The Light, Skybox, RenderSettings and LightmapSettings bindings seen from C#, through
// the probes of tests/Mono/Scripts/LightingBindingScripts.cs, on the level's settings.
#include <gtest/gtest.h>
#include "Runtime/Camera/Lighting/LightProbes.h"
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GlobalManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/LODGroup.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/Lighting/Skybox.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Support/GlobalStateGuard.h"

namespace
{
// Scripts' lighting calls run here against a level whose RenderSettings and LightmapSettings
// belong to the test, and the results are checked both in the text a probe returns and in the
// native objects or the graphics device. The fixture's SetUp puts its own settings into the global
// manager slots, its helpers record what they create, and TearDown takes it all away again. Tests
// about vertex lights and clears install VertexLightDevice, which notes the arguments of four
// device calls in order and then passes them on to TraceGfxDevice.
class VertexLightDevice : public TraceGfxDevice
{
public:
  void SetLight(int index, const GfxVertexLight& light) override
  {
    lights.push_back(index);
    TraceGfxDevice::SetLight(index, light);
  }
  void DisableLights(int startIndex) override
  {
    disabledFrom.push_back(startIndex);
    TraceGfxDevice::DisableLights(startIndex);
  }
  void SetAmbient(const float color[4]) override
  {
    // Only red is kept, which is enough because the test that reads it sets a grey ambient.
    ambient = color[0];
    TraceGfxDevice::SetAmbient(color);
  }
  void Clear(uint32_t flags, const float color[4], float depth, int stencil) override
  {
    clears.push_back(flags);
    TraceGfxDevice::Clear(flags, color, depth, stencil);
  }
  std::vector<int> lights, disabledFrom;
  std::vector<uint32_t> clears;
  // No real ambient is negative, so -1 means SetAmbient has not been called.
  float ambient = -1;
};

// Owns the two settings objects, the slots that publish them, and lists of everything a test
// creates. Objects made through the helpers need no cleanup in the test; whatever is created
// another way must be added to a list or destroyed by the test itself.
class LightingBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    lightmaps = static_cast<LightmapSettings*>(CreateObjectOfClass(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    lightmaps->Reset();
    // Both managers are created and reset before they are published, so the engine does not see
    // half-prepared settings through the global table.
    slots.push_back(std::make_unique<ScopedManagerSlot>(kRenderSettingsManager, settings));
    slots.push_back(std::make_unique<ScopedManagerSlot>(kLightmapSettingsManager, lightmaps));
    // Remembers which shaders existed beforehand, so that TearDown removes only those that
    // appeared during the test.
    Object::FindAllDerivedObjects(ClassID::Shader, &shadersBefore, false);
  }
  void TearDown() override
  {
    // Game objects go before the assets in made, because their components may still refer to those
    // textures and materials.
    for (GameObject* go : objects)
      DestroyHierarchy(go);
    for (Object* o : made)
      DestroyObjectImmediate(o);
    // A material without a shader made the default one for itself.
    InstanceIDList shaders;
    Object::FindAllDerivedObjects(ClassID::Shader, &shaders, false);
    for (int id : shaders)
      if (std::find(shadersBefore.begin(), shadersBefore.end(), id) == shadersBefore.end())
        DestroyObjectImmediate(FindObjectByInstanceID(id));
    // The slots are released before the settings are deleted; otherwise the global manager table
    // would still point at freed objects.
    slots.clear();
    DeleteObject(lightmaps);
    DeleteObject(settings);
    MonoManagerFixture::TearDown();
  }
  // Type and mask are set before activation. Only the game object is recorded, so a test may
  // destroy the Light itself and leave the rest to TearDown.
  Light* MakeLight(const char* name, int type, UInt32 mask)
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    Light* light = AddTestComponent<Light>(*go);
    light->SetType(type);
    light->SetCullingMask(mask);
    go->Activate();
    return light;
  }
  // The cast is unchecked, so classID must name the class given as T.
  template<class T> T* Make(int classID, const char* name)
  {
    T* object = static_cast<T*>(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    object->SetName(name);
    made.push_back(object);
    return object;
  }
  // Wraps native objects for the script and passes null through as null. A call with just a probe
  // name and nullptr lands here, since the other overload has no default for its last argument.
  std::string Probe(const char* probe, Object* target, Object* other = nullptr)
  {
    return Probe(probe, target != nullptr ? GetOrCreateScriptWrapper(target) : nullptr, other);
  }
  // Takes a wrapper directly, for tests whose native object is already destroyed and could no
  // longer be wrapped.
  std::string Probe(const char* probe, MonoObject* target, Object* other)
  {
    return RunProbeWith("LightingProbe", probe, {target, other != nullptr ? GetOrCreateScriptWrapper(other) : nullptr});
  }
  RenderSettings* settings = nullptr;
  LightmapSettings* lightmaps = nullptr;
  std::vector<std::unique_ptr<ScopedManagerSlot> > slots;
  std::vector<GameObject*> objects;
  std::vector<Object*> made;
  InstanceIDList shadersBefore;
};
}

TEST_F(LightingBindingTest, LightSettersClampIntensityAndRangeAndKeepTheRest)
{
  // Starts as a spot light so that reading kLightPoint later proves the script changed the type.
  Light* light = MakeLight("lamp", kLightSpot, ~0u);
  EXPECT_EQ(Probe("Clamps", light), "8 0 3.5 0 12");
  EXPECT_EQ(light->GetIntensity(), 3.5f);
  // This probe leaves the intensity at the 3.5 set by the previous one, so a green of 0.25 must
  // give a final green of 0.25 x 3.5 = 0.875.
  EXPECT_EQ(Probe("Settings", light), "2 0.25 1 0.75 0.125 2 0.5 45 1 6 True");
  EXPECT_EQ(light->GetType(), kLightPoint);
  // The derived colour followed the script's colour and intensity.
  EXPECT_FLOAT_EQ(light->GetFinalColor().g, 0.25f * 3.5f);
  EXPECT_EQ(light->GetShadowSettings().m_SoftnessFade, 0.5f);
}

TEST_F(LightingBindingTest, ACookieSetByScriptBecomesTheLightTexture)
{
  Light* light = MakeLight("lamp", kLightSpot, ~0u);
  Texture2D* cookie = Make<Texture2D>(ClassID::Texture2D, "cookie");
  cookie->InitTexture(4, 4, 4, 0, 1);
  EXPECT_EQ(Probe("Cookie", light, cookie), "True True");
  EXPECT_EQ(light->GetCookieInstanceID(), cookie->GetInstanceID());
  // The texture the light renders with has to follow the cookie, not just the stored reference.
  EXPECT_EQ(light->GetLightTextureID(), cookie->GetInstanceID());
}

// The shift wraps at 32, so layer 33 becomes bit 33 - 32 = 1. Mask 0x2 passes and 0x1 fails, while
// the point light has every bit set and is dropped for its type alone. The result is the count
// followed by the names in creation order.
TEST_F(LightingBindingTest, GetLightsKeepsTheTypeAndTheLayerBitInListOrder)
{
  // Layer 33 tests bit 1 of the masks.
  MakeLight("first", kLightSpot, 0x2u);
  MakeLight("noBit", kLightSpot, 0x1u);
  MakeLight("point", kLightPoint, ~0u);
  MakeLight("second", kLightSpot, ~0u);
  EXPECT_EQ(Probe("SpotLightsOnLayer33", nullptr), "2 first second");
}

TEST_F(LightingBindingTest, ADestroyedLightRaisesTheEmptyNullReference)
{
  Light* light = MakeLight("lamp", kLightSpot, ~0u);
  // The wrapper has to be fetched while the light still exists. The expected text ends at the
  // colon: this exception carries an empty message, not the missing one that other probes show as
  // (null).
  MonoObject* wrapper = GetOrCreateScriptWrapper(light);
  DestroyObjectImmediate(light);
  EXPECT_EQ(Probe("ReadIntensity", wrapper, nullptr), "NullReferenceException:");
}

TEST_F(LightingBindingTest, FogSetByScriptReachesTheDeviceAtOnce)
{
  // The trace device must be current before the probe runs, because the checks below read the
  // shader parameters held by that device.
  ScopedCurrentDevice<TraceGfxDevice> device;
  EXPECT_EQ(Probe("Fog", nullptr), "True 2 0.75 0.125 3 30 0.2 0.25 0.75");
  EXPECT_EQ(GetAppliedFogMode(), 2);
  const Vector4f color = GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kBuiltinVectorFogColor);
  // The colour is compared only in colour space 0, where it is expected to arrive unchanged.
  if (GetActiveColorSpace() == 0)
  {
    EXPECT_EQ(color, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
  }
  EXPECT_EQ(GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kBuiltinVectorFogEnd).x, 30.0f);
  EXPECT_EQ(GetGfxDevice().GetBuiltinParamValues().GetVectorParam(kBuiltinVectorFogDensity).x, 0.125f);
  // Switching fog off natively must also take effect at once, without another script call.
  settings->SetUseFog(false);
  EXPECT_EQ(GetAppliedFogMode(), 0);
}

TEST_F(LightingBindingTest, SkyMaterialsOfTheLevelAndOfACamera)
{
  GameObject* go = MakeTransformObject("eye");
  objects.push_back(go);
  Skybox* skybox = AddTestComponent<Skybox>(*go);
  Material* sky = Make<Material>(ClassID::Material, "sky");
  EXPECT_EQ(Probe("Skyboxes", skybox, sky), "True True True");
  EXPECT_EQ(settings->GetSkyboxMaterial(), sky);
  // The probe leaves the level's sky in place but ends with the component's own material cleared.
  EXPECT_EQ(skybox->GetMaterial(), nullptr);
}

TEST_F(LightingBindingTest, TheLevelsLightProbesAreSetReadAndTakenAway)
{
  Object* probes = Make<LightProbes>(ClassID::LightProbes, "probes");
  // The same object is passed twice, as target and as argument. The level must hold no probes
  // afterwards, hence the id of 0 below.
  EXPECT_EQ(Probe("LevelLightProbes", probes, probes), "True True");
  EXPECT_EQ(lightmaps->GetLightProbesInstanceID(), 0);
}

// Probes the level names but that are not in memory (unloaded, or not loaded yet) are
// loaded for the script.
TEST_F(LightingBindingTest, TheLevelsLightProbesAreLoadedOnDemand)
{
  // The test persistent manager serves the objects listed in stored and notes each load request in
  // loadCalls.
  ScopedPersistentManager pm;
  pm.manager.stored.push_back({80021, ClassID::LightProbes});
  Object* stored = LoadObjectByInstanceID(80021);
  ASSERT_NE(stored, nullptr);
  // The settings keep naming the probes by instance id, so the reference survives the deletion on
  // the next line and can be resolved again.
  lightmaps->SetLightProbes(stored);
  DeleteObject(stored);
  EXPECT_EQ(Probe("ReadLightProbes", static_cast<Object*>(nullptr)), "probes 80021");
  // The first load is the test's own call above; the second was caused by the script's read.
  EXPECT_EQ(pm.manager.loadCalls, (std::vector<int>{80021, 80021}));
  lightmaps->SetLightProbes(nullptr);
  EXPECT_EQ(Probe("ReadLightProbes", static_cast<Object*>(nullptr)), "null");
  // The script's read brought this object back and no list holds it, so it is deleted by hand.
  DeleteObject(FindObjectByInstanceID(80021));
}

TEST_F(LightingBindingTest, LightmapsRoundTripAndNullsAreRefused)
{
  Texture2D* far = Make<Texture2D>(ClassID::Texture2D, "far");
  Texture2D* near = Make<Texture2D>(ClassID::Texture2D, "near");
  EXPECT_EQ(Probe("Lightmaps", far, near), "2 far near near True 2 0");
  ASSERT_EQ(lightmaps->GetLightmaps().size(), 2u);
  // The second entry has near as its lightmap and no indirect one, which reads as instance id 0.
  EXPECT_EQ(lightmaps->GetLightmaps()[1].m_Lightmap.GetInstanceID(), near->GetInstanceID());
  EXPECT_EQ(lightmaps->GetLightmaps()[1].m_IndirectLightmap.GetInstanceID(), 0);
  // A null array and an array with a null element must both throw before the stored table is
  // touched, so the two entries set above remain.
  for (const char* probe : {"NullLightmaps", "NullLightmapElement"})
  {
    SCOPED_TRACE(probe);
    EXPECT_EQ(Probe(probe, nullptr), "NullReferenceException:(null)");
  }
  EXPECT_EQ(lightmaps->GetLightmaps().size(), 2u) << "a refused table leaves the old one";
}

TEST_F(LightingBindingTest, FrustumPlanesCullABoxBehindTheEyeAndShortArraysStayInBounds)
{
  // Camera space looks down -z: the box at z = -10 is ahead, z = +10 behind.
  EXPECT_EQ(Probe("FrustumPlanes", nullptr), "6 True False 1 True True");
  EXPECT_EQ(Probe("ManyPlanes", nullptr), "True False");
}

// The expected values come from the probe alone; nothing is read from the native camera
// afterwards.
TEST_F(LightingBindingTest, ACamerasFrustumPlanesComeFromItsProjectionTimesItsView)
{
  GameObject* go = MakeTransformObject("eye");
  objects.push_back(go);
  Camera* camera = AddTestComponent<Camera>(*go);
  go->Activate();
  EXPECT_EQ(Probe("CameraFrustumPlanes", camera), "True False False 2 1 3");
}

TEST_F(LightingBindingTest, ScriptVertexLightsSkipNullsSetTheAmbientAndSwitchTheRestOff)
{
  ScopedCurrentDevice<VertexLightDevice> device;
  settings->SetAmbientLight(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
  Light* first = MakeLight("first", kLightPoint, ~0u);
  Light* second = MakeLight("second", kLightSpot, ~0u);
  EXPECT_EQ(Probe("VertexLights", first, second), "done");
  // A skipped null uses up no index, so the two real lights get 0 and 1 without a gap.
  EXPECT_EQ(device.device().lights, (std::vector<int>{0, 1}));
  // Two lights were set, so the first call switches off from 2 upwards; the later call from 0
  // switches off all of them.
  EXPECT_EQ(device.device().disabledFrom, (std::vector<int>{2, 0}));
  if (GetActiveColorSpace() == 0)
  {
    // The level's ambient of 0.5 reaches the device as 0.25, half its value.
    EXPECT_FLOAT_EQ(device.device().ambient, 0.25f);
  }
}

TEST_F(LightingBindingTest, LODGroupFieldsRoundTrip)
{
  GameObject* go = MakeTransformObject("group");
  objects.push_back(go);
  LODGroup* group = AddTestComponent<LODGroup>(*go);
  EXPECT_EQ(Probe("LODGroupFields", group), "4.5 (1.0, 2.0, 3.0) 0");
  // The native values are compared too, so a getter and setter that agreed on the wrong field
  // would still fail.
  EXPECT_EQ(group->GetSize(), 4.5f);
  EXPECT_EQ(group->GetLocalReferencePoint(), Vector3f(1, 2, 3));
}

TEST_F(LightingBindingTest, ClearWithSkyboxNeedsACameraWithASkyMaterial)
{
  ScopedCurrentDevice<VertexLightDevice> device;
  GameObject* go = MakeTransformObject("eye");
  objects.push_back(go);
  Camera* camera = AddTestComponent<Camera>(*go);
  go->Activate();
  // No sky material yet: nothing at all.
  EXPECT_EQ(Probe("SkyboxClear", camera), "done");
  EXPECT_TRUE(device.device().clears.empty());
  settings->SetSkyboxMaterial(Make<Material>(ClassID::Material, "sky"));
  EXPECT_EQ(Probe("SkyboxClear", camera), "done");
  // Exactly one clear is expected, of depth and stencil. Colour is left out of the flags, since
  // the sky is what fills it.
  EXPECT_EQ(device.device().clears, (std::vector<uint32_t>{kGfxClearDepth | kGfxClearStencil}));
  // Drops the reference so that the settings do not hold the material when TearDown destroys it.
  settings->SetSkyboxMaterial(nullptr);
}
