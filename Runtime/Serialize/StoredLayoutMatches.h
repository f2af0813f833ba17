#pragma once
// For one stored type of a serialized file: whether the layout of a class whose
// fields vary per instance (a script class) equals the stored layout. Found once
// per (stored type, class); objects of a matching class are then read directly
// instead of field by field by name.

#include <cstdint>
#include <mutex>
#include <vector>

class StoredLayoutMatches
{
public:
  enum Match { kUnknown, kEqual, kDiffers };

  // key: an opaque handle of the class; generation: changes whenever handles may be reused.
  Match Find(const void* key, std::uint64_t generation) const
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const Entry& entry : m_Entries)
      if (entry.key == key && entry.generation == generation)
        return entry.equal ? kEqual : kDiffers;
    return kUnknown;
  }
  void Store(const void* key, std::uint64_t generation, bool equal)
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Entries.push_back(Entry{key, generation, equal});
  }

private:
  struct Entry
  {
    const void* key;
    std::uint64_t generation;
    bool equal;
  };
  mutable std::mutex m_Lock;
  std::vector<Entry> m_Entries;
};
