/*
 * Writes a reference as two words, so DirectBinaryRead takes back the same eight bytes in either
 * mode.
 */
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/SerializedPPtrConversion.h"

void DirectBinaryWrite::TransferPPtrInstanceID(SInt32& instanceID)
{
  SInt32 first = instanceID, second = 0;
  if (IsSerializingForFile())
    WriteSerializedPPtr(instanceID, first, second);
  TransferBasicData(first);
  TransferBasicData(second);
}
