#pragma once
// Per-update scratch of the animation sampler: on the stack while it needs less than
// 2000 bytes, in temporary memory above that. Plain element types only; the elements
// are not initialised. Main thread only.
#include <cstddef>
#include <type_traits>
#include "Runtime/Allocator/MemoryManager.h"

template<class T>
class AnimationScratch
{
  static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value, "plain elements only");
  static constexpr size_t kStackBytes = 2000;

public:
  explicit AnimationScratch(size_t count)
      : m_Data(count * sizeof(T) < kStackBytes ? m_Stack : static_cast<T*>(ENGINE_MALLOC(kMemAnimationTemp, count * sizeof(T))))
  {
  }
  ~AnimationScratch()
  {
    if (m_Data != m_Stack)
      ENGINE_FREE(kMemAnimationTemp, m_Data);
  }
  AnimationScratch(const AnimationScratch&) = delete;
  AnimationScratch& operator=(const AnimationScratch&) = delete;

  T* data() { return m_Data; }
  T& operator[](size_t i) { return m_Data[i]; }

private:
  T m_Stack[kStackBytes / sizeof(T)];
  T* m_Data;
};
