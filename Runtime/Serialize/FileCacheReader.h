#pragma once
// Reading cacher over a file on disk: blocks are read on first lock and the least
// recently used unlocked ones are freed beyond a maximum count.

#include <map>
#include "PlatformDependent/Win/File.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class FileCacheReader : public CacheReaderBase
{
public:
  FileCacheReader(const EngineString& path, size_t cacheSize, size_t maximumCachedBlocks);
  ~FileCacheReader() override;

  void DirectRead(UInt8* data, size_t position, size_t size) override;
  void LockCacheBlock(int block, UInt8** start, UInt8** end) override;
  void UnlockCacheBlock(int block) override;
  size_t GetCacheSize() const override { return m_CacheSize; }
  EngineString GetPathName() const override { return m_Path; }
  size_t GetLength() const override { return m_FileSize; }

  size_t GetCachedBlockCount() const { return m_Blocks.size(); }
  bool IsBlockCached(int block) const { return m_Blocks.count(block) != 0; }

  FileCacheReader(const FileCacheReader&) = delete;
  FileCacheReader& operator=(const FileCacheReader&) = delete;

private:
  struct CacheBlock
  {
    UInt8* data;
    int block;
    int lockCount;
    UInt64 lastUsage;   // 64 bits: a long-open file counts past 2^32 locks
  };
  typedef std::map<int, CacheBlock, std::less<int>, STLAllocator<std::pair<const int, CacheBlock>, kMemFile> > BlockMap;

  void FreeLeastRecentlyUsedBlock();
  // Removes the least recently used unlocked block and hands over its memory.
  UInt8* TakeLeastRecentlyUsedBlock();
  // Reads at position; what the file no longer holds reads as zeros.
  void ReadFromFile(UInt8* data, size_t position, size_t size);
  // A block's bytes: blocks filled one after another (a file read front to
  // back) come from one larger read ahead instead of a read each.
  void FillBlock(UInt8* data, size_t offset, size_t size);

  BlockMap m_Blocks;
  // The block locked last (objects are read one after another from the same
  // block, each locking and unlocking it), or null; cleared when it is removed.
  CacheBlock* m_LastBlock = nullptr;
  size_t m_CacheSize;
  size_t m_MaximumCachedBlocks;
  size_t m_FileSize;
  UInt64 m_UseCounter;
  static const size_t kReadAheadBlocks = 8;
  UInt8* m_Ahead = nullptr;   // kReadAheadBlocks blocks, made on the first run of fills
  size_t m_AheadStart = 0;
  size_t m_AheadLength = 0;
  size_t m_NextFill = 0;      // where a fill following the last one starts
  EngineString m_Path;
  File m_File;
};
