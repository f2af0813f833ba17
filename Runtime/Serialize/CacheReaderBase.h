#pragma once
// A byte source presented as numbered blocks of one size that can be locked.

#include <cstddef>
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Serialize/SerializationTypes.h"

class CacheReaderBase
{
public:
  virtual ~CacheReaderBase() {}
  // Copies size bytes at position into data, bypassing the blocks.
  virtual void DirectRead(UInt8* data, size_t position, size_t size) = 0;
  // Makes block available: start is its first byte, end one past its last valid byte.
  virtual void LockCacheBlock(int block, UInt8** start, UInt8** end) = 0;
  virtual void UnlockCacheBlock(int block) = 0;
  virtual size_t GetCacheSize() const = 0;
  virtual EngineString GetPathName() const = 0;
  virtual size_t GetLength() const = 0;
  // The whole source when it lies in one piece of memory.
  virtual UInt8* GetAddressOfMemory();
};
