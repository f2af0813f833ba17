/*
 * Writes fields as raw bytes in transfer order, with no names, types or sizes beside them, so a
 * reader must request the same fields in the same order. Transfer hands each value to its
 * SerializeTraits, which call back into this class for basic data, arrays, maps and references
 * until bytes reach the one block writer. Containers store a 32-bit count first. Padding appears
 * just where a transfer asks for it.
 */
#pragma once
// Streamed writer of the current layout in the machine's byte order (object copies
// through memory).

#include "Runtime/Serialize/CachedBlockWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class DirectBinaryWrite : public TransferBase
{
public:
  static constexpr bool kIsReading = false;
  static constexpr bool kIsWriting = true;
  static constexpr bool kIsTypeTreeGenerator = false;
  static constexpr bool kIsPPtrVisitor = false;

  // userValue: a second word every maker passes as -2; no transfer reads it.
  explicit DirectBinaryWrite(TransferFlags flags = 0, SInt32 userValue = -2) : TransferBase(flags), m_UserValue(userValue) {}

  CachedBlockWriter& GetCachedWriter() { return m_Cache; }

  template<class T>
  void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, *this); }
  template<class T>
  void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, *this); }

  // Callers pass lvalues even when writing, because the same transfer routines also serve the
  // readers.
  template<class T>
  void TransferBasicData(T& data) { m_Cache.Write(&data, sizeof(T)); }

  template<class T>
  void TransferWholeValue(T& data) { m_Cache.Write(&data, sizeof(T)); }
  template<class T>
  void TransferWholeValueUnswapped(T& data) { m_Cache.Write(&data, sizeof(T)); }

  void WriteRawBytes(const void* data, size_t size) { m_Cache.Write(data, size); }
  void AlignTo4() { m_Cache.AlignTo4(); }
  void DeclareVersion(int = 1) {}

  template<class Container>
  void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags)
  {
    typedef typename Container::value_type Element;
    SInt32 count = SInt32(data.size());
    TransferBasicData(count);
    // Plain elements go out as one block: three floats take 4 + 12 = 16 bytes. Other elements may
    // have variable sizes or references to convert, so each runs its own transfer.
    if constexpr (IsContiguousContainer<Container>::value && SerializeTraits<Element>::kIsPlainData)
    {
      // An empty container has no element 0 to take the address of.
      if (count != 0)
        m_Cache.Write(&data[0], size_t(count) * sizeof(Element));
    }
    else
    {
      for (auto& element : data)
        Transfer(element, "data");
    }
  }

  template<class Map>
  void TransferSTLStyleMap(Map& data, TransferMetaFlags = kNoTransferFlags)
  {
    SInt32 count = SInt32(data.size());
    TransferBasicData(count);
    for (auto& element : data)
    {
      // Keys are const inside the map; writing does not change them.
      auto& key = const_cast<typename Map::key_type&>(element.first);
      // Key and value follow each other with no bytes between; swapping the two calls would break
      // every reader of the map.
      Transfer(key, "first");
      Transfer(element.second, "second");
    }
  }

  template<class Set>
  void TransferSTLStyleSet(Set& data, TransferMetaFlags = kNoTransferFlags)
  {
    SInt32 count = SInt32(data.size());
    TransferBasicData(count);
    for (auto& element : data)
      Transfer(const_cast<typename Set::key_type&>(element), "data");
  }

  // With kReadWriteFromSerializedFile the (file ID, path ID) pair, else the instance ID and 0.
  void TransferPPtrInstanceID(SInt32& instanceID);

  void TransferBlobHeader(SInt32 size, const char* = nullptr, TransferMetaFlags = kNoTransferFlags) { TransferBasicData(size); }
  // From a 4-byte boundary, 5 bytes are followed by 3 bytes of padding.
  void TransferBlobBytes(SInt32 size, const void* data)
  {
    if (size > 0)
      m_Cache.Write(data, size_t(size));
    AlignTo4();
  }

  SInt32 GetUserValue() const { return m_UserValue; }

private:
  CachedBlockWriter m_Cache;
  SInt32 m_UserValue;
};
