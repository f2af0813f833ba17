#pragma once
// Reading cacher over a byte vector owned by the caller, in 256-byte blocks.

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"

class VectorCacheReader : public CacheReaderBase
{
public:
  static constexpr size_t kBlockSize = 256;

  explicit VectorCacheReader(const MemoryStreamBuffer& buffer) : m_Buffer(buffer), m_LockCount(0) {}

  void DirectRead(UInt8* data, size_t position, size_t size) override;
  void LockCacheBlock(int block, UInt8** start, UInt8** end) override;
  void UnlockCacheBlock(int block) override { --m_LockCount; }
  size_t GetCacheSize() const override { return kBlockSize; }
  EngineString GetPathName() const override { return EngineString("MemoryStream"); }
  size_t GetLength() const override { return m_Buffer.size(); }
  UInt8* GetAddressOfMemory() override { return const_cast<UInt8*>(m_Buffer.data()); }

  int GetLockCount() const { return m_LockCount; }

private:
  const MemoryStreamBuffer& m_Buffer;
  int m_LockCount;
};
