/*
 * Keeps the installed hooks and converts between instance IDs and stored references through them.
 */
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializedPPtr.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constinit ServiceSlot<PersistentManagerHooks> g_PersistentManagerHooks;
}

void SetPersistentManagerHooks(PersistentManagerHooks* hooks)
{
  g_PersistentManagerHooks.Install(hooks);
}

PersistentManagerHooks* GetPersistentManagerHooks()
{
  return g_PersistentManagerHooks.Get();
}

void InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out)
{
  // Reset first, so ID 0 or absent hooks give a default reference instead of the caller's old
  // contents.
  out = SerializedPPtr();
  PersistentManagerHooks* hooks = g_PersistentManagerHooks.Get();
  if (instanceID != 0 && hooks != nullptr)
    hooks->InstanceIDToSerializedPPtr(instanceID, out);
}

void SerializedPPtrToInstanceID(const SerializedPPtr& in, int& instanceID)
{
  // Likewise, a zero path ID or absent hooks give instance ID 0, no object.
  instanceID = 0;
  PersistentManagerHooks* hooks = g_PersistentManagerHooks.Get();
  if (in.m_PathID != 0 && hooks != nullptr)
    hooks->SerializedPPtrToInstanceID(in, instanceID);
}
