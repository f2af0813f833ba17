#pragma once
// The framing of the threaded device's commands over a StreamRingBuffer: a command is
// its id (a word) and then its payload items, each at the alignment of its kind. There
// is no length field: writer and reader ask for the same items in the same order.
// Items are contiguous; one that would pass the end of a ring is placed at 0 by both
// sides. Large data goes as a chunked block (count word, then pieces of at most 4096
// bytes each followed by the marker 1234, published piece by piece).

#include <cstdint>
#include <cstring>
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

  uint32_t ReadCommand() { return ReadWord(); }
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
  void Commit() { m_Stream->CommitReads(); }

private:
  StreamRingBuffer* m_Stream;
};
