#pragma once
// The stored form of references as the binary archives see it, routed to the
// persistent manager's conversions.

#include "Runtime/Serialize/SerializationTypes.h"

// (file ID, path ID) to an instance ID; 0 for path ID 0 or an unknown file.
SInt32 ReadSerializedPPtr(SInt32 fileID, SInt32 pathID);
// Instance ID to (file ID, path ID); (0, 0) for 0 or an object no file knows.
void WriteSerializedPPtr(SInt32 instanceID, SInt32& fileID, SInt32& pathID);
