#pragma once
// A time manager and an animation manager in their slots, clips built by code and game
// objects with an Animation, for the animation tests.
#include <gtest/gtest.h>
#include <climits>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Support/GlobalStateGuard.h"

// A time manager, an animation manager and a notification manager in their slots for
// the test's length, put back and destroyed after it.
class AnimationManagersInSlots
{
public:
  AnimationManagersInSlots()
  {
    time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager = static_cast<AnimationManager*>(CreateObjectOfClass(ClassID::AnimationManager, 0, kMemBaseObject, kCreateObjectDefault));
    notifications = CreateObjectOfClass(ClassID::NotificationManager, 0, kMemBaseObject, kCreateObjectDefault);
    notificationSlot = new ScopedManagerSlot(kNotificationManager, notifications);
    timeSlot = new ScopedManagerSlot(kTimeManager, time);
    managerSlot = new ScopedManagerSlot(kAnimationManager, manager);
    time->SetTime(0);
  }
  ~AnimationManagersInSlots()
  {
    delete managerSlot;
    delete timeSlot;
    DestroyObjectImmediate(manager);
    DestroyObjectImmediate(time);
    delete notificationSlot;
    DestroyObjectImmediate(notifications);
  }
  AnimationManagersInSlots(const AnimationManagersInSlots&) = delete;
  AnimationManagersInSlots& operator=(const AnimationManagersInSlots&) = delete;
  // One update at time t (the per-frame list, as no fixed step runs).
  void Frame(double t)
  {
    time->SetTime(t);
    manager->Update();
  }

  TimeManager* time = nullptr;
  AnimationManager* manager = nullptr;
  Object* notifications = nullptr;

private:
  ScopedManagerSlot* timeSlot = nullptr;
  ScopedManagerSlot* managerSlot = nullptr;
  ScopedManagerSlot* notificationSlot = nullptr;
};

class AnimationFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    managers = new AnimationManagersInSlots();
    time = managers->time;
    manager = managers->manager;
  }
  void TearDown() override
  {
    for (GameObject* go : objects)
      DestroyHierarchy(go);
    for (AnimationClip* clip : clips)
      DestroyObjectImmediate(clip);
    delete managers;
  }

  AnimationClip* MakeClip(const char* name)
  {
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(name);
    clip->Awake(kAwakeInstantiateOrCreate);   // as clips made by code are
    clips.push_back(clip);
    return clip;
  }
  // A clip moving the root's local x from 0 to `to` over `length` seconds (linear).
  AnimationClip* MakeSlide(const char* name, float to, float length = 1, const char* path = "")
  {
    AnimationClip* clip = MakeClip(name);
    AnimationCurve curve;
    Keyframe keys[] = {Keyframe(0, 0, to / length, to / length), Keyframe(length, to, to / length, to / length)};
    curve.Assign(keys, keys + 2);
    clip->SetCurve(EngineString(path), ClassID::Transform, 0, EngineString("m_LocalPosition.x"), &curve);
    return clip;
  }
  Animation* MakeAnimated(const char* name, std::initializer_list<AnimationClip*> list)
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    Animation* animation = AddTestComponent<Animation>(*go);
    for (AnimationClip* clip : list)
      animation->GetClipList().push_back(PPtr<AnimationClip>(clip));
    animation->SetPlayAutomatically(false);
    go->Activate();
    return animation;
  }
  static Transform& Root(Animation* animation) { return *TransformOf(animation->GetGameObjectPtr()); }
  // One frame at time t: the manager's per-frame update.
  void Frame(double t) { managers->Frame(t); }

  AnimationManagersInSlots* managers = nullptr;
  TimeManager* time = nullptr;
  AnimationManager* manager = nullptr;
  std::vector<GameObject*> objects;
  std::vector<AnimationClip*> clips;
};
