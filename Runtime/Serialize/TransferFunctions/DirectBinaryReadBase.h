#pragma once
// The streamed reader shared by DirectBinaryRead (native byte order) and
// DirectBinaryReadSwapped (big-endian data): the fields' raw bytes in transfer
// order, padded to 4 where a transfer aligns. Counts read from the data are
// bounded by the bytes that remain before anything is allocated.

#include <string>
#include <type_traits>
#include <vector>
#include "Runtime/Serialize/CachedBlockReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

struct SerializedPPtr;

template<class T> struct IsContiguousContainer : std::false_type {};
template<class T> class dynamic_array;
template<class T> struct IsContiguousContainer<dynamic_array<T> > : std::true_type {};

// The engine's dynamic array: sized without constructing, and able to wrap memory
// it does not own (arrays whose data lives in a resource image).
template<class T> struct IsEngineDynamicArray : std::false_type {};
template<class T> struct IsEngineDynamicArray<dynamic_array<T> > : std::true_type {};

template<class Container>
inline void ResizeForRead(Container& data, size_t count)
{
  if constexpr (IsEngineDynamicArray<Container>::value)
    data.resize_initialized(count);
  else
    data.resize(count);
}
template<class T, class A> struct IsContiguousContainer<std::vector<T, A> > : std::bool_constant<!std::is_same_v<T, bool> > {};
template<class C, class Tr, class A> struct IsContiguousContainer<std::basic_string<C, Tr, A> > : std::true_type {};

// Reverses each Unit-byte word of a block (Unit 2, 4 or 8). Four-byte words, the
// common case, go 16 bytes at a time with shifts and masks that plain SSE2 has.
template<size_t Unit>
inline void SwapWordsInPlace(UInt8* bytes, size_t size)
{
  size_t count = size / Unit;
  if constexpr (Unit == 2)
  {
    for (size_t i = 0; i < count; ++i)
    {
      UInt16 v;
      std::memcpy(&v, bytes + i * 2, 2);
      v = SwapEndianBytes16(v);
      std::memcpy(bytes + i * 2, &v, 2);
    }
  }
  else if constexpr (Unit == 4)
  {
    typedef UInt32 Words __attribute__((vector_size(16)));
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
      Words v;
      std::memcpy(&v, bytes + i * 4, 16);
      v = (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
      std::memcpy(bytes + i * 4, &v, 16);
    }
    for (; i < count; ++i)
    {
      UInt32 v;
      std::memcpy(&v, bytes + i * 4, 4);
      v = SwapEndianBytes32(v);
      std::memcpy(bytes + i * 4, &v, 4);
    }
  }
  else
  {
    for (size_t i = 0; i < count; ++i)
    {
      UInt64 v;
      std::memcpy(&v, bytes + i * 8, 8);
      v = SwapEndianBytes64(v);
      std::memcpy(bytes + i * 8, &v, 8);
    }
  }
}

template<class Derived, bool kSwap>
class DirectBinaryReadBase : public TransferBase
{
public:
  static constexpr bool kIsReading = true;
  static constexpr bool kIsWriting = false;
  static constexpr bool kIsTypeTreeGenerator = false;
  static constexpr bool kIsPPtrVisitor = false;
  static constexpr bool kSwapsBytes = kSwap;

  explicit DirectBinaryReadBase(TransferFlags flags) : TransferBase(flags), m_PendingResourceImage(nullptr) {}

  CachedBlockReader& GetCachedReader() { return m_Cache; }

  template<class T>
  void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, Self()); }
  template<class T>
  void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags) { SerializeTraits<T>::Transfer(data, Self()); }

  template<class T>
  void TransferBasicData(T& data)
  {
    if constexpr (std::is_same_v<T, bool>)
    {
      // A stored byte may hold any value; only 0 and 1 are valid bools.
      UInt8 stored;
      m_Cache.ReadValue(stored);
      data = stored != 0;
    }
    else
    {
      m_Cache.ReadValue(data);
      if constexpr (kSwap && sizeof(T) > 1)
        SwapEndianBytes(data);
    }
  }

  // A plain value of 32-bit words in one read; the swapped kind reverses each word.
  template<class T>
  void TransferWholeValue(T& data)
  {
    static_assert(sizeof(T) % 4 == 0);
    if constexpr (kSwap)
    {
      // Word by word straight from the block into the value, in registers.
      UInt8* out = reinterpret_cast<UInt8*>(&data);
      if (const UInt8* in = m_Cache.TakeInBlock(sizeof(T)))
      {
        for (size_t i = 0; i < sizeof(T); i += 4)
        {
          UInt32 w;
          std::memcpy(&w, in + i, 4);
          w = SwapEndianBytes32(w);
          std::memcpy(out + i, &w, 4);
        }
      }
      else
        m_Cache.ReadSwapped32(out, sizeof(T));
    }
    else
      m_Cache.ReadValue(data);
  }
  // The same, left in stored byte order on both kinds (colour bytes).
  template<class T>
  void TransferWholeValueUnswapped(T& data) { m_Cache.ReadValue(data); }

  void ReadRawBytes(void* data, size_t size) { m_Cache.Read(data, size); }
  void AlignTo4() { m_Cache.AlignTo4(); }
  void DeclareVersion(int = 1) {}

  template<class Container>
  void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags)
  {
    typedef typename Container::value_type Element;
    if (m_PendingResourceImage != nullptr)
    {
      // The data lives in the side file: an engine array points into the loaded
      // image (never freed or grown in place); standard containers keep their content.
      SInt32 count, offset;
      TransferBasicData(count);
      TransferBasicData(offset);
      if constexpr (IsEngineDynamicArray<Container>::value)
      {
        // An offset off the element's alignment cannot be used in place.
        const bool aligned = (UInt32(offset) % alignof(Element)) == 0 &&
                             (m_PendingResourceImage == nullptr || reinterpret_cast<uintptr_t>(m_PendingResourceImage->GetData()) % alignof(Element) == 0);
        void* bytes = count >= 0 && aligned ? GetResourceImageData(UInt32(offset), UInt64(count) * sizeof(Element)) : nullptr;
        if (!aligned)
          ReportMissingResourceImage(m_Cache.GetCacher() != nullptr ? m_Cache.GetCacher()->GetPathName() : EngineString());
        if (bytes != nullptr)
          data = Container(static_cast<Element*>(bytes), size_t(count), data.label());
        else
          data = Container(data.label());   // no data: empty rather than a size without storage
      }
      m_PendingResourceImage = nullptr;
      return;
    }
    SInt32 count;
    TransferBasicData(count);
    if (!CountFits(count, SerializeTraits<Element>::kMinimumStreamSize))
    {
      data.clear();
      return;
    }
    if constexpr (IsContiguousContainer<Container>::value && SerializeTraits<Element>::kIsPlainData &&
                  (!kSwap || SerializeTraits<Element>::kSwapUnit != 0))
    {
      // One block copy; big-endian words are then reversed in place.
      ResizeForRead(data, size_t(count));
      if (count != 0)
      {
        UInt8* bytes = reinterpret_cast<UInt8*>(&data[0]);
        size_t total = size_t(count) * sizeof(Element);
        if constexpr (kSwap && SerializeTraits<Element>::kSwapUnit == 4)
          m_Cache.ReadSwapped32(bytes, total);   // one pass: copy and reverse
        else if constexpr (kSwap && SerializeTraits<Element>::kSwapUnit > 1)
        {
          m_Cache.Read(bytes, total);
          SwapWordsInPlace<SerializeTraits<Element>::kSwapUnit>(bytes, total);
        }
        else
          m_Cache.Read(bytes, total);
        if constexpr (std::is_same_v<Element, bool>)
          NormalizeStoredBools(bytes, total);
      }
    }
    else
    {
      ResizeForRead(data, size_t(count));
      for (auto& element : data)
        Self().Transfer(element, "data");
    }
  }

  template<class Map>
  void TransferSTLStyleMap(Map& data, TransferMetaFlags = kNoTransferFlags)
  {
    typedef std::pair<typename Map::key_type, typename Map::mapped_type> Pair;
    SInt32 count;
    TransferBasicData(count);
    data.clear();
    if (!CountFits(count, SerializeTraits<Pair>::kMinimumStreamSize))
      return;
    for (SInt32 i = 0; i < count; ++i)
    {
      Pair element{};
      Self().Transfer(element, "data");
      data.insert(std::move(element));
    }
  }

  template<class Set>
  void TransferSTLStyleSet(Set& data, TransferMetaFlags = kNoTransferFlags)
  {
    typedef typename Set::key_type Key;
    SInt32 count;
    TransferBasicData(count);
    data.clear();
    if (!CountFits(count, SerializeTraits<Key>::kMinimumStreamSize))
      return;
    for (SInt32 i = 0; i < count; ++i)
    {
      Key element{};
      Self().Transfer(element, "data");
      data.insert(std::move(element));
    }
  }

  // Two words: with kReadWriteFromSerializedFile a (file ID, path ID) pair that
  // the persistent manager turns into an instance ID; otherwise the instance ID
  // and an ignored word.
  void TransferPPtrInstanceID(SInt32& instanceID)
  {
    SInt32 first, second;
    TransferBasicData(first);
    TransferBasicData(second);
    if (IsSerializingForFile())
      instanceID = ConvertSerializedPPtr(first, second);
    else
      instanceID = first;
  }

  // A raw block: the count, checked against what remains (a bad count reads as 0).
  void TransferBlobHeader(SInt32& size, const char* = nullptr, TransferMetaFlags = kNoTransferFlags)
  {
    TransferBasicData(size);
    if (!CountFits(size, 1))
      size = 0;
  }
  void TransferBlobBytes(SInt32 size, void* data)
  {
    if (size <= 0)
      return;
    if (data == nullptr)
      m_Cache.Skip(size_t(size));
    else
      m_Cache.Read(data, size_t(size));
    AlignTo4();
  }

  // Resource images: set by the file reader for native-order reads.
  void SetResourceImageSet(const ResourceImageSet& set) { m_ResourceImages = set; }
  const ResourceImageSet& GetResourceImageSet() const { return m_ResourceImages; }
  // The next array transfer reads (count, offset) into the selected image.
  void SetPendingResourceImage(ResourceImageGroupIndex index) { m_PendingResourceImage = m_ResourceImages.images[index]; }
  bool HasPendingResourceImage() const { return m_PendingResourceImage != nullptr; }
  void ClearPendingResourceImage() { m_PendingResourceImage = nullptr; }

  // Address of byte offset of the pending image; null (and the message) when no
  // image is pending or the range does not lie inside it.
  void* GetResourceImageData(UInt32 offset, UInt64 size)
  {
    ResourceImage* image = m_PendingResourceImage;
    if (image == nullptr || !image->Contains(offset, size))
    {
      ReportMissingResourceImage(m_Cache.GetCacher() != nullptr ? m_Cache.GetCacher()->GetPathName() : EngineString());
      return nullptr;
    }
    return image->GetData() + offset;
  }
  void GetResourceImageReference(UInt32 offset, UInt32 size, ResourceImageReference& out)
  {
    out.offset = offset;
    out.size = size;
    if (m_PendingResourceImage != nullptr)
      out.path = m_PendingResourceImage->GetPath();
    else
      out.path.clear();
  }

  // Whether a count of elements of at least minimumSize bytes each can lie in what
  // remains; an impossible one is reported as a range violation.
  bool CountFits(SInt32 count, size_t minimumSize)
  {
    // Elements of unknown size are taken to need at least a byte each.
    if (minimumSize == 0)
      minimumSize = 1;
    if (count >= 0 && UInt64(count) * UInt64(minimumSize) <= UInt64(m_Cache.GetRemainingBytes()))
      return true;
    m_Cache.ReportImpossibleCount(count < 0 ? ~UInt64(0) : UInt64(count) * UInt64(minimumSize));
    return false;
  }

protected:
  Derived& Self() { return static_cast<Derived&>(*this); }
  // Stored bool bytes read as a block, made 0 or 1 through their bytes.
  static void NormalizeStoredBools(UInt8* bytes, size_t count)
  {
    for (size_t i = 0; i < count; ++i)
      bytes[i] = bytes[i] != 0 ? 1 : 0;
  }
  static SInt32 ConvertSerializedPPtr(SInt32 fileID, SInt32 pathID);
  static void ReportMissingResourceImage(const EngineString& path);

  CachedBlockReader m_Cache;
  ResourceImage* m_PendingResourceImage;
  ResourceImageSet m_ResourceImages;
};
