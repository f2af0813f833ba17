/*
 * Serves fixed-size blocks of a file from memory, reading a block when it is first locked. Locking
 * tries the last block, then the map, and otherwise fills a new entry, if possible from the
 * read-ahead buffer. Pointers handed out hold only while the block is locked, because its memory
 * may then be reused for another. The file size is taken once, in the constructor, and bounds what
 * is read.
 */
#include "Runtime/Serialize/FileCacheReader.h"

#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

FileCacheReader::FileCacheReader(const EngineString& path, size_t cacheSize, size_t maximumCachedBlocks)
  : m_CacheSize(cacheSize)
  , m_MaximumCachedBlocks(maximumCachedBlocks)
  , m_FileSize(0)
  , m_UseCounter(0)
  , m_Path(MakeAbsolutePath(path))
{
  std::int64_t length = GetFileLength(m_Path);
  m_FileSize = length > 0 ? size_t(length) : 0;
  // A failed open is only reported: ReadFromFile tests IsOpen, so later reads deliver zeros.
  if (!m_File.Open(m_Path, FileOpenMode::Read, 0))
    ErrorString(FormatToString("Could not open file %s for read", m_Path.c_str()));
}

FileCacheReader::~FileCacheReader()
{
  for (auto& entry : m_Blocks)
    ENGINE_FREE(kMemFile, entry.second.data);
  m_Blocks.clear();
  m_LastBlock = nullptr;
  if (m_Ahead != nullptr)
    ENGINE_FREE(kMemFile, m_Ahead);
  if (m_File.IsOpen())
    m_File.Close();
}

void FileCacheReader::ReadFromFile(UInt8* data, size_t position, size_t size)
{
  // Only what the file holds is read; the rest reads as zeros, never stale bytes.
  size_t available = position < m_FileSize ? m_FileSize - position : 0;
  size_t wanted = size < available ? size : available;
  size_t got = 0;
  if (wanted != 0 && m_File.IsOpen())
    got = m_File.ReadAt(std::int64_t(position), data, wanted);
  if (got < size)
    std::memset(data + got, 0, size - got);
}

void FileCacheReader::FillBlock(UInt8* data, size_t offset, size_t size)
{
  bool following = offset == m_NextFill;
  m_NextFill = offset + size;
  // A hit needs the whole request inside the buffer; the tests are ordered so that the unsigned
  // subtractions cannot wrap. With 1024-byte blocks and a 20000-byte file, filling block 0 reads
  // 8192 bytes, and blocks 1 to 7 are copied from them. Block 8 starts where the buffer ends and,
  // if filled next, loads the following 8192.
  if (m_Ahead == nullptr || offset < m_AheadStart || offset - m_AheadStart > m_AheadLength || size > m_AheadLength - (offset - m_AheadStart))
  {
    // Random access reads just the block, as does a block the file ends in.
    if (!following || m_FileSize - offset <= size)
    {
      ReadFromFile(data, offset, size);
      return;
    }
    if (m_Ahead == nullptr)
      m_Ahead = static_cast<UInt8*>(ENGINE_MALLOC_ALIGNED(kMemFile, kReadAheadBlocks * m_CacheSize, 8));
    if (m_Ahead == nullptr)
    {
      ReadFromFile(data, offset, size);
      return;
    }
    size_t rest = m_FileSize - offset;
    m_AheadStart = offset;
    m_AheadLength = rest < kReadAheadBlocks * m_CacheSize ? rest : kReadAheadBlocks * m_CacheSize;
    ReadFromFile(m_Ahead, offset, m_AheadLength);
  }
  std::memcpy(data, m_Ahead + (offset - m_AheadStart), size);
}

void FileCacheReader::DirectRead(UInt8* data, size_t position, size_t size)
{
  // Comparing position first keeps the subtraction from wrapping.
  if (position > m_FileSize || m_FileSize - position < size)
    ENGINE_LOG_ENTRY("m_FileSize - position < size", kLogModeCorruptData, 0);
  ReadFromFile(data, position, size);
}

void FileCacheReader::FreeLeastRecentlyUsedBlock()
{
  UInt8* data = TakeLeastRecentlyUsedBlock();
  if (data != nullptr)
    ENGINE_FREE(kMemFile, data);
}

UInt8* FileCacheReader::TakeLeastRecentlyUsedBlock()
{
  BlockMap::iterator oldest = m_Blocks.end();
  for (BlockMap::iterator it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
  {
    if (it->second.lockCount != 0)
      continue;
    if (oldest == m_Blocks.end() || it->second.lastUsage < oldest->second.lastUsage)
      oldest = it;
  }
  // With all blocks locked there is nothing to take; LockCacheBlock then allocates, and the cache
  // exceeds its maximum until unlocking trims it.
  if (oldest == m_Blocks.end())
    return nullptr;
  UInt8* data = oldest->second.data;
  // The entry dies with the erase, so the shortcut pointer to it must go too.
  if (m_LastBlock == &oldest->second)
    m_LastBlock = nullptr;
  m_Blocks.erase(oldest);
  return data;
}

void FileCacheReader::LockCacheBlock(int block, UInt8** start, UInt8** end)
{
  size_t offset = size_t(block) * m_CacheSize;
  // In a 2500-byte file with 1024-byte blocks, block 2 has 452 valid bytes and block 3 has none,
  // which gives start == end.
  size_t valid = offset < m_FileSize ? m_FileSize - offset : 0;
  if (valid > m_CacheSize)
    valid = m_CacheSize;

  if (m_LastBlock != nullptr && m_LastBlock->block == block)
  {
    ++m_UseCounter;
    ++m_LastBlock->lockCount;
    m_LastBlock->lastUsage = m_UseCounter;
    *start = m_LastBlock->data;
    *end = *start + valid;
    return;
  }
  BlockMap::iterator it = m_Blocks.find(block);
  if (it == m_Blocks.end())
  {
    // The evicted block's memory serves the new one.
    UInt8* reused = m_Blocks.size() >= m_MaximumCachedBlocks ? TakeLeastRecentlyUsedBlock() : nullptr;
    CacheBlock entry;
    entry.data = reused != nullptr ? reused : static_cast<UInt8*>(ENGINE_MALLOC_ALIGNED(kMemFile, m_CacheSize, 8));
    entry.block = block;
    entry.lockCount = 0;
    entry.lastUsage = 0;
    if (valid != 0)
      FillBlock(entry.data, offset, valid);
    it = m_Blocks.emplace(block, entry).first;
  }
  m_LastBlock = &it->second;
  ++m_UseCounter;
  ++it->second.lockCount;
  it->second.lastUsage = m_UseCounter;
  *start = it->second.data;
  *end = *start + valid;
}

void FileCacheReader::UnlockCacheBlock(int block)
{
  CacheBlock* entry = m_LastBlock;
  if (entry == nullptr || entry->block != block)
  {
    BlockMap::iterator it = m_Blocks.find(block);
    if (it == m_Blocks.end())
      return;
    entry = &it->second;
  }
  --entry->lockCount;
  // The count is above the maximum only after a lock found nothing to evict; each final unlock
  // then frees one block, possibly this one.
  if (entry->lockCount == 0 && m_Blocks.size() > m_MaximumCachedBlocks)
    FreeLeastRecentlyUsedBlock();
}
