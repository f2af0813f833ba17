#pragma once
// Helpers shared by the serialization tests: buffers through each archive kind,
// a big-endian writer to feed the swapped reader, and the shared log capture.

#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <string>
#include "Runtime/Utilities/LogAssert.h"
#include "Support/LogCapture.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

inline const char* kCorruptedMessage = "' is corrupted! Remove it and launch zentu again!\n[Position out of bounds!]";

// Writes a value as the direct writer would, with the given flags.
template<class T>
MemoryStreamBuffer WriteDirect(T& value, TransferFlags flags = 0)
{
  MemoryStreamBuffer buffer;
  VectorCacheWriter cacher(buffer);
  DirectBinaryWrite writer(flags);
  writer.GetCachedWriter().InitWrite(cacher);
  writer.Transfer(value, "Base");
  EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
  return buffer;
}

// Reads a value with Reader (DirectBinaryRead or DirectBinaryReadSwapped); returns the end position.
template<class Reader, class T>
size_t ReadDirect(T& value, const MemoryStreamBuffer& buffer, TransferFlags flags = 0)
{
  VectorCacheReader cacher(buffer);
  Reader reader(flags);
  reader.GetCachedReader().InitRead(cacher, 0, buffer.size());
  reader.Transfer(value, "Base");
  return reader.GetCachedReader().EndRead();
}

// Writer of big-endian streams: the direct writer's forms with every multi-byte
// primitive swapped; stands for data stored by a big-endian machine.
class BigEndianTestWriter : public TransferBase
{
public:
  static constexpr bool kIsReading = false;
  static constexpr bool kIsWriting = true;
  static constexpr bool kIsTypeTreeGenerator = false;
  static constexpr bool kIsPPtrVisitor = false;

  MemoryStreamBuffer bytes;

  // Marked as a byte-reversing archive, as a safe reader of big-endian data is.
  BigEndianTestWriter() : TransferBase(kSwapEndianess) {}

  template<class T> void Transfer(T& data, const char*, TransferMetaFlags = 0) { SerializeTraits<T>::Transfer(data, *this); }
  template<class T> void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = 0) { SerializeTraits<T>::Transfer(data, *this); }
  template<class T> void TransferBasicData(T& data)
  {
    T copy = data;
    SwapEndianBytes(copy);
    const UInt8* p = reinterpret_cast<const UInt8*>(&copy);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  template<class C> void TransferSTLStyleArray(C& data, TransferMetaFlags = 0)
  {
    SInt32 count = SInt32(data.size());
    TransferBasicData(count);
    for (auto& e : data)
      Transfer(e, "data");
  }
  template<class M> void TransferSTLStyleMap(M& data, TransferMetaFlags = 0)
  {
    SInt32 count = SInt32(data.size());
    TransferBasicData(count);
    for (auto& e : data)
    {
      auto key = e.first;
      Transfer(key, "first");
      Transfer(e.second, "second");
    }
  }
  template<class S> void TransferSTLStyleSet(S& data, TransferMetaFlags = 0)
  {
    SInt32 count = SInt32(data.size());
    TransferBasicData(count);
    for (auto e : data)
      Transfer(e, "data");
  }
  void TransferPPtrInstanceID(SInt32& id)
  {
    SInt32 zero = 0;
    TransferBasicData(id);
    TransferBasicData(zero);
  }
  void AlignTo4()
  {
    while (bytes.size() % 4 != 0)
      bytes.push_back(0);
  }
  void DeclareVersion(int = 1) {}
  void TransferBlobHeader(SInt32 size, const char* = nullptr, TransferMetaFlags = 0) { TransferBasicData(size); }
  void TransferBlobBytes(SInt32 size, const void* data)
  {
    bytes.insert(bytes.end(), static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
    AlignTo4();
  }
};

template<class T>
MemoryStreamBuffer WriteBigEndian(T& value)
{
  BigEndianTestWriter writer;
  writer.Transfer(value, "Base");
  return writer.bytes;
}

// The type tree of a value as a field "Base".
template<class T>
TypeTree GenerateTree(T& value, TransferFlags flags = 0)
{
  TypeTree tree;
  TypeTreeGenerator generator(tree, flags, &value, sizeof(T));
  generator.Transfer(value, "Base");
  return tree;
}

inline MemoryStreamBuffer Bytes(std::initializer_list<int> values)
{
  MemoryStreamBuffer out;
  for (int v : values)
    out.push_back(UInt8(v));
  return out;
}
