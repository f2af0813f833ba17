#pragma once
// The growable byte vector that objects are written to and read from in memory.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializationTypes.h"

typedef std::vector<UInt8, STLAllocator<UInt8> > MemoryStreamBuffer;
