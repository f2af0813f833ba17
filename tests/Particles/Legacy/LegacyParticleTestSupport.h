/*
 * Creates particle emitters on their own objects and destroys them after each test. MakeEmitter
 * records the object, activates it and awakes the emitter; Beside then puts more components on
 * that object, and TearDown works through the recorded list.
 */
#pragma once
// The legacy particle tests' GameObjects: an emitter with whatever sits beside it, made
// active and awoken as a loaded scene's would be, destroyed by the fixture.

#include <gtest/gtest.h>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

class LegacyParticleFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    ResetLevelRandomGenerators();
  }
  void TearDown() override
  {
    // The objects go first, since the check below expects destroyed emitters to have left the
    // global list. One that stayed would be stepped in later tests.
    for (GameObject* go : objects)
      DestroyHierarchy(go);
    objects.clear();
    ResetLevelRandomGenerators();
    EXPECT_EQ(GetListedParticleEmitterCount(), 0);
  }
  template<class Emitter = EllipsoidParticleEmitter>
  Emitter* MakeEmitter(const char* name = "sparks", Vector3f position = Vector3f(0, 0, 0))
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    TransformOf(go)->SetPosition(position);
    Emitter* emitter = AddTestComponent<Emitter>(*go);
    go->Activate();
    emitter->Awake(kAwakeNoReason);
    return emitter;
  }
  // The object is already active by now, so the new component only needs its own Awake.
  template<class T> T* Beside(Component* c)
  {
    T* added = AddTestComponent<T>(*c->GetGameObjectPtr());
    added->Awake(kAwakeNoReason);
    return added;
  }
  // Energy and start energy are equal, as for a particle just born; tests that need an older one
  // change a field afterwards.
  static ScriptParticle Scripted(Vector3f position, float energy)
  {
    ScriptParticle s{};
    s.position = position;
    s.size = 1.0f;
    s.energy = energy;
    s.startEnergy = energy;
    s.color = ColorRGBAf(1, 1, 1, 1);
    return s;
  }
  std::vector<GameObject*> objects;
};
