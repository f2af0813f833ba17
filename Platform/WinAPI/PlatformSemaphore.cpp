#include "Platform/WinAPI/PlatformSemaphore.h"
#include "Platform/WinAPI/PlatformFaults.h"
#include <semaphore.h>
#include <cerrno>
#include <climits>
#include <ctime>

static_assert(sizeof(sem_t) <= 64, "PlatformSemaphore storage too small");
static_assert(alignof(sem_t) <= 8, "PlatformSemaphore storage under-aligned");

// An injected fault stands for a signal arriving during the kernel sleep.
static bool InterruptedForTesting()
{
  if (!PlatformInjectedFault(kPlatformOpSemaphoreWait, nullptr))
    return false;
  errno = EINTR;
  return true;
}

static inline sem_t* NativeSemaphore(unsigned char* storage)
{
  return reinterpret_cast<sem_t*>(storage);
}

PlatformSemaphore::PlatformSemaphore(int initialCount, int maximumCount)
  : m_Count(initialCount < 0 ? 0 : initialCount)
  , m_Maximum(maximumCount < 1 ? 1 : maximumCount)
{
  if (m_Count.load(std::memory_order_relaxed) > m_Maximum)
    m_Count.store(m_Maximum, std::memory_order_relaxed);
  sem_init(NativeSemaphore(m_Storage), 0, 0);
}

PlatformSemaphore::~PlatformSemaphore()
{
  sem_destroy(NativeSemaphore(m_Storage));
}

bool PlatformSemaphore::Release(int count)
{
  if (count <= 0)
    return false;
  int old = m_Count.load(std::memory_order_relaxed);
  for (;;)
  {
    // Units held back for sleepers do not count against the maximum.
    int available = old > 0 ? old : 0;
    if (count > m_Maximum - available)
      return false;
    if (m_Count.compare_exchange_weak(old, old + count, std::memory_order_release, std::memory_order_relaxed))
      break;
  }
  if (old < 0)
  {
    int sleepers = -old;
    PostKernel(sleepers < count ? sleepers : count);
  }
  return true;
}

void PlatformSemaphore::Wait()
{
  // A short spin first: a unit released within microseconds costs no kernel sleep
  // and wake-up on either side.
  for (int spin = 0; spin < kSpinCount; ++spin)
  {
    if (TryWait())
      return;
    PlatformSpinPause();
  }
  int old = m_Count.fetch_sub(1, std::memory_order_acquire);
  if (old <= 0)
    WaitOnKernel();
}

bool PlatformSemaphore::TryWait()
{
  int old = m_Count.load(std::memory_order_relaxed);
  while (old > 0)
  {
    if (m_Count.compare_exchange_weak(old, old - 1, std::memory_order_acquire, std::memory_order_relaxed))
      return true;
  }
  return false;
}

bool PlatformSemaphore::WaitFor(double seconds)
{
  if (TryWait())
    return true;
  int old = m_Count.fetch_sub(1, std::memory_order_acquire);
  if (old > 0)
    return true;
  if (WaitOnKernelFor(seconds))
    return true;
  // Timed out: withdraw as a sleeper, unless a release already counted this
  // thread in; then its kernel post is on the way and must be taken.
  int current = m_Count.load(std::memory_order_relaxed);
  while (current < 0)
  {
    if (m_Count.compare_exchange_weak(current, current + 1, std::memory_order_relaxed, std::memory_order_relaxed))
      return false;
  }
  WaitOnKernel();
  return true;
}

bool PlatformSemaphore::WaitOnKernelFor(double seconds)
{
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  if (seconds < 0)
    seconds = 0;
  long long nanoseconds = (long long)(seconds * 1e9);
  deadline.tv_sec += time_t(nanoseconds / 1000000000LL);
  deadline.tv_nsec += long(nanoseconds % 1000000000LL);
  if (deadline.tv_nsec >= 1000000000L)
  {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  for (;;)
  {
    if (!InterruptedForTesting() && sem_clockwait(NativeSemaphore(m_Storage), CLOCK_MONOTONIC, &deadline) == 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

void PlatformSemaphore::WaitOnKernel()
{
  // An interrupted wait simply waits again (the Windows wait is alertable).
  for (;;)
  {
    if (!InterruptedForTesting() && sem_wait(NativeSemaphore(m_Storage)) == 0)
      return;
    if (errno != EINTR)
      return;
  }
}

void PlatformSemaphore::PostKernel(int count)
{
  for (int i = 0; i < count; ++i)
    sem_post(NativeSemaphore(m_Storage));
}
