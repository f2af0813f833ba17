/*
 * Default for sources without one contiguous memory range: logs, returns null.
 */
#include "Runtime/Serialize/CacheReaderBase.h"

#include "Runtime/Utilities/LogAssert.h"

UInt8* CacheReaderBase::GetAddressOfMemory()
{
  ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
  return nullptr;
}
