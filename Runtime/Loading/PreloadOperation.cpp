/*
 * Writes the progress and completion that other threads poll; progress only rises, and completion
 * stores 1 before done becomes visible.
 */
#include "Runtime/Loading/PreloadOperation.h"

PreloadOperation::PreloadOperation()
  : m_Priority(0)
  , m_Done(false)
{
}

void PreloadOperation::SetProgress(float progress)
{
  if (!(progress >= 0.0f))   // NaN too
    progress = 0.0f;
  if (progress > 1.0f)
    progress = 1.0f;
  float old = m_Progress.value.load(std::memory_order_relaxed);
  // A failed exchange reloads old, so the loop ends once another writer has stored an equal or
  // higher value.
  while (progress > old && !m_Progress.value.compare_exchange_weak(old, progress, std::memory_order_release, std::memory_order_relaxed))
  {
  }
}

void PreloadOperation::SetDone()
{
  m_Progress.value.store(1.0f, std::memory_order_release);
  m_Done.store(true, std::memory_order_release);
}
