#pragma once
// Stored ("ZentuRaw") web stream data written straight into the download cache
// (see WebStreamCacheWriter). The data up to the directory's end is held back
// until the directory is whole, however many pieces it came in.

#include <atomic>
#include "Runtime/WebStream/WebStreamCacheWriter.h"
#include "Runtime/WebStream/WebStreamFile.h"

class UncompressedFileStreamCache : public WebStreamFile
{
public:
  enum { kPieceSize = 262144 };
  UncompressedFileStreamCache(const char* url, int version);
  void AddFile(const EngineString& name, UInt32 start, UInt64 end) override;
  void FeedData(const UInt8* bytes, size_t count) override;
  void Finish() override;
  int GetKind() const override { return kUncompressedCache; }
  UInt64 GetExpectedSize() const override { return m_ExpectedSize; }
  UInt64 GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }
  void SetExpectedSize(UInt64 size) { m_ExpectedSize = size; }
  const EngineString& GetTempFolder() const { return m_Writer.GetTempFolder(); }

private:
  void WriteCacheBytes(const UInt8* bytes, size_t count);

  UInt64 m_ExpectedSize;
  std::atomic<UInt64> m_ProcessedSize;
  bool m_DirectoryRead;
  WebStreamDirectoryPrefix m_Prefix;
  WebStreamCacheWriter m_Writer;
};
