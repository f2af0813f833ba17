#include "Runtime/WebStream/CompressedFileStreamCache.h"

#include <algorithm>

CompressedFileStreamCache::CompressedFileStreamCache(const char* url, int version)
  : m_Writer(url, version)
  , m_Prepared(false)
{
}

void CompressedFileStreamCache::AddFile(const EngineString& name, UInt32 start, UInt64 end)
{
  // Every member is listed: they are written as their bytes arrive.
  m_Directory.push_back({name, end, nullptr, start});
}

void CompressedFileStreamCache::WriteOutput(size_t count)
{
  if (HasError())
    return;
  UInt64 position = GetDecompressedSizeForWriting();
  if (!m_Prepared)
  {
    m_Prepared = true;
    if (!ReadDirectory(GetOutputWindow(), count))
      return;
    EngineString error = m_Writer.Prepare(m_Directory, GetExpectedSize());
    if (!error.empty())
    {
      SetError(error);
      return;
    }
  }
  UInt64 expected = GetExpectedSize();
  if (position >= expected)
    return;
  count = size_t(std::min<UInt64>(count, expected - position));
  EngineString error = m_Writer.Write(m_Directory, position, GetOutputWindow(), count);
  if (!error.empty())
    SetError(error);
}

void CompressedFileStreamCache::Finish()
{
  CompressedFileStream::Finish();
  if (HasError())
    return;
  if (!m_Prepared)
  {
    SetError("Invalid Zentu Web File (Can't read Directory).");
    return;
  }
  EngineString error = m_Writer.Finish(m_Directory);
  if (!error.empty())
    SetError(error);
}
