#pragma once
// Progress of a batch load as the loading screen shows it. The shown value is
// read by the main thread while the loading thread advances it. It never goes
// down (the total may grow during a load when a whole file is added) and never
// passes the scale or 1, whatever scale is given.

#include <atomic>

struct LoadProgress
{
  static constexpr float kShownStep = 1.0f / 1024.0f;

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
