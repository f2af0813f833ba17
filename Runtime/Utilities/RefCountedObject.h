#pragma once
// Shared runtime objects (property sheets, program sets): the count starts at 1 and
// the last release deletes the object.

#include <atomic>

class RefCountedObject
{
public:
  RefCountedObject() = default;
  RefCountedObject(const RefCountedObject&) : m_RefCount(1) {}
  RefCountedObject& operator=(const RefCountedObject&) = delete;
  virtual ~RefCountedObject() = default;

  void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release()
  {
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
  std::atomic<int> m_RefCount{1};
};
