#pragma once
// For one stored type of a serialized file: whether the layout of a class whose
// fields vary per instance (a script class) equals the stored layout. Found once
// per (stored type, class); objects of a matching class are then read directly
// instead of field by field by name. Asked once or twice per object read, so the
// answers are read without a lock.

#include <atomic>
#include <cstdint>
#include <mutex>

class StoredLayoutMatches
{
public:
  enum Match { kUnknown, kEqual, kDiffers };

  // key: an opaque handle of the class; generation: changes whenever handles may be reused.
  Match Find(const void* key, std::uint64_t generation) const
  {
    const std::size_t count = m_Count.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i)
      if (m_Entries[i].key == key && m_Entries[i].generation == generation)
        return m_Entries[i].equal ? kEqual : kDiffers;
    return kUnknown;
  }
  // Beyond the fixed number of answers nothing more is kept (the answer is then
  // worked out again for each object, which is only slower).
  void Store(const void* key, std::uint64_t generation, bool equal)
  {
    std::lock_guard<std::mutex> lock(m_StoreLock);
    const std::size_t count = m_Count.load(std::memory_order_relaxed);
    if (count == kCapacity)
      return;
    m_Entries[count] = Entry{key, generation, equal};
    m_Count.store(count + 1, std::memory_order_release);
  }

private:
  enum { kCapacity = 16 };
  struct Entry
  {
    const void* key;
    std::uint64_t generation;
    bool equal;
  };
  std::mutex m_StoreLock;
  std::atomic<std::size_t> m_Count{0};
  Entry m_Entries[kCapacity] = {};
};

class CacheReaderBase;
class TypeTree;

// Where one stored object of a per-instance layout lies and how it was stored: what
// a reader of its own (direct or safe) needs, handed to Object::ReadStoredLayoutDirectly.
struct StoredLayoutRead
{
  const TypeTree& storedRoot;
  StoredLayoutMatches* matches;   // may be null
  CacheReaderBase& cacher;
  std::size_t position;
  std::size_t size;
  std::uint32_t flags;            // TransferFlags of the read
};
