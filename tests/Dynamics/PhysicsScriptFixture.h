#pragma once
// Script tests of physics: a physics manager in its slot beside the script behaviours,
// GameObjects with components, fixed steps through the player loop's installed step.

#include <memory>
#include "Mono/ScriptBehaviourFixture.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Support/GlobalStateGuard.h"

class PhysicsScriptFixture : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    physics = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    physics->Reset();
    slot.reset(new ScopedManagerSlot(kPhysicsManager, physics));
    physics->Awake(kAwakeNoReason);
  }
  void TearDown() override
  {
    ScriptBehaviourTest::TearDown();
    // Materials the scripts made.
    ObjectList materials;
    FindObjectsOfClass(ClassID::PhysicMaterial, &materials, false);
    for (Object* o : materials)
      DestroyObjectImmediate(o);
    GetDynamicsScene()->GetTriggerEvents().clear();
    GetDynamicsScene()->GetContactEvents().clear();
    slot.reset();
    DeleteObject(physics);
  }
  template<class T> T* Add(GameObject* go)
  {
    Object* made = CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    made->Reset();
    go->AddComponentInternal(static_cast<Component*>(made));
    return static_cast<T*>(made);
  }
  GameObject* At(const char* name, const Vector3f& position)
  {
    GameObject* go = NewGameObject(name);
    go->QueryComponent<Transform>()->SetPosition(position);
    return go;
  }
  // The fixed step as the player loop runs it: through its installed step.
  void FixedSteps(int n)
  {
    for (int i = 0; i < n; ++i)
      RunPlayerLoopStep(kStepPhysicsFixedUpdate);
  }
  PhysicsManager* physics = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot;
};
