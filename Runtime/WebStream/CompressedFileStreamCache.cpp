/*
 * Passes each decoded window of a compressed stream on to the cache writer. Windows are gathered
 * in the prefix until the directory can be read; the writer then starts with all that was
 * gathered, and later windows go to it directly with their stream position. Finish closes the
 * writer, and a recorded error stops further writing.
 */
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
  UInt64 expected = GetExpectedSize();
  if (position >= expected)
    return;
  // Clips to the expected size: at position 90 of 100, a count of 64 becomes 10. The return above
  // keeps the subtraction from wrapping.
  count = size_t(std::min<UInt64>(count, expected - position));
  const UInt8* bytes = GetOutputWindow();
  if (!m_Prepared)
  {
    // The output before the directory's end waits until the names are all known.
    WebStreamDirectoryPrefix::State state = m_Prefix.Append(bytes, count);
    if (state == WebStreamDirectoryPrefix::kNeedsMoreData)
      return;
    m_Prepared = true;
    if (!ReadDirectory(m_Prefix.GetData(), m_Prefix.GetReadableSize()))
    {
      m_Prefix.Release();
      return;
    }
    EngineString error = m_Writer.Start(m_Directory, expected, m_Prefix.GetData(), m_Prefix.GetSize());
    m_Prefix.Release();
    if (!error.empty())
      SetError(error);
    // This window reached the writer inside the prefix; falling through would write it twice.
    return;
  }
  EngineString error = m_Writer.Write(m_Directory, position, bytes, count);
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
