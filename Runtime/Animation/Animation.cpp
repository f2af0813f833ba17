/*
 * Plays clips through AnimationState objects that the component owns and builds from its clip list
 * on first need. Requests by name look up a state, and CrossFadeState or BlendState then sets
 * enabled flags and weight targets. Queued requests play a clone of the state, which ProcessQueue
 * starts when the states playing before it are close enough to their end. m_Queue points into
 * m_States, so a state has to leave both together. Culling, by renderers or by bounds, decides
 * m_Visible, and AddToUpdateLists uses that to link the component to the AnimationManager or keep
 * it out.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include <algorithm>
#include <climits>
#include <limits>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(Animation, &Animation::InitializeClass, nullptr)

namespace
{
  const char* const kSource = "Runtime/Animation/Animation";
  constexpr LogSite kCullingOffSite = {"Runtime/Animation/Animation", 1759};
  constexpr LogSite kDefaultClipSite = {"Runtime/Animation/Animation", 406};

  double CurrentTime()
  {
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
  }

  const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

Animation::Animation(MemoryLabel label, CreationKind kind)
    : Behaviour(label, kind), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false), m_CullingType(0), m_UserAABB(kZeroBox),
      m_Visible(false), m_TransformChangeMask(0), m_ActiveStates(), m_ActiveStateCount(0), m_DirtyMask(0), m_ManagerNode(this),
      m_ClipBounds(kZeroBox), m_SceneNode(static_cast<BoundsCulledNode*>(this)), m_HasObserver(false)
{
}

Animation::~Animation()
{
  ClearCullingRenderers();
  ReleaseAnimationStates();
  ClearBindings();
  m_SceneNode.RemoveFromList();
  m_ManagerNode.RemoveFromList();
}

// The target of the second rename is no longer a member: Transfer reads m_AnimateOnlyIfVisible
// from version 2 data only and turns it into a culling type.
void Animation::InitializeClass()
{
  RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
  RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  transfer.TransferWithTypeString(m_Animation, "m_Animation", GetPPtrTypeName<AnimationClip>(), TransferMetaFlags(0x800));
  transfer.Transfer(m_Animations, "m_Animations", TransferMetaFlags(0x800));
  transfer.Transfer(m_WrapMode, "m_WrapMode");
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Version 2 stored one bool where there is now a culling type: true becomes
    // kCullBasedOnRenderers, false kCullAlwaysAnimate.
    if (transfer.IsStoredVersion(2))
    {
      bool onlyIfVisible = false;
      transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
      m_CullingType = onlyIfVisible ? kCullBasedOnRenderers : kCullAlwaysAnimate;
    }
  }
  transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", TransferMetaFlags(0x800));
  transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
  transfer.AlignTo4();
  transfer.Transfer(m_CullingType, "m_CullingType");
  transfer.Transfer(m_UserAABB, "m_UserAABB");
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)

AnimationClip* Animation::GetClip() const
{
  return m_Animation.Get();
}

// Overrides the mode of the existing states, even where it came from the clip. States built later
// prefer their clip's own mode and use this one only when the clip has 0.
void Animation::SetWrapMode(int mode)
{
  m_WrapMode = mode;
  for (AnimationState* state : m_States)
    state->SetWrapMode(mode);
}

// Compares addresses only and does not read through the pointer.
bool Animation::HasState(const AnimationState* state) const
{
  return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

void Animation::ReportNotAttached(const AnimationState& state, int line)
{
  WriteLogEntryString(FormatToString("The animation state %s could not be played because it is not attached to the animation component!\n"
                                     "You have to provide an animation state that is attached to the same animation component.",
                                     state.GetName().c_str()),
                      0, kSource, line, kLogModeError, GetInstanceID());
}

void Animation::ReportNotFound(const EngineString& name, int line)
{
  WriteLogEntryString(FormatToString("The animation state %s could not be played because it couldn't be found!\n"
                                     "Please attach an animation clip with the name '%s' or call this function only for existing animations.",
                                     name.c_str(), name.c_str()),
                      0, kSource, line, kLogModeError, GetInstanceID());
}

// Does nothing once a state exists, so a clip added later needs its state from AddClip. Null clip
// entries are skipped, so an index into m_States need not match the one into m_Animations.
void Animation::BuildAnimationStates()
{
  if (!m_States.empty() || m_Animations.empty())
    return;
  ReleaseAnimationStates();
  m_States.reserve(m_Animations.size());
  const double t = CurrentTime();
  for (const PPtr<AnimationClip>& entry : m_Animations)
  {
    AnimationClip* clip = entry.Get();
    if (clip == nullptr)
      continue;
    AnimationState* state = new AnimationState();
    m_States.push_back(state);
    // The clip's wrap mode wins unless it is 0: with m_WrapMode 1, a clip with mode 2 gives 2 and
    // a clip with mode 0 gives 1.
    state->Init(EngineString(clip->GetName()), clip, t, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false);
  }
  // Awake and SetCullingType put off claiming renderers while there are no states, so it is made
  // up for here.
  if (m_CullingType == kCullBasedOnRenderers)
    RecomputeCullingRenderers();
  m_DirtyMask |= kRebind;
  // AddToUpdateLists refuses a component without states, so this is the first moment it can join.
  AddToUpdateLists();
}

// Queue entries hold raw pointers to these states, so the queue is emptied with them, and the
// active count drops to 0 so that no deleted state counts as active.
void Animation::ReleaseAnimationStates()
{
  for (AnimationState* state : m_States)
    delete state;
  m_States.clear();
  m_Queue.clear();
  m_ActiveStateCount = 0;
}

// The index must be valid. States behind it move down by one, so a caller's loop has to run
// backwards or stop after one removal. Queue entries for the state go before the delete, or
// ProcessQueue would follow a dangling pointer.
void Animation::DestroyStateAt(size_t index)
{
  AnimationState* state = m_States[index];
  m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [state](const QueuedAnimation& q) { return q.state == state; }), m_Queue.end());
  m_States.erase(m_States.begin() + std::ptrdiff_t(index));
  delete state;
  m_ActiveStateCount = 0;
}

// The first match wins. A queued clone has a name of its own, so asking for \"Walk\" finds the
// original and not its clone.
AnimationState* Animation::GetState(const EngineString& name)
{
  BuildAnimationStates();
  for (AnimationState* state : m_States)
    if (state->GetName() == name)
      return state;
  return nullptr;
}

// Builds nothing, unlike GetState: a serial that belongs to no present state gives null.
AnimationState* Animation::FindStateBySerial(std::uint32_t serial) const
{
  for (AnimationState* state : m_States)
    if (state->GetSerial() == serial)
      return state;
  return nullptr;
}

// Indices count queued clones too and shift when a state is destroyed, so they should not be kept
// across such changes.
AnimationState* Animation::GetStateAtIndex(int index)
{
  BuildAnimationStates();
  if (index < 0 || index >= int(m_States.size()))
    return nullptr;
  return m_States[size_t(index)];
}

int Animation::GetStateCount()
{
  BuildAnimationStates();
  return int(m_States.size());
}

// Keeps m_SyncedLayers sorted and free of duplicates. With {1, 4}, layer 3 is inserted before the
// 4 to give {1, 3, 4}; a second call with 3 finds it there and changes nothing.
void Animation::SyncLayer(int layer)
{
  auto at = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
  if (at == m_SyncedLayers.end() || *at != layer)
    m_SyncedLayers.insert(at, layer);
}

// Brings one state in and takes the others out: those on its layer, or on all layers with
// kPlayStopAll. Fades of up to 0.001 seconds, such as the 0 from Play, take effect at once.
// ProcessQueue passes false for clearQueuedAnimations, so that starting one entry does not throw
// away those still waiting.
void Animation::CrossFadeState(AnimationState& state, float fadeLength, int mode, bool clearQueuedAnimations)
{
  bool found = false;
  for (AnimationState* s : m_States)
  {
    if ((mode & kPlayStopAll) == 0 && s->GetLayer() != state.GetLayer())
      continue;
    if (s == &state)
    {
      found = true;
      s->SetEnabled(true);
      if (fadeLength > 0.001f)
        s->SetWeightTarget(1, fadeLength, false);
      else
        s->SetWeightImmediate(1, false);
      s->SetFadeOutLength(fadeLength);
    }
    else if (fadeLength > 0.001f)
      s->SetWeightTarget(0, fadeLength, true);
    else
    {
      s->Stop();
      s->SetWeight(0);
    }
  }
  if (clearQueuedAnimations)
  {
    for (size_t i = 0; i < m_Queue.size();)
    {
      AnimationState* queued = m_Queue[i].state;
      // Playing a state on layer 0 without kPlayStopAll drops the waiting entries of layer 0 but
      // leaves one for layer 1 in place.
      if ((mode & kPlayStopAll) != 0 || queued->GetLayer() == state.GetLayer())
      {
        // Dropping the queue entry alone would leave its clone in m_States with nothing to start
        // it, so the clone is also sent to deletion.
        queued->Stop();
        queued->SetDestroyWhenStopped(true);
        queued->SetEnabled(true);   // stopping an enabled clone marks it for deletion
        queued->Stop();
        // The next entry slides into position i, so i must not advance here.
        m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
      }
      else
        ++i;
    }
  }
  if (!found)
    ReportNotAttached(state, 522);
}

// Changes no state but the given one, unlike CrossFadeState. The membership check comes first, so
// a state of another component is left untouched.
void Animation::BlendState(AnimationState& state, float targetWeight, float fadeLength)
{
  if (!HasState(&state))
  {
    ReportNotAttached(state, 460);
    return;
  }
  state.SetEnabled(true);
  state.SetWeightTarget(targetWeight, fadeLength, false);
  state.SetFadeOutLength(fadeLength);
}

// Makes a second state for the same clip, so the original keeps its own time and weight while the
// clone waits or plays. A clone of \"Walk\" is named \"Walk - Queued Clone\" with \"Walk\" as
// parent name, by which StopByName and IsPlaying find it. Returns null when the state is not
// attached here.
AnimationState* Animation::CloneStateForQueue(AnimationState& state)
{
  BuildAnimationStates();
  if (!HasState(&state))
    return nullptr;
  AnimationState* clone = new AnimationState();
  clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), CurrentTime(), state.GetWrapMode(), true);
  clone->SetParentName(state.GetName());
  clone->SetLayer(state.GetLayer());
  clone->ShareCurves(state);
  clone->ClearDirtyBits();
  m_States.push_back(clone);
  // The clone shares the original's curves, so only a resort is requested, not the rebind that a
  // new clip needs.
  m_DirtyMask |= kResort;
  return clone;
}

// With queueMode 0 the clone waits for ProcessQueue; any other value starts it now and clears
// competing queue entries. Either way it is marked to be destroyed when it stops, so the returned
// pointer is good only while the clone lives.
AnimationState* Animation::CrossFadeQueuedState(AnimationState& state, float fadeLength, int queueMode, int mode)
{
  AnimationState* clone = CloneStateForQueue(state);
  if (clone == nullptr)
  {
    ReportNotAttached(state, 530);
    return nullptr;
  }
  clone->SetDestroyWhenStopped(true);
  if (queueMode != 0)
    CrossFadeState(*clone, fadeLength, mode, true);
  else
    m_Queue.push_back(QueuedAnimation{mode, fadeLength, clone});
  return clone;
}

void Animation::ProcessQueue(bool& changed)
{
  float all = -1, same = -1;
  int cachedLayer = 0;
  auto compute = [&](int layer) {
    all = 0;
    same = 0;
    for (AnimationState* s : m_States)
    {
      if (!s->GetEnabled())
        continue;
      // A state with another wrap mode, such as a loop, has no end to wait for, so entries that
      // wait on it stay queued while it is enabled.
      if (s->GetWrapMode() != kWrapDefault && s->GetWrapMode() != kWrapOnce)
      {
        all = std::numeric_limits<float>::infinity();
        if (s->GetLayer() == layer)
          same = std::numeric_limits<float>::infinity();
        continue;
      }
      // A state past its end gives a negative rest, but the maximum with 0 keeps the result from
      // being mistaken for the -1 mark.
      float r = float(double(s->GetRange().second) - s->GetTimeDouble());
      all = std::max(all, r);
      if (s->GetLayer() == layer)
        same = std::max(same, r);
    }
    cachedLayer = layer;
  };
  for (size_t i = 0; i < m_Queue.size();)
  {
    // Copied, because the entry is erased from the queue before its values are used.
    QueuedAnimation entry = m_Queue[i];
    bool start;
    if ((entry.mode & kPlayStopAll) != 0)
    {
      // The rest over all layers does not depend on the layer asked for, so no layer check is
      // needed here, while the other branch must recompute when the layer changes.
      if (all < 0)
        compute(entry.state->GetLayer());
      start = entry.fadeLength >= all;
    }
    else
    {
      if (same < 0 || entry.state->GetLayer() != cachedLayer)
        compute(entry.state->GetLayer());
      start = entry.fadeLength >= same;
    }
    if (!start)
    {
      ++i;
      continue;
    }
    m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
    CrossFadeState(*entry.state, entry.fadeLength, entry.mode, false);
    changed = true;
    // The started clone now plays, so the cached rests are stale. Computing them again makes the
    // next entry wait for this clone instead of starting along with it.
    all = same = -1;
  }
}

// The result is true for an unknown name as well; that case is only reported in the log.
bool Animation::Play(const EngineString& name, int mode)
{
  if (mode == kPlayQueue)
    CrossFadeQueued(name, 0, 0, 0);
  else
    CrossFade(name, 0, mode);
  return true;
}

void Animation::CrossFade(const EngineString& name, float fadeLength, int mode)
{
  if (AnimationState* state = GetState(name))
    CrossFadeState(*state, fadeLength, mode, true);
  else
    ReportNotFound(name, 427);
}

void Animation::Blend(const EngineString& name, float targetWeight, float fadeLength)
{
  if (AnimationState* state = GetState(name))
    BlendState(*state, targetWeight, fadeLength);
  else
    ReportNotFound(name, 419);
}

AnimationState* Animation::CrossFadeQueued(const EngineString& name, float fadeLength, int queueMode, int mode)
{
  if (AnimationState* state = GetState(name))
    return CrossFadeQueuedState(*state, fadeLength, queueMode, mode);
  ReportNotFound(name, 436);
  return nullptr;
}

// Looks for the state by clip, not by name, so the default clip must also be in m_Animations.
// Having no default clip gives false without a log entry.
bool Animation::PlayDefaultAnimation(int mode)
{
  AnimationClip* clip = m_Animation.Get();
  if (clip == nullptr)
    return false;
  BuildAnimationStates();
  AnimationState* state = nullptr;
  // Clones share the clip but are appended after the state they were made from, so the original is
  // met first.
  for (AnimationState* s : m_States)
    if (s->GetClip() == clip)
    {
      state = s;
      break;
    }
  if (state == nullptr)
  {
    ENGINE_LOG_AT(kDefaultClipSite, "Default clip could not be found in attached animations list.", kLogModeLog, GetInstanceID());
    return false;
  }
  if (mode == kPlayQueue)
    CrossFadeQueuedState(*state, 0, 0, 0);
  else
    CrossFadeState(*state, 0, mode, true);
  return true;
}

// The queue is emptied too; otherwise ProcessQueue would find nothing playing and start the
// waiting entries.
void Animation::Stop()
{
  for (AnimationState* state : m_States)
    state->Stop();
  m_Queue.clear();
}

// A clone is matched by its parent's name, so stopping \"Walk\" also stops its queued copies,
// whether started or still waiting.
void Animation::StopByName(const EngineString& name)
{
  for (AnimationState* state : m_States)
    if (state->IsClone() ? state->GetParentName() == name : state->GetName() == name)
      state->Stop();
  m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [&](const QueuedAnimation& q) { return q.state->GetParentName() == name; }), m_Queue.end());
}

void Animation::Rewind()
{
  for (AnimationState* state : m_States)
    state->SetTime(0);
}

// The early return keeps GetState from building states just to set their time to 0.
void Animation::RewindByName(const EngineString& name)
{
  if (m_States.empty())
    return;
  if (AnimationState* state = GetState(name))
    state->SetTime(0);
}

bool Animation::GetIsPlaying() const
{
  for (AnimationState* state : m_States)
    if (state->GetEnabled())
      return true;
  return false;
}

// The original may be idle while a queued clone of it plays, so clones are checked by parent name
// as well.
bool Animation::IsPlaying(const EngineString& name)
{
  AnimationState* state = GetState(name);
  if (state != nullptr && state->GetEnabled())
    return true;
  for (AnimationState* s : m_States)
    if (s->IsClone() && s->GetParentName() == name && s->GetEnabled())
      return true;
  return false;
}

// Lists the source itself when name and frame range are unchanged; otherwise it lists a copy, so
// the source keeps its name and length. INT_MIN and INT_MAX stand for an uncut start and end.
// Adding \"Walk\" as \"Walk\" shares the clip, while adding it as \"Run\" makes a renamed copy.
void Animation::AddClip(AnimationClip& source, const EngineString& newName, int firstFrame, int lastFrame, bool addLoopFrame)
{
  AnimationClip* clip = &source;
  if (addLoopFrame || firstFrame != INT_MIN || lastFrame != INT_MAX || newName != source.GetName())
  {
    AnimationClip* copy = NewObjectWithLabel<AnimationClip>(kMemAnimation, __FILE__, __LINE__, kMemAnimation, kCreateObjectDefault);
    AssignRuntimeInstanceID(copy);
    CopyObjectData(source, *copy);
    copy->SetName(newName.c_str());
    if (addLoopFrame || firstFrame != INT_MIN || lastFrame != INT_MAX)
      copy->CropToFrames(firstFrame, lastFrame, addLoopFrame);
    copy->NotifyStates();
    clip = copy;
  }
  bool replaced = false;
  for (PPtr<AnimationClip>& entry : m_Animations)
  {
    AnimationClip* listed = entry.Get();
    if (listed != nullptr && newName == listed->GetName())
    {
      // An entry of the same name is replaced in place, so the clip keeps its position and the
      // name stays unique for this entry.
      entry = clip;
      replaced = true;
      break;
    }
  }
  if (!replaced)
    m_Animations.push_back(PPtr<AnimationClip>(clip));
  // Without states there is nothing to update: BuildAnimationStates will pick the new clip up from
  // the list.
  if (!m_States.empty())
  {
    m_DirtyMask |= kRebind;
    for (size_t i = 0; i < m_States.size(); ++i)
      if (m_States[i]->GetName() == newName)
      {
        // The old state must go before the new one is appended, or GetState would keep finding the
        // old one first.
        DestroyStateAt(i);
        break;
      }
    AnimationState* state = new AnimationState();
    m_States.push_back(state);
    state->Init(newName, clip, CurrentTime(), clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false);
  }
  if (m_CullingType == kCullBasedOnClipBounds)
    RecomputeClipBounds();
}

// Matches by clip, so clones playing it are destroyed as well. Both loops run backwards because
// each removal shifts the elements behind it.
void Animation::RemoveClip(AnimationClip& clip)
{
  bool removed = false;
  for (size_t i = m_Animations.size(); i-- > 0;)
    if (m_Animations[i].Get() == &clip)
    {
      m_Animations.erase(m_Animations.begin() + std::ptrdiff_t(i));
      removed = true;
    }
  if (!removed)
    return;
  for (size_t i = m_States.size(); i-- > 0;)
    if (m_States[i]->GetClip() == &clip)
      DestroyStateAt(i);
  if (m_CullingType == kCullBasedOnClipBounds)
    RecomputeClipBounds();
  m_DirtyMask |= kRebind;
}

// States are matched by their own name here, so a queued clone, which is named differently, is not
// among them.
void Animation::RemoveClipByName(const EngineString& name)
{
  bool removed = false;
  for (size_t i = m_Animations.size(); i-- > 0;)
  {
    AnimationClip* clip = m_Animations[i].Get();
    if (clip != nullptr && name == clip->GetName())
    {
      m_Animations.erase(m_Animations.begin() + std::ptrdiff_t(i));
      removed = true;
    }
  }
  if (!removed)
    return;
  for (size_t i = m_States.size(); i-- > 0;)
    if (m_States[i]->GetName() == name)
      DestroyStateAt(i);
  if (m_CullingType == kCullBasedOnClipBounds)
    RecomputeClipBounds();
  m_DirtyMask |= kRebind;
}

// Can run repeatedly: renderer claims and the scene link are dropped first and then set up again
// from the current culling type. The default clip plays only after a load, creation or activation,
// and only on an active object.
void Animation::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  ClearCullingRenderers();
  m_SceneNode.RemoveFromList();
  if (m_CullingType == kCullBasedOnRenderers && !m_States.empty())
    RecomputeCullingRenderers();
  else if (m_CullingType == kCullBasedOnClipBounds || m_CullingType == kCullBasedOnUserBounds)
  {
    // The box is computed before the scene gets the node, so culling does not start with an
    // outdated one.
    if (m_CullingType == kCullBasedOnClipBounds)
      RecomputeClipBounds();
    if (Scene* scene = GetScenePtr())
      scene->AddBoundsCulledAnimation(m_SceneNode);
  }
  if (m_PlayAutomatically && (reason & (kAwakeDidLoad | kAwakeInstantiateOrCreate | kAwakeActivation)) != 0 && IsActive())
    PlayDefaultAnimation(kPlayStopAll);
}

// On a level unload the states are left as they are; the destructor releases them and the
// bindings.
void Animation::Deactivate(DeactivationKind kind)
{
  Super::Deactivate(kind);
  if (kind == kLevelUnloadDeactivate)
    return;
  Stop();
  ClearBindings();
}

// Unlinks first and links again only if all conditions hold, so calling it after any of them
// changed both adds and removes the component. The link goes to the list chosen by
// m_AnimatePhysics.
void Animation::AddToUpdateLists()
{
  m_ManagerNode.RemoveFromList();
  AnimationManager* manager = GetAnimationManagerPtr();
  if (manager == nullptr)
    return;
  if (GetEnabled() && (m_Visible || m_CullingType == kCullAlwaysAnimate) && IsActive() && !m_States.empty())
    manager->Link(m_ManagerNode, m_AnimatePhysics);
}

void Animation::RemoveFromUpdateLists()
{
  m_ManagerNode.RemoveFromList();
}

// Moves the component only if it is linked already; a hidden or disabled one just keeps the
// setting for its next AddToUpdateLists.
void Animation::SetAnimatePhysics(bool b)
{
  m_AnimatePhysics = b;
  if (m_ManagerNode.IsInList())
    if (AnimationManager* manager = GetAnimationManagerPtr())
      manager->Link(m_ManagerNode, b);
}

void Animation::SetVisible(bool visible)
{
  m_Visible = visible;
  // A component that joins a list now catches up at once with the time it was hidden.
  const bool before = m_ManagerNode.IsInList();
  AddToUpdateLists();
  // The earlier membership has to be compared, since AddToUpdateLists relinks even a component
  // that was in a list all along, and that one has no time to catch up.
  if (m_ManagerNode.IsInList() && !before)
    UpdateAnimation(CurrentTime());
}

int Animation::GetCullingLayer() const
{
  const GameObject* go = GetGameObjectPtr();
  return go != nullptr ? go->GetLayer() : 0;
}

void Animation::SetSeenByCameras(bool seen)
{
  if (seen != m_Visible)
    SetVisible(seen);
}

// One visible renderer is enough. IDs of destroyed renderers resolve to null and are skipped, and
// an empty list means not visible.
void Animation::UpdateVisibleFromRenderers()
{
  for (int id : m_CullingRenderers)
    if (Renderer* renderer = dynamic_instanceID_cast<Renderer>(id))
      if (renderer->IsVisible())
      {
        SetVisible(true);
        return;
      }
  SetVisible(false);
}

// The old way of culling is undone while m_CullingType still names it, and the new type is set
// before its setup, because AddCullingRenderers reads the field and may change it.
void Animation::SetCullingType(int type)
{
  if (type == m_CullingType)
    return;
  if (m_CullingType == kCullBasedOnRenderers)
    ClearCullingRenderers();
  else if (m_CullingType == kCullBasedOnClipBounds || m_CullingType == kCullBasedOnUserBounds)
    m_SceneNode.RemoveFromList();
  m_CullingType = type;
  if (type == kCullBasedOnClipBounds || type == kCullBasedOnUserBounds)
  {
    if (type == kCullBasedOnClipBounds)
      RecomputeClipBounds();
    if (!m_SceneNode.IsInList())
      if (Scene* scene = GetScenePtr())
        scene->AddBoundsCulledAnimation(m_SceneNode);
  }
  else if (type == kCullBasedOnRenderers && !m_States.empty())
    RecomputeCullingRenderers();
}

// AddCullingRenderers reports a conflict by switching m_CullingType to kCullAlwaysAnimate, so the
// type is tested again after the walk.
void Animation::RecomputeCullingRenderers()
{
  ClearCullingRenderers();
  if (GameObject* go = GetGameObjectPtr())
    if (Transform* transform = static_cast<Transform*>(go->FindComponentByExactClass(Transform::kClassID)))
      AddCullingRenderers(*transform);
  if (m_CullingType == kCullBasedOnRenderers)
  {
    UpdateVisibleFromRenderers();
    return;
  }
  // Renderers claimed before the conflict turned up are given back, so that other components can
  // cull by them.
  ClearCullingRenderers();
  WriteLogEntryString(FormatToString("Multiple visibility culling animations in the same hierarchy, animation culling for animation component in %s will be turned off.",
                                     GetName()),
                      0, kCullingOffSite.file, kCullingOffSite.line, kLogModeLog, GetInstanceID());
  AddToUpdateLists();
}

// Walks the hierarchy depth first and claims the renderer of each object by writing this
// component's ID into it.
void Animation::AddCullingRenderers(Transform& transform)
{
  if (GameObject* go = transform.GetGameObjectPtr())
    if (Renderer* renderer = static_cast<Renderer*>(go->FindComponentByClass(Renderer::kClassID)))
    {
      // Another component culls by this renderer: this one always animates.
      const int owner = renderer->GetCullingOwnerID();
      // An owner ID whose object no longer exists does not count as a conflict, and the renderer
      // is claimed over it.
      if (owner != 0 && owner != GetInstanceID() && FindObjectByInstanceID(owner) != nullptr)
      {
        m_CullingType = kCullAlwaysAnimate;
        return;
      }
      renderer->SetCullingOwnerID(GetInstanceID());
      m_CullingRenderers.push_back(renderer->GetInstanceID());
    }
  // Testing the type in the loop condition ends the walk at every level once a conflict was found
  // deeper down.
  for (int i = 0; i < transform.GetChildrenCount() && m_CullingType == kCullBasedOnRenderers; ++i)
    if (Transform* child = transform.GetChild(i))
      AddCullingRenderers(*child);
}

// Resets the owner only where it is still this component, so a claim made by another one since
// then survives.
void Animation::ClearCullingRenderers()
{
  for (int id : m_CullingRenderers)
    if (Renderer* renderer = dynamic_instanceID_cast<Renderer>(id))
      if (renderer->GetCullingOwnerID() == GetInstanceID())
        renderer->SetCullingOwnerID(0);
  m_CullingRenderers.clear();
}

// Fills the gap with the last ID instead of shifting the rest, as the order of the list does not
// matter to its users.
void Animation::RemoveCullingRenderer(Renderer* renderer)
{
  if (renderer == nullptr)
    return;
  auto at = std::find(m_CullingRenderers.begin(), m_CullingRenderers.end(), renderer->GetInstanceID());
  if (at == m_CullingRenderers.end())
    return;
  *at = m_CullingRenderers.back();
  m_CullingRenderers.pop_back();
}

AABB Animation::GetLocalBounds() const
{
  if (m_CullingType == kCullBasedOnClipBounds)
    return m_ClipBounds;
  if (m_CullingType == kCullBasedOnUserBounds)
    return m_UserAABB;
  return kZeroBox;
}

// When the type is kCullBasedOnUserBounds already, SetCullingType returns early; the new box still
// counts, since GetLocalBounds reads m_UserAABB on each call.
void Animation::SetLocalBounds(const AABB& box)
{
  m_UserAABB = box;
  SetCullingType(kCullBasedOnUserBounds);
}

// Without a game object or transform the local box is returned unchanged.
AABB Animation::GetWorldAABB()
{
  AABB local = GetLocalBounds();
  GameObject* go = GetGameObjectPtr();
  Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindComponentByExactClass(Transform::kClassID)) : nullptr;
  if (transform == nullptr)
    return local;
  AABB world;
  local.TransformByMatrix(transform->GetLocalToWorldMatrix(), world);
  return world;
}

// Joins the boxes of all present clips through their corners. On one axis, center 0 with extent 1
// spans -1 to 1 and center 3 with extent 1 spans 2 to 4; together they span -1 to 4, which is
// center 1.5 with extent 2.5.
AABB Animation::ComputeClipsBounds()
{
  const float inf = std::numeric_limits<float>::infinity();
  Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
  for (const PPtr<AnimationClip>& entry : m_Animations)
    if (AnimationClip* clip = entry.Get())
    {
      const AABB& b = clip->GetLocalBounds();
      for (int i = 0; i < 3; ++i)
      {
        lo[i] = std::min(lo[i], b.center[i] - b.extent[i]);
        hi[i] = std::max(hi[i], b.center[i] + b.extent[i]);
      }
    }
  // With no clip the corners are still infinite, and their sum would be NaN, so the zero box is
  // returned.
  if (lo == Vector3f(inf, inf, inf) || hi == Vector3f(-inf, -inf, -inf))
    return kZeroBox;
  return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}
