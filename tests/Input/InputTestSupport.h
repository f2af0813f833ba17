#pragma once
// Managers made for one test and deleted afterwards, and a clock the test moves.

#include <gtest/gtest.h>
#include "BaseClasses/ObjectTestSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

template<class T>
class ScopedManager
{
public:
  ScopedManager()
  {
    EnsureEngineClassesRegistered();
    m_Object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  }
  ~ScopedManager() { DeleteObject(m_Object); }
  T* operator->() const { return m_Object; }
  T& operator*() const { return *m_Object; }
  T* get() const { return m_Object; }

private:
  T* m_Object;
};

// Real time as the test sets it, installed for the fixture's lifetime.
class ManualClock
{
public:
  ManualClock() { s_Now = 1000.0; SetTimeManagerClock(&Read); }
  ~ManualClock() { SetTimeManagerClock(nullptr); }
  void Advance(double seconds) { s_Now += seconds; }
  static double Read() { return s_Now; }

private:
  static inline double s_Now = 0;
};

// Puts a manager into its slot for one test and restores what was there.
class ScopedSlot
{
public:
  ScopedSlot(ManagerSlot slot, Object* manager) : m_Slot(slot), m_Previous(GetManagerBySlot(slot))
  {
    SetManagerInSlot(slot, manager);
  }
  ~ScopedSlot() { SetManagerInSlot(m_Slot, m_Previous); }

private:
  ManagerSlot m_Slot;
  Object* m_Previous;
};

#include "Serialize/SerializeTestUtilities.h"
#include "Support/SafeRead.h"

// An object's stored form read and written through its own transfer entries.
inline void ReadObjectDirect(Object& object, const MemoryStreamBuffer& bytes)
{
  VectorCacheReader cacher(bytes);
  DirectBinaryRead reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  object.TransferDirectBinaryRead(reader);
  reader.GetCachedReader().EndRead();
}

inline void ReadObjectSwapped(Object& object, const MemoryStreamBuffer& bytes)
{
  VectorCacheReader cacher(bytes);
  DirectBinaryReadSwapped reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  object.TransferDirectBinaryReadSwapped(reader);
  reader.GetCachedReader().EndRead();
}

inline MemoryStreamBuffer WriteObjectDirect(Object& object)
{
  MemoryStreamBuffer bytes;
  VectorCacheWriter cacher(bytes);
  DirectBinaryWrite writer;
  writer.GetCachedWriter().InitWrite(cacher);
  object.TransferDirectBinaryWrite(writer);
  EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
  return bytes;
}

inline TypeTree ObjectTypeTree(Object& object)
{
  TypeTree tree;
  TypeTreeGenerator generator(tree, 0, &object, 0);
  object.TransferTypeTree(generator);
  return tree;
}
