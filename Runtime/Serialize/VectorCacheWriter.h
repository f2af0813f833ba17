#pragma once
// Writing cacher over a byte vector that grows block by block (256 bytes).

#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"

class VectorCacheWriter : public CacheWriterBase
{
public:
  static constexpr size_t kBlockSize = 256;

  explicit VectorCacheWriter(MemoryStreamBuffer& buffer) : m_Buffer(buffer), m_LockCount(0) {}

  bool CompleteWriting(size_t size) override;
  void LockCacheBlock(int block, UInt8** start, UInt8** end) override;
  void UnlockCacheBlock(int block) override { --m_LockCount; }
  size_t GetCacheSize() const override { return kBlockSize; }
  EngineString GetPathName() const override { return EngineString("MemoryStream"); }
  size_t GetLength() const override { return m_Buffer.size(); }

private:
  MemoryStreamBuffer& m_Buffer;
  int m_LockCount;
};
