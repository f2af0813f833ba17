// The particle system bindings seen from C#, through the probes of
// tests/Mono/Scripts/ParticleBindingScripts.cs.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
// Puts particle components on fresh game objects, lets C# probes read and change them, and checks
// both the returned text and the components' fields. AddTo builds the object and records it so
// that TearDown can destroy it. Probe sends a component and an optional second object through
// their wrappers. A test that destroys an object itself must also take it off the list.
class ParticleBindingTest : public MonoManagerFixture
{
protected:
  void TearDown() override
  {
    // The hierarchies go before the base teardown, while the scripting fixture they were made
    // under is still set up.
    for (GameObject* go : objects)
      DestroyHierarchy(go);
    MonoManagerFixture::TearDown();
  }
  template<class T> T* AddTo(const char* name)
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    T* component = AddTestComponent<T>(*go);
    // Activation follows the adding of the component, so the component is already in place when
    // the object becomes active.
    go->Activate();
    return component;
  }
  std::string Probe(const char* probe, Object* target, Object* other = nullptr)
  {
    // Two arguments are passed even when other is null, so a probe run from here takes two
    // parameters.
    return RunProbe("ParticleBindingProbe", probe, {target, other});
  }
  std::vector<GameObject*> objects;
};
}

TEST_F(ParticleBindingTest, PropertiesReachTheSettingsAndModules)
{
  ParticleSystem* ps = AddTo<ParticleSystem>("fx");
  EXPECT_EQ(Probe("Properties", ps), "0.5 False 2 12 3 0.25 4 1 0.5 RGBA(1.000, 0.000, 0.000, 1.000) False 5 True");
  EXPECT_EQ(ps->m_Emission.rate.scalar, 12.0f);
  // Writing the rate from script must leave the curve marked as optimised as well as storing the
  // 12.
  EXPECT_TRUE(ps->m_Emission.rate.isOptimized);
  // The script's float colour is stored as bytes: 1.000 becomes 255 and 0.000 stays 0.
  EXPECT_EQ(ps->m_Initial.startColor.maxColor, ColorRGBA32(255, 0, 0, 255));
  ps->Clear();
}

TEST_F(ParticleBindingTest, ComponentAndGameObjectShortcutsFindTheSystemEmitterAndHingeJoint)
{
  ParticleSystem* ps = AddTo<ParticleSystem>("fx");
  ps->SetPlayOnAwake(false);
  GameObject* fx = ps->GetGameObjectPtr();
  AddTestComponent<EllipsoidParticleEmitter>(*fx);
  AddTestComponent<HingeJoint>(*fx);
  // This object gets none of the three components, so the probe also sees a target where there is
  // nothing to find.
  GameObject* bare = MakeTransformObject("bare");
  objects.push_back(bare);
  bare->Activate();
  EXPECT_EQ(Probe("Shortcuts", TransformOf(fx), TransformOf(bare)), "True True True True|True True True True True");
  EXPECT_TRUE(ps->IsPlaying());
  ps->Clear();
}

TEST_F(ParticleBindingTest, ThePlayControlsFollowTheComponentsStates)
{
  ParticleSystem* ps = AddTo<ParticleSystem>("fx");
  EXPECT_EQ(Probe("PlayControls", ps), "True True|True|False 0|True 0|False|False True");
  ps->Clear();
}

TEST_F(ParticleBindingTest, ParticlesAreCopiedBothWaysAndTheDeadRemoved)
{
  ParticleSystem* ps = AddTo<ParticleSystem>("fx");
  ps->SetPlayOnAwake(false);
  EXPECT_EQ(Probe("Particles", ps), "3 3 3 (0.0, 0.0, 0.0) 255 0 2 0 0");
  ps->Clear();
}

TEST_F(ParticleBindingTest, TheRendererFieldsAndItsMesh)
{
  ParticleSystemRenderer* r = AddTo<ParticleSystemRenderer>("fx");
  // A mesh is not a component and does not belong in the objects list, so the test destroys it
  // itself at the end.
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
  mesh->Reset();
  EXPECT_EQ(Probe("Renderer", r, mesh), "Billboard 2 0.5 True|Stretch 3 0.5 0.25 0.75 True|True");
  // Mode 1 is Stretch, the mode in the second group of the probe's text.
  EXPECT_EQ(r->m_RenderMode, 1);
  DestroyObjectImmediate(mesh);
}

TEST_F(ParticleBindingTest, AMissingSystemRaisesTheEmptyNullReference)
{
  ParticleSystem* ps = AddTo<ParticleSystem>("fx");
  // The wrapper is fetched first, since ps is gone once its hierarchy is destroyed.
  MonoObject* wrapper = GetOrCreateScriptWrapper(ps);
  ps->Clear();
  DestroyHierarchy(objects.back());
  // Without this, TearDown would destroy the same hierarchy a second time through a dead pointer.
  objects.pop_back();
  EXPECT_EQ(RunProbeWith("ParticleBindingProbe", "Destroyed", {wrapper, nullptr}), "NullReferenceException:");
}
