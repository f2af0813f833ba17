/*
 * Turns the data part of a stream into member files that can be read from memory blocks. FeedData
 * takes stored bytes directly, or first gathers the LZMA header and decodes through a fixed
 * window, and both ways end in WebStreamMemoryBlocks. The processed size is the hand-over point
 * between threads: the feeding thread stores it with release order and readers load it with
 * acquire order. ReadDirectory rebuilds the member list from the first block through the virtual
 * AddFile, which in the memory kinds leaves out members whose data has not all arrived.
 */
#include "Runtime/WebStream/WebStreamFile.h"
#include <algorithm>
#include <cstring>
#include "External/LZMA/LzmaDecoder.h"
#include "Runtime/WebStream/BundleDirectory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  const char* const kCannotReadDirectory = "Invalid Zentu Web File (Can't read Directory).";

  void* AllocateFileMemory(size_t size)
  {
    // Answers null when memory runs out, so a size taken from a file can fail as a stream error;
    // each caller here tests for it.
    return AllocateWithLabel(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
  }
  void FreeFileMemory(void* address) { FreeWithLabel(address, kMemFile); }
  const LzmaDecoderAllocator kDecoderAllocator = {&AllocateFileMemory, &FreeFileMemory};
}

// ---------------------------------------------------------------- directory and error

bool WebStreamFile::ReadDirectory(const UInt8* bytes, size_t length, bool reportError)
{
  // Cleared first because the main thread reads the directory again as data arrives; without this,
  // members from the earlier reading would be listed twice.
  m_Directory.clear();
  std::vector<BundleDirectoryEntry> entries;
  if (!ParseBundleDirectory(bytes, length, entries))
  {
    if (reportError)
      SetError(kCannotReadDirectory);
    return false;
  }
  // The end is added in 64 bits. Offset 0xFFFFFFF0 with size 0x20 gives 0x100000010; in 32 bits it
  // would wrap to 0x10 and pass AddFile's test as data that has arrived.
  for (const BundleDirectoryEntry& entry : entries)
    AddFile(entry.name, entry.offset, UInt64(entry.offset) + entry.size);
  return true;
}

bool WebStreamFile::HasError()
{
  // Lets the decoding loop test for failure on each pass without taking the lock.
  return m_HasError.load(std::memory_order_acquire);
}

EngineString WebStreamFile::GetError()
{
  Mutex::AutoLock lock(m_ErrorLock);
  return m_Error;
}

void WebStreamFile::SetError(const EngineString& error)
{
  // A later error replaces an earlier one, and an empty text clears the flag. The flag changes
  // under the lock, so text and flag cannot come from two different calls.
  Mutex::AutoLock lock(m_ErrorLock);
  m_Error = error;
  m_HasError.store(!error.empty(), std::memory_order_release);
}


// ---------------------------------------------------------------- directory prefix

WebStreamDirectoryPrefix::State WebStreamDirectoryPrefix::Append(const UInt8* bytes, size_t count)
{
  // Both final states stick: once the directory is whole or too long, more bytes change nothing.
  if (m_State != kNeedsMoreData)
    return m_State;
  m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
  m_State = Scan();
  return m_State;
}

// Walks the entries without decoding them: a four-byte count, then per entry a name, its zero byte
// and eight more bytes. With one entry named "ab" the zero lies at 6 and the directory is whole at
// 15 bytes.
WebStreamDirectoryPrefix::State WebStreamDirectoryPrefix::Scan()
{
  // Resumes where the last call stopped: pieces of a byte each cost no more than one.
  const size_t limit = GetReadableSize();
  // The answer for every way of running short. Once kMaximumSize bytes are held, waiting cannot
  // help, because limit no longer grows.
  const State shortState = m_Bytes.size() >= size_t(kMaximumSize) ? kTooLong : kNeedsMoreData;
  if (!m_HaveCount)
  {
    if (limit < 4)
      return shortState;
    m_Count = (UInt32(m_Bytes[0]) << 24) | (UInt32(m_Bytes[1]) << 16) | (UInt32(m_Bytes[2]) << 8) | UInt32(m_Bytes[3]);
    m_HaveCount = true;
    m_SearchFrom = 4;
  }
  // A count of 0 skips the loop, so four bytes are then a whole directory.
  while (m_EntriesRead < m_Count)
  {
    const void* zero = m_SearchFrom < limit ? std::memchr(m_Bytes.data() + m_SearchFrom, 0, limit - m_SearchFrom) : nullptr;
    if (zero == nullptr)
    {
      m_SearchFrom = std::max(m_SearchFrom, limit);
      return shortState;
    }
    size_t zeroAt = size_t(static_cast<const UInt8*>(zero) - m_Bytes.data());
    // Left on the zero byte, not after it: if the eight bytes behind it are still missing, the
    // next call finds the same zero at once and checks again.
    m_SearchFrom = zeroAt;
    // The name's zero byte, then offset and size.
    if (limit - zeroAt < 1 + 8)
      return shortState;
    m_SearchFrom = zeroAt + 1 + 8;
    ++m_EntriesRead;
  }
  return kComplete;
}

void WebStreamDirectoryPrefix::Release()
{
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity. The scan
  // state is left as it was.
  decltype(m_Bytes) none;
  m_Bytes.swap(none);
}

// ---------------------------------------------------------------- blocks

WebStreamMemoryBlocks::~WebStreamMemoryBlocks()
{
  if (m_Blocks == nullptr)
    return;
  // Starts after the adopted blocks, which belong to someone else. Blocks no data reached are
  // still null.
  for (size_t i = m_AdoptedCount; i < m_BlockCount; ++i)
    if (m_Blocks[i] != nullptr)
      FreeWithLabel(m_Blocks[i], kMemFile);
  FreeWithLabel(m_Blocks, kMemFile);
}

bool WebStreamMemoryBlocks::Reserve(UInt64 size)
{
  // Rounds down and adds one, so there is at least one block: size 0 gives 1, 102400 gives 2 and
  // 250000 gives 3. The array is not freed here before being replaced, so callers guard the call
  // with m_Reserved.
  size_t count = size_t(size / WebStreamFile::kBlockSize + 1);
  m_Blocks = static_cast<UInt8**>(AllocateFileMemory(count * sizeof(UInt8*)));
  if (m_Blocks == nullptr)
  {
    ConsolePrintf("Could not allocate decompress buffer blocks array (size %d)\n", int(size));
    return false;
  }
  // Null means "not made yet" to Write, the destructor and GetFirstBlock.
  std::memset(m_Blocks, 0, count * sizeof(UInt8*));
  m_BlockCount = count;
  return true;
}

void WebStreamMemoryBlocks::Adopt(const UInt8* data, UInt64 length)
{
  // Rounds up, limited to the array: 250000 bytes take 3 blocks, the last starting at 204800 with
  // only 45200 bytes behind it.
  size_t count = size_t(std::min<UInt64>(m_BlockCount, (length + WebStreamFile::kBlockSize - 1) / WebStreamFile::kBlockSize));
  // Only ever read through: the persistent manager's readers take non-const blocks.
  for (size_t i = 0; i < count; ++i)
    m_Blocks[i] = const_cast<UInt8*>(data + i * size_t(WebStreamFile::kBlockSize));
  m_AdoptedCount = count;
}

// Splits the bytes at block borders. For 1000 bytes at offset 102000, 400 fill block 0 and 600
// start block 1. On failure the pieces before it have already been copied.
bool WebStreamMemoryBlocks::Write(UInt64 offset, const UInt8* bytes, size_t count)
{
  while (count > 0)
  {
    size_t block = size_t(offset / WebStreamFile::kBlockSize);
    size_t within = size_t(offset % WebStreamFile::kBlockSize);
    if (block >= m_BlockCount)
      return false;
    // Made as data reaches them: a size announced by the file costs nothing until it arrives.
    if (m_Blocks[block] == nullptr)
    {
      m_Blocks[block] = static_cast<UInt8*>(AllocateFileMemory(WebStreamFile::kBlockSize));
      if (m_Blocks[block] == nullptr)
      {
        ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n", int(WebStreamFile::kBlockSize));
        return false;
      }
    }
    size_t piece = std::min(count, size_t(WebStreamFile::kBlockSize) - within);
    std::memcpy(m_Blocks[block] + within, bytes, piece);
    bytes += piece;
    count -= piece;
    offset += piece;
  }
  return true;
}

namespace
{
  // Only the first block is looked at, so for the memory kinds the directory must end within the
  // first 102400 bytes.
  template<class Stream>
  bool ReadDirectoryFromFirstBlock(Stream& stream, const WebStreamMemoryBlocks& blocks, UInt64 processed, bool clearNewError)
  {
    // processed was read first (acquire): the blocks it covers are in place.
    if (processed == 0)
      return true;
    const UInt8* first = blocks.GetFirstBlock();
    if (first == nullptr)
      return false;
    size_t length = size_t(std::min<UInt64>(processed, WebStreamFile::kBlockSize));
    // Without clearNewError a directory not yet arrived whole fails the stream; with
    // it, it is only "not yet". The stream's own error text is never touched here.
    bool ok = stream.ReadDirectory(first, length, !clearNewError);
    return ok;
  }
}

// ---------------------------------------------------------------- stored, in memory

void UncompressedFileStreamMemory::AddFile(const EngineString& name, UInt32 start, UInt64 end)
{
  // A member enters the directory once its last byte is there. With 5000 bytes processed, one
  // ending at 5000 is listed and one ending at 5001 waits for a later reading.
  if (GetProcessedSize() >= end)
    m_Directory.push_back({name, end, m_Blocks.GetBlocks(), start});
}

void UncompressedFileStreamMemory::FeedData(const UInt8* bytes, size_t count)
{
  // Done at the first data and not in a constructor, because SetExpectedSize and AdoptData are
  // called on the finished object.
  if (!m_Reserved)
  {
    m_Reserved = true;
    if (!m_Blocks.Reserve(m_ExpectedSize))
    {
      SetError("Could not allocate decompress buffer blocks array");
      return;
    }
    if (m_Adopted != nullptr)
      m_Blocks.Adopt(m_Adopted, std::min<UInt64>(m_AdoptedLength, m_ExpectedSize));
  }
  // Relaxed is enough here, as only the feeding thread writes this counter.
  UInt64 previous = m_ProcessedSize.load(std::memory_order_relaxed);
  UInt64 processed = previous + count;
  if (m_ExpectedSize < processed)
  {
    ErrorString(FormatToString("Processing more than expected, %d < %d", int(processed), int(m_ExpectedSize)));
    // Counted, so that the stream ends with "Bad file length.".
    m_ProcessedSize.store(processed, std::memory_order_release);
    return;
  }
  // Bytes fed from where the adopted blocks already point are in place.
  const bool inPlace = m_Adopted != nullptr && bytes == m_Adopted + previous && processed <= m_AdoptedLength;
  if (m_Adopted != nullptr && !inPlace)
  {
    // The adopted blocks are another's bytes: nothing may be written into them.
    SetError("Could not allocate small decompress buffer block");
    return;
  }
  if (!inPlace && !m_Blocks.Write(previous, bytes, count))
  {
    SetError("Could not allocate small decompress buffer block");
    return;
  }
  // The release store comes after the copy: a reader that loads this size also sees the block
  // pointers and bytes below it.
  m_ProcessedSize.store(processed, std::memory_order_release);
}

bool UncompressedFileStreamMemory::ReadDirectoryFromBlocks(bool clearNewError)
{
  return ReadDirectoryFromFirstBlock(*this, m_Blocks, GetProcessedSize(), clearNewError);
}

// ---------------------------------------------------------------- compressed

CompressedFileStream::CompressedFileStream()
{
}

CompressedFileStream::~CompressedFileStream()
{
  FreeDecoder();
}

void CompressedFileStream::FreeDecoder()
{
  // Runs from Finish and again from the destructor. Both pointers are set to null so that the
  // second run does not free the same memory again.
  DestroyLzmaDecoder(static_cast<LzmaDecoderState*>(m_Decoder));
  m_Decoder = nullptr;
  if (m_OutputWindow != nullptr)
  {
    FreeWithLabel(m_OutputWindow, kMemFile);
    m_OutputWindow = nullptr;
  }
}

bool CompressedFileStream::ReadLzmaHeader(const UInt8* bytes)
{
  int error = 0;
  // On any failure below, the decoder stays in m_Decoder for FreeDecoder to release, and
  // m_LzmaHeaderRead stays false.
  m_Decoder = CreateLzmaDecoder(bytes, kDecoderAllocator, error);
  if (m_Decoder == nullptr)
  {
    SetError(FormatToString("Invalid Zentu Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
        error, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
    return false;
  }
  // An all-ones size means "not stated": the data could not be sized or checked.
  bool sizeStated = false;
  for (int i = 5; i < kLzmaHeaderSize; ++i)
    sizeStated = sizeStated || bytes[i] != 0xFF;
  if (!sizeStated)
  {
    SetError("Invalid Zentu Web File (LZMA data size is not stated).");
    return false;
  }
  // Little-endian, unlike the stream header: bytes 00 90 01 00 give 0x00019000, which is 102400.
  m_UncompressedSize = UInt32(bytes[5]) | (UInt32(bytes[6]) << 8) | (UInt32(bytes[7]) << 16) | (UInt32(bytes[8]) << 24);
  m_OutputWindow = static_cast<UInt8*>(AllocateFileMemory(kOutputWindowSize));
  if (m_OutputWindow == nullptr)
  {
    SetError("Invalid Zentu Web File (Decompression Failure).");
    return false;
  }
  m_LzmaHeaderRead = true;
  return true;
}

void CompressedFileStream::FeedData(const UInt8* bytes, size_t count)
{
  // After a failure the rest of the input is ignored; the decoder or window may not exist.
  if (HasError())
    return;
  if (!m_LzmaHeaderRead)
  {
    // Gathered from as many pieces as it takes; the data's split points are the
    // sender's, not part of the format.
    size_t piece = std::min(count, size_t(kLzmaHeaderSize) - m_LzmaHeaderGot);
    std::memcpy(m_LzmaHeader + m_LzmaHeaderGot, bytes, piece);
    m_LzmaHeaderGot += piece;
    bytes += piece;
    count -= piece;
    if (m_LzmaHeaderGot < kLzmaHeaderSize || !ReadLzmaHeader(m_LzmaHeader))
      return;
  }
  DecodeLzma(bytes, count);
}

void CompressedFileStream::DecodeLzma(const UInt8* bytes, size_t count)
{
  while (count > 0 && !HasError())
  {
    UInt64 done = m_DecompressedSize.load(std::memory_order_relaxed);
    UInt64 remaining = m_UncompressedSize - done;
    if (remaining == 0)
    {
      // Input after the end of the data: reading on would decode nothing for ever.
      SetError("Invalid Zentu Web File (Decompression Failure).");
      return;
    }
    size_t outputSpace = kOutputWindowSize;
    bool finishAtEnd = false;
    // The last window is cut to what the header announced, and the decoder is told that the stream
    // ends there. Of 300000 bytes, at most 262144 fit the first pass; once 37856 or fewer are
    // needed for each further pass, outputSpace is exactly the remainder.
    if (remaining <= kOutputWindowSize)
    {
      outputSpace = size_t(remaining);
      finishAtEnd = true;
    }
    size_t consumed = count;
    bool ok = LzmaDecodeSome(static_cast<LzmaDecoderState*>(m_Decoder), m_OutputWindow, outputSpace, bytes, consumed, finishAtEnd);
    // A call that neither takes input nor gives output would repeat unchanged for ever, so it
    // counts as damage.
    if (!ok || (consumed == 0 && outputSpace == 0))
    {
      SetError("Invalid Zentu Web File (Decompression Failure).");
      return;
    }
    bytes += consumed;
    count -= consumed;
    // WriteOutput uses the old size as its write offset, so the new size may be stored only after
    // it returns.
    WriteOutput(outputSpace);
    m_DecompressedSize.store(done + outputSpace, std::memory_order_release);
  }
}

void CompressedFileStream::Finish()
{
  // Reached with a cut-off header because expected and processed size are then both 0, which the
  // stream takes for a complete length.
  if (!m_LzmaHeaderRead && !HasError())
    SetError(FormatToString("Invalid Zentu Web File (LZMA header to short, got %d, needed %d).", int(m_LzmaHeaderGot), int(kLzmaHeaderSize)));
  FreeDecoder();
}

// ---------------------------------------------------------------- compressed, in memory

void CompressedFileStreamMemory::AddFile(const EngineString& name, UInt32 start, UInt64 end)
{
  if (GetProcessedSize() >= end)
    m_Directory.push_back({name, end, m_Blocks.GetBlocks(), start});
}

void CompressedFileStreamMemory::WriteOutput(size_t count)
{
  if (!m_Reserved)
  {
    m_Reserved = true;
    if (!m_Blocks.Reserve(GetExpectedSize()))
    {
      SetError("Could not allocate decompress buffer blocks array");
      return;
    }
  }
  // The window's bytes go behind all earlier output, at the size not yet raised by DecodeLzma.
  if (!m_Blocks.Write(GetDecompressedSizeForWriting(), GetOutputWindow(), count))
    SetError("Could not allocate small decompress buffer block");
}

bool CompressedFileStreamMemory::ReadDirectoryFromBlocks(bool clearNewError)
{
  return ReadDirectoryFromFirstBlock(*this, m_Blocks, GetProcessedSize(), clearNewError);
}
