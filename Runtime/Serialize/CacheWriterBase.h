#pragma once
// A byte sink that hands out numbered blocks of one size to fill.

#include <cstddef>
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Serialize/SerializationTypes.h"

class CacheWriterBase
{
public:
  virtual ~CacheWriterBase() {}
  // The final length is known: the writer trims or records it.
  virtual bool CompleteWriting(size_t size) = 0;
  virtual void LockCacheBlock(int block, UInt8** start, UInt8** end) = 0;
  virtual void UnlockCacheBlock(int block) = 0;
  virtual size_t GetCacheSize() const = 0;
  virtual EngineString GetPathName() const = 0;
  virtual size_t GetLength() const = 0;
  virtual UInt8* GetAddressOfMemory();
};
