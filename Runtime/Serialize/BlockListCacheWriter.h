#pragma once
// Writing cacher into a growing list of 256-byte memory blocks (object copies
// through memory). Read back with a BlockListCacheReader over GetBlocks().

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class BlockListCacheWriter : public CacheWriterBase
{
public:
  enum { kBlockSize = 256 };

  BlockListCacheWriter();
  ~BlockListCacheWriter() override;
  BlockListCacheWriter(const BlockListCacheWriter&) = delete;
  BlockListCacheWriter& operator=(const BlockListCacheWriter&) = delete;

  // Records the length and keeps size / 256 + 1 blocks.
  bool CompleteWriting(size_t size) override;
  void LockCacheBlock(int block, UInt8** start, UInt8** end) override;
  void UnlockCacheBlock(int) override { --m_LockCount; }
  size_t GetCacheSize() const override { return kBlockSize; }
  EngineString GetPathName() const override { return EngineString("MemoryStream"); }
  size_t GetLength() const override { return size_t(m_Length); }

  UInt8* const* GetBlocks() const { return m_Blocks.data(); }
  int GetBlockCount() const { return int(m_Blocks.size()); }

private:
  UInt64 m_Length;
  int m_LockCount;
  MemoryLabel m_BlockLabel;
  std::vector<UInt8*, STLAllocator<UInt8*, kMemFile> > m_Blocks;
};
