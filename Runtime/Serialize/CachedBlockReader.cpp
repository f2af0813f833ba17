#include "Runtime/Serialize/CachedBlockReader.h"

#include "Runtime/Utilities/LogAssert.h"

CachedBlockReader::CachedBlockReader()
  : m_Cache(nullptr)
  , m_CacheStart(nullptr)
  , m_CacheEnd(nullptr)
  , m_BlockEnd(nullptr)
  , m_Cacher(nullptr)
  , m_Block(-1)
  , m_CacheSize(0)
  , m_MinimumPosition(0)
  , m_MaximumPosition(0)
  , m_OutOfBoundsRead(false)
  , m_CacherLength(0)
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
  m_BlockEnd = end;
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
  m_CacherLength = cacher.GetLength();
  LockBlock(int(position / m_CacheSize));
  m_MinimumPosition = position;
  m_MaximumPosition = position + size;
  m_OutOfBoundsRead = false;
  // The object's end inside its first block.
  size_t blockStart = size_t(m_Block) * m_CacheSize;
  if (m_CacheStart != nullptr && m_MaximumPosition - blockStart < size_t(m_CacheEnd - m_CacheStart))
    m_CacheEnd = m_CacheStart + (m_MaximumPosition - blockStart);
  SetPosition(position);
}

void CachedBlockReader::Retarget(CacheReaderBase& cacher, size_t position, size_t size)
{
  // The held block serves only while the source is as long as when it was
  // locked (a source that grows may have more valid bytes in it by now), and
  // only for a start inside its valid bytes: anything else goes the checked way.
  size_t blockStart = size_t(m_Block) * m_CacheSize;
  if (m_Block >= 0 && m_Cacher == &cacher && m_CacheStart != nullptr &&
      position >= blockStart && position - blockStart < m_CacheSize)
  {
    size_t offset = position - blockStart;
    size_t valid = size_t(m_BlockEnd - m_CacheStart);
    if (offset <= valid && position <= m_CacherLength && cacher.GetLength() == m_CacherLength)
    {
      m_MinimumPosition = position;
      m_MaximumPosition = position + size;
      m_OutOfBoundsRead = false;
      // The object's end inside its first block.
      m_CacheEnd = size < valid - offset ? m_CacheStart + offset + size : m_BlockEnd;
      m_Cache = m_CacheStart + offset;
      return;
    }
  }
  InitRead(cacher, position, size);
}

size_t CachedBlockReader::EndReadKeepingBlock()
{
  size_t position = GetPosition();
  if (position > m_MaximumPosition || position > m_CacherLength || position < m_MinimumPosition)
    CheckRange(position, 0);
  return position;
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
  int violations = 0;
  if (end > m_CacherLength)
    ++violations;
  if (end > m_MaximumPosition)
    ++violations;
  if (position < m_MinimumPosition)
    ++violations;
  if (violations == 0)
    return true;
  // One message for each bound that was crossed.
  EngineString message = EngineString("The file '") + m_Cacher->GetPathName() +
                         "' is corrupted! Remove it and launch zentu again!\n[Position out of bounds!]";
  for (int i = 0; i < violations; ++i)
    ENGINE_LOG_ENTRY(message, kLogModeCorruptData, 0);
  m_OutOfBoundsRead = true;
  return false;
}

void CachedBlockReader::MoveTo(size_t position)
{
  // Mostly the current or the next block: no division on the crossing path.
  int block;
  size_t blockStart = size_t(m_Block) * m_CacheSize;
  if (m_Block >= 0 && position >= blockStart && position - blockStart < 2 * m_CacheSize)
    block = position - blockStart < m_CacheSize ? m_Block : m_Block + 1;
  else
    block = int(position / m_CacheSize);
  if (block != m_Block)
  {
    UnlockCurrentBlock();
    LockBlock(block);
  }
  m_Cache = m_CacheStart + (position - size_t(block) * m_CacheSize);
}

void CachedBlockReader::SetPosition(size_t position)
{
  if (!CheckRange(position, 0))
    return;
  MoveTo(position);
}

void CachedBlockReader::Skip(size_t size)
{
  if (size <= size_t(m_CacheEnd - m_Cache))
    m_Cache += size;
  else
    SetPosition(GetPosition() + size);
}

// Copies [position, position + size) that lies in the current block, then moves to
// the end of the piece and copies the rest from there. The range is already checked.
void CachedBlockReader::ReadAcrossBlocks(void* data, size_t size)
{
  UInt8* out = static_cast<UInt8*>(data);
  size_t position = GetPosition();
  if (!CheckRange(position, size))
  {
    std::memset(out, 0, size);
    return;
  }
  CopyPiece(out, position, size);
}

void CachedBlockReader::CopyPiece(UInt8* out, size_t position, size_t size)
{
  MoveTo(position);
  size_t blockEnd = (size_t(m_Block) + 1) * m_CacheSize;
  size_t first = blockEnd - position < size ? blockEnd - position : size;
  size_t valid = size_t(m_CacheEnd - m_Cache);
  size_t copied = first < valid ? first : valid;
  if (copied != 0)
    std::memcpy(out, m_Cache, copied);
  if (copied < first)
    std::memset(out + copied, 0, first - copied);   // a source shorter than it said
  if (first == size)
  {
    m_Cache += copied;
    return;
  }
  MoveTo(position + size);
  size_t rest = size - first;
  size_t available = size_t(m_Cache - m_CacheStart);
  if (available > rest)
    available = rest;
  if (available != 0)
    std::memcpy(out + first, m_CacheStart, available);
  if (available < rest)
    std::memset(out + first + available, 0, rest - available);
}

namespace
{
// Copies count 4-byte words from in to out, reversing each; 16 bytes at a time
// with shifts and masks that plain SSE2 has.
void CopySwapped32(UInt8* out, const UInt8* in, size_t count)
{
  typedef UInt32 Words __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 4 <= count; i += 4)
  {
    Words v;
    std::memcpy(&v, in + i * 4, 16);
    v = (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
    std::memcpy(out + i * 4, &v, 16);
  }
  for (; i < count; ++i)
  {
    UInt32 v;
    std::memcpy(&v, in + i * 4, 4);
    v = __builtin_bswap32(v);
    std::memcpy(out + i * 4, &v, 4);
  }
}
}

void CachedBlockReader::ReadSwapped32(void* data, size_t size)
{
  UInt8* out = static_cast<UInt8*>(data);
  size_t position = GetPosition();
  if (!CheckRange(position, size))
  {
    std::memset(out, 0, size);
    return;
  }
  // Whole blocks are taken straight from the source (as long plain reads are), in
  // pieces of about 64 KB reversed while they are still in cache.
  const size_t piece = m_CacheSize >= 65536 ? m_CacheSize : 65536 / m_CacheSize * m_CacheSize;
  while (size >= 4)
  {
    size_t blockOffset = position - size_t(m_Block) * m_CacheSize;
    if (blockOffset == m_CacheSize || (blockOffset == 0 && size >= 2 * m_CacheSize))
    {
      size_t limit = position + size < m_CacherLength ? position + size : m_CacherLength;
      size_t whole = limit > position ? (limit - position) / m_CacheSize * m_CacheSize : 0;
      if (whole >= m_CacheSize)
      {
        size_t bytes = whole < piece ? whole : piece;
        m_Cacher->DirectRead(out, position, bytes);
        CopySwapped32(out, out, bytes / 4);
        out += bytes;
        size -= bytes;
        position += bytes;
        MoveTo(position);
        continue;
      }
    }
    size_t inBlock = size_t(m_CacheEnd - m_Cache) / 4 * 4;
    if (inBlock >= 4)
    {
      size_t bytes = inBlock < size ? inBlock : size / 4 * 4;
      CopySwapped32(out, m_Cache, bytes / 4);
      m_Cache += bytes;
      out += bytes;
      size -= bytes;
      position += bytes;
      if (size != 0 && m_Cache == m_CacheEnd)
        MoveTo(position);
      continue;
    }
    // A word across the block end.
    UInt32 word;
    CopyPiece(reinterpret_cast<UInt8*>(&word), position, 4);
    word = __builtin_bswap32(word);
    std::memcpy(out, &word, 4);
    out += 4;
    size -= 4;
    position += 4;
  }
  if (size != 0)
    CopyPiece(out, position, size);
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
  // The common case: a small value straddling one block end.
  if (size <= m_CacheSize)
  {
    CopyPiece(out, position, size);
    return;
  }

  // The rest of the current block.
  size_t offsetInBlock = position % m_CacheSize;
  if (offsetInBlock != 0)
  {
    size_t piece = m_CacheSize - offsetInBlock;
    CopyPiece(out, position, piece);
    out += piece;
    size -= piece;
    position += piece;
  }

  // Whole blocks straight from the source.
  size_t limit = position + size < m_CacherLength ? position + size : m_CacherLength;
  size_t blocks = limit > position ? (limit - position) / m_CacheSize : 0;
  if (blocks != 0)
  {
    size_t bytes = blocks * m_CacheSize;
    m_Cacher->DirectRead(out, position, bytes);
    out += bytes;
    size -= bytes;
    position += bytes;
    MoveTo(position);
  }

  while (size != 0)
  {
    size_t piece = size < m_CacheSize ? size : m_CacheSize;
    CopyPiece(out, position, piece);
    out += piece;
    size -= piece;
    position += piece;
  }
}
