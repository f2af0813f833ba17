#pragma once
// The tests' one hand-built safe read: bytes laid out as a stored type tree, read by
// name as the loader reads data another version wrote. Each returns whether the
// reader found the bytes corrupt.

#include <gtest/gtest.h>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

// An object through its own safe-read entry, with the field plan of earlier reads when given one.
inline bool SafeReadObject(Object& object, const TypeTree& tree, const MemoryStreamBuffer& bytes, TransferFlags flags = 0,
                           SafeReadFieldPlan* plan = nullptr)
{
  RegisterSafeBinaryReadConversions();
  VectorCacheReader cacher(bytes);
  SafeBinaryRead reader(tree, 0, bytes.size(), flags);
  reader.InitRead(cacher);
  reader.SetFieldPlan(plan);
  object.TransferSafeBinaryRead(reader);
  reader.EndRead();
  return reader.IsCorrupt();
}

// A plain value, read as the tree's root under the given name.
template<class T>
bool SafeReadValue(T& value, const char* name, const TypeTree& tree, const MemoryStreamBuffer& bytes, TransferFlags flags = 0)
{
  RegisterSafeBinaryReadConversions();
  VectorCacheReader cacher(bytes);
  SafeBinaryRead reader(tree, 0, bytes.size(), flags);
  reader.InitRead(cacher);
  reader.Transfer(value, name);
  reader.EndRead();
  return reader.IsCorrupt();
}

// The object read from bytes that are whole (a "Base" root).
inline void ReadObjectSafely(Object& object, const TypeTree& tree, const MemoryStreamBuffer& bytes, TransferFlags flags = 0)
{
  EXPECT_FALSE(SafeReadObject(object, tree, bytes, flags));
}
