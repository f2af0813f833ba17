#pragma once
// The game clock (manager slot 7): frame time and delta, the fixed-step clock
// that drives physics, the time scale, frame counters and real time since
// start-up. The player loop advances it once per frame and steps the fixed clock.

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/GameCode/GameTimeSource.h"
#include "Runtime/Serialize/SerializeMacros.h"

// 1/x above 1e-5, else 1.
float SafeInverseDeltaTime(float x);

// Where real time comes from: seconds from a high-resolution clock; another clock
// (tests). Null restores the default clock. Returns the clock installed before.
typedef double (*RealTimeClock)();
RealTimeClock SetTimeManagerClock(RealTimeClock clock);

class TimeManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(TimeManager, GlobalGameManager, 5)
  DECLARE_OBJECT_SERIALIZE()
public:
  struct TimeHolder
  {
    double curTime = 0;
    double lastTime = 0;
    float deltaTime = 0;
    float smoothDeltaTime = 0;
    float invDeltaTime = 0;
  };

  TimeManager(MemoryLabel label, CreationKind kind);

  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;

  // One frame.
  void Update();
  // One fixed step when the fixed clock is behind the frame clock.
  bool StepFixedTime();

  void ResetTime();
  void ResetTimeSinceLevelLoad() { m_LevelLoadOffset = -m_DynamicTime.curTime; }
  void NotifyPauseChange() { m_FirstFrameAfterPause = true; }
  void SetTime(double newTime);

  // Refused values log and keep the old one: a time scale of 100 or more, a
  // negative one or not a number.
  void SetTimeScale(float scale);
  // Clamped to 0.0001..10; infinity and not-a-number are refused.
  void SetFixedDeltaTime(float delta);
  // Never below the fixed delta; infinity and not-a-number are refused.
  void SetMaximumDeltaTime(float delta);

  double GetRealtimeSinceStartup() const;

  // What the Time bindings read.
  double GetCurTime() const { return m_ActiveTime.curTime; }
  double GetTimeSinceLevelLoad() const { return m_ActiveTime.curTime + m_LevelLoadOffset; }
  float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
  float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
  float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
  double GetFixedTime() const { return m_FixedTime.curTime; }
  float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
  float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
  float GetTimeScale() const { return m_TimeScale; }
  int GetFrameCount() const { return m_FrameCount; }
  int GetRenderedFrameCount() const { return m_RenderedFrameCount; }
  int GetCaptureFramerate() const { return m_CaptureFramerate; }
  void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }
  bool IsInFixedStep() const { return m_IsInFixedStep; }
  double GetDynamicTime() const { return m_DynamicTime.curTime; }

  double GetLastFrameLimiterTime() const { return m_LastFrameLimiterTime; }
  void SetLastFrameLimiterTime(double time) { m_LastFrameLimiterTime = time; }

private:
  void AdvanceUnscaled(double realNow);

  TimeHolder m_FixedTime;
  TimeHolder m_DynamicTime;
  TimeHolder m_ActiveTime;
  bool m_FirstFrameAfterReset;
  bool m_FirstFrameAfterPause;
  bool m_FirstFixedFrameAfterReset;
  int m_FrameCount;
  int m_RenderedFrameCount;
  int m_CaptureFramerate;
  double m_ZeroTime;
  double m_RealtimeStartTime;
  double m_LevelLoadOffset;
  double m_LastRealTime;
  bool m_IsInFixedStep;
  float m_TimeScale;
  float m_MaximumDeltaTime;
  double m_LastFrameLimiterTime;
};

// The manager of slot 7, or null before it is loaded.
TimeManager* GetTimeManagerPtr();
// The game time delayed calls run on: the manager in slot 7 (time 0 and frame 0
// while the slot is empty). Engine start-up installs it.
const GameTimeSource& GetTimeManagerTimeSource();
TimeManager& GetTimeManager();
