// The legacy particle, line and trail bindings seen from C#, through the probes of
// tests/Mono/Scripts/LegacyParticleBindingScripts.cs.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Lines/LineRenderer.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Lines/TrailRenderer.h"
#include "Support/LogCapture.h"

namespace
{
// Each test puts one legacy component on a fresh game object, hands it to a C# probe picked by
// name and compares the single line of text that comes back. Most tests then read the same fields
// from the native object, so a value that looks right to the script but is stored differently
// still fails. AddTo builds and records the objects, and TearDown destroys them before the base
// fixture is torn down.
class LegacyParticleBindingTest : public MonoManagerFixture
{
protected:
  void TearDown() override
  {
    for (GameObject* go : objects)
      DestroyHierarchy(go);
    ResetLevelRandomGenerators();
    MonoManagerFixture::TearDown();
  }
  // The object is recorded before the component is added, so TearDown destroys it whatever the
  // test does afterwards. Awake is called by hand once the object is active.
  template<class T> T* AddTo(const char* name)
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    T* component = AddTestComponent<T>(*go);
    go->Activate();
    component->Awake(kAwakeNoReason);
    return component;
  }
  // The probe gets two arguments; the second is null because these probes work on one component.
  std::string Probe(const char* probe, Object* target)
  {
    return RunProbe("LegacyParticleBindingProbe", probe, {target, nullptr});
  }
  std::vector<GameObject*> objects;
};
}

// The returned line holds a -1 while minSize ends at 0 natively, so the zero limit applies to some
// settings and not to others.
TEST_F(LegacyParticleBindingTest, EmitterSettingsClampWhereTheyShould)
{
  EllipsoidParticleEmitter* e = AddTo<EllipsoidParticleEmitter>("sparks");
  EXPECT_EQ(Probe("EmitterSettings", e), "0 -1 45 0 (1.0, 2.0, 3.0) False False False");
  EXPECT_TRUE(e->IsListed()) << "an active emitter stays listed with emission off";
  EXPECT_EQ(e->minSize, 0.0f);
  EXPECT_EQ(e->worldVelocity, Vector3f(1, 2, 3));
}

TEST_F(LegacyParticleBindingTest, ParticlesCrossAsTheScriptsRecord)
{
  EllipsoidParticleEmitter* e = AddTo<EllipsoidParticleEmitter>("sparks");
  EXPECT_EQ(Probe("EmitterParticles", e), "0 0 3 4 90 RGBA(1.000, 0.000, 0.000, 1.000) 2 3 0 0");
}

TEST_F(LegacyParticleBindingTest, TheAnimatorsColourKeysAreExactlyFive)
{
  // The expected line has three parts split by '|': the values read back, the refusal of a wrong
  // array length, and a NullReferenceException without a message.
  ParticleAnimator* a = AddTo<ParticleAnimator>("sparks");
  EXPECT_EQ(Probe("Animator", a),
            "5 RGBA(1.000, 1.000, 1.000, 1.000) True 0.5 (0.0, -1.0, 0.0) RGBA(1.000, 0.000, 0.000, 1.000)"
            "|ZentuException: Array needs to contain exactly 5 Colors for colorAnimation.|NullReferenceException:(null)");
  EXPECT_EQ(a->GetAutodestructState(), 1);
  // The length is checked before the component is looked for.
  MonoObject* wrapper = GetOrCreateScriptWrapper(a);
  // The wrapper was fetched first because it must outlive the native component. RunProbeWith takes
  // ready wrappers, where RunProbe takes native objects.
  DestroyObjectImmediate(a);
  EXPECT_EQ(RunProbeWith("LegacyParticleBindingProbe", "FourColoursOnAGoneAnimator", {wrapper, nullptr}),
            "ZentuException: Array needs to contain exactly 5 Colors for colorAnimation.");
}

TEST_F(LegacyParticleBindingTest, RendererTilesAndFrames)
{
  ParticleRenderer* r = AddTo<ParticleRenderer>("sparks");
  EXPECT_EQ(Probe("Renderer", r), "1 0 8 0.25 0 0 SortedBillboard 1|NullReferenceException:(null)");
  EXPECT_EQ(r->m_StretchParticles, 2);
}

TEST_F(LegacyParticleBindingTest, HugeTilesAreBoundedAndAnUnmakeableGridRefused)
{
  // In the first grid 4 x 65535 gives 262140 frames. In the second, 46341 x 46341 is 2147488281,
  // just above the int limit of 2147483647, whereas 46340 squared would still fit.
  ParticleRenderer* r = AddTo<ParticleRenderer>("sparks");
  LogCapture log;
  // 46341 x 46341 frames overflow an int; the grid stays 46341 x 1.
  EXPECT_EQ(Probe("HugeTiles", r), "4x65535 262140 46341x1 46341");
  EXPECT_EQ(log.Count("Particle UV animation of 46341 x 46341 tiles is too large; the tiles stay 46341 x 1."), 1u) << log.Text();
}

TEST_F(LegacyParticleBindingTest, LineCallsReachTheRenderer)
{
  LineRenderer* l = AddTo<LineRenderer>("line");
  LogCapture log;
  EXPECT_EQ(Probe("Line", l), "False");
  EXPECT_EQ(log.Count("LineRenderer.SetPosition index out of bounds!"), 1u);
  EXPECT_EQ(l->GetParameters().color1, ColorRGBA32(255, 0, 128, 255));
  EXPECT_EQ(l->GetParameters().startWidth, 0.5f);
  EXPECT_EQ(l->GetParameters().endWidth, 0.25f);
  // No vertex was ever made, which is why the SetPosition call is reported as out of bounds.
  EXPECT_EQ(l->GetVertexCount(), 0);
}

TEST_F(LegacyParticleBindingTest, TrailFieldsAndAutodestructStoredAsOne)
{
  TrailRenderer* t = AddTo<TrailRenderer>("trail");
  EXPECT_EQ(Probe("Trail", t), "2 0.5 0.1 True");
  // The script's True has to be stored as exactly 1, not merely as something other than zero.
  EXPECT_EQ(t->GetAutodestructState(), 1);
}
