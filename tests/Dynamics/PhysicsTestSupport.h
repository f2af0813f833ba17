/*
 * Gives each test its own physics manager, installed in the manager slot, with helpers that build
 * GameObjects and step the simulation. SetUp resets the manager, fills the slot and only then
 * wakes it; TearDown undoes this in reverse after destroying the objects. Make records root
 * objects by ID for that cleanup, and Crate and Ground build on it. Time moves only through Steps,
 * so a test's result does not depend on the clock.
 */
#pragma once
// A physics manager in its slot and GameObjects with bodies and colliders, stepped by
// the manager's fixed step a fixed number of times (no clock).

#include <gtest/gtest.h>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Support/GlobalStateGuard.h"

class PhysicsFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    manager = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    slot.reset(new ScopedManagerSlot(kPhysicsManager, manager));
    manager->Awake(kAwakeNoReason);
  }
  void TearDown() override
  {
    // Newest first, and by ID: an object the test already destroyed is no longer found and is
    // skipped.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (GameObject* go = dynamic_instanceID_cast<GameObject>(*it))
        DestroyHierarchy(go);
    for (int id : assets)
      if (Object* o = FindObjectByInstanceID(id))
        DestroyObjectImmediate(o);
    manager->GetTriggerEvents().clear();
    manager->GetCollisionEvents().clear();
    GetDynamicsScene()->GetTriggerEvents().clear();
    GetDynamicsScene()->GetContactEvents().clear();
    // The slot lets go of the manager before it is deleted, so it never holds a dead pointer.
    slot.reset();
    DeleteObject(manager);
  }

  GameObject* Make(const char* name, const Vector3f& position, GameObject* parent = nullptr)
  {
    GameObject* go = MakeTransformObject(name, parent != nullptr ? TransformOf(parent) : nullptr);
    // Only roots are recorded; children go when their parent's hierarchy is destroyed.
    if (parent == nullptr)
      objects.push_back(go->GetInstanceID());
    TransformOf(go)->SetPosition(position);
    go->Activate();
    return go;
  }
  template<class T> T* Add(GameObject* go) { return AddTestComponent<T>(*go); }
  BoxCollider* Ground()
  {
    GameObject* go = Make("Ground", Vector3f(0, -0.5f, 0));
    BoxCollider* box = Add<BoxCollider>(go);
    // One unit high and centred at y = -0.5, so the top surface lies at y = 0.
    box->SetSize(Vector3f(100, 1, 100));
    return box;
  }
  Rigidbody* Crate(const char* name, const Vector3f& position)
  {
    GameObject* go = Make(name, position);
    Add<BoxCollider>(go);
    return Add<Rigidbody>(go);
  }
  void Steps(int n)
  {
    for (int i = 0; i < n; ++i)
      manager->FixedUpdate();
  }
  Vector3f PositionOf(Component* c) { return TransformOf(c->GetGameObjectPtr())->GetPosition(); }

  PhysicsManager* manager = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot;
  std::vector<int> objects;
  std::vector<int> assets;
};
