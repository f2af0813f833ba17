#pragma once
// Progress of a batch load as the loading screen shows it.

struct LoadProgress
{
  float* shown = nullptr;
  float scale = 1.0f;
  float total = 0.0f;
  float done = 0.0f;

  void Step()
  {
    done = done + 1.0f < total ? done + 1.0f : total;
    if (shown != nullptr)
      *shown = total == 0.0f ? 1.0f : done * scale / total;
  }
};

inline void StepProgress(LoadProgress* progress)
{
  if (progress != nullptr)
    progress->Step();
}
