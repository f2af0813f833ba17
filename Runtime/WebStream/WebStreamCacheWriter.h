#pragma once
// Writes the member files of a web stream into a private folder under the cache
// root's "Temp" and, once all data is there, moves that folder into the download
// cache under the download's name. Until the move nothing of it is in the cache:
// an interrupted write never leaves a folder that reads as a complete download.
// Runs on the stream's decompression thread.

#include <vector>
#include "PlatformDependent/Win/File.h"
#include "Runtime/WebStream/WebStreamFile.h"
#include "Runtime/Utilities/EngineString.h"

class WebStreamCacheWriter
{
public:
  WebStreamCacheWriter(const char* url, int version);
  // Deletes the temporary folder when the move did not happen.
  ~WebStreamCacheWriter();
  WebStreamCacheWriter(const WebStreamCacheWriter&) = delete;
  WebStreamCacheWriter& operator=(const WebStreamCacheWriter&) = delete;

  // Each answers an error text, empty on success.
  // Before the first member byte: the names must be safe and distinct, and the
  // cache must have room for totalSize.
  EngineString Prepare(const WebStreamFile::Directory& directory, UInt64 totalSize);
  // bytes are the data at [position, position + count).
  EngineString Write(const WebStreamFile::Directory& directory, UInt64 position, const UInt8* bytes, size_t count);
  // Prepare, then the first headSize bytes of the stream.
  EngineString Start(const WebStreamFile::Directory& directory, UInt64 totalSize, const UInt8* head, size_t headSize);
  // Writes "__info" and moves the folder into place.
  EngineString Finish(const WebStreamFile::Directory& directory);

  const EngineString& GetTempFolder() const { return m_TempFolder; }

private:
  bool OpenMember(const WebStreamFile::Directory& directory, size_t index);
  void CloseCurrent();

  EngineString m_Url;
  int m_Version;
  EngineString m_TempFolder;
  File m_LockFile;
  File m_CurrentFile;
  size_t m_CurrentIndex;
  std::vector<bool> m_Started;
  UInt64 m_BytesWritten;
  bool m_Moved;
};
