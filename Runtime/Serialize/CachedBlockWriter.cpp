/*
 * Streams bytes into a cacher one locked block at a time. InitWrite must come first, since it
 * supplies the cacher and locks block 0. Writes then advance the pointer and swap the lock at
 * block borders, until CompleteWriting releases the last block.
 */
#include "Runtime/Serialize/CachedBlockWriter.h"

CachedBlockWriter::CachedBlockWriter()
  : m_Cache(nullptr), m_CacheStart(nullptr), m_CacheEnd(nullptr), m_Block(-1), m_Cacher(nullptr), m_CacheSize(0)
{
}

CachedBlockWriter::~CachedBlockWriter()
{
  if (m_Cacher != nullptr && m_Block != -1)
    m_Cacher->UnlockCacheBlock(m_Block);
}

void CachedBlockWriter::LockBlock(int block)
{
  m_Block = block;
  m_Cacher->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
  m_Cache = m_CacheStart;
}

void CachedBlockWriter::InitWrite(CacheWriterBase& cacher)
{
  m_Cacher = &cacher;
  m_CacheSize = cacher.GetCacheSize();
  LockBlock(0);
}

bool CachedBlockWriter::CompleteWriting()
{
  // Taken before m_Block becomes -1, because the position is computed from it; the -1 then keeps
  // the destructor from unlocking a second time.
  size_t position = GetPosition();
  m_Cacher->UnlockCacheBlock(m_Block);
  m_Block = -1;
  return m_Cacher->CompleteWriting(position);
}

void CachedBlockWriter::MoveToPosition(size_t position)
{
  int block = int(position / m_CacheSize);
  if (block != m_Block)
  {
    m_Cacher->UnlockCacheBlock(m_Block);
    LockBlock(block);
  }
  m_Cache = m_CacheStart + (position - size_t(block) * m_CacheSize);
}

// size must not exceed m_CacheSize, which WriteSlow ensures. With 1024-byte blocks, 100 bytes at
// position 1000 put 24 into block 0 and 76 at the start of block 1.
void CachedBlockWriter::WriteAcrossBlocks(const void* data, size_t size)
{
  const UInt8* in = static_cast<const UInt8*>(data);
  size_t position = GetPosition();
  size_t inBlock = size_t(m_CacheEnd - m_Cache);
  size_t first = size < inBlock ? size : inBlock;
  if (first != 0)
    std::memcpy(m_Cache, in, first);
  MoveToPosition(position + size);
  // The remainder sits at the start of the new block, just before the pointer.
  if (size > first)
    std::memcpy(m_CacheStart, in + first, size - first);
}

void CachedBlockWriter::WriteSlow(const void* data, size_t size)
{
  const UInt8* in = static_cast<const UInt8*>(data);
  while (size != 0)
  {
    size_t piece = size < m_CacheSize ? size : m_CacheSize;
    WriteAcrossBlocks(in, piece);
    in += piece;
    size -= piece;
  }
}

void CachedBlockWriter::AlignTo4()
{
  static const UInt8 zero = 0;
  // At offset 5 three zeros are written, ending at 8.
  while ((size_t(m_Cache - m_CacheStart) & 3) != 0)
    Write(&zero, 1);
}
