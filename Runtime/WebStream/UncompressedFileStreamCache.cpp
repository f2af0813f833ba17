/*
 * Cuts incoming raw data into pieces and hands them to the cache writer in stream order. The
 * processed count serves both as the progress others read and as the stream position of the next
 * piece. Pieces gather in the prefix until the directory is read, which starts the writer.
 */
#include "Runtime/WebStream/UncompressedFileStreamCache.h"

#include <algorithm>
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

UncompressedFileStreamCache::UncompressedFileStreamCache(const char* url, int version)
  : m_ExpectedSize(0)
  , m_ProcessedSize(0)
  , m_DirectoryRead(false)
  , m_Writer(url, version)
{
}

void UncompressedFileStreamCache::AddFile(const EngineString& name, UInt32 start, UInt64 end)
{
  m_Directory.push_back({name, end, nullptr, start});
}

void UncompressedFileStreamCache::FeedData(const UInt8* bytes, size_t count)
{
  if (count == 0 || HasError())
    return;
  UInt64 processed = m_ProcessedSize.load(std::memory_order_relaxed);
  // An overrun refuses the whole call: with 90 of 100 processed, 20 more bytes write nothing and
  // leave the count at 110.
  if (processed + count > m_ExpectedSize)
  {
    ErrorString(FormatToString("Processing more than expected, %d < %d", int(processed + count), int(m_ExpectedSize)));
    // Counted and not written, so that the stream ends with "Bad file length.".
    m_ProcessedSize.store(processed + count, std::memory_order_release);
    return;
  }
  while (count > 0 && !HasError())
  {
    size_t piece = std::min<size_t>(count, kPieceSize);
    WriteCacheBytes(bytes, piece);
    bytes += piece;
    count -= piece;
    // Advanced only after the piece is handed on, because WriteCacheBytes takes the old count as
    // the piece's position. 600000 bytes go as 262144, 262144 and 75712.
    m_ProcessedSize.fetch_add(piece, std::memory_order_acq_rel);
  }
}

void UncompressedFileStreamCache::WriteCacheBytes(const UInt8* bytes, size_t count)
{
  UInt64 position = m_ProcessedSize.load(std::memory_order_relaxed);
  if (!m_DirectoryRead)
  {
    // The data before the directory's end waits until the names are all known.
    WebStreamDirectoryPrefix::State state = m_Prefix.Append(bytes, count);
    if (state == WebStreamDirectoryPrefix::kNeedsMoreData)
      return;
    if (!ReadDirectory(m_Prefix.GetData(), m_Prefix.GetReadableSize()))
    {
      m_Prefix.Release();
      return;
    }
    // Left false when the directory can't be read, so Finish still reports that if no other error
    // was set.
    m_DirectoryRead = true;
    EngineString error = m_Writer.Start(m_Directory, m_ExpectedSize, m_Prefix.GetData(), m_Prefix.GetSize());
    m_Prefix.Release();
    if (!error.empty())
      SetError(error);
    // The piece went out as part of the prefix and must not be written again.
    return;
  }
  EngineString error = m_Writer.Write(m_Directory, position, bytes, count);
  if (!error.empty())
    SetError(error);
}

void UncompressedFileStreamCache::Finish()
{
  if (HasError())
    return;
  if (!m_DirectoryRead)
  {
    SetError("Invalid Zentu Web File (Can't read Directory).");
    return;
  }
  EngineString error = m_Writer.Finish(m_Directory);
  if (!error.empty())
    SetError(error);
}
