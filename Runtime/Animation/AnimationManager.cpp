/*
 * Drives the Animation components from the player loop. One hook for fixed steps and one for
 * frames both end in the same Update, which picks its list by asking the time manager whether a
 * fixed step is running. Link puts a component's node into either list, and Update is built so
 * that components may join or leave while it walks.
 */
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Input/TimeManager.h"

IMPLEMENT_ENGINE_CLASS(AnimationManager, &AnimationManager::InstallFrameSteps, &AnimationManager::RemoveFrameSteps)

namespace
{
  void AnimationFixedStep()
  {
    if (AnimationManager* manager = GetAnimationManagerPtr())
      manager->Update();
  }

  void AnimationFrameStep()
  {
    if (AnimationManager* manager = GetAnimationManagerPtr())
      manager->Update();
  }
}

AnimationManager* GetAnimationManagerPtr()
{
  return static_cast<AnimationManager*>(GetManagerBySlotIfPresent(kAnimationManager));
}

AnimationManager::AnimationManager(MemoryLabel label, CreationKind kind) : GlobalGameManager(label, kind) {}

AnimationManager::~AnimationManager()
{
  m_NormalList.Clear();
  m_PhysicsList.Clear();
}

void AnimationManager::InstallFrameSteps()
{
  SetPlayerLoopStep(kStepAnimationFixedUpdate, &AnimationFixedStep);
  SetPlayerLoopStep(kStepAnimationUpdate, &AnimationFrameStep);
}

void AnimationManager::RemoveFrameSteps()
{
  // The step is emptied only while it still holds this function, so a hook installed by someone
  // else in the meantime survives.
  if (GetPlayerLoopHooks().steps[kStepAnimationFixedUpdate] == &AnimationFixedStep)
    SetPlayerLoopStep(kStepAnimationFixedUpdate, nullptr);
  if (GetPlayerLoopHooks().steps[kStepAnimationUpdate] == &AnimationFrameStep)
    SetPlayerLoopStep(kStepAnimationUpdate, nullptr);
}

void AnimationManager::Link(IntrusiveListNode& node, bool physics)
{
  GetList(physics).PushBack(node);
}

void AnimationManager::Update()
{
  TimeManager* time = GetTimeManagerPtr();
  const double t = time != nullptr ? time->GetCurTime() : 0.0;
  IntrusiveList& list = GetList(time != nullptr && time->IsInFixedStep());
  // Components that join during the walk wait for the next call; those that leave are skipped.
  IntrusiveList pending;
  pending.Swap(list);
  while (!pending.empty())
  {
    IntrusiveListNode* node = pending.front();
    // The node moves back before the update because the component may unlink or destroy itself
    // during it; the node is not touched afterwards. The loop ends because this push also takes
    // the node out of pending.
    list.PushBack(*node);
    node->GetData<Animation>()->UpdateAnimation(t);
  }
}
