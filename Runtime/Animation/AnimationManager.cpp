#include "Runtime/Animation/AnimationManager.h"
#include <set>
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
    {
      manager->UpdateCulling();
      manager->Update();
    }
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
    list.PushBack(*node);
    node->GetData<Animation>()->UpdateAnimation(t);
  }
}

bool AnimationManager::ClaimCullingRenderer(int rendererID, int animationID)
{
  auto at = m_CullingRenderers.find(rendererID);
  if (at != m_CullingRenderers.end() && at->second != animationID && FindObjectByInstanceID(at->second) != nullptr)
    return false;
  m_CullingRenderers[rendererID] = animationID;
  return true;
}

void AnimationManager::ReleaseCullingRenderer(int rendererID, int animationID)
{
  auto at = m_CullingRenderers.find(rendererID);
  if (at != m_CullingRenderers.end() && at->second == animationID)
    m_CullingRenderers.erase(at);
}

void AnimationManager::UpdateCulling()
{
  // Renderer culling: a destroyed renderer leaves its component's list.
  std::set<int> animations;
  for (auto it = m_CullingRenderers.begin(); it != m_CullingRenderers.end();)
  {
    Animation* animation = dynamic_instanceID_cast<Animation>(it->second);
    Renderer* renderer = dynamic_instanceID_cast<Renderer>(it->first);
    if (animation == nullptr || renderer == nullptr)
    {
      if (animation != nullptr)
        animation->RemoveCullingRenderer(renderer);
      it = m_CullingRenderers.erase(it);
      continue;
    }
    animations.insert(it->second);
    ++it;
  }
  for (int id : animations)
  {
    Animation* animation = dynamic_instanceID_cast<Animation>(id);
    if (animation == nullptr || animation->GetCullingType() != kCullBasedOnRenderers)
      continue;
    bool visible = false;
    for (int rendererID : animation->GetCullingRenderers())
      if (Renderer* renderer = dynamic_instanceID_cast<Renderer>(rendererID))
        visible = visible || renderer->IsVisible();
    if (visible != animation->IsVisible())
      animation->UpdateVisibleFromRenderers();
  }
}
