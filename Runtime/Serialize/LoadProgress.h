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

  void Step()
  {
    done = done + 1.0f < total ? done + 1.0f : total;
    if (shown == nullptr)
      return;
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
      shown->store(value, std::memory_order_release);
  }
};

inline void StepProgress(LoadProgress* progress)
{
  if (progress != nullptr)
    progress->Step();
}
