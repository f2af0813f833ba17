#include "Runtime/Serialize/CachedBlockReader.h"

#include "Runtime/Utilities/LogAssert.h"

CachedBlockReader::CachedBlockReader()
  : m_Cache(nullptr)
  , m_CacheStart(nullptr)
  , m_CacheEnd(nullptr)
  , m_Cacher(nullptr)
  , m_Block(-1)
  , m_CacheSize(0)
  , m_MinimumPosition(0)
  , m_MaximumPosition(0)
  , m_OutOfBoundsRead(false)
{
}

CachedBlockReader::~CachedBlockReader()
{
  UnlockCurrentBlock();
}

void CachedBlockReader::LockBlock(int block)
{
  UInt8* start = nullptr;
  UInt8* end = nullptr;
  m_Cacher->LockCacheBlock(block, &start, &end);
  if (end < start)
    end = start;
  m_Block = block;
  m_CacheStart = start;
  m_CacheEnd = end;
  m_Cache = start;
}

void CachedBlockReader::UnlockCurrentBlock()
{
  if (m_Cacher != nullptr && m_Block != -1)
    m_Cacher->UnlockCacheBlock(m_Block);
  m_Block = -1;
}

void CachedBlockReader::InitRead(CacheReaderBase& cacher, size_t position, size_t size)
{
  UnlockCurrentBlock();
  m_Cacher = &cacher;
  m_CacheSize = cacher.GetCacheSize();
  m_MinimumPosition = position;
  m_MaximumPosition = position + size;
  m_OutOfBoundsRead = false;

  LockBlock(int(position / m_CacheSize));
  // The object's end inside its first block.
  size_t blockStart = size_t(m_Block) * m_CacheSize;
  if (m_CacheStart != nullptr && m_MaximumPosition - blockStart < size_t(m_CacheEnd - m_CacheStart))
    m_CacheEnd = m_CacheStart + (m_MaximumPosition - blockStart);
  SetPosition(position);
}

size_t CachedBlockReader::EndRead()
{
  size_t position = GetPosition();
  CheckRange(position, 0);
  UnlockCurrentBlock();
  return position;
}

bool CachedBlockReader::CheckRange(size_t position, UInt64 size)
{
  if (m_OutOfBoundsRead)
    return false;
  UInt64 end = UInt64(position) + size;
  bool violated = false;
  EngineString message = EngineString("The file '") + m_Cacher->GetPathName() +
                         "' is corrupted! Remove it and launch zentu again!\n[Position out of bounds!]";
  if (end > m_Cacher->GetLength())
  {
    WriteLogEntryString(message, 0, __FILE__, __LINE__, kLogModeAllocatorFailure);
    violated = true;
  }
  if (end > m_MaximumPosition)
  {
    WriteLogEntryString(message, 0, __FILE__, __LINE__, kLogModeAllocatorFailure);
    violated = true;
  }
  if (position < m_MinimumPosition)
  {
    WriteLogEntryString(message, 0, __FILE__, __LINE__, kLogModeAllocatorFailure);
    violated = true;
  }
  if (violated)
    m_OutOfBoundsRead = true;
  return !violated;
}

void CachedBlockReader::SetPosition(size_t position)
{
  CheckRange(position, 0);
  if (m_OutOfBoundsRead)
    return;
  int block = int(position / m_CacheSize);
  if (block != m_Block)
  {
    UnlockCurrentBlock();
    LockBlock(block);
  }
  m_Cache = m_CacheStart + (position - size_t(block) * m_CacheSize);
}

void CachedBlockReader::Skip(size_t size)
{
  if (size <= size_t(m_CacheEnd - m_Cache))
    m_Cache += size;
  else
    SetPosition(GetPosition() + size);
}

void CachedBlockReader::ReadAcrossBlocks(void* data, size_t size)
{
  UInt8* out = static_cast<UInt8*>(data);
  size_t position = GetPosition();
  if (!CheckRange(position, size))
  {
    std::memset(out, 0, size);
    return;
  }
  SetPosition(position);
  size_t inBlock = size_t(m_CacheEnd - m_Cache);
  if (size <= inBlock)
  {
    if (size != 0)
      std::memcpy(out, m_Cache, size);
    m_Cache += size;
    return;
  }
  // A block shorter than the cacher's block size (the source's end) holds no more.
  size_t blockRest = (size_t(m_Block) + 1) * m_CacheSize - position;
  size_t first = inBlock < blockRest ? inBlock : blockRest;
  if (first > size)
    first = size;
  if (first != 0)
    std::memcpy(out, m_Cache, first);
  if (first < blockRest && first < size)
  {
    size_t gap = (blockRest < size ? blockRest : size) - first;
    std::memset(out + first, 0, gap);
    first += gap;
  }
  SetPosition(position + size);
  if (m_OutOfBoundsRead)
  {
    std::memset(out + first, 0, size - first);
    return;
  }
  size_t rest = size - first;
  size_t available = size_t(m_Cache - m_CacheStart);
  if (available > rest)
    available = rest;
  if (available != 0)
    std::memcpy(out + first, m_CacheStart, available);
  if (available < rest)
    std::memset(out + first + available, 0, rest - available);
}

void CachedBlockReader::ReadSlow(void* data, size_t size)
{
  UInt8* out = static_cast<UInt8*>(data);
  size_t position = GetPosition();
  if (!CheckRange(position, size))
  {
    std::memset(out, 0, size);
    return;
  }

  // The rest of the current block.
  size_t offsetInBlock = position % m_CacheSize;
  if (offsetInBlock != 0)
  {
    size_t piece = m_CacheSize - offsetInBlock;
    if (piece > size)
      piece = size;
    ReadAcrossBlocks(out, piece);
    out += piece;
    size -= piece;
    position += piece;
  }

  // Whole blocks straight from the source.
  size_t length = m_Cacher->GetLength();
  size_t limit = position + size < length ? position + size : length;
  size_t blocks = limit > position ? (limit - position) / m_CacheSize : 0;
  if (blocks != 0)
  {
    size_t bytes = blocks * m_CacheSize;
    m_Cacher->DirectRead(out, position, bytes);
    out += bytes;
    size -= bytes;
    position += bytes;
    SetPosition(position);
  }

  while (size != 0)
  {
    size_t piece = size < m_CacheSize ? size : m_CacheSize;
    ReadAcrossBlocks(out, piece);
    out += piece;
    size -= piece;
  }
}
