#pragma once
// The consumer of a web stream's data part: decompresses it (or takes it as
// stored), reads the directory of member files at its start and keeps the data
// where the persistent manager can open the member files. Kinds: 0 compressed
// in memory, 1 compressed into the download cache, 2 stored in memory, 3 stored
// into the download cache (the cache kinds come with the download cache).
//
// Threads: FeedData and Finish run on the stream's decompression thread; the
// main thread reads the processed size, re-reads the directory from the first
// block (ReadDirectoryFromBlocks) and reads the error. The processed size only
// grows and is published after the bytes it covers; the error text is locked.

#include <algorithm>
#include <atomic>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Utilities/EngineString.h"

struct WebStreamFileEntry
{
  EngineString name;
  UInt64 end;
  UInt8* const* blocks;   // the memory kinds' block array; null for the cache kinds
  UInt32 start;
};

class WebStreamFile
{
public:
  enum Kind
  {
    kCompressedMemory = 0,
    kCompressedCache = 1,
    kUncompressedMemory = 2,
    kUncompressedCache = 3
  };
  enum { kBlockSize = 102400 };
  typedef std::vector<WebStreamFileEntry, STLAllocator<WebStreamFileEntry, kMemFile> > Directory;

  virtual void AddFile(const EngineString& name, UInt32 start, UInt64 end) = 0;
  virtual ~WebStreamFile() {}
  virtual void Finish() {}
  virtual void FeedData(const UInt8* bytes, size_t count) = 0;
  virtual int GetKind() const = 0;
  virtual UInt64 GetExpectedSize() const = 0;
  virtual UInt64 GetProcessedSize() const = 0;

  // With reportError a failure sets the error text; without, it only answers false.
  bool ReadDirectory(const UInt8* bytes, size_t length, bool reportError = true);
  const Directory& GetDirectory() const { return m_Directory; }
  // True when nothing arrived yet or the directory reads completely from the first
  // block; the memory kinds only (the others answer false).
  virtual bool ReadDirectoryFromBlocks(bool clearNewError) { return false; }

  bool HasError();
  EngineString GetError();
  void SetError(const EngineString& error);

protected:
  Directory m_Directory;

private:
  Mutex m_ErrorLock;
  EngineString m_Error;
  std::atomic<bool> m_HasError{false};
};

// The start of the data, kept until the directory lies whole in it: the cache kinds
// need every name before they write a member byte, wherever the data was cut into
// pieces. The directory must end within the first kMaximumSize bytes.
class WebStreamDirectoryPrefix
{
public:
  enum { kMaximumSize = 262144 };
  enum State { kNeedsMoreData, kComplete, kTooLong };
  // Keeps the next data bytes; answers whether the directory is now whole. Bytes
  // given after that answer are not kept.
  State Append(const UInt8* bytes, size_t count);
  const UInt8* GetData() const { return m_Bytes.data(); }
  size_t GetSize() const { return m_Bytes.size(); }
  // The bytes the directory must lie in.
  size_t GetReadableSize() const { return std::min<size_t>(m_Bytes.size(), kMaximumSize); }
  void Release();

private:
  State Scan();

  std::vector<UInt8, STLAllocator<UInt8, kMemFile> > m_Bytes;
  State m_State = kNeedsMoreData;
  bool m_HaveCount = false;
  UInt32 m_Count = 0;
  UInt32 m_EntriesRead = 0;
  size_t m_SearchFrom = 0;   // the next entry's name has no zero byte before here
};

// Data kept in 102400-byte blocks, each made when data first reaches it; the
// block array is sized from the expected size on the first data.
class WebStreamMemoryBlocks
{
public:
  ~WebStreamMemoryBlocks();
  // False when the array cannot be made (message printed).
  bool Reserve(UInt64 size);
  // False when a block cannot be made (message printed); the bytes are dropped.
  bool Write(UInt64 offset, const UInt8* bytes, size_t count);
  // After Reserve: the blocks covering [0, length) point into data (not owned, never
  // written); the rest stay to be made by Write.
  void Adopt(const UInt8* data, UInt64 length);
  UInt8* const* GetBlocks() const { return m_Blocks; }
  size_t GetBlockCount() const { return m_BlockCount; }
  const UInt8* GetFirstBlock() const { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
  UInt8** m_Blocks = nullptr;
  size_t m_BlockCount = 0;
  size_t m_AdoptedCount = 0;   // leading blocks that point into another's bytes
};

class UncompressedFileStreamMemory : public WebStreamFile
{
public:
  void AddFile(const EngineString& name, UInt32 start, UInt64 end) override;
  void FeedData(const UInt8* bytes, size_t count) override;
  int GetKind() const override { return kUncompressedMemory; }
  UInt64 GetExpectedSize() const override { return m_ExpectedSize; }
  UInt64 GetProcessedSize() const override { return m_ProcessedSize.load(std::memory_order_acquire); }
  void SetExpectedSize(UInt64 size) { m_ExpectedSize = size; }
  // Before the first data: the data will be fed from these bytes, in order from their
  // start, and they outlive this stream; the blocks then point into them, no copy.
  void AdoptData(const UInt8* data, size_t length) { m_Adopted = data; m_AdoptedLength = length; }
  bool ReadDirectoryFromBlocks(bool clearNewError) override;

private:
  const UInt8* m_Adopted = nullptr;
  size_t m_AdoptedLength = 0;
  UInt64 m_ExpectedSize = 0;
  std::atomic<UInt64> m_ProcessedSize{0};
  bool m_Reserved = false;
  WebStreamMemoryBlocks m_Blocks;
};

class CompressedFileStream : public WebStreamFile
{
public:
  enum { kLzmaHeaderSize = 13, kOutputWindowSize = 262144 };
  CompressedFileStream();
  ~CompressedFileStream() override;
  void FeedData(const UInt8* bytes, size_t count) override;
  void Finish() override;
  UInt64 GetExpectedSize() const override { return m_UncompressedSize; }
  UInt64 GetProcessedSize() const override { return m_DecompressedSize.load(std::memory_order_acquire); }

protected:
  // Takes the next count bytes of output from the window.
  virtual void WriteOutput(size_t count) = 0;
  const UInt8* GetOutputWindow() const { return m_OutputWindow; }
  UInt64 GetDecompressedSizeForWriting() const { return m_DecompressedSize.load(std::memory_order_relaxed); }

private:
  bool ReadLzmaHeader(const UInt8* bytes);
  void DecodeLzma(const UInt8* bytes, size_t count);
  void FreeDecoder();

  bool m_LzmaHeaderRead = false;
  // The 13 header bytes may come in more than one piece.
  UInt8 m_LzmaHeader[kLzmaHeaderSize] = {};
  size_t m_LzmaHeaderGot = 0;
  void* m_Decoder = nullptr;   // the LZMA SDK's decoder state
  UInt32 m_UncompressedSize = 0;
  std::atomic<UInt64> m_DecompressedSize{0};
  UInt8* m_OutputWindow = nullptr;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
  void AddFile(const EngineString& name, UInt32 start, UInt64 end) override;
  int GetKind() const override { return kCompressedMemory; }
  bool ReadDirectoryFromBlocks(bool clearNewError) override;

protected:
  void WriteOutput(size_t count) override;

private:
  bool m_Reserved = false;
  WebStreamMemoryBlocks m_Blocks;
};
