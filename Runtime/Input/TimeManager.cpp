/*
 * Runs the game clock. Update moves the dynamic time forward once per frame, and StepFixedTime,
 * called until it returns false, lets the fixed time catch up with it in equal steps. m_ActiveTime
 * is a copy of whichever of the two is current. m_ZeroTime ties game time to real time: the clock
 * minus m_ZeroTime is where game time would be at normal speed, and SetTime re-bases it after each
 * jump. After loading, CheckConsistency has to come before Awake, which divides by the fixed step.
 */
#include "Runtime/Input/TimeManager.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/Utilities/TimerStart.h"

IMPLEMENT_ENGINE_CLASS(TimeManager, nullptr, nullptr)

namespace
{
  constexpr const char kTimeManagerFile[] = "Runtime/Input/TimeManager";
  constexpr LogSite kTimeScaleRangeSite = {kTimeManagerFile, 340};
  const float kDefaultFixedDeltaTime = 0.02f;
  const float kDefaultMaximumDeltaTime = 1.0f / 3.0f;
  // Above zero, so the inverse stays finite: at most about 10000.
  const float kMinimumFixedDeltaTime = 0.0001f;
  const float kMaximumFixedDeltaTime = 10.0f;
  const float kMaximumTimeScale = 100.0f;

  // Initialized at compile time, so the slot can be used even from constructors of other static
  // objects.
  constinit ServiceSlot<double()> g_Clock;

  double Now()
  {
    RealTimeClock clock = g_Clock.Get();
    return clock != nullptr ? clock() : GetSecondsSinceTimerStart();
  }

  void ReportInvalidParameter()
  {
    ErrorString("Invalid parameter because it was infinity or nan.");
  }

  float SmoothDelta(float smooth, float delta)
  {
    // Moves a fifth of the way to the new delta: 0.02 smoothed with a delta of 0.07 gives 0.016 +
    // 0.014 = 0.03. A zero delta, as with a time scale of 0, sets the result to 0 at once and
    // drops the history.
    return delta == 0.0f ? delta : 0.8f * smooth + 0.2f * delta;
  }
}

float SafeInverseDeltaTime(float x)
{
  // Zero, negative and tiny deltas give 1 instead of a huge or negative rate; 0.02 gives 50.
  return x > 1e-5f ? 1.0f / x : 1.0f;
}

RealTimeClock SetTimeManagerClock(RealTimeClock clock)
{
  // A manager that already exists keeps zero points measured with the earlier clock; its ResetTime
  // takes both again.
  return g_Clock.Install(clock);
}

TimeManager::TimeManager(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind)
  , m_IsInFixedStep(false)
  , m_TimeScale(1.0f)
  , m_MaximumDeltaTime(kDefaultMaximumDeltaTime)
  , m_LastFrameLimiterTime(0)
{
  // Has to be set before ResetTime, which divides by it.
  m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
  ResetTime();
}

void TimeManager::ResetTime()
{
  // Restarts the clocks and counters but keeps the settings: fixed step, maximum timestep and time
  // scale.
  m_DynamicTime.curTime = m_DynamicTime.lastTime = 0;
  // Starting values for code that reads a delta before two frames have been measured.
  m_DynamicTime.deltaTime = 0.02f;
  m_DynamicTime.invDeltaTime = 50.0f;
  m_DynamicTime.smoothDeltaTime = 0;
  m_ActiveTime = m_DynamicTime;

  m_FixedTime.curTime = m_FixedTime.lastTime = 0;
  m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

  // Together these shape the start: the first Update leaves time at 0, the second adds 0.02 times
  // the time scale, and the third is the first to measure real time. The first fixed step runs at
  // time 0.
  m_FirstFrameAfterReset = m_FirstFrameAfterPause = m_FirstFixedFrameAfterReset = true;
  m_FrameCount = m_RenderedFrameCount = 0;
  m_CaptureFramerate = 0;
  m_LevelLoadOffset = 0;
  m_LastRealTime = 0;
  m_ZeroTime = m_RealtimeStartTime = Now();
}

void TimeManager::Awake(AwakeReason)
{
  // These two are derived and not stored, so they are computed again from the loaded step.
  m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
  m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
  // Stored values that would stall the fixed-step loop or run time backwards
  // are replaced before anything divides by them.
  if (!std::isfinite(m_FixedTime.deltaTime))
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
  if (!std::isfinite(m_MaximumDeltaTime))
    m_MaximumDeltaTime = kDefaultMaximumDeltaTime;
  if (!(std::isfinite(m_TimeScale) && m_TimeScale < kMaximumTimeScale))
    m_TimeScale = 1.0f;
  // Runs after the finite checks because clamp lets NaN through, and before the comparison below
  // so that the maximum is raised to the final step. A stored step of 0.5 with a maximum of 0.33
  // makes both 0.5.
  m_FixedTime.deltaTime = std::clamp(m_FixedTime.deltaTime, kMinimumFixedDeltaTime, kMaximumFixedDeltaTime);
  if (m_FixedTime.deltaTime > m_MaximumDeltaTime)
    m_MaximumDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::SetFixedDeltaTime(float delta)
{
  if (!std::isfinite(delta))
  {
    ReportInvalidParameter();
    return;
  }
  delta = std::clamp(delta, kMinimumFixedDeltaTime, kMaximumFixedDeltaTime);
  m_FixedTime.deltaTime = m_FixedTime.smoothDeltaTime = delta;
  m_FixedTime.invDeltaTime = 1.0f / delta;
  // Keeps the maximum timestep at or above the fixed step, the same rule SetMaximumDeltaTime keeps
  // from its side.
  m_MaximumDeltaTime = std::max(m_MaximumDeltaTime, delta);
}

void TimeManager::SetMaximumDeltaTime(float delta)
{
  if (!std::isfinite(delta))
  {
    ReportInvalidParameter();
    return;
  }
  // A request of 0.01 with a fixed step of 0.02 therefore sets 0.02.
  m_MaximumDeltaTime = std::max(delta, m_FixedTime.deltaTime);
}

void TimeManager::SetTimeScale(float scale)
{
  // Any value below 100 is taken, negative ones too (readers that need a size take
  // the absolute value); only NaN and minus infinity, which would poison the clock,
  // are refused with the range message.
  if (!(std::isfinite(scale) && scale < kMaximumTimeScale))
  {
    ENGINE_LOG_AT(kTimeScaleRangeSite, "Time.timeScale is out of range. Needs to be between 0.01 and 100.", kLogModeError, 0);
    return;
  }
  m_TimeScale = scale;
}

double TimeManager::GetRealtimeSinceStartup() const
{
  // Real seconds since the last ResetTime; time scale, pauses and SetTime do not affect it.
  return Now() - m_RealtimeStartTime;
}

void TimeManager::SetTime(double newTime)
{
  m_DynamicTime.lastTime = m_DynamicTime.curTime;
  m_DynamicTime.curTime = newTime;
  // Going back to 0 gets a nominal delta; a restart from 12 seconds would otherwise report -12.
  m_DynamicTime.deltaTime = newTime == 0.0 ? 0.02f : float(newTime - m_DynamicTime.lastTime);
  m_DynamicTime.invDeltaTime = SafeInverseDeltaTime(m_DynamicTime.deltaTime);
  m_DynamicTime.smoothDeltaTime = SmoothDelta(m_DynamicTime.smoothDeltaTime, m_DynamicTime.deltaTime);
  m_ActiveTime = m_DynamicTime;
  // Real time is re-based so the next frame measures from here.
  m_ZeroTime = Now() - m_DynamicTime.curTime;
}

void TimeManager::AdvanceUnscaled(double realNow)
{
  m_DynamicTime.lastTime = m_DynamicTime.curTime;
  // Takes the measured time as it is and leaves m_ZeroTime alone. SetTime would read the clock
  // again and lose the moment between the two readings on each frame.
  m_DynamicTime.curTime = realNow;
  m_DynamicTime.deltaTime = float(realNow - m_DynamicTime.lastTime);
  m_DynamicTime.invDeltaTime = SafeInverseDeltaTime(m_DynamicTime.deltaTime);
  m_DynamicTime.smoothDeltaTime = SmoothDelta(m_DynamicTime.smoothDeltaTime, m_DynamicTime.deltaTime);
  m_ActiveTime = m_DynamicTime;
}

void TimeManager::Update()
{
  ++m_FrameCount;
  ++m_RenderedFrameCount;

  // Real time is ignored while capturing: at 25 frames per second and a time scale of 1, each
  // frame adds 0.04 however long it took. SetTime re-bases the clock each time, so normal running
  // resumes without a jump.
  if (m_CaptureFramerate > 0)
  {
    // A capture frame is never longer than the maximum timestep either, so
    // the fixed steps per frame stay bounded.
    float frame = std::min(1.0f / float(m_CaptureFramerate), m_MaximumDeltaTime);
    SetTime(m_DynamicTime.curTime + double(frame * m_TimeScale));
    return;
  }
  if (m_FirstFrameAfterReset)
  {
    m_FirstFrameAfterReset = false;
    return;
  }
  if (m_FirstFrameAfterPause)
  {
    // The real time that went by is not measured; SetTime re-bases past it and the game moves on
    // by one nominal step.
    m_FirstFrameAfterPause = false;
    SetTime(m_DynamicTime.curTime + double(m_TimeScale * 0.02f));
    return;
  }

  double realNow = Now() - m_ZeroTime;
  m_LastRealTime = realNow;
  // Picks one of four cases. A 2 second stall with a maximum of 0.33 adds 0.33 times the scale,
  // and the rest is dropped by the re-base. Less than 1e-5, or a clock that ran backwards, still
  // adds 1e-5. Otherwise a scale of 0.5 turns 0.016 into 0.008, and a scale of 1 takes the
  // measured time directly.
  double elapsed = realNow - m_DynamicTime.curTime;
  if (elapsed > double(m_MaximumDeltaTime))
    SetTime(m_DynamicTime.curTime + double(m_MaximumDeltaTime * m_TimeScale));
  else if (elapsed < 1e-5)
    SetTime(m_DynamicTime.curTime + 1e-5);
  else if (std::fabs(m_TimeScale - 1.0f) >= 1e-6f)
    SetTime(m_DynamicTime.curTime + double(float(elapsed) * m_TimeScale));
  else
    AdvanceUnscaled(realNow);
}

bool TimeManager::StepFixedTime()
{
  // With a step of 0.02 and dynamic time at 0.05, calls after a reset run steps at 0, 0.02 and
  // 0.04; the next would be 0.06, so the call returns false.
  double next = m_FixedTime.curTime + double(m_FixedTime.deltaTime);
  if (next > m_DynamicTime.curTime && !m_FirstFixedFrameAfterReset)
  {
    m_IsInFixedStep = false;
    // Puts the frame's time back, so code that runs after the last fixed step no longer sees the
    // fixed time.
    m_ActiveTime = m_DynamicTime;
    return false;
  }
  m_FixedTime.lastTime = m_FixedTime.curTime;
  // The first step after a reset runs at the starting time instead of one step later.
  if (!m_FirstFixedFrameAfterReset)
    m_FixedTime.curTime = next;
  m_IsInFixedStep = true;
  m_FirstFixedFrameAfterReset = false;
  m_ActiveTime = m_FixedTime;
  return true;
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  // These names are part of the stored format: under a changed name, settings saved earlier would
  // not be found. Values arrive unchecked and are corrected in CheckConsistency.
  transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
  transfer.Transfer(m_MaximumDeltaTime, "Maximum Allowed Timestep");
  transfer.Transfer(m_TimeScale, "m_TimeScale");
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager* GetTimeManagerPtr()
{
  Object* manager = GetManagerBySlot(kTimeManager);
  // The class is compared before the cast, so another kind of object in the slot gives null
  // instead of a wrong pointer.
  if (manager == nullptr || manager->GetClassID() != TimeManager::kClassID)
    return nullptr;
  return static_cast<TimeManager*>(manager);
}

TimeManager& GetTimeManager()
{
  // Needs a loaded manager; code that may run earlier has to test GetTimeManagerPtr.
  return *GetTimeManagerPtr();
}

namespace
{
  // Looks the manager up on each call and holds no pointer, so one object serves before the
  // manager is loaded, answering 0, and after it is replaced.
  class SlotTimeSource : public GameTimeSource
  {
  public:
    // Being constexpr, it lets the object below be built at compile time, as constinit demands.
    constexpr SlotTimeSource() {}
    double GetCurTime() const override
    {
      const TimeManager* time = GetTimeManagerPtr();
      return time != nullptr ? time->GetCurTime() : 0.0;
    }
    int GetFrameCount() const override
    {
      const TimeManager* time = GetTimeManagerPtr();
      return time != nullptr ? time->GetFrameCount() : 0;
    }
  };

  constinit const SlotTimeSource g_SlotTimeSource;
}

const GameTimeSource& GetTimeManagerTimeSource()
{
  return g_SlotTimeSource;
}
