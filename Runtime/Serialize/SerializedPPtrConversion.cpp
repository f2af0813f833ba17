#include "Runtime/Serialize/SerializedPPtrConversion.h"

SInt32 ReadSerializedPPtr(SInt32 fileID, SInt32 pathID)
{
  (void)fileID;
  (void)pathID;
  return 0;
}

void WriteSerializedPPtr(SInt32 instanceID, SInt32& fileID, SInt32& pathID)
{
  (void)instanceID;
  fileID = 0;
  pathID = 0;
}
