#pragma once
// Helpers shared by the serialization tests: buffers through each archive kind,
// a big-endian writer to feed the swapped reader, and the shared log capture.

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdarg>
#include <cstring>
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
#include "Runtime/Serialize/TransferFlags.h"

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

// The direct bytes turned into a big-endian machine's, walking the type tree: every
// 2-, 4- and 8-byte value reversed except the colours' "rgba" words.
inline void SwapToBigEndian(const TypeTree& node, MemoryStreamBuffer& bytes, size_t& at, bool swap = true)
{
  if (node.m_IsArray)
  {
    int32_t n = 0;
    std::memcpy(&n, &bytes[at], 4);
    if (swap)
      std::reverse(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
    at += 4;
    const TypeTree& element = *std::next(node.m_Children.begin());
    for (int32_t i = 0; i < n; ++i)
      SwapToBigEndian(element, bytes, at, swap);
  }
  else if (node.m_Children.empty())
  {
    const size_t size = size_t(node.m_ByteSize);
    if (swap && size > 1 && node.m_Name != "rgba")
      std::reverse(bytes.begin() + long(at), bytes.begin() + long(at + size));
    at += size;
  }
  else
    for (const TypeTree& child : node.m_Children)
      SwapToBigEndian(child, bytes, at, swap);
  if ((node.m_MetaFlag & kAlignBytesFlag) != 0)
    at = (at + 3) & ~size_t(3);
}
