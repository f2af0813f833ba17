#pragma once
// Walks the blocks of a writing cacher with a current pointer.

#include <cstring>
#include "Runtime/Serialize/CacheWriterBase.h"

class CachedBlockWriter
{
public:
  CachedBlockWriter();
  ~CachedBlockWriter();

  void InitWrite(CacheWriterBase& cacher);
  // Unlocks the current block and hands the final size to the cacher.
  bool CompleteWriting();

  void Write(const void* data, size_t size)
  {
    if (size < size_t(m_CacheEnd - m_Cache))
    {
      std::memcpy(m_Cache, data, size);
      m_Cache += size;
    }
    else
      WriteSlow(data, size);
  }
  void WriteAcrossBlocks(const void* data, size_t size);
  void MoveToPosition(size_t position);
  void AlignTo4();
  size_t GetPosition() const { return size_t(m_Block) * m_CacheSize + size_t(m_Cache - m_CacheStart); }

  CacheWriterBase* GetCacher() const { return m_Cacher; }

  CachedBlockWriter(const CachedBlockWriter&) = delete;
  CachedBlockWriter& operator=(const CachedBlockWriter&) = delete;

private:
  void WriteSlow(const void* data, size_t size);
  void LockBlock(int block);

  UInt8* m_Cache;
  UInt8* m_CacheStart;
  UInt8* m_CacheEnd;
  int m_Block;
  CacheWriterBase* m_Cacher;
  size_t m_CacheSize;
};
