#include "Runtime/Serialize/FileCacheReader.h"

#include <cstring>
#include <filesystem>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
EngineString MakeAbsoluteFilePath(const EngineString& path)
{
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path.c_str()), error);
  if (error)
    return path;
  std::string text = absolute.generic_string();
  return EngineString(text.data(), text.size());
}
}

FileCacheReader::FileCacheReader(const EngineString& path, size_t cacheSize, size_t maximumCachedBlocks)
  : m_CacheSize(cacheSize)
  , m_MaximumCachedBlocks(maximumCachedBlocks)
  , m_FileSize(0)
  , m_UseCounter(0)
  , m_Path(MakeAbsoluteFilePath(path))
  , m_File(nullptr)
  , m_FilePosition(size_t(-1))
{
  m_File = std::fopen(m_Path.c_str(), "rb");
  if (m_File == nullptr)
  {
    ErrorString(FormatToString("Could not open file %s for read", m_Path.c_str()));
    return;
  }
  // Blocks are read whole: no second buffer in between.
  std::setvbuf(m_File, nullptr, _IONBF, 0);
  if (std::fseek(m_File, 0, SEEK_END) == 0)
  {
    long length = std::ftell(m_File);
    m_FileSize = length > 0 ? size_t(length) : 0;
  }
  m_FilePosition = size_t(-1);
}

FileCacheReader::~FileCacheReader()
{
  for (auto& entry : m_Blocks)
    ENGINE_FREE(kMemFile, entry.second.data);
  m_Blocks.clear();
  if (m_File != nullptr)
    std::fclose(m_File);
}

void FileCacheReader::ReadFromFile(UInt8* data, size_t position, size_t size)
{
  size_t got = 0;
  // Sequential block reads need no seek.
  if (m_File != nullptr && (position == m_FilePosition || std::fseek(m_File, long(position), SEEK_SET) == 0))
  {
    got = std::fread(data, 1, size, m_File);
    m_FilePosition = got == size ? position + got : size_t(-1);
  }
  if (got < size)
  {
    std::memset(data + got, 0, size - got);
    if (m_File != nullptr)
      std::clearerr(m_File);
  }
}

void FileCacheReader::DirectRead(UInt8* data, size_t position, size_t size)
{
  if (position > m_FileSize || m_FileSize - position < size)
    WriteLogEntry("m_FileSize - position < size", 0, __FILE__, __LINE__, kLogModeAllocatorFailure);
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
    if (oldest == m_Blocks.end() || unsigned(it->second.lastUsage) < unsigned(oldest->second.lastUsage))
      oldest = it;
  }
  if (oldest == m_Blocks.end())
    return nullptr;
  UInt8* data = oldest->second.data;
  m_Blocks.erase(oldest);
  return data;
}

void FileCacheReader::LockCacheBlock(int block, UInt8** start, UInt8** end)
{
  size_t offset = size_t(block) * m_CacheSize;
  size_t valid = offset < m_FileSize ? m_FileSize - offset : 0;
  if (valid > m_CacheSize)
    valid = m_CacheSize;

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
      ReadFromFile(entry.data, offset, valid);
    it = m_Blocks.emplace(block, entry).first;
  }
  ++m_UseCounter;
  ++it->second.lockCount;
  it->second.lastUsage = m_UseCounter;
  *start = it->second.data;
  *end = *start + valid;
}

void FileCacheReader::UnlockCacheBlock(int block)
{
  BlockMap::iterator it = m_Blocks.find(block);
  if (it == m_Blocks.end())
    return;
  --it->second.lockCount;
  if (it->second.lockCount == 0 && m_Blocks.size() > m_MaximumCachedBlocks)
    FreeLeastRecentlyUsedBlock();
}
