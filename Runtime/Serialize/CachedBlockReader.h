#pragma once
// Walks the blocks of a reading cacher with a current pointer: a read that fits in
// the current block is one compare and one copy; only block crossings take the
// slow path. Reads outside [start limit, end limit) are reported once and yield zeros.

#include <cstring>
#include "Runtime/Serialize/CacheReaderBase.h"

class CachedBlockReader
{
public:
  CachedBlockReader();
  ~CachedBlockReader();

  void InitRead(CacheReaderBase& cacher, size_t position, size_t size);
  // Unlocks the current block; returns the position reached.
  size_t EndRead();
  // For objects read one after another with the same reader: EndReadKeepingBlock
  // ends a read as EndRead does but keeps the block it ended in locked, and the
  // next Retarget starts there without locking it again when the new object
  // begins in it. ReleaseBlock unlocks it; the owner calls it before the cacher goes.
  void Retarget(CacheReaderBase& cacher, size_t position, size_t size);
  size_t EndReadKeepingBlock();
  void ReleaseBlock() { UnlockCurrentBlock(); }

  void SetPosition(size_t position);
  size_t GetPosition() const { return size_t(m_Block) * m_CacheSize + size_t(m_Cache - m_CacheStart); }
  size_t GetEndLimit() const { return m_MaximumPosition; }
  // Bytes between the position and the end limit.
  size_t GetRemainingBytes() const
  {
    size_t position = GetPosition();
    return position < m_MaximumPosition ? m_MaximumPosition - position : 0;
  }

  void Read(void* data, size_t size)
  {
    if (size <= size_t(m_CacheEnd - m_Cache))
    {
      if (size != 0)
        std::memcpy(data, m_Cache, size);
      m_Cache += size;
    }
    else
      ReadSlow(data, size);
  }

  // Copies when [position, position + size) lies in the current block, leaving the
  // pointer after it; false otherwise (the caller takes SetPosition and Read).
  // Readers that locate every value anew (the safe reader) skip the range check here.
  bool ReadInCurrentBlock(size_t position, void* data, size_t size)
  {
    if (m_Block < 0 || m_CacheStart == nullptr)
      return false;
    size_t blockStart = size_t(m_Block) * m_CacheSize;
    size_t valid = size_t(m_CacheEnd - m_CacheStart);
    if (position < blockStart || position - blockStart > valid || size > valid - (position - blockStart))
      return false;
    m_Cache = m_CacheStart + (position - blockStart);
    if (size != 0)
      std::memcpy(data, m_Cache, size);
    m_Cache += size;
    return true;
  }

  // The current block's valid bytes: where they start in the source, their address
  // and count. False when no block is locked.
  bool GetCurrentBlock(size_t& start, UInt8*& bytes, size_t& size) const
  {
    if (m_Block < 0 || m_CacheStart == nullptr)
      return false;
    start = size_t(m_Block) * m_CacheSize;
    bytes = m_CacheStart;
    size = size_t(m_CacheEnd - m_CacheStart);
    return true;
  }
  // Puts the cursor at an address inside the current block's valid bytes, as a
  // read that ended there would (readers that copy from the block themselves).
  void SetCursorInBlock(UInt8* cursor) { m_Cache = cursor; }

  // One value: a typed load and store, so the compiler keeps the cursor in registers.
  template<class T>
  void ReadValue(T& out)
  {
    UInt8* cursor = m_Cache;
    if (sizeof(T) <= size_t(m_CacheEnd - cursor))
    {
      T value;
      std::memcpy(&value, cursor, sizeof(T));
      m_Cache = cursor + sizeof(T);
      out = value;
    }
    else
      ReadSlow(&out, sizeof(T));
  }

  // The next size bytes when they lie in the current block (and moves past them),
  // else null and nothing moves.
  const UInt8* TakeInBlock(size_t size)
  {
    UInt8* cursor = m_Cache;
    if (size > size_t(m_CacheEnd - cursor))
      return nullptr;
    m_Cache = cursor + size;
    return cursor;
  }

  // Reads size bytes (a multiple of 4) reversing each 4-byte word on the way:
  // big-endian arrays in one pass over the blocks.
  void ReadSwapped32(void* data, size_t size);

  // A piece that may cross one block boundary.
  void ReadAcrossBlocks(void* data, size_t size);
  void Skip(size_t size);
  // Never beyond the valid end of the current block (a short last block, or the
  // object's end in its first block), so the fast paths stay inside it.
  void AlignTo4()
  {
    size_t offset = size_t(m_Cache - m_CacheStart);
    size_t aligned = (offset + 3) & ~size_t(3);
    size_t valid = size_t(m_CacheEnd - m_CacheStart);
    m_Cache = m_CacheStart + (aligned < valid ? aligned : valid);
  }

  // Reports a range violation (once per reader); false when the reader is past its end.
  bool CheckRange(size_t position, UInt64 size);
  // A count read from the data that cannot fit in what remains: reported as a range violation.
  void ReportImpossibleCount(UInt64 bytes) { CheckRange(GetPosition(), bytes > UInt64(1) << 62 ? UInt64(1) << 62 : bytes); }
  bool IsPastEnd() const { return m_OutOfBoundsRead; }

  CacheReaderBase* GetCacher() const { return m_Cacher; }
  size_t GetCacheSize() const { return m_CacheSize; }
  UInt8* GetCacheStart() const { return m_CacheStart; }

  CachedBlockReader(const CachedBlockReader&) = delete;
  CachedBlockReader& operator=(const CachedBlockReader&) = delete;

private:
  void ReadSlow(void* data, size_t size);
  void LockBlock(int block);
  // Moves to a position already known to be in range.
  void MoveTo(size_t position);
  void CopyPiece(UInt8* out, size_t position, size_t size);
  void UnlockCurrentBlock();

  UInt8* m_Cache;
  UInt8* m_CacheStart;
  UInt8* m_CacheEnd;
  UInt8* m_BlockEnd;   // the locked block's valid end (m_CacheEnd may stop short of it)
  CacheReaderBase* m_Cacher;
  int m_Block;
  size_t m_CacheSize;
  size_t m_MinimumPosition;
  size_t m_MaximumPosition;
  bool m_OutOfBoundsRead;
  size_t m_CacherLength;   // the source's length, fixed while reading
};
