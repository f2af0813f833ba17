#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializedPPtr.h"

namespace
{
  PersistentManagerHooks* g_PersistentManagerHooks = nullptr;
}

void SetPersistentManagerHooks(PersistentManagerHooks* hooks)
{
  g_PersistentManagerHooks = hooks;
}

PersistentManagerHooks* GetPersistentManagerHooks()
{
  return g_PersistentManagerHooks;
}

void InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out)
{
  out = SerializedPPtr();
  if (instanceID != 0 && g_PersistentManagerHooks != nullptr)
    g_PersistentManagerHooks->InstanceIDToSerializedPPtr(instanceID, out);
}

void SerializedPPtrToInstanceID(const SerializedPPtr& in, int& instanceID)
{
  instanceID = 0;
  if (in.m_PathID != 0 && g_PersistentManagerHooks != nullptr)
    g_PersistentManagerHooks->SerializedPPtrToInstanceID(in, instanceID);
}
