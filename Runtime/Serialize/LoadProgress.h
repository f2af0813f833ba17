#pragma once
// Progress of a batch load as the loading screen shows it. The shown value is
// read by the main thread while the loading thread advances it. It never goes
// down (the total may grow during a load when a whole file is added) and never
// passes the scale or 1, whatever scale is given.

#include <atomic>
#include <cstdint>

struct LoadProgress
{
  static constexpr float kShownStep = 1.0f / 1024.0f;
  // Up to here a float holds every whole count exactly.
  static constexpr float kExactCount = 16777216.0f;

  std::atomic<float>* shown = nullptr;
  float scale = 1.0f;
  float total = 0.0f;
  float done = 0.0f;
  // The count of steps from which the shown value may have moved by a visible step:
  // a whole-file load steps once an object, and the steps before it only count.
  float nextLook = 0.0f;

  void Step()
  {
    done = done + 1.0f < total ? done + 1.0f : total;
    if (shown == nullptr || (done < nextLook && done < total))
      return;
    StepShown();
  }

  // How many Steps from here would only count, leaving the shown value as it is. A
  // loop that calls out between its steps keeps them in a register and adds them with
  // StepQuietly before its next Step, which ends as a Step each would. 0 when that
  // cannot be told exactly (counts that are not whole, or past kExactCount).
  std::uint32_t QuietStepsAhead() const
  {
    if (!(done >= 0.0f && done <= total && total <= kExactCount) || done != float(std::int32_t(done)) || total != float(std::int32_t(total)))
      return 0;
    if (shown != nullptr && !(nextLook >= 0.0f))   // NaN: every step looks
      return 0;
    // Step k leaves done + k (below total); it only counts while that is below both
    // the next look and the total. Without a shown value every step only counts.
    double limit = shown == nullptr ? double(kExactCount) : double(nextLook < total ? nextLook : total);
    double room = limit - double(done);
    if (!(room > 1.0))
      return 0;
    double steps = room - 1.0;
    if (steps >= double(kExactCount))
      steps = double(kExactCount);
    std::uint32_t whole = std::uint32_t(steps);
    // Below the limit strictly: a whole room of n leaves n - 1 steps.
    return double(whole) < steps ? whole + 1 : whole;
  }

  // count Steps, each of which QuietStepsAhead said only counts.
  void StepQuietly(std::uint32_t count)
  {
    float next = done + float(count);
    done = next < total ? next : total;
  }

  void StepShown()
  {
    float ceiling = scale < 1.0f ? scale : 1.0f;
    float value = total == 0.0f ? ceiling : done * scale / total;
    if (!(value <= ceiling))   // also catches NaN from a NaN scale
      value = ceiling;
    if (!(value >= 0.0f))
      value = 0.0f;
    // Only the loading thread writes it. Steps finer than a loading bar shows are
    // not stored: the main thread reads this cache line every frame.
    float old = shown->load(std::memory_order_relaxed);
    if (value > old && (value - old >= kShownStep || done >= total))
    {
      shown->store(value, std::memory_order_release);
      old = value;
    }
    // A total grown since only moves the next visible step later: looked at early.
    nextLook = scale > 0.0f && total > 0.0f ? (old + kShownStep) * total / scale : 0.0f;
    if (!(nextLook >= 0.0f))
      nextLook = 0.0f;
  }
};

inline void StepProgress(LoadProgress* progress)
{
  if (progress != nullptr)
    progress->Step();
}

// Steps a progress (or none) once an item from a loop whose work the compiler cannot see
// through, so that each Step would reload and store the count: the steps that only
// count stay in registers until the next one that may show, or Flush.
class LoadProgressStepper
{
public:
  explicit LoadProgressStepper(LoadProgress* progress) : m_Progress(progress) { Refill(); }
  ~LoadProgressStepper() { Flush(); }
  LoadProgressStepper(const LoadProgressStepper&) = delete;
  LoadProgressStepper& operator=(const LoadProgressStepper&) = delete;

  void Step()
  {
    if (m_Quiet != 0)
    {
      --m_Quiet;
      ++m_Pending;
      return;
    }
    Flush();
    StepProgress(m_Progress);
    Refill();
  }

  // Before anyone else reads or changes the progress.
  void Flush()
  {
    if (m_Pending != 0 && m_Progress != nullptr)
      m_Progress->StepQuietly(m_Pending);
    m_Pending = 0;
  }

private:
  void Refill() { m_Quiet = m_Progress != nullptr ? m_Progress->QuietStepsAhead() : UINT32_MAX; }

  LoadProgress* m_Progress;
  std::uint32_t m_Quiet = 0;
  std::uint32_t m_Pending = 0;
};
