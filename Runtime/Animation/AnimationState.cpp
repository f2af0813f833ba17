/*
 * Advances one playing clip. An update turns elapsed global time into running time, wraps that
 * into the clip's range, fires the clip events passed on the way and then moves the weight along
 * its fade. The advance is split into legs at loop wraps and ping-pong turns, and a cursor into
 * the sorted events walks each leg. An event function can change or destroy the state, so the
 * state is looked up by serial after each such call and the rest of the advance is dropped if
 * needed. Changes that affect binding or layer order only set dirty bits.
 */
#include "Runtime/Animation/AnimationState.h"
#include <cmath>
#include <limits>
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  const float kInf = std::numeric_limits<float>::infinity();
  constexpr LogSite kUnknownWrapModeSite = {"Runtime/Animation/AnimationState", 520};
  constexpr LogSite kRemoveMixingSite = {"Runtime/Animation/AnimationState", 744};
  // A single advance fires the events of at most this many loop wraps.
  constexpr int kMaxEventWraps = 64;
  std::uint32_t g_LastStateSerial = 0;

  double CurrentTime()
  {
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
  }

  // Floor keeps the result in range for times before the start too: with range 1 to 3, time 0
  // gives -1 + 2 + 1 = 2. The work stays in double so a long running time keeps its precision.
  double LoopTime(double time, double start, double end)
  {
    double r = end - start;
    // Written as a negated test so that a NaN length is caught along with an empty or reversed
    // range.
    if (!(r > 0))
      return start;
    return (time - start) - std::floor((time - start) / r) * r + start;
  }

  // Events sharing the same time are all counted. FireEvents compares this count before and after
  // a script call to see how far its index has shifted.
  int CountEventsUpTo(const AnimationClip::Events& events, float time)
  {
    int n = 0;
    for (const AnimationEvent& e : events)
      n += e.time <= time ? 1 : 0;
    return n;
  }

  // The ping-pong cycle a running time lies in.
  int PingPongCycle(double x, float start, float end)
  {
    float r = end - start;
    if (!(r > 0))
      return 0;
    float c = float((x - double(start)) / double(r));
    // Makes the cast below round down for negative values: -0.5 becomes about -1.5 and then cycle
    // -1, where plain truncation would give 0 and merge two cycles.
    if (c < 0)
      c -= 0.99999994f;
    return int(c);
  }
}

// The end itself counts as outside the range. With range 0 to 2, time 2.5 gives 2 in the once and
// clamp modes, while a mode not tested here returns 2.5 unchanged.
float WrapAnimationTime(float t, std::pair<float, float> range, int mode)
{
  const float start = range.first, end = range.second;
  if (t >= end || start > t)
  {
    if (mode == kWrapLoop)
      return RepeatTime(t, start, end);
    if (mode == kWrapOnce || mode == kWrapClampForever)
      return t >= end ? end : start;
    if (mode == kWrapPingPong)
      return PingPong(t, start, end);
  }
  return t;
}

// The serial is given here and not renewed by Init. The clip node carries this pointer, which
// OnClipChanged reads back from the clip's list.
AnimationState::AnimationState()
    : m_ScriptHandle(0), m_Serial(++g_LastStateSerial), m_Curves(nullptr), m_CurveCount(0), m_Weight(0), m_WrappedTime(0), m_Time(0), m_LastGlobalTime(0), m_Layer(0),
      m_Speed(1), m_SyncedSpeed(1), m_StopTime(0), m_FadeOutLength(0), m_TargetWeight(0), m_WeightDelta(0), m_Fading(false), m_Enabled(false),
      m_StopWhenFaded(false), m_DestroyWhenStopped(false), m_OwnsCurves(false), m_FadeOutStarted(false), m_ToBeDeleted(false),
      m_ClipHasEvents(false), m_IsClone(false), m_EventIndex(-1), m_EventCursor(kCursorRecompute), m_DirtyMask(0), m_WrapMode(0),
      m_BlendMode(0), m_StoppedWrappedTime(0), m_SavedWeight(0), m_Range(0, 0), m_Clip(nullptr), m_ClipNode(this)
{
}

AnimationState::~AnimationState()
{
  m_Clip = nullptr;
  m_MixingTransforms.clear();
  CleanupCurves();
  // The clip's list must not keep a node of a destroyed state, since OnClipChanged walks that list
  // and writes to each state in it.
  m_ClipNode.RemoveFromList();
  // The script sees a destroyed state from now on, also through an event it was handed.
  ReleaseHandleWrapper(&m_ScriptHandle);
  ForgetFiringState(*this);
}

AnimationStateHandle::AnimationStateHandle(Animation& animation, const AnimationState& state)
    : m_AnimationID(animation.GetInstanceID()), m_Animation(&animation), m_Serial(state.GetSerial())
{
}

Animation* AnimationStateHandle::GetAnimation() const
{
  return IsStillAlive(m_AnimationID, m_Animation) ? m_Animation : nullptr;
}

// Null when the component is gone or no longer has a state with this serial. Callers compare the
// result with their own pointer before touching a member.
AnimationState* AnimationStateHandle::GetState() const
{
  Animation* animation = GetAnimation();
  return animation != nullptr ? animation->FindStateBySerial(m_Serial) : nullptr;
}

void AnimationState::Init(const EngineString& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
  m_Clip = clip;
  m_IsClone = isClone;
  m_ClipHasEvents = false;
  if (clip != nullptr)
  {
    m_Range = clip->GetRange();
    clip->GetStateList().PushBack(m_ClipNode);
    m_Name = name;
    m_ClipHasEvents = clip->HasEvents();
  }
  m_LastGlobalTime = globalTime;
  m_BlendMode = 0;
  m_Weight = 0;
  m_FadeOutLength = 0;
  m_WrappedTime = 0;
  m_EventIndex = -1;
  m_Time = 0;
  m_Layer = 0;
  m_Fading = m_Enabled = m_StopWhenFaded = m_DestroyWhenStopped = m_FadeOutStarted = m_ToBeDeleted = false;
  m_EventCursor = kCursorRecompute;
  m_Speed = m_SyncedSpeed = 1;
  // Needs the range and the speed set above, because it derives the wrapped time and the stop time
  // from them.
  SetWrapMode(wrapMode);
  m_Time = 0;
  m_WrappedTime = WrapAnimationTime(0, m_Range, m_WrapMode);
  m_EventCursor = kCursorRecompute;
  m_DirtyMask = kRebind | kResort;
}

void AnimationState::SetEnabled(bool enabled)
{
  // Only the change from off to on restarts the clock, so the time spent disabled is not played at
  // the next update. Enabling a running state must not lose the time since its last update.
  if (enabled && !m_Enabled)
    m_LastGlobalTime = CurrentTime();
  m_Enabled = enabled;
}

// The stop time is where the automatic fade-out ends: the range end when playing forward, the
// range start when playing backward. The other modes get an infinity in the playing direction.
void AnimationState::UpdateStopTime()
{
  if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
    m_StopTime = m_Speed >= 0 ? m_Range.second : m_Range.first;
  else
    m_StopTime = m_Speed >= 0 ? kInf : -kInf;
}

bool AnimationState::SetWrapMode(int mode)
{
  m_WrapMode = mode;
  m_WrappedTime = WrapAnimationTime(float(m_Time), m_Range, mode);
  UpdateStopTime();
  return m_Speed >= 0;
}

// The running time is stored unwrapped. The cursor is searched again from the new position, so
// events that were jumped over do not fire.
float AnimationState::SetTime(float time)
{
  m_Time = time;
  m_WrappedTime = WrapAnimationTime(float(m_Time), m_Range, m_WrapMode);
  m_EventCursor = kCursorRecompute;
  return m_WrappedTime;
}

void AnimationState::SetSpeed(float x)
{
  // A parked cursor still points at the event whose function set the speed to 0. Resuming steps
  // past that event so it does not fire twice; a new speed of 0 leaves it parked.
  if (m_EventCursor == kCursorParked)
  {
    if (x != 0)
    {
      int d = x > 0 ? 1 : -1;
      // In an odd ping-pong cycle the wrapped time runs against the speed, so the step is turned
      // round: index 2 with a positive speed becomes 1.
      if (m_WrapMode == kWrapPingPong && (PingPongCycle(m_Time, m_Range.first, m_Range.second) & 1) != 0)
        d = -d;
      m_EventCursor = kCursorValid;
      m_EventIndex += d > 0 ? 1 : -1;
    }
  }
  else if (Sign(x) != Sign(m_Speed))
    m_EventCursor = kCursorRecompute;
  m_Speed = m_SyncedSpeed = x;
  UpdateStopTime();
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
  // An entry that already exists keeps its recursive flag; changing the flag takes a removal
  // first.
  m_MixingTransforms.emplace(transform.GetInstanceID(), recursive);
  m_DirtyMask |= kRebind;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
  if (m_MixingTransforms.erase(transform.GetInstanceID()) == 0)
    ENGINE_LOG_AT(kRemoveMixingSite,
                  FormatToString("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You can only remove transforms that have been added through AddMixingTransform",
                                 transform.GetName()).c_str(),
                  kLogModeError, 0);
  m_DirtyMask |= kRebind;
}

// No entries means every transform is mixed. Entries whose transform no longer resolves match
// nothing, so a list holding only such recursive entries excludes everything.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
  if (m_MixingTransforms.empty())
    return true;
  for (const auto& [id, recursive] : m_MixingTransforms)
  {
    if (recursive)
    {
      Transform* mix = dynamic_instanceID_cast<Transform>(id);
      if (mix != nullptr && (mix == &transform || transform.IsChildOf(mix)))
        return true;
    }
    else if (id == transform.GetInstanceID())
      return true;
  }
  return false;
}

void AnimationState::Stop()
{
  // Only a state that is still enabled is marked for deletion, so stopping an already stopped
  // state does not mark it.
  if (m_Enabled && m_DestroyWhenStopped)
    m_ToBeDeleted = true;
  m_Enabled = m_Fading = m_StopWhenFaded = false;
  m_Time = 0;
  m_WrappedTime = WrapAnimationTime(0, m_Range, m_WrapMode);
  m_EventCursor = kCursorRecompute;
}

void AnimationState::SetWeightTarget(float target, float fadeLength, bool stopWhenFaded)
{
  // The rate is weight per second: from 0.2 to 1 over 0.4 seconds gives 2. Very short fades use a
  // huge factor instead of dividing by a length near zero.
  float d = double(fadeLength) > 0.001 ? (target - m_Weight) / fadeLength : (target - m_Weight) * 100000.0f;
  // A running fade to the same target keeps its rate when that is faster. Otherwise repeating the
  // request in every update would recompute the rate from the shrinking distance and slow the fade
  // down.
  if (!(m_Fading && std::fabs(m_TargetWeight - target) < 0.0001f && std::fabs(m_WeightDelta) > std::fabs(d)))
    m_WeightDelta = d;
  // A rate near zero, as when the weight is already at the target, would never pass the target.
  // The large rate makes the next update with elapsed time overshoot, which ends the fade and
  // honours stopWhenFaded.
  if (std::fabs(m_WeightDelta) < 0.0001f)
    m_WeightDelta = 100000.0f;
  m_TargetWeight = target;
  m_Fading = true;
  m_StopWhenFaded = stopWhenFaded;
  m_FadeOutStarted = false;
}

// Cancels a running fade and clears the fade-out mark, so a state inside its last stretch can
// start its fade-out again.
void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
  m_Weight = weight;
  m_Fading = false;
  m_FadeOutStarted = false;
  m_StopWhenFaded = stopWhenFaded;
}

// The end of a fade is seen as an overshoot and clamped: 0.9 at rate 2 for 0.1 seconds gives 1.1,
// which becomes the target 1. True means the state stopped.
bool AnimationState::UpdateFading(float dt, bool force)
{
  m_Weight += m_WeightDelta * dt;
  if (force || (m_WeightDelta > 0 && m_Weight > m_TargetWeight) || (m_WeightDelta <= 0 && m_TargetWeight > m_Weight))
  {
    m_Weight = m_TargetWeight;
    m_Fading = m_FadeOutStarted = false;
    if (m_StopWhenFaded)
    {
      // Taken before Stop rewinds the time; BeginFinalSample uses it to show the pose at which the
      // state stopped.
      m_StoppedWrappedTime = m_WrappedTime;
      Stop();
      return true;
    }
  }
  return false;
}

bool AnimationState::UpdateFadeOutAndFading(float dt)
{
  bool result = false;
  if (!m_FadeOutStarted && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
  {
    // How far the running time has passed the start of the fade-out. With stop time 2, fade length
    // 0.3 and time 1.8 this is 0.1. A length of 0 forces the fade to finish at once.
    float over = m_Speed >= 0 ? float(m_Time - (double(m_StopTime) - double(m_FadeOutLength)))
                              : float((double(m_FadeOutLength) + double(m_StopTime)) - m_Time);
    if (over > 0)
    {
      SetWeightTarget(0, m_FadeOutLength, true);
      // Set after the call because SetWeightTarget clears it. While it is set, later updates do
      // not start the fade-out again.
      m_FadeOutStarted = true;
      result = UpdateFading(over, m_FadeOutLength == 0);
      if (result)
        return true;
    }
  }
  if (m_Fading)
    return UpdateFading(dt, false);
  return result;
}

bool AnimationState::UpdateAnimation(double globalTime, Animation& animation)
{
  float dt = float(globalTime - m_LastGlobalTime);
  m_LastGlobalTime = globalTime;
  float d = m_SyncedSpeed * dt;
  if (d != 0)
  {
    // The wrapped time keeps its old value until the events have fired, because FireEvents
    // searches for its first event from there. The running time is already advanced.
    const float old = m_WrappedTime;
    const double before = m_Time;
    m_Time += d;
    const float w = old + d;
    const float start = m_Range.first, end = m_Range.second;
    float t = w;
    switch (m_WrapMode)
    {
      case kWrapLoop:
        if (w >= end || start > w)
          t = float(LoopTime(m_Time, start, end));
        break;
      case kWrapOnce:
      case kWrapClampForever:
        t = m_Time < start ? start : m_Time > end ? end : float(m_Time);
        break;
      case kWrapPingPong:
        t = PingPong(float(m_Time), start, end);
        break;
      case kWrapDefault:
        break;
      default:
        ENGINE_LOG_AT(kUnknownWrapModeSite, "Unknown wrapMode", kLogModeError, 0);
        break;
    }
    if (m_ClipHasEvents && m_Clip != nullptr)
    {
      const AnimationStateHandle self(animation, *this);
      FireEventsOfAdvance(old, d, t, animation);
      // An event's function may have destroyed this state or its component.
      if (self.GetState() != this)
        return false;
    }
    (void)before;
    // A changed wrapped time means an event function moved the state, and that position wins over
    // the one computed here.
    if (m_WrappedTime == old)
      m_WrappedTime = t;
  }
  // Fades take the plain elapsed time, not the time scaled by speed, so they go on at speed 0.
  return UpdateFadeOutAndFading(dt);
}

// Each leg passes FireEvents an offset: the running time at which the wrapped time stands at the
// reference. In a 0 to 2 loop at running time 5.5 the lap began at 4, so an event at 0.5 belongs
// to 4.5.
void AnimationState::FireEventsOfAdvance(float w0, float d, float t, Animation& animation)
{
  const float s = m_Range.first, e = m_Range.second;
  const float T = float(m_Time);
  const bool forward = m_SyncedSpeed >= 0;
  switch (m_WrapMode)
  {
    case kWrapDefault:
      FireEvents(w0 + d, forward, animation, s, s, false);
      return;
    case kWrapOnce:
    case kWrapClampForever:
      FireEvents(T, forward, animation, s, s, false);
      return;
    case kWrapLoop:
    {
      const float w = w0 + d;
      const float length = e - s;
      if (w >= s && w < e)
      {
        FireEvents(t, forward, animation, s, T - (t - s), false);
        return;
      }
      if (!(length > 0))
        return;   // no range to loop over
      // Every wrap this advance passed fires its events in order (at most kMaxEventWraps).
      int wraps = int(std::min(double(kMaxEventWraps), std::floor(std::fabs(double(w >= e ? w - s : e - w)) / length)));
      wraps = std::max(wraps, 1);
      if (w >= e)
      {
        // Start of the first lap to finish. Range 0 to 2, from 1.5 by 5: running time 6.5, wrapped
        // 0.5, three wraps, so laps start at 0, 2 and 4 and the last leg at 6. When the wrap count
        // is capped, the earliest laps are the ones left out.
        float o = T - (t - s) - float(wraps) * length;
        for (int i = 0; i < wraps; ++i, o += length)
        {
          if (!FireEvents(e, forward, animation, s, o, false))
            return;
          // The next lap begins at the first event. Marking the cursor valid prevents a search
          // from the old wrapped time.
          m_EventCursor = kCursorValid;
          m_EventIndex = 0;
        }
        FireEvents(t, forward, animation, s, o, false);
      }
      else
      {
        // The same going backward: from 0.5 by -1 in range 0 to 2, the running time is -0.5 and
        // the wrapped time 1.5, so the first lap starts at 0 and the last leg at -2.
        float o = T + (e - t) + float(wraps - 1) * length;
        for (int i = 0; i < wraps; ++i, o -= length)
        {
          if (!FireEvents(s, forward, animation, s, o, false))
            return;
          m_EventCursor = kCursorValid;
          // A backward lap begins at the last event. Without events this is -1, which FireEvents
          // takes as nothing to fire.
          m_EventIndex = m_Clip != nullptr ? int(m_Clip->GetEvents().size()) - 1 : -1;
        }
        FireEvents(t, forward, animation, s, o, false);
      }
      return;
    }
    case kWrapPingPong:
    {
      const double before = m_Time - double(d);
      const int k0 = PingPongCycle(before, s, e), k1 = PingPongCycle(m_Time, s, e);
      // Wrapped time rises in even cycles and falls in odd ones; a negative speed reverses both.
      const bool dirForward = (k1 & 1) == 0 ? forward : !forward;
      if (k0 == k1)
      {
        FireEvents(t, dirForward, animation, s, T - (t - s), false);
        return;
      }
      if (dirForward)
      {
        float o = forward ? T - (t - s) : T + (t - s);
        if (!FireEvents(s, false, animation, s, o, forward))
          return;
        // Read again: a function may have changed the events or destroyed the clip.
        const bool startEvent = m_Clip != nullptr && !m_Clip->GetEvents().empty() && m_Clip->GetEvents().front().time == s;
        m_EventCursor = kCursorValid;
        // A first event lying exactly on the turn was already reached by the leg toward the start,
        // so the leg back begins after it.
        m_EventIndex = startEvent ? 1 : 0;
        FireEvents(t, true, animation, e, o, !forward);
      }
      else
      {
        float o = forward ? T - (e - t) : T + (e - t);
        if (!FireEvents(e, true, animation, e, o, !forward))
          return;
        const int n = int(m_Clip != nullptr ? m_Clip->GetEvents().size() : 0);
        m_EventCursor = kCursorValid;
        // Mirror case at the range end: with three events and the last one on the turn, the way
        // back begins at index 1.
        m_EventIndex = n > 0 && m_Clip->GetEvents().back().time == e ? n - 2 : n - 1;
        FireEvents(t, false, animation, s, o, forward);
      }
      return;
    }
    default:
      return;
  }
}

// Fires events from the cursor up to and including toTime. False tells the caller to drop the rest
// of the advance, because the state was changed or destroyed or lost its clip. An event's running
// time is offset plus its distance from referenceStart, or minus it with negate.
bool AnimationState::FireEvents(float toTime, bool forward, Animation& animation, float referenceStart, float offset, bool negate)
{
  if (m_Clip == nullptr)
    return true;
  {
    const AnimationClip::Events& events = m_Clip->GetEvents();
    const int n = int(events.size());
    // The search includes the current time: with events at 0.5, 1 and 1.5 and wrapped time 1, both
    // directions find index 1.
    if (m_EventCursor == kCursorRecompute)
    {
      const float c = m_WrappedTime;
      int found = -1;
      if (forward)
      {
        for (int i = 0; i < n; ++i)
          if (events[size_t(i)].time >= c)
          {
            found = i;
            break;
          }
      }
      else
      {
        for (int i = n - 1; i >= 0; --i)
          if (events[size_t(i)].time <= c)
          {
            found = i;
            break;
          }
      }
      if (found >= 0)
      {
        m_EventIndex = found;
        m_EventCursor = kCursorValid;
      }
      else
        m_EventCursor = kCursorSearched;
    }
  }
  // Speed sign and wrapped time are kept from before the calls, to tell afterwards what a function
  // changed.
  const float speedSign = Sign(m_SyncedSpeed);
  const float wrapped = m_WrappedTime;
  if (m_EventIndex < 0)
    return true;
  const AnimationStateHandle self(animation, *this);
  for (;;)
  {
    // Read anew on every round, since a function may destroy the clip, and OnClipChanged then
    // clears the pointer.
    AnimationClip* clip = m_Clip;
    if (clip == nullptr)
      return false;
    const AnimationClip::Events& events = clip->GetEvents();
    if (m_EventIndex >= int(events.size()))
      return true;
    const AnimationEvent& event = events[size_t(m_EventIndex)];
    const float eventTime = event.time;
    if ((forward && eventTime > toTime) || (!forward && eventTime < toTime))
      return true;
    const int upToEvent = CountEventsUpTo(events, eventTime);
    FireAnimationEvent(event, *this, animation);
    // The function may have destroyed this state or its component: nothing of it is
    // touched then. It may also have added events to the clip: the index follows the
    // event that fired (an added event goes before the first one not earlier than it).
    if (self.GetState() != this)
      return false;
    // Firing the event at index 1 counts 2 events up to its time; if the function adds an earlier
    // one the count is 3 and the index moves to 2, still the fired event.
    if (m_Clip == clip)
      m_EventIndex += CountEventsUpTo(clip->GetEvents(), eventTime) - upToEvent;
    if (m_EventCursor != kCursorRecompute)
    {
      m_EventIndex += forward ? 1 : -1;
      if (m_EventIndex < 0)
        return true;
      continue;
    }
    // The function changed the state.
    if (Sign(m_SyncedSpeed) == speedSign || m_WrappedTime != wrapped)
      return false;
    // The function stopped or reversed playback without moving the time, so the state is placed
    // exactly on the event and the remaining advance is discarded.
    m_WrappedTime = eventTime;
    m_Time = negate ? double(offset) - double(eventTime - referenceStart) : double(offset) + double(eventTime - referenceStart);
    if (m_SyncedSpeed == 0)
      m_EventCursor = kCursorParked;
    else
    {
      m_EventCursor = kCursorValid;
      // Steps back against the old direction, so the reversed playback does not begin by firing
      // this event again.
      m_EventIndex += forward ? -1 : 1;
    }
    return false;
  }
}

void AnimationState::AllocateCurves(int count)
{
  CleanupCurves();
  // Entries start as null. The state owns the array only, not the curves its entries point at.
  m_Curves = new const void*[size_t(std::max(count, 0))]();
  m_CurveCount = count;
  m_OwnsCurves = true;
}

// The array is borrowed, so the other state must keep it for as long as this one uses it. Passing
// this state itself would clear the pointer before it is read.
void AnimationState::ShareCurves(const AnimationState& other)
{
  CleanupCurves();
  m_Curves = other.m_Curves;
  m_CurveCount = other.m_CurveCount;
  m_OwnsCurves = false;
}

void AnimationState::CleanupCurves()
{
  if (m_OwnsCurves)
    delete[] m_Curves;
  m_Curves = nullptr;
  m_CurveCount = 0;
  m_OwnsCurves = false;
}

bool AnimationState::ShouldUse() const
{
  return m_Clip != nullptr && m_Enabled && m_Weight > 0.0001f;
}

// Lets a stopped state be sampled once more at the pose where it stopped. EndFinalSample must
// follow, as it swaps the times back and restores the weight.
void AnimationState::BeginFinalSample()
{
  std::swap(m_WrappedTime, m_StoppedWrappedTime);
  m_Enabled = true;
  m_SavedWeight = m_Weight;
  // Just above the 0.0001 limit of ShouldUse, so the state is accepted with almost no influence.
  m_Weight = 0.000100100006f;
}

void AnimationState::EndFinalSample()
{
  std::swap(m_WrappedTime, m_StoppedWrappedTime);
  m_Enabled = false;
  m_Weight = m_SavedWeight;
}

void AnimationState::OnClipChanged(AnimationClip* clip, IntrusiveList& states)
{
  for (IntrusiveListNode* node = states.First(); node != states.End(); node = node->GetNext())
  {
    AnimationState* state = node->GetData<AnimationState>();
    if (clip != nullptr)
    {
      state->m_Range = clip->GetRange();
      state->m_ClipHasEvents = clip->HasEvents();
    }
    else
    {
      state->m_ClipHasEvents = false;
      state->m_Clip = nullptr;
    }
    // Curve pointers taken from the clip may no longer be valid, so the bindings have to be made
    // again.
    state->m_DirtyMask |= kRebind;
  }
  // Emptied only after the walk, which still needs the links between the nodes.
  if (clip == nullptr)
    states.Clear();
}
