#pragma once
// Objects through memory: an object's serialized form into a byte buffer and
// back, object-to-object copies, and the set of objects an object owns.

#include <set>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/TransferFlags.h"

class Object;

typedef std::set<SInt32, std::less<SInt32>, STLAllocator<SInt32> > InstanceIDSet;

// Replaces the buffer's content by the object's DirectBinaryWrite form.
void WriteObjectToBuffer(Object& object, MemoryStreamBuffer& buffer, TransferFlags flags = 0);
// Reads the object's fields from the buffer with DirectBinaryRead.
void ReadObjectFromBuffer(Object& object, const MemoryStreamBuffer& buffer, TransferFlags flags = 0);
// Gives destination (same class) the source's serialized state, then awakes it as a copy.
void CopyObjectData(Object& source, Object& destination);
// Adds the object and every object it owns through references carrying meta
// flag 0x40, transitively; objects that cannot be found or loaded are skipped.
void CollectDependencies(Object* object, InstanceIDSet& dependencies);
