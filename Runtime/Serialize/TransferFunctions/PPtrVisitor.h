/*
 * Walks an object's fields through the same transfer routines as the readers and writers, but
 * moves no bytes. Transfer pushes the field's flags, lets SerializeTraits descend into the value
 * and pops them again, so a reference met at any depth reaches the functor with the flags
 * accumulated on the way. Types marked as plain data are dropped at compile time, which prunes
 * whole arrays and maps without visiting an element.
 */
#pragma once
// Archive kind that touches only object references: each instance ID goes to a
// functor with the flags of the fields around it, and may be replaced.

#include <type_traits>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitorFunctor.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class PPtrVisitor : public TransferBase
{
public:
  static constexpr bool kIsReading = false;
  static constexpr bool kIsWriting = false;
  static constexpr bool kIsTypeTreeGenerator = false;
  static constexpr bool kIsPPtrVisitor = true;

  PPtrVisitor(PPtrVisitorFunctor& functor, TransferFlags flags, bool writeBack);

  template<class T>
  void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    // Plain data holds no references.
    if constexpr (!SerializeTraits<T>::kIsPlainData)
    {
      // Push and pop must stay paired around the descent. A field with 0x1 inside one with 0x40
      // shows its references 0x41; after the pop, its siblings see 0x40 again.
      PushFieldFlags(metaFlags);
      SerializeTraits<T>::Transfer(data, *this);
      PopFieldFlags();
    }
  }
  template<class T>
  void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags) { Transfer(data, name, metaFlags); }

  template<class T>
  void TransferBasicData(T&) {}

  template<class Container>
  void TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    typedef typename Container::value_type Element;
    if constexpr (!SerializeTraits<Element>::kIsPlainData)
    {
      PushFieldFlags(metaFlags);
      for (auto& element : data)
        Transfer(element, "data");
      PopFieldFlags();
    }
  }

  template<class Map>
  void TransferSTLStyleMap(Map& data, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    typedef typename Map::key_type Key;
    typedef typename Map::mapped_type Value;
    if constexpr (!SerializeTraits<Key>::kIsPlainData || !SerializeTraits<Value>::kIsPlainData)
    {
      PushFieldFlags(metaFlags);
      for (auto& element : data)
      {
        // Keys are visited on a copy: they cannot change inside the map.
        Key key = element.first;
        // The functor sees the key's ID, but a written-back answer lands in the copy, so the map
        // keeps its old key. The value below is changed in place.
        Transfer(key, "first");
        Transfer(element.second, "second");
      }
      PopFieldFlags();
    }
  }

  template<class Set>
  void TransferSTLStyleSet(Set& data, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    typedef typename Set::key_type Key;
    if constexpr (!SerializeTraits<Key>::kIsPlainData)
    {
      PushFieldFlags(metaFlags);
      for (const auto& element : data)
      {
        // As with map keys, an answer changes this copy and the set's order stays intact.
        Key key = element;
        Transfer(key, "data");
      }
      PopFieldFlags();
    }
  }

  // Hands the ID and the current field flags to the functor; with write-back the
  // answer replaces the ID.
  void TransferPPtrInstanceID(SInt32& instanceID)
  {
    // The functor is called with or without write-back, so it can also serve to collect
    // references.
    SInt32 result = m_Functor.GenerateInstanceID(instanceID, m_CurrentFlags);
    if (m_WriteBack)
      instanceID = result;
  }

  void AlignTo4() {}
  void DeclareVersion(int = 1) {}
  void TransferBlobHeader(SInt32, const char* = nullptr, TransferMetaFlags = kNoTransferFlags) {}
  void TransferBlobBytes(SInt32, const void*) {}

  void PushFieldFlags(TransferMetaFlags flags);
  void PopFieldFlags();
  TransferMetaFlags GetCurrentFieldFlags() const { return m_CurrentFlags; }
  bool IsWriteBack() const { return m_WriteBack; }

private:
  // Held by reference: the functor must outlive the visitor.
  PPtrVisitorFunctor& m_Functor;
  // The top entry equals m_CurrentFlags between calls.
  std::vector<TransferMetaFlags, STLAllocator<TransferMetaFlags> > m_FlagStack;
  TransferMetaFlags m_CurrentFlags;
  bool m_WriteBack;
};
