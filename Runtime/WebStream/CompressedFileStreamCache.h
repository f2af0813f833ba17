#pragma once
// LZMA-compressed web stream data decoded straight into the download cache: each
// decoded piece goes to the member files it covers (see WebStreamCacheWriter).
// The output up to the directory's end is held back until the directory is
// whole, however many decoded pieces it came in.

#include "Runtime/WebStream/WebStreamCacheWriter.h"
#include "Runtime/WebStream/WebStreamFile.h"

class CompressedFileStreamCache : public CompressedFileStream
{
public:
  CompressedFileStreamCache(const char* url, int version);
  void AddFile(const EngineString& name, UInt32 start, UInt64 end) override;
  void Finish() override;
  int GetKind() const override { return kCompressedCache; }
  const EngineString& GetTempFolder() const { return m_Writer.GetTempFolder(); }

protected:
  void WriteOutput(size_t count) override;

private:
  WebStreamCacheWriter m_Writer;
  bool m_Prepared;
  WebStreamDirectoryPrefix m_Prefix;
};
