#pragma once
// One clip playing inside one Animation component: its running time (double), the time
// wrapped into the clip's range, speed, weight and its fade, wrap mode, layer, blend mode,
// mixing transforms and, per binding of the component, the clip curve that drives it.
// Owned by its component; not an engine object. Main thread only.

#include <cstdint>
#include <map>
#include <utility>
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/IntrusiveList.h"

class Animation;
class AnimationClip;
class Transform;
struct AnimationEvent;


enum AnimationWrapMode
{
  kWrapDefault = 0,
  kWrapOnce = 1,
  kWrapLoop = 2,
  kWrapPingPong = 4,
  kWrapClampForever = 8,
};

// The time mapped into (start, end) by the wrap mode (0 default: not clamped).
float WrapAnimationTime(float t, std::pair<float, float> range, int wrapMode);

class AnimationState
{
public:
  enum DirtyBits { kRebind = 1, kResort = 2 };
  enum EventCursor { kCursorValid, kCursorRecompute, kCursorSearched, kCursorParked };

  AnimationState();
  ~AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  void Init(const EngineString& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  float GetWeight() const { return m_Weight; }
  void SetWeight(float weight) { m_Weight = weight; }
  int GetWrapMode() const { return m_WrapMode; }
  bool SetWrapMode(int mode);
  float GetTime() const { return float(m_Time); }
  double GetTimeDouble() const { return m_Time; }
  float SetTime(float time);
  // A clip of length 0 gives 0 (the plain division gives NaN).
  float GetNormalizedTime() const { return m_Range.second != 0 ? float(m_Time / double(m_Range.second)) : 0.0f; }
  void SetNormalizedTime(float t) { SetTime(t * m_Range.second); }
  float GetWrappedTime() const { return m_WrappedTime; }
  float GetSpeed() const { return m_Speed; }
  void SetSpeed(float speed);
  float GetSyncedSpeed() const { return m_SyncedSpeed; }
  void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
  float GetNormalizedSpeed() const { return m_Range.second != 0 ? m_Speed / m_Range.second : 0.0f; }
  void SetNormalizedSpeed(float speed) { m_Speed = m_SyncedSpeed = speed * m_Range.second; }
  float GetLength() const { return m_Range.second; }
  std::pair<float, float> GetRange() const { return m_Range; }
  int GetLayer() const { return m_Layer; }
  void SetLayer(int layer) { m_Layer = layer; m_DirtyMask |= kResort; }
  AnimationClip* GetClip() const { return m_Clip; }
  const EngineString& GetName() const { return m_Name; }
  void SetName(const EngineString& name) { m_Name = name; }
  const EngineString& GetParentName() const { return m_ParentName; }
  void SetParentName(const EngineString& name) { m_ParentName = name; }
  int GetBlendMode() const { return m_BlendMode; }
  void SetBlendMode(int mode) { m_BlendMode = mode; }

  void AddMixingTransform(Transform& transform, bool recursive);
  void RemoveMixingTransform(Transform& transform);
  bool ShouldMixTransform(Transform& transform) const;

  void Stop();
  void SetWeightTarget(float target, float fadeLength, bool stopWhenFaded);
  void SetWeightImmediate(float weight, bool stopWhenFaded);
  void SetFadeOutLength(float length) { m_FadeOutLength = length; }
  bool IsFading() const { return m_Fading; }
  float GetTargetWeight() const { return m_TargetWeight; }
  // One advance; true when the state stopped during it.
  bool UpdateAnimation(double globalTime, Animation& animation);

  // The per-binding curve array (entries point at the clip's curves; void: the
  // sampler knows each binding's value type).
  void AllocateCurves(int count);
  void ShareCurves(const AnimationState& other);
  void CleanupCurves();
  const void* const* GetCurves() const { return m_Curves; }
  void SetCurve(int index, const void* curve) { m_Curves[index] = curve; }
  int GetCurveCount() const { return m_CurveCount; }

  void BeginFinalSample();
  void EndFinalSample();

  // A clip changed (null: it is being destroyed); every state of its list re-reads it.
  static void OnClipChanged(AnimationClip* clip, IntrusiveList& states);

  int GetDirtyMask() const { return m_DirtyMask; }
  void ClearDirtyMask() { m_DirtyMask = 0; }
  void ClearDirtyBits() { m_DirtyMask = 0; }
  bool IsToBeDeleted() const { return m_ToBeDeleted; }
  bool IsClone() const { return m_IsClone; }
  void SetDestroyWhenStopped(bool b) { m_DestroyWhenStopped = b; }
  bool ShouldUse() const;   // has a clip, enabled, weight above 0.0001
  std::uint32_t* GetScriptHandleSlot() { return &m_ScriptHandle; }
  // Unique in the process: what is held across a script call instead of the pointer
  // (a call may destroy the state, and a new one may take its address).
  std::uint32_t GetSerial() const { return m_Serial; }

  // Events (the cursor of the clip's sorted events).
  EventCursor GetEventCursor() const { return m_EventCursor; }
  int GetEventIndex() const { return m_EventIndex; }
  bool FireEvents(float toTime, bool forward, Animation& animation, float referenceStart, float offset, bool negate);

private:
  static float Sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }
  void UpdateStopTime();
  bool UpdateFading(float dt, bool force);
  bool UpdateFadeOutAndFading(float dt);
  void FireEventsOfAdvance(float w0, float d, float t, Animation& animation);

  // The wrapper's GC handle comes first: the script side reads the state through it.
  std::uint32_t m_ScriptHandle;
  std::uint32_t m_Serial;
  const void** m_Curves;
  int m_CurveCount;
  float m_Weight;
  float m_WrappedTime;
  double m_Time;
  double m_LastGlobalTime;
  int m_Layer;
  float m_Speed;
  float m_SyncedSpeed;
  float m_StopTime;
  float m_FadeOutLength;
  float m_TargetWeight;
  float m_WeightDelta;
  bool m_Fading, m_Enabled, m_StopWhenFaded, m_DestroyWhenStopped, m_OwnsCurves, m_FadeOutStarted, m_ToBeDeleted, m_ClipHasEvents, m_IsClone;
  int m_EventIndex;
  EventCursor m_EventCursor;
  int m_DirtyMask;
  int m_WrapMode;
  int m_BlendMode;
  float m_StoppedWrappedTime;
  float m_SavedWeight;
  std::pair<float, float> m_Range;
  AnimationClip* m_Clip;
  IntrusiveListNode m_ClipNode;
  EngineString m_Name;
  EngineString m_ParentName;
  std::map<int, bool> m_MixingTransforms;   // instance ID -> recursive
};

// A state found again after a script call: by its component's instance ID and its
// serial. Either may be gone by then.
class AnimationStateHandle
{
public:
  AnimationStateHandle(Animation& animation, const AnimationState& state);
  Animation* GetAnimation() const;
  AnimationState* GetState() const;

private:
  int m_AnimationID;
  Animation* m_Animation;
  std::uint32_t m_Serial;
};

// One event's calls on the scripts of the Animation's game object; false when that
// game object is not active (nothing is called). The functions get a copy of the event
// (a function may change the clip's events); after it returns the state and the
// component may be gone: the caller looks them up again.
bool FireAnimationEvent(const AnimationEvent& event, AnimationState& state, Animation& animation);
// The events being fired with this state stop naming it (it is being destroyed).
void ForgetFiringState(const AnimationState& state);
