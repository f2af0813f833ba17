#pragma once
// The framing of the threaded device's commands over a StreamRingBuffer: a command is
// its id (a word) and then its payload items, each at the alignment of its kind. There
// is no length field: writer and reader ask for the same items in the same order.
// Items are contiguous; one that would pass the end of a ring is placed at 0 by both
// sides. Large data goes as a chunked block (count word, then pieces of at most 4096
// bytes each followed by the marker 1234, published piece by piece).

#include <cstdint>
#include <cstring>
#include <tuple>
#include "Runtime/Threads/StreamRingBuffer.h"

enum { kGfxCommandChunkSize = 4096, kGfxCommandRingSize = 0x800000 };

class GfxCommandWriter
{
public:
  explicit GfxCommandWriter(StreamRingBuffer& stream) : m_Stream(&stream) {}
  StreamRingBuffer& GetStream() { return *m_Stream; }
  void SetStream(StreamRingBuffer& stream) { m_Stream = &stream; }

  // Commands become visible when published; a long run without a publishing command is
  // published every 256 commands, so the ring never fills with unpublished bytes.
  void WriteCommand(uint32_t id)
  {
    if (++m_Unpublished >= 256)
      Publish();
    WriteWord(id);
  }
  // The stream position, for offsets into a recording.
  uint32_t GetPosition() const { return m_Stream->GetWritePosition(); }
  void WriteWord(uint32_t value) { m_Stream->WriteStreamingData(&value, 4, 4); }
  void WriteInt(int32_t value) { m_Stream->WriteStreamingData(&value, 4, 4); }
  void WriteFloat(float value) { m_Stream->WriteStreamingData(&value, 4, 4); }
  void WriteBool(bool value) { WriteWord(value ? 1u : 0u); }
  void WritePointer(const void* pointer)
  {
    const uint64_t address = reinterpret_cast<uintptr_t>(pointer);
    m_Stream->WriteStreamingData(&address, 8, 8);
  }
  // Room for a block of size bytes at alignment (4 or 8), filled by the caller.
  void* GetBlock(uint32_t size, uint32_t alignment) { return m_Stream->GetWriteDataPointer(size, alignment); }
  void WriteBlock(const void* data, uint32_t size, uint32_t alignment) { m_Stream->WriteStreamingData(data, size, alignment); }
  template<class T> void WriteBlockOf(const T& value, uint32_t alignment = 4) { WriteBlock(&value, sizeof(T), alignment); }
  void WriteUnalignedBlock(const void* data, uint32_t size) { m_Stream->WriteStreamingData(data, size, 1); }
  void WriteChunked(const void* data, uint32_t size) { m_Stream->WriteChunked(data, size, 4, kGfxCommandChunkSize); }
  void Publish()
  {
    m_Unpublished = 0;
    m_Stream->CommitWrites();
  }

private:
  StreamRingBuffer* m_Stream;
  int m_Unpublished = 0;
};

class GfxCommandReader
{
public:
  explicit GfxCommandReader(StreamRingBuffer& stream) : m_Stream(&stream) {}
  StreamRingBuffer& GetStream() { return *m_Stream; }
  void SetStream(StreamRingBuffer& stream) { m_Stream = &stream; }

  // Before it could wait for the next command the reader hands back what it has read,
  // so a writer waiting for room never waits on a reader that waits for data.
  uint32_t ReadCommand()
  {
    if (!m_Stream->HasReadData(4, 4))
      m_Stream->CommitReads();
    return ReadWord();
  }
  uint32_t ReadWord()
  {
    uint32_t value = 0;
    m_Stream->ReadStreamingData(&value, 4, 4);
    return value;
  }
  int32_t ReadInt() { return int32_t(ReadWord()); }
  float ReadFloat()
  {
    uint32_t bits = ReadWord();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  // Any non-zero word is true.
  bool ReadBool() { return ReadWord() != 0; }
  // Only the low byte of the word carries the value.
  uint8_t ReadByteInWord() { return uint8_t(ReadWord() & 0xFF); }
  void* ReadPointer()
  {
    uint64_t address = 0;
    m_Stream->ReadStreamingData(&address, 8, 8);
    return reinterpret_cast<void*>(uintptr_t(address));
  }
  template<class T> T* ReadPointerAs() { return static_cast<T*>(ReadPointer()); }
  // A pointer into the stream, valid until the reader commits.
  const void* ReadBlock(uint32_t size, uint32_t alignment) { return m_Stream->GetReadDataPointer(size, alignment); }
  template<class T> const T& ReadBlockOf(uint32_t alignment = 4) { return *static_cast<const T*>(ReadBlock(sizeof(T), alignment)); }
  const void* ReadUnalignedBlock(uint32_t size) { return m_Stream->GetReadDataPointer(size, 1); }
  // The block's pieces are consumed whether or not there is a destination.
  void ReadChunked(void* destination, uint32_t size) { m_Stream->ReadChunked(destination, size, 4, kGfxCommandChunkSize); }
  // Reads the size the writer stored; at most capacity bytes reach the destination.
  uint32_t ReadChunkedStored(void* destination, uint32_t capacity)
  {
    uint32_t stored = 0;
    m_Stream->ReadChunkedStored(destination, capacity, 4, kGfxCommandChunkSize, stored);
    return stored;
  }
  void Commit() { m_Stream->CommitReads(); }
  // Where the next read of alignment lands (for patching a list's own bytes).
  uint32_t GetPosition() const { return m_Stream->GetReadPosition(); }

private:
  StreamRingBuffer* m_Stream;
};

// ---------------------------------------------------------------- item kinds
// Each kind writes and reads one item of the command table. Fixed kinds are read
// into the command's tuple; the variable kinds at the end of a command are read by
// the command's handler, in order, through the pending object they give.

struct GfxBytes
{
  const void* data;
  uint32_t size;
};

template<class T> struct GfxWord
{
  static_assert(sizeof(T) == 4 || sizeof(T) == 1);
  using WriteType = T;
  using ReadType = T;
  static constexpr bool kFixed = true;
  static void Put(GfxCommandWriter& w, const T& value)
  {
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof(T));
    w.WriteWord(word);
  }
  static T Get(GfxCommandReader& r)
  {
    const uint32_t word = r.ReadWord();
    T value;
    std::memcpy(&value, &word, sizeof(T));
    return value;
  }
};
// A bool is written as 0 or 1; any non-zero word reads as true.
template<> struct GfxWord<bool>
{
  using WriteType = bool;
  using ReadType = bool;
  static constexpr bool kFixed = true;
  static void Put(GfxCommandWriter& w, bool value) { w.WriteWord(value ? 1u : 0u); }
  static bool Get(GfxCommandReader& r) { return r.ReadWord() != 0; }
};

template<class T> struct GfxPointer
{
  using WriteType = T*;
  using ReadType = T*;
  static constexpr bool kFixed = true;
  static void Put(GfxCommandWriter& w, T* value) { w.WritePointer(value); }
  static T* Get(GfxCommandReader& r) { return static_cast<T*>(r.ReadPointer()); }
};

template<class T, uint32_t Alignment> struct GfxBlock
{
  static_assert(Alignment == 4 || Alignment == 8);
  using WriteType = T;
  using ReadType = const T&;   // in the stream until the reader commits
  static constexpr bool kFixed = true;
  static void Put(GfxCommandWriter& w, const T& value) { w.WriteBlock(&value, sizeof(T), Alignment); }
  static const T& Get(GfxCommandReader& r) { return *static_cast<const T*>(r.ReadBlock(sizeof(T), Alignment)); }
};

// A block whose size the earlier items give (alignment 1: unaligned).
template<uint32_t Alignment> struct GfxVariableBlock
{
  struct Pending
  {
    GfxCommandReader* reader;
    const void* Read(uint32_t size) const { return size != 0 ? reader->ReadBlock(size, Alignment) : nullptr; }
  };
  using WriteType = GfxBytes;
  using ReadType = Pending;
  static constexpr bool kFixed = false;
  static void Put(GfxCommandWriter& w, const GfxBytes& bytes)
  {
    if (bytes.size != 0)
      w.WriteBlock(bytes.data, bytes.size, Alignment);
  }
  static Pending Get(GfxCommandReader& r) { return Pending{&r}; }
};

// A chunked block; with Optional it is present only when its size is not 0.
template<bool Optional> struct GfxChunkedBlock
{
  struct Pending
  {
    GfxCommandReader* reader;
    // Consumes the block and gives the writer's byte count; at most capacity bytes
    // reach the destination (none for a null one). An optional block is read only when
    // the command says it is there.
    uint32_t Read(void* destination, uint32_t capacity, bool present = true) const
    {
      if (Optional && !present)
        return 0;
      return reader->ReadChunkedStored(destination, capacity);
    }
  };
  using WriteType = GfxBytes;
  using ReadType = Pending;
  static constexpr bool kFixed = false;
  static void Put(GfxCommandWriter& w, const GfxBytes& bytes)
  {
    if (!Optional || bytes.size != 0)
      w.WriteChunked(bytes.data, bytes.size);
  }
  static Pending Get(GfxCommandReader& r) { return Pending{&r}; }
};
using GfxChunked = GfxChunkedBlock<false>;
using GfxOptionalChunked = GfxChunkedBlock<true>;

// A tail with its own writer and reader (vertex uploads, a list's patch values): the
// handler is given the reader and calls the codec's Read.
template<class Codec> struct GfxCodedTail
{
  struct Pending
  {
    GfxCommandReader* reader;
  };
  using WriteType = typename Codec::Value;
  using ReadType = Pending;
  static constexpr bool kFixed = false;
  static void Put(GfxCommandWriter& w, const WriteType& value) { Codec::Write(w, value); }
  static Pending Get(GfxCommandReader& r) { return Pending{&r}; }
};

template<class... Items> struct GfxItems
{
  static constexpr int kCount = int(sizeof...(Items));
  using ReadTuple = std::tuple<typename Items::ReadType...>;
  static void Put(GfxCommandWriter& w, const typename Items::WriteType&... values) { (Items::Put(w, values), ...); }
  // A braced list reads the items left to right.
  static ReadTuple Get(GfxCommandReader& r) { return ReadTuple{Items::Get(r)...}; }
  // Variable items only after every fixed one, so the tuple is read in stream order.
  static constexpr bool FixedFirst()
  {
    const bool fixed[] = {true, Items::kFixed...};
    for (int i = 2; i < int(sizeof(fixed)); ++i)
      if (fixed[i] && !fixed[i - 1])
        return false;
    return true;
  }
  static_assert(FixedFirst(), "a command's fixed items come before its variable ones");
};
