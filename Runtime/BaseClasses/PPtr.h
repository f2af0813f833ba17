#pragma once
// A typed object reference that holds only the instance ID and resolves it on
// every use: a destroyed target reads as null, never as a dangling pointer.

#include "Runtime/BaseClasses/InstanceIDCast.h"

template<class T>
class PPtr
{
public:
  PPtr() : m_InstanceID(0) {}
  PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
  explicit PPtr(int instanceID, int) : m_InstanceID(instanceID) {}

  static PPtr FromInstanceID(int instanceID) { return PPtr(instanceID, 0); }

  int GetInstanceID() const { return m_InstanceID; }
  void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

  PPtr& operator=(const T* object)
  {
    m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
    return *this;
  }

  // Resolution: live object first, then a load from its file.
  T* Get() const { return dynamic_instanceID_cast<T>(m_InstanceID); }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  // Whether the ID names a live object of class T, or one that can be loaded.
  bool IsValid() const { return Get() != nullptr; }
  bool IsNull() const { return m_InstanceID == 0; }

  bool operator==(const PPtr& o) const { return m_InstanceID == o.m_InstanceID; }
  bool operator!=(const PPtr& o) const { return m_InstanceID != o.m_InstanceID; }
  bool operator<(const PPtr& o) const { return m_InstanceID < o.m_InstanceID; }

  // Base-class references convert freely; the class check happens on use.
  template<class U> operator PPtr<U>() const { return PPtr<U>::FromInstanceID(m_InstanceID); }

private:
  SInt32 m_InstanceID;
};
