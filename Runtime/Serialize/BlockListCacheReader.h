#pragma once
// Reading cacher over equal-sized memory blocks owned by the caller (a file held
// in memory, as inside a downloaded stream).

#include "Runtime/Serialize/CacheReaderBase.h"

class BlockListCacheReader : public CacheReaderBase
{
public:
  BlockListCacheReader(UInt8* const* blocks, size_t length, size_t blockSize) : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize) {}

  void DirectRead(UInt8* data, size_t position, size_t size) override;
  void LockCacheBlock(int block, UInt8** start, UInt8** end) override;
  void UnlockCacheBlock(int) override {}
  size_t GetCacheSize() const override { return m_BlockSize; }
  EngineString GetPathName() const override { return EngineString("none"); }
  size_t GetLength() const override { return m_Length; }
  UInt8* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
  UInt8* const* m_Blocks;
  size_t m_Length;
  size_t m_BlockSize;
};
