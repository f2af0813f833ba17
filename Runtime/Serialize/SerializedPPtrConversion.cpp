/*
 * Passes references between separate file and path IDs and the SerializedPPtr struct that the
 * persistent manager's hooks work with, one function for each direction, without keeping any
 * state.
 */
#include "Runtime/Serialize/SerializedPPtrConversion.h"

#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializedPPtr.h"

SInt32 ReadSerializedPPtr(SInt32 fileID, SInt32 pathID)
{
  SerializedPPtr stored;
  stored.m_FileID = fileID;
  stored.m_PathID = pathID;
  int instanceID = 0;
  SerializedPPtrToInstanceID(stored, instanceID);
  return instanceID;
}

void WriteSerializedPPtr(SInt32 instanceID, SInt32& fileID, SInt32& pathID)
{
  SerializedPPtr stored;
  InstanceIDToSerializedPPtr(instanceID, stored);
  fileID = stored.m_FileID;
  pathID = stored.m_PathID;
}
