#pragma once
// A one-word object reference that caches the resolved pointer after its first
// use. Bit 0 set: an unresolved instance ID (IDs are even, so ID | 1); bit 0
// clear: the object's address, or 0 for none. The owner clears a resolved
// address when its target is destroyed.

#include <cstdint>
#include "Runtime/BaseClasses/InstanceIDCast.h"

class TaggedObjectPtr
{
public:
  TaggedObjectPtr() : m_Word(0) {}
  explicit TaggedObjectPtr(Object* object) : m_Word(reinterpret_cast<std::uintptr_t>(object)) {}

  static TaggedObjectPtr FromInstanceID(int instanceID)
  {
    TaggedObjectPtr p;
    p.SetUnresolvedInstanceID(instanceID);
    return p;
  }

  // What every read of a transfer stores: nothing is looked up until used.
  void SetUnresolvedInstanceID(int instanceID)
  {
    m_Word = std::uintptr_t(std::intptr_t(instanceID)) | 1u;
  }
  void SetObject(Object* object) { m_Word = reinterpret_cast<std::uintptr_t>(object); }

  bool IsResolved() const { return (m_Word & 1u) == 0; }
  bool IsNull() const { return m_Word == 0 || m_Word == 1; }
  std::uintptr_t GetWord() const { return m_Word; }

  int GetInstanceID() const
  {
    if (m_Word & 1u || m_Word == 0)
      return int(std::int32_t(std::uint32_t(m_Word) & ~1u));
    return reinterpret_cast<const Object*>(m_Word)->GetInstanceID();
  }

  // Resolves once and remembers the answer; a vanished target becomes 0.
  Object* Resolve()
  {
    if ((m_Word & 1u) == 0)
      return reinterpret_cast<Object*>(m_Word);
    int instanceID = int(std::int32_t(std::uint32_t(m_Word) & ~1u));
    Object* object = nullptr;
    if (instanceID != 0)
    {
      object = FindObjectByInstanceID(instanceID);
      if (object == nullptr)
        object = LoadObjectByInstanceID(instanceID);
    }
    m_Word = reinterpret_cast<std::uintptr_t>(object);
    return object;
  }

  // Resolves, then the class check: null when the target is not of class T
  // (the resolved address stays cached).
  template<class T> T* ResolveAs() { return dynamic_pptr_cast<T>(Resolve()); }

  bool operator==(const TaggedObjectPtr& o) const { return m_Word == o.m_Word; }

private:
  std::uintptr_t m_Word;
};
