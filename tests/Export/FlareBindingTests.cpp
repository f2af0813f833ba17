// The LensFlare bindings and a light's flare seen from C#, through the probes of
// tests/Mono/Scripts/FlareBindingScripts.cs; the components' slots follow.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareLayer.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/Flares/LensFlare.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
// Checks from C# and natively that flares set by scripts reach the components and the
// FlareManager's slots. The fixture owns one Flare and a list of GameObjects: AddTo makes an
// object with one component, records it and activates it, and Probe passes a target and an
// optional second object to a script. TearDown destroys the listed objects before the flare that
// their components may still name.
class FlareBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    flare = static_cast<Flare*>(CreateObjectOfClass(ClassID::Flare, 0, kMemBaseObject, kCreateObjectDefault));
    flare->Reset();
  }
  void TearDown() override
  {
    for (GameObject* go : objects)
      DestroyHierarchy(go);
    DestroyObjectImmediate(flare);
    MonoManagerFixture::TearDown();
  }
  template<class T> T* AddTo(const char* name)
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    T* component = AddTestComponent<T>(*go);
    go->Activate();
    return component;
  }
  std::string Probe(const char* probe, Object* target, Object* other = nullptr)
  {
    return RunProbe("FlareBindingProbe", probe, {target, other});
  }
  std::vector<GameObject*> objects;
  Flare* flare = nullptr;
};
}

TEST_F(FlareBindingTest, LensFlareSettersReachItsSlotAndNullClearsTheFlare)
{
  LensFlare* lens = AddTo<LensFlare>("lens");
  const int handle = lens->GetHandle();
  // The handle is used to index the manager's slots below, so an unregistered lens has to end the
  // test here.
  ASSERT_GE(handle, 0);
  EXPECT_EQ(Probe("LensFlareFields", lens, flare), "1 RGBA(1.000, 1.000, 1.000, 0.000) True|0.5 RGBA(1.000, 0.000, 0.000, 1.000) True|True");
  EXPECT_EQ(lens->GetFlareInstanceID(), 0);
  EXPECT_EQ(GetFlareManager().GetSlot(handle).brightness, 0.5f);
  EXPECT_EQ(GetFlareManager().GetSlot(handle).color, ColorRGBAf(1, 0, 0, 1));
  // The script ended by setting the flare to null. The slot must show ID 0 too, while the
  // brightness and colour set earlier stay.
  EXPECT_EQ(GetFlareManager().GetSlot(handle).flare, 0);
}

TEST_F(FlareBindingTest, ALightsFlareIsSetAndClearedFromScripts)
{
  Light* light = AddTo<Light>("lamp");
  EXPECT_EQ(Probe("LightFlare", light, flare), "True True True");
  EXPECT_EQ(light->GetFlareInstanceID(), 0);
  // Clearing the flare must also give up the light's slot: -1 is the handle of a light without
  // one.
  EXPECT_EQ(light->GetFlareHandle(), -1);
}

TEST_F(FlareBindingTest, AFlareLayerIsABehaviourToScripts)
{
  GameObject* go = MakeTransformObject("eye");
  // Built by hand because AddTo gives an object a single component and the layer has to share its
  // GameObject with the camera. Listing it in objects hands it to TearDown.
  objects.push_back(go);
  Camera* camera = AddTestComponent<Camera>(*go);
  FlareLayer* layer = AddTestComponent<FlareLayer>(*go);
  go->Activate();
  const int handle = AddTo<LensFlare>("lens")->GetHandle();
  // 0 means the camera is known but the flare is not visible yet; it sets the baseline for the -1
  // expected after the script has switched the layer off.
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, handle), 0.0f);
  EXPECT_EQ(Probe("Layer", layer), "False");
  EXPECT_FALSE(layer->GetEnabled());
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, handle), -1.0f) << "the camera left the flares";
}
