/*
 * Default for sinks without one contiguous memory range: logs, returns null.
 */
#include "Runtime/Serialize/CacheWriterBase.h"

#include "Runtime/Utilities/LogAssert.h"

UInt8* CacheWriterBase::GetAddressOfMemory()
{
  ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
  return nullptr;
}
