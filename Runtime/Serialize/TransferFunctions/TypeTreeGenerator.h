/*
 * Turns a class's transfer routine into a type tree: Transfer enters a field, lets SerializeTraits
 * describe what lies inside it, and leaves it again. Containers are described by one default-made
 * sample element, so an empty one gives the same array nodes as a full one.
 */
#pragma once
// Archive kind that describes a class: one type-tree node per field.

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class TypeTreeGenerator : public TransferBase
{
public:
  static constexpr bool kIsReading = false;
  static constexpr bool kIsWriting = false;
  static constexpr bool kIsTypeTreeGenerator = true;
  static constexpr bool kIsPPtrVisitor = false;

  // objectAddress/objectSize locate the described object (may be null/0) for byte offsets.
  TypeTreeGenerator(TypeTree& root, TransferFlags flags, const void* objectAddress = nullptr, size_t objectSize = 0);

  template<class T>
  void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
  }

  // The same with an explicit type name ("SInt32" for an int field, say).
  template<class T>
  void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    EnterField(name, typeName, &data, metaFlags);
    // Runs between enter and leave, so that nodes made for nested fields land under this one.
    SerializeTraits<T>::Transfer(data, *this);
    LeaveField();
  }

  // Sets the size of the node just entered, so a field must be open; an SInt32 gives 4.
  template<class T>
  void TransferBasicData(T&) { m_Current->m_ByteSize = SInt32(sizeof(T)); }

  // Makes an "Array" node with the children "size" and "data"; the container itself is not read,
  // and its value_type must be default-constructible.
  template<class Container>
  void TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    SInt32 count = 0;
    EnterArray("Array", "Array", &count, metaFlags);
    typename Container::value_type sample{};
    Transfer(sample, "data");
    LeaveArray();
  }

  template<class Map>
  void TransferSTLStyleMap(Map& data, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    SInt32 count = 0;
    EnterArray("Array", "Array", &count, metaFlags);
    // A std::map's own value_type has a const key, so a pair with a plain key is described in its
    // place.
    std::pair<typename Map::key_type, typename Map::mapped_type> sample{};
    Transfer(sample, "data");
    LeaveArray();
  }

  template<class Set>
  void TransferSTLStyleSet(Set& data, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    SInt32 count = 0;
    EnterArray("Array", "Array", &count, metaFlags);
    typename Set::key_type sample{};
    Transfer(sample, "data");
    LeaveArray();
  }

  // A reference: "m_FileID" and "m_PathID", both "SInt32" with meta flag 0x1.
  void TransferPPtrInstanceID(SInt32& instanceID);

  void EnterField(const char* name, const char* typeName, const void* address, TransferMetaFlags metaFlags);
  void LeaveField();
  void EnterArray(const char* name, const char* typeName, const void* countAddress, TransferMetaFlags metaFlags);
  void LeaveArray();
  void AlignTo4();
  void DeclareVersion(int version = 1);
  // A raw byte block of type "TypelessData".
  void TransferBlobHeader(SInt32 size, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
  // Adds nothing, as TransferBlobHeader has already made the node for the bytes.
  void TransferBlobBytes(SInt32, const void*) {}

  TypeTree* GetActiveNode() { return m_Current; }

private:
  TypeTree& m_Root;
  // The open field's node; null while no field is open.
  TypeTree* m_Current;
  const UInt8* m_ObjectAddress;
  size_t m_ObjectSize;
  // Taken on entry, before any child is made, which gives pre-order numbers.
  SInt32 m_NextIndex;
};
