#pragma once
// Counting semaphore with a maximum count, standing in for a Windows semaphore.
// The count lives in an atomic so that releasing without sleepers and waiting on a
// positive count never enter the kernel; only sleepers use the OS semaphore.

#include <atomic>

// One pause of a spin-wait loop.
inline void PlatformSpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

class PlatformSemaphore
{
public:
  enum { kSpinCount = 4000 };

  PlatformSemaphore(int initialCount, int maximumCount);
  ~PlatformSemaphore();
  PlatformSemaphore(const PlatformSemaphore&) = delete;
  PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

  // Adds count; refused (false, nothing changes) when the count would pass the maximum.
  bool Release(int count = 1);
  // Takes one unit, sleeping until there is one.
  void Wait();
  // Takes one unit when there is one without sleeping.
  bool TryWait();
  // Takes one unit, sleeping at most seconds for it; false when none came in time.
  bool WaitFor(double seconds);

  int GetMaximumCount() const { return m_Maximum; }
  // Positive: units available; negative: threads sleeping.
  int GetCountForTesting() const { return m_Count.load(std::memory_order_acquire); }

private:
  void WaitOnKernel();
  bool WaitOnKernelFor(double seconds);
  void PostKernel(int count);

  std::atomic<int> m_Count;
  int m_Maximum;
  // 8 is what sem_t needs, and what the engine's operator new guarantees: a
  // wider alignment would make every heap object holding a semaphore misaligned.
  alignas(8) unsigned char m_Storage[64];
};
