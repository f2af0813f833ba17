#pragma once
// The process-wide map from instance ID to live object: an open-addressing hash
// table (empty key -1, deleted key -2) on Jenkins' 32-bit integer hash, with its
// buckets in engine memory (label STL).

#include <cstddef>
#include <functional>
#include <sparsehash/dense_hash_map>
#include "Runtime/Allocator/STLAllocator.h"

class Object;

struct InstanceIDHash
{
  std::size_t operator()(int instanceID) const
  {
    std::uint32_t a = std::uint32_t(instanceID);
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a;
  }
};

// The table wants the classic allocator typedefs on top of the labelled allocator.
template<class T>
class InstanceIDMapAllocator : public STLAllocator<T, kMemSTL>
{
public:
  typedef T* pointer;
  typedef const T* const_pointer;
  typedef T& reference;
  typedef const T& const_reference;
  template<class U> struct rebind { typedef InstanceIDMapAllocator<U> other; };

  InstanceIDMapAllocator() noexcept {}
  template<class U> InstanceIDMapAllocator(const InstanceIDMapAllocator<U>&) noexcept {}
  std::size_t max_size() const noexcept { return std::size_t(-1) / sizeof(T); }
};

class InstanceIDMap
{
public:
  static constexpr int kEmptyKey = -1;
  static constexpr int kDeletedKey = -2;
  static constexpr std::size_t kInitialBucketCount = 131072;

  typedef google::dense_hash_map<int, Object*, InstanceIDHash, std::equal_to<int>,
                                 InstanceIDMapAllocator<std::pair<const int, Object*> > > Table;

  explicit InstanceIDMap(std::size_t bucketCount = kInitialBucketCount);

  Object* Find(int instanceID) const
  {
    if (m_Table.empty() || instanceID == kEmptyKey || instanceID == kDeletedKey)
      return nullptr;
    Table::const_iterator it = m_Table.find(instanceID);
    return it == m_Table.end() ? nullptr : it->second;
  }

  // Enters (id, object) unless the ID is already present; gives the object the
  // ID maps to afterwards (the existing one on a clash).
  Object* Insert(int instanceID, Object* object);
  // Room for count more entries without growing on the way.
  void Reserve(std::size_t count) { m_Table.resize(m_Table.size() + count); }
  // Removes the entry only when it is this object's.
  bool EraseIfMapsTo(int instanceID, const Object* object);

  std::size_t Size() const { return m_Table.size(); }
  std::size_t BucketCount() const { return m_Table.bucket_count(); }

  template<class Fn> void ForEach(Fn fn) const
  {
    for (Table::const_iterator it = m_Table.begin(); it != m_Table.end(); ++it)
      fn(it->first, it->second);
  }

private:
  Table m_Table;
};

// The process-wide map: made by the class registry's initialisation (or by the
// first insert), freed by its cleanup. Null when none exists.
InstanceIDMap* GetInstanceIDMap();
InstanceIDMap& CreateInstanceIDMapIfNeeded();
void DestroyInstanceIDMap();
