#pragma once
// The byte vector that objects are written to and read from in memory. It may wrap
// bytes it does not own (a borrowed buffer): reading leaves them alone, and a write
// into it copies out at the first growth and never frees or shrinks them.

#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef dynamic_array<UInt8> MemoryStreamBuffer;
