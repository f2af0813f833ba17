/*
 * Supplies the shared reader's out-of-line members, keeping the reference conversion and logging
 * headers out of the base header, and instantiates both byte orders.
 */
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/SerializedPPtrConversion.h"
#include "Runtime/Utilities/LogAssert.h"

template<class Derived, bool kSwap>
SInt32 DirectBinaryReadBase<Derived, kSwap>::ConvertSerializedPPtr(SInt32 fileID, SInt32 pathID)
{
  return ReadSerializedPPtr(fileID, pathID);
}

template<class Derived, bool kSwap>
void DirectBinaryReadBase<Derived, kSwap>::ReportMissingResourceImage(const EngineString& path)
{
  ErrorString(EngineString("Resource image for '") + path + "' couldn't be loaded!");
}

// Explicit instantiation stands after the definitions above, so both readers get these bodies.
template class DirectBinaryReadBase<DirectBinaryRead, false>;
template class DirectBinaryReadBase<DirectBinaryReadSwapped, true>;
