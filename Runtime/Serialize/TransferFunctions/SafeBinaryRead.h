#pragma once
// Reads data stored under a possibly different layout of its class, guided by the
// stored type tree: each field the running code asks for is found by name among the
// stored children of the enclosing node and read at its stored byte position.
// Missing fields keep their values, stored fields nobody asks for are skipped,
// renamed fields are found under their old names and differing types are
// converted when a conversion is registered for the pair of type names.
//
// Positions are 64-bit and every position and count taken from the data is checked
// against the object's end: damaged data marks the reader corrupt (reported once),
// after which no further field is found.

#include <climits>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/Serialize/CachedBlockReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/StoredLayoutMatches.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadBase.h"
#include "Runtime/Serialize/TransferFunctions/SafeReadFieldPlan.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class SafeBinaryRead;

// Fixed-size subtrees without padding inside are skipped and indexed by their size.
// A negative size other than -1 is damage and walks like a varying one.
inline bool HasFixedStoredSize(const TypeTree& node)
{
  return node.m_ByteSize >= 0 && (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0;
}

// Bytes a stored array element takes at the least: its fixed size, and never
// less than one, so a count of empty elements cannot exceed what remains.
inline UInt64 MinimumElementBytes(const TypeTree& element)
{
  return HasFixedStoredSize(element) && element.m_ByteSize > 0 ? UInt64(element.m_ByteSize) : 1;
}

// Results of SafeBinaryRead::EnterField.
enum
{
  kNotFound = 0,             // absent: keep the value, do not leave
  kMatchesType = 1,          // same type: read it
  kFastPathMatchesType = 2,  // same type and fixed size with no padding: bytes as they are
  kNeedConversion = -1       // another type: convert when a routine exists
};

// A stack whose first entries live inside the reader: reading a typical object
// allocates nothing, and a new reader writes none of them. References stay
// valid only until the next push.
template<class T, size_t kInline>
class SafeReadStack
{
  static_assert(std::is_trivially_destructible_v<T>, "entries are left in place when popped");
public:
  SafeReadStack() : m_Top(nullptr), m_Size(0) {}
  SafeReadStack(const SafeReadStack&) = delete;
  SafeReadStack& operator=(const SafeReadStack&) = delete;

  bool empty() const { return m_Top == nullptr; }
  size_t size() const { return m_Size; }
  T& back() { return *m_Top; }
  const T& back() const { return *m_Top; }
  T& push_back(const T& value)
  {
    T& slot = push_uninitialized();
    slot = value;
    return slot;
  }
  // A slot on top, filled by the caller.
  T& push_uninitialized()
  {
    if (m_Size < kInline)
      m_Top = &m_Inline.items[m_Size];
    else
      m_Top = &m_Overflow.emplace_back();
    ++m_Size;
    return *m_Top;
  }
  void pop_back()
  {
    if (m_Size > kInline)
    {
      m_Overflow.pop_back();
      --m_Size;
      m_Top = m_Size > kInline ? &m_Overflow.back() : &m_Inline.items[kInline - 1];
      return;
    }
    --m_Size;
    m_Top = m_Size != 0 ? m_Top - 1 : nullptr;
  }
  // The top entry, or null when empty.
  T* top() { return m_Top; }

private:
  // Entries are written by push_uninitialized before any read.
  union InlineEntries
  {
    InlineEntries() {}
    T items[kInline];
  };
  T* m_Top;
  InlineEntries m_Inline;
  std::vector<T, STLAllocator<T, kMemSerialization> > m_Overflow;
  size_t m_Size;
};

class SafeBinaryRead : public TransferBase
{
public:
  static constexpr bool kIsReading = true;
  static constexpr bool kIsWriting = false;
  static constexpr bool kIsTypeTreeGenerator = false;
  static constexpr bool kIsPPtrVisitor = false;

  // storedRoot must outlive the reader; basePosition and size locate the object in the cacher.
  SafeBinaryRead(const TypeTree& storedRoot, size_t basePosition, size_t size, TransferFlags flags)
    : TransferBase(flags)
    , m_BasePosition(SInt64(basePosition))
    , m_EndPosition(SInt64(basePosition) + SInt64(size))
    , m_StoredRoot(&storedRoot)
    , m_Corrupt(false)
  {
  }

  CachedBlockReader& GetCachedReader() { return m_Cache; }
  // CachedBlockReader::InitRead over cacher at the base position for size bytes.
  void InitRead(CacheReaderBase& cacher) { m_Cache.InitRead(cacher, size_t(m_BasePosition), size_t(m_EndPosition - m_BasePosition)); }
  size_t EndRead() { return m_Cache.EndRead(); }

  // True once damaged data (a position or count beyond the object's end) was met.
  bool IsCorrupt() const { return m_Corrupt; }
  const TypeTree& GetStoredRoot() const { return *m_StoredRoot; }
  SInt64 GetBasePosition() const { return m_BasePosition; }
  // Set by the file reader for objects with per-instance layouts (may be null).
  void SetStoredLayoutMatches(StoredLayoutMatches* matches) { m_LayoutMatches = matches; }
  StoredLayoutMatches* GetStoredLayoutMatches() const { return m_LayoutMatches; }
  // What earlier objects of the same stored tree found out (may be null): set
  // before the first field, it must have been filled from this reader's stored
  // tree only. See SafeReadFieldPlan for what the field names must keep.
  void SetFieldPlan(SafeReadFieldPlan* plan) { m_Plan = plan; }
  bool SwapsBytes() const { return (m_Flags & kSwapEndianess) != 0; }

  // The texts the array transfer gives its parts; the plan knows them by address.
  static constexpr const char* kArrayText = "Array";
  static constexpr const char* kSizeText = "size";
  static constexpr const char* kSInt32Text = "SInt32";
  static constexpr const char* kDataText = "data";

  // ---- The per-field contract ----
  template<class T>
  void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
  }

  template<class T>
  __attribute__((always_inline)) void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags = kNoTransferFlags)
  {
    // A primitive the plan has seen here before: read at once, with nothing pushed.
    if constexpr (std::is_arithmetic_v<T>)
    {
      if (!TryRunBasicField(data, typeName, name))
        TransferBasicFieldSlow(data, name, typeName);
    }
    else if constexpr (kIsPlainArrayField<T>)
    {
      if (!TryRunPlainArrayField(data, name, typeName))
        TransferFieldEntered(data, name, typeName);
    }
    else
      TransferFieldEntered(data, name, typeName);
  }

  // A primitive field the plan does not place at a known offset.
  template<class T>
  __attribute__((noinline)) void TransferBasicFieldSlow(T& data, const char* name, const char* typeName)
  {
    const TypePosition* top = m_TypePositions.top();
    if (top != nullptr && top->plan != nullptr && (TryPlacedBasicField(data, name, typeName) || TryPlannedBasicField(data, name, typeName)))
      return;
    TransferFieldEntered(data, name, typeName);
  }

  template<class T>
  void TransferFieldEntered(T& data, const char* name, const char* typeName)
  {
    ConversionFunction conversion = nullptr;
    int result = EnterField(name, typeName, &conversion);
    if (result == kNotFound)
      return;
    if (result > 0)
      SerializeTraits<T>::Transfer(data, *this);
    else if (conversion != nullptr)
      conversion(&data, *this);
    LeaveField();
  }

  // A primitive at the current field's stored position; a stored size that is not
  // the primitive's leaves the value alone.
  template<class T>
  void TransferBasicData(T& data)
  {
    const TypePosition& top = m_TypePositions.back();
    if (top.node->m_ByteSize != SInt32(sizeof(T)))
    {
      // A stored leaf of this primitive's type but another size is damage.
      if (top.node->m_Children.empty())
        MarkCorrupt(top.bytePosition, sizeof(T));
      return;
    }
    ReadBasicAt(data, top.bytePosition);
  }

  // One "SInt32" field by name (converted from another integer type when stored so).
  void TransferSInt32Value(SInt32& value, const char* name) { TransferWithTypeString(value, name, kSInt32Text); }

  template<class Container>
  void TransferSTLStyleArray(Container& data, TransferMetaFlags = kNoTransferFlags)
  {
    typedef typename Container::value_type Element;
    SInt32 count = SInt32(data.size());
    if (!EnterArray(kArrayText, kArrayText, count))
      return;
    if (!StoredArrayCountFits(count))
    {
      LeaveArray();
      return;
    }
    ResizeForRead(data, size_t(count));
    if (data.size() != size_t(count))
    {
      // An engine array that cannot grow (its memory is borrowed) stays as it is.
      LeaveArray();
      return;
    }
    if (count != 0)
    {
      const char* elementType = SerializeTraits<Element>::GetTypeString(static_cast<const Element*>(nullptr));
      const char* elementName = kDataText;
      if (TryReadRunElements(data, count, elementName, elementType))
      {
        LeaveArray();
        return;
      }
      int result = EnterField(elementName, elementType, nullptr);
      m_ArrayPositions.back().elementIndex = 0;
      if (result == kFastPathMatchesType)
      {
        ReadFixedSizeElements(data, count);
        LeaveField();
      }
      else
      {
        if (result != kNotFound)
          LeaveField();
        for (auto& element : data)
          Transfer(element, "data");
      }
    }
    LeaveArray();
  }

  template<class Map>
  void TransferSTLStyleMap(Map& data, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    typedef std::pair<typename Map::key_type, typename Map::mapped_type> Pair;
    TransferAssociative<Pair>(data, metaFlags);
  }

  template<class Set>
  void TransferSTLStyleSet(Set& data, TransferMetaFlags metaFlags = kNoTransferFlags)
  {
    TransferAssociative<typename Set::key_type>(data, metaFlags);
  }

  // "m_FileID" and "m_PathID" as "SInt32" fields; with kReadWriteFromSerializedFile
  // the pair becomes an instance ID, otherwise "m_FileID" is the instance ID itself.
  void TransferPPtrInstanceID(SInt32& instanceID);

  // Positions come from the stored tree, so readers need no padding.
  void AlignTo4() {}

  // Outside any field (a misuse) these do nothing and answer false.
  void DeclareVersion(int version = 1)
  {
    if (!m_TypePositions.empty())
      m_TypePositions.back().declaredVersion = version;
  }
  bool IsStoredVersionCurrent() const { return !m_TypePositions.empty() && m_TypePositions.back().node->m_Version == m_TypePositions.back().declaredVersion; }
  bool IsStoredVersion(int version) const { return !m_TypePositions.empty() && m_TypePositions.back().node->m_Version == version; }
  bool IsStoredVersionAtMost(int version) const { return !m_TypePositions.empty() && m_TypePositions.back().node->m_Version <= version; }
  // Renames registered for typeName apply to the fields below the current one. The
  // text must outlive the field.
  void SetCurrentTypeName(const char* typeName)
  {
    if (!m_TypePositions.empty())
    {
      SyncPlace(m_TypePositions.back());
      m_TypePositions.back().currentTypeName = typeName;
    }
  }

  // A raw block "TypelessData": its byte count (0 when absent or impossible), then its bytes.
  void TransferBlobHeader(SInt32& size, const char* name, TransferMetaFlags = kNoTransferFlags);
  void TransferBlobBytes(SInt32 size, void* data);

  // ---- The archive's own operations ----
  // Inline: a call here cost more than taking a planned field (saved registers).
  __attribute__((always_inline)) int EnterField(const char* name, const char* typeName, ConversionFunction* conversion)
  {
    if (m_TypePositions.top() == nullptr)
    {
      if (conversion != nullptr)
        *conversion = nullptr;
      return EnterRoot(name, typeName);
    }
    // The next field of the top's run: pushed at once.
    if (const SafeReadFieldPlan::RunEntry* entry = TakeRunEntry(name, typeName))
    {
      const SafeReadFieldPlan::Match& match = entry->step->matches.front();
      TypePosition& top = m_TypePositions.back();
      SInt64 position;
      if (!m_Corrupt && (match.childNode != nullptr || match.isLeaf) && RunEntryPosition(*entry, top, position))
      {
        TakenRunEntry(*entry, top);
        PushTypePosition(*match.child, typeName, position, match.childNode);
        if (conversion != nullptr)
          *conversion = match.result == kNeedConversion ? match.conversion : nullptr;
        return match.result;
      }
      SyncPlace(top);
    }
    return EnterFieldOutsideRun(name, typeName, conversion);
  }
  __attribute__((noinline)) int EnterFieldOutsideRun(const char* name, const char* typeName, ConversionFunction* conversion)
  {
    // Without a plan: the search.
    if (m_TypePositions.back().plan == nullptr)
      return EnterFieldSlow(name, typeName, conversion);
    // A field the plan places at a known offset: pushed at once.
    if (const SafeReadFieldPlan::Step* step = FindPlacedStep(name, typeName))
    {
      const SafeReadFieldPlan::Match& match = step->matches.front();
      if (!m_Corrupt && (match.childNode != nullptr || match.isLeaf))
      {
        const SInt64 position = StepPastPlacedChild(*step);
        PushTypePosition(*match.child, typeName, position, match.childNode);
        if (conversion != nullptr)
          *conversion = match.result == kNeedConversion ? match.conversion : nullptr;
        return match.result;
      }
    }
    return EnterFieldUnplaced(name, typeName, conversion);
  }
  void LeaveField()
  {
    if (!m_TypePositions.empty())
      m_TypePositions.pop_back();
  }
  // False only when the field is absent (or stored as no array); count keeps the
  // caller's value when the stored array has no "size".
  __attribute__((always_inline)) bool EnterArray(const char* name, const char* typeName, SInt32& count)
  {
    if (EnterField(name, typeName, nullptr) == kNotFound)
      return false;
    if (!m_TypePositions.back().node->m_IsArray)
    {
      // Stored as something that is no array: nothing to read it as.
      LeaveField();
      return false;
    }
    TransferSInt32Value(count, kSizeText);
    m_ArrayPositions.push_back(ArrayPosition{0, -1, INT_MAX});
    return true;
  }
  void LeaveArray()
  {
    if (!m_ArrayPositions.empty())
      m_ArrayPositions.pop_back();
    LeaveField();
  }

  // The stored node of the current field and its absolute byte position.
  const TypeTree& GetActiveOldTypeTree() const { return *m_TypePositions.back().node; }
  SInt64 GetActiveBytePosition() const { return m_TypePositions.back().bytePosition; }
  // Reads the current field's stored primitive of size bytes (swapped when the data is
  // big-endian). False, leaving out alone, when the stored node is not of that size
  // or lies outside the object.
  bool ReadStoredPrimitive(void* out, size_t size);
  // Whether count elements of the array just entered can lie in what remains; an
  // impossible count marks the reader corrupt.
  bool StoredArrayCountFits(SInt32 count)
  {
    if (m_Corrupt)
      return false;
    const TypePosition& array = m_TypePositions.back();
    // The elements follow the 4-byte count.
    SInt64 remaining = m_EndPosition - (array.bytePosition + 4);
    if (remaining < 0)
      remaining = 0;
    UInt64 needed = UInt64(count < 0 ? 0 : count);
    const TypeTree& node = *array.node;
    if (node.m_Children.size() >= 2)
      needed *= MinimumElementBytes(node.m_Children.back());
    if (count >= 0 && needed <= UInt64(remaining))
      return true;
    MarkCorrupt(array.bytePosition + 4, count < 0 ? UInt64(1) << 62 : needed);
    return false;
  }

private:
  struct TypePosition
  {
    const TypeTree* node;
    const char* currentTypeName;
    SInt64 bytePosition;
    int declaredVersion;
    SInt64 cachedChildPosition;
    TypeTree::const_iterator cachedChild;
    SInt32 cachedChildIndex;
    UInt32 nextStep;                  // where in plan the next field is looked for first
    SafeReadFieldPlan::Node* plan;    // the fields asked for under node; null without a plan
    // Taking plan's run: the entry the next field is tried as. While set, the
    // place above (nextStep, cachedChild...) is the one the entry before it
    // leaves, written out by SyncPlace before anything else reads it.
    const SafeReadFieldPlan::RunEntry* runCursor;
  };
  struct ArrayPosition
  {
    SInt32 elementIndex;
    SInt64 cachedElementPosition;
    SInt32 cachedElementIndex;
  };

  void PushTypePosition(const TypeTree& node, const char* typeName, SInt64 position, SafeReadFieldPlan::Node* plan)
  {
    TypePosition& pushed = m_TypePositions.push_uninitialized();
    pushed.node = &node;
    pushed.currentTypeName = typeName;
    pushed.bytePosition = position;
    pushed.declaredVersion = 1;
    pushed.cachedChildPosition = position;
    pushed.cachedChild = node.m_Children.begin();
    pushed.cachedChildIndex = 0;
    pushed.plan = plan;
    pushed.nextStep = 0;
    pushed.runCursor = RunStartFor(plan, typeName, position);
  }
  // The run a frame on plan starts with, when its offsets hold there.
  static const SafeReadFieldPlan::RunEntry* RunStartFor(const SafeReadFieldPlan::Node* plan, const char* typeName, SInt64 position)
  {
    if (plan == nullptr || plan->runParentTypeName != typeName || (position & plan->runAlignMask) != 0)
      return nullptr;
    return plan->runStart;
  }
  // Writes out the place a frame taking its run is at, and leaves the run.
  static void SyncPlace(TypePosition& frame)
  {
    const SafeReadFieldPlan::RunEntry* cursor = frame.runCursor;
    if (cursor == nullptr)
      return;
    frame.runCursor = nullptr;
    const size_t taken = size_t(cursor - frame.plan->runStart);
    if (taken == 0)
      return;
    // The run follows the steps one to one up to an array's elements, whose
    // step stays the one to try next.
    const SafeReadFieldPlan::Step& last = *cursor[-1].step;
    frame.nextStep = UInt32(cursor[-1].elementSize != 0 ? taken - 1 : taken);
    frame.cachedChild = last.placeChild;
    frame.cachedChildIndex = last.placeIndex;
    frame.cachedChildPosition = frame.bytePosition + last.placeOffset;
  }
  // Where a run entry's field lies under top; false for an element outside any array.
  bool RunEntryPosition(const SafeReadFieldPlan::RunEntry& entry, const TypePosition& top, SInt64& position)
  {
    position = top.bytePosition + entry.offset;
    if (entry.elementSize == 0)
      return true;
    if (m_ArrayPositions.empty())
      return false;
    position += SInt64(m_ArrayPositions.back().elementIndex) * SInt64(entry.elementSize);
    return true;
  }
  void TakenRunEntry(const SafeReadFieldPlan::RunEntry& entry, TypePosition& top)
  {
    top.runCursor = entry.next;
    if (entry.elementSize != 0)
      ++m_ArrayPositions.back().elementIndex;
  }
  // The top's run entry when it is for these texts; otherwise the top leaves its run.
  const SafeReadFieldPlan::RunEntry* TakeRunEntry(const char* name, const char* typeName)
  {
    TypePosition* top = m_TypePositions.top();
    if (top == nullptr || top->runCursor == nullptr)
      return nullptr;
    const SafeReadFieldPlan::RunEntry* entry = top->runCursor;
    if (entry->name == name && entry->typeName == typeName)
    {
#if ENGINE_SAFE_READ_PLAN_CHECKS
      CheckPlannedTexts(*entry->step, name, typeName);
#endif
      return entry;
    }
    SyncPlace(*top);
    return nullptr;
  }
  int EnterFieldUnplaced(const char* name, const char* typeName, ConversionFunction* conversion);
  int EnterFieldSlow(const char* name, const char* typeName, ConversionFunction* conversion);
  int EnterRoot(const char* name, const char* typeName);
  void RecordStep(SafeReadFieldPlan::Node& node, const TypeTree& storedParent, const char* name, const char* typeName, const char* parentTypeName);
  int EnterPlannedField(TypePosition& parent, SafeReadFieldPlan::Step& step, ConversionFunction* conversion);
  // Fills node's plain array shape anew from the plan as it is now.
  void MakePlainArray(SafeReadFieldPlan::Node& node);
  // Moves parent's place past child and pushes it; false when an array element cannot be located.
  bool EnterChild(TypePosition& parent, TypeTree::const_iterator child, SInt32 childIndex, SInt64 position, const char* typeName, SafeReadFieldPlan::Node* plan);
  // The position just past node's stored data, starting at position.
  SInt64 WalkNodeSize(const TypeTree& node, SInt64 position);
  SInt64 ElementPosition(const TypeTree& element, SInt64 dataPosition);
  // The bytes of the object in the current block, copied from without a call: the
  // address of [position, position + size) there, or null.
  UInt8* WindowBytes(SInt64 position, size_t size) const
  {
    const UInt64 offset = UInt64(position - m_WindowStart);
    return offset <= m_WindowSize && size <= m_WindowSize - offset ? m_WindowBytes + offset : nullptr;
  }
  // The window anew from the block the cache holds (none once the data is damaged).
  void RefreshWindow();

  bool ReadAt(SInt64 position, void* data, size_t size)
  {
    if (UInt8* bytes = WindowBytes(position, size))
    {
      if (size != 0)
        std::memcpy(data, bytes, size);
      m_Cache.SetCursorInBlock(bytes + size);
      return true;
    }
    return ReadAtSlow(position, data, size);
  }
  bool ReadAtSlow(SInt64 position, void* data, size_t size);
  SInt32 ReadCountAt(SInt64 position);
  void MarkCorrupt(SInt64 position, UInt64 bytes);

  template<class T>
  void ReadBasicAt(T& data, SInt64 position)
  {
    typedef std::conditional_t<std::is_same_v<T, bool>, UInt8, T> Stored;
    Stored value;
    // Inside the object and the current block: a fixed-size copy.
    if (UInt8* bytes = WindowBytes(position, sizeof(T)))
    {
      std::memcpy(&value, bytes, sizeof(T));
      m_Cache.SetCursorInBlock(bytes + sizeof(T));
    }
    else if (!ReadAtSlow(position, &value, sizeof(T)))
      return;
    if constexpr (sizeof(T) > 1)
    {
      if (SwapsBytes())
        SwapEndianBytes(value);
    }
    if constexpr (std::is_same_v<T, bool>)
      data = value != 0;
    else
      data = value;
  }

  // The plan's next step under the top node when it is for these texts and its
  // field is a stored child at or after the reader's place with only plainly
  // sized siblings between (no array element): the match and the child's
  // position. Null, changing nothing, otherwise.
  const SafeReadFieldPlan::Match* FindPlannedChild(const char* name, const char* typeName, SInt64& position)
  {
    if (m_TypePositions.empty() || m_Corrupt)
      return nullptr;
    TypePosition& parent = m_TypePositions.back();
    SafeReadFieldPlan::Node* plan = parent.plan;
    if (plan == nullptr || parent.nextStep >= plan->steps.size())
      return nullptr;
    const SafeReadFieldPlan::Step& step = plan->steps[parent.nextStep];
    if (step.name != name || step.typeName != typeName || step.parentTypeName != parent.currentTypeName || step.matches.empty())
      return nullptr;
    // The first child of the name at or after the place is the one the search finds.
    const SafeReadFieldPlan::Match& match = step.matches.front();
    if (match.childIndex < parent.cachedChildIndex)
      return nullptr;
    // An array's elements: only those of a fixed size, which are indexed directly.
    if (parent.node->m_IsArray && match.childIndex != 0 && (m_ArrayPositions.empty() || !match.fixedSize))
      return nullptr;
    position = parent.cachedChildPosition;
    TypeTree::const_iterator sibling = parent.cachedChild;
    for (SInt32 index = parent.cachedChildIndex; index < match.childIndex; ++index, ++sibling)
    {
      // As WalkNodeSize steps over a node of fixed size.
      if (sibling->m_ByteSize < 0 || (sibling->m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        return nullptr;
      position += sibling->m_ByteSize;
      if ((sibling->m_MetaFlag & kAlignBytesFlag) != 0)
        position = (position + 3) & ~SInt64(3);
    }
#if ENGINE_SAFE_READ_PLAN_CHECKS
    CheckPlannedTexts(step, name, typeName);
#endif
    return &match;
  }

  // Moves the top's place past the planned child at position, as EnterField does,
  // and answers where the field lies (an array element: the current one).
  SInt64 StepPastPlannedChild(const SafeReadFieldPlan::Match& match, SInt64 position)
  {
    TypePosition& parent = m_TypePositions.back();
    ++parent.nextStep;
    if (!parent.node->m_IsArray && match.fixedSize)
    {
      parent.cachedChild = std::next(match.child);
      parent.cachedChildIndex = match.childIndex + 1;
      parent.cachedChildPosition = position + match.byteSize;
      return position;
    }
    parent.cachedChild = match.child;
    parent.cachedChildIndex = match.childIndex;
    parent.cachedChildPosition = position;
    if (parent.node->m_IsArray && match.childIndex != 0)
    {
      ArrayPosition& array = m_ArrayPositions.back();
      position += SInt64(array.elementIndex) * SInt64(match.byteSize);
      ++array.elementIndex;
    }
    return position;
  }

  // The plan's next step under the top node when it is for these texts and places
  // its field at a known offset from the node's start, at or after the reader's
  // place: what FindPlannedChild answers, without the walk over the children
  // before it. Null, changing nothing, otherwise (and once the data is damaged).
  const SafeReadFieldPlan::Step* FindPlacedStep(const char* name, const char* typeName)
  {
    const TypePosition* parent = m_TypePositions.top();
    if (parent == nullptr || parent->plan == nullptr)
      return nullptr;
    const SafeReadFieldPlan::Node* plan = parent->plan;
    const SafeReadFieldPlan::Step* step = plan->steps.data() + parent->nextStep;
    if (step >= plan->steps.data() + plan->steps.size())
      return nullptr;
    if (step->name != name || step->typeName != typeName || step->parentTypeName != parent->currentTypeName)
      return nullptr;
    // placedIndex is -1 for a field at no known offset.
    if (step->placedIndex < parent->cachedChildIndex || (parent->bytePosition & step->alignMask) != 0)
      return nullptr;
    if (step->elementSize != 0 && m_ArrayPositions.empty())
      return nullptr;
#if ENGINE_SAFE_READ_PLAN_CHECKS
    CheckPlannedTexts(*step, name, typeName);
#endif
    return step;
  }

  // Where the placed step's field lies (an array element: the current one).
  SInt64 PlacedPosition(const SafeReadFieldPlan::Step& step)
  {
    SInt64 position = m_TypePositions.back().bytePosition + step.offset;
    if (step.elementSize != 0)
      position += SInt64(m_ArrayPositions.back().elementIndex) * SInt64(step.elementSize);
    return position;
  }

  // Moves the top's place past the placed step's field, as StepPastPlannedChild
  // does, and answers where the field lies.
  SInt64 StepPastPlacedChild(const SafeReadFieldPlan::Step& step)
  {
    const SInt64 position = PlacedPosition(step);
    TypePosition& parent = m_TypePositions.back();
    // The next element is found as the same step.
    if (step.elementSize == 0)
      ++parent.nextStep;
    parent.cachedChild = step.placeChild;
    parent.cachedChildIndex = step.placeIndex;
    parent.cachedChildPosition = parent.bytePosition + step.placeOffset;
    if (step.elementSize != 0)
      ++m_ArrayPositions.back().elementIndex;
    return position;
  }

  // A primitive that is the top's next run entry, its bytes in the window: copied
  // at once. Otherwise false, with the top's place written out.
  template<class T>
  bool TryRunBasicField(T& data, const char* typeName, const char* name)
  {
    const SafeReadFieldPlan::RunEntry* entry = TakeRunEntry(name, typeName);
    if (entry == nullptr)
      return false;
    TypePosition& top = m_TypePositions.back();
    SInt64 position;
    UInt8* bytes = entry->basicSize == SInt32(sizeof(T)) && RunEntryPosition(*entry, top, position) ? WindowBytes(position, sizeof(T)) : nullptr;
    if (bytes == nullptr)
      return ReadRunBasicFieldOutsideWindow(data, *entry, top);
    TakenRunEntry(*entry, top);
    CopyBasic(data, bytes);
    return true;
  }

  // A run entry's primitive whose bytes lie outside the window (an object across
  // blocks): read where and as the planned field's read would, staying on the
  // run, so the fields after it stay on it too. False, with the top's place
  // written out, for what the run does not place.
  template<class T>
  __attribute__((noinline)) bool ReadRunBasicFieldOutsideWindow(T& data, const SafeReadFieldPlan::RunEntry& entry, TypePosition& top)
  {
    if (entry.basicSize != SInt32(sizeof(T)) || entry.elementSize != 0 || m_Corrupt)
    {
      SyncPlace(top);
      return false;
    }
    TakenRunEntry(entry, top);
    ReadBasicAt(data, top.bytePosition + entry.offset);
    return true;
  }

  template<class T>
  void CopyBasic(T& data, UInt8* bytes)
  {
    typedef std::conditional_t<std::is_same_v<T, bool>, UInt8, T> Stored;
    Stored value;
    std::memcpy(&value, bytes, sizeof(T));
    m_Cache.SetCursorInBlock(bytes + sizeof(T));
    if constexpr (sizeof(T) > 1)
    {
      if (SwapsBytes())
        SwapEndianBytes(value);
    }
    if constexpr (std::is_same_v<T, bool>)
      data = value != 0;
    else
      data = value;
  }

  // What TryPlannedBasicField does for a field the plan places at a known offset
  // and a primitive of T's size, when its bytes lie in the window.
  template<class T>
  bool TryPlacedBasicField(T& data, const char* name, const char* typeName)
  {
    const SafeReadFieldPlan::Step* step = FindPlacedStep(name, typeName);
    if (step == nullptr || step->basicSize != SInt32(sizeof(T)))
      return false;
    UInt8* bytes = WindowBytes(PlacedPosition(*step), sizeof(T));
    if (bytes == nullptr)
      return false;
    StepPastPlacedChild(*step);
    CopyBasic(data, bytes);
    return true;
  }

  // EnterField for a field the plan finds as above and whose own fields it has room for.
  bool TryEnterPlannedField(const char* name, const char* typeName, ConversionFunction* conversion, int& result)
  {
    SInt64 position;
    const SafeReadFieldPlan::Match* match = FindPlannedChild(name, typeName, position);
    if (match == nullptr || (match->childNode == nullptr && !match->child->m_Children.empty()))
      return false;
    position = StepPastPlannedChild(*match, position);
    PushTypePosition(*match->child, typeName, position, match->childNode);
    if (conversion != nullptr)
      *conversion = match->result == kNeedConversion ? match->conversion : nullptr;
    result = match->result;
    return true;
  }

  // What EnterField, TransferBasicData and LeaveField do for a primitive the plan
  // finds as above, stored as the same type and size. False, changing nothing, otherwise.
  template<class T>
  bool TryPlannedBasicField(T& data, const char* name, const char* typeName)
  {
    SInt64 position;
    const SafeReadFieldPlan::Match* match = FindPlannedChild(name, typeName, position);
    if (match == nullptr || match->result <= 0 || match->byteSize != SInt32(sizeof(T)))
      return false;
    position = StepPastPlannedChild(*match, position);
    ReadBasicAt(data, position);
    return true;
  }
  void CheckPlannedTexts(const SafeReadFieldPlan::Step& step, const char* name, const char* typeName);

  // Stored primitives copied as one block: a contiguous container of plain
  // elements with a unit to reverse big-endian words by (bool is no such element).
  template<class Container>
  static constexpr bool kReadsElementsAsBlock = IsContiguousContainer<Container>::value && SerializeTraits<typename Container::value_type>::kIsPlainData &&
                                                !std::is_same_v<typename Container::value_type, bool> && SerializeTraits<typename Container::value_type>::kSwapUnit != 0;

  // The count elements from dataPosition in one copy; big-endian words are reversed in place.
  template<class Container>
  void ReadElementBlock(Container& data, SInt32 count, SInt64 dataPosition)
  {
    typedef typename Container::value_type Element;
    constexpr size_t kSwapUnit = SerializeTraits<Element>::kSwapUnit;
    UInt8* bytes = reinterpret_cast<UInt8*>(&data[0]);
    const size_t total = size_t(count) * sizeof(Element);
    if constexpr (kSwapUnit > 1)
    {
      if (ReadAt(dataPosition, bytes, total) && SwapsBytes())
        SwapWordsInPlace<kSwapUnit>(bytes, total);
    }
    else
      ReadAt(dataPosition, bytes, total);
    m_ArrayPositions.back().elementIndex = count;
  }

  // The elements of the array just entered when they are the top's next run entry
  // and stored as the same primitives: read as EnterField, ReadFixedSizeElements
  // and LeaveField would, without a frame. False, changing nothing, otherwise.
  template<class Container>
  bool TryReadRunElements(Container& data, SInt32 count, const char* elementName, const char* elementType)
  {
    typedef typename Container::value_type Element;
    if constexpr (kReadsElementsAsBlock<Container>)
    {
      const TypePosition* top = m_TypePositions.top();
      if (top == nullptr || top->runCursor == nullptr || m_Corrupt)
        return false;
      const SafeReadFieldPlan::RunEntry& entry = *top->runCursor;
      if (entry.name != elementName || entry.typeName != elementType || entry.elementSize != SInt32(sizeof(Element)))
        return false;
      const SafeReadFieldPlan::Match& match = entry.step->matches.front();
      if (match.result != kFastPathMatchesType || !match.isLeaf || match.byteSize != SInt32(sizeof(Element)))
        return false;
#if ENGINE_SAFE_READ_PLAN_CHECKS
      CheckPlannedTexts(*entry.step, elementName, elementType);
#endif
      // The first element: the array's element index is still 0.
      const SInt64 position = top->bytePosition + entry.offset;
      m_TypePositions.back().runCursor = entry.next;
      ReadElementBlock(data, count, position);
      return true;
    }
    else
      return false;
  }

  // Strings and vectors of plain elements: their transfer is their array alone.
  template<class T> struct IsPlainArrayField : std::false_type {};
  template<class Traits, class Allocator> struct IsPlainArrayField<std::basic_string<char, Traits, Allocator> > : std::true_type {};
  template<class Element, class Allocator>
  struct IsPlainArrayField<std::vector<Element, Allocator> > : std::bool_constant<kReadsElementsAsBlock<std::vector<Element, Allocator> > > {};
  template<class T>
  static constexpr bool kIsPlainArrayField = IsPlainArrayField<T>::value;

  // A string or plain vector that is the top's next run entry, whose array, count
  // and elements the plan has placed with the same types: the count checked as
  // StoredArrayCountFits does and the elements copied into data in one step, as
  // EnterField, TransferSTLStyleArray and LeaveField would, with no frame pushed.
  // False, changing nothing, otherwise (the full path then reads or reports it).
  template<class Container>
  bool TryRunPlainArrayField(Container& data, const char* name, const char* typeName)
  {
    typedef typename Container::value_type Element;
    TypePosition* top = m_TypePositions.top();
    if (top == nullptr || top->runCursor == nullptr || m_Corrupt || SwapsBytes() || m_Plan == nullptr)
      return false;
    const SafeReadFieldPlan::RunEntry& field = *top->runCursor;
    if (field.name != name || field.typeName != typeName || field.elementSize != 0)
      return false;
    const SafeReadFieldPlan::Match& fieldMatch = field.step->matches.front();
    SafeReadFieldPlan::Node* node = fieldMatch.childNode;
    if (fieldMatch.result <= 0 || node == nullptr)
      return false;
    if (node->plainArray.edits != m_Plan->GetEdits())
      MakePlainArray(*node);
    const SafeReadFieldPlan::PlainArray& shape = node->plainArray;
    const SInt64 fieldPosition = top->bytePosition + field.offset;
    if (!shape.usable || shape.parentTypeName != typeName || (fieldPosition & shape.alignMask) != 0)
      return false;
    UInt8* countBytes = WindowBytes(fieldPosition + shape.countOffset, 4);
    if (countBytes == nullptr)
      return false;
    SInt32 count;
    std::memcpy(&count, countBytes, 4);
    UInt8* end = countBytes + 4;
    UInt8* elementBytes = nullptr;
    if (count != 0)
    {
      // StoredArrayCountFits' bound; an impossible count is reported by the full path.
      SInt64 remaining = m_EndPosition - (fieldPosition + shape.arrayOffset + 4);
      if (remaining < 0)
        remaining = 0;
      if (count < 0 || UInt64(count) * shape.minimumElementBytes > UInt64(remaining))
        return false;
      const char* elementType = SerializeTraits<Element>::GetTypeString(static_cast<const Element*>(nullptr));
      if (shape.elementTypeName != elementType || shape.elementSize != SInt32(sizeof(Element)))
        return false;
      const size_t total = size_t(count) * sizeof(Element);
      elementBytes = WindowBytes(fieldPosition + shape.elementsOffset, total);
      if (elementBytes == nullptr)
        return false;
#if ENGINE_SAFE_READ_PLAN_CHECKS
      CheckPlannedTexts(*shape.elementsStep, kDataText, elementType);
#endif
      end = elementBytes + total;
    }
#if ENGINE_SAFE_READ_PLAN_CHECKS
    CheckPlannedTexts(*field.step, name, typeName);
    CheckPlannedTexts(*shape.arrayStep, kArrayText, kArrayText);
    CheckPlannedTexts(*shape.sizeStep, kSizeText, kSInt32Text);
#endif
    top->runCursor = field.next;
    if constexpr (requires { data.append(static_cast<const char*>(nullptr), size_t(0)); })
    {
      // Appended to the emptied string: sized and copied once, no fill.
      data.clear();
      data.append(reinterpret_cast<const char*>(elementBytes), size_t(count));
    }
    else
    {
      data.resize(size_t(count));
      if (count != 0)
        std::memcpy(&data[0], elementBytes, size_t(count) * sizeof(Element));
    }
    m_Cache.SetCursorInBlock(end);
    return true;
  }

  // Elements of a fixed-size stored type equal to the current one: indexed directly.
  template<class Container>
  void ReadFixedSizeElements(Container& data, SInt32 count)
  {
    typedef typename Container::value_type Element;
    TypePosition& element = m_TypePositions.back();
    const SInt64 dataPosition = element.bytePosition;
    const SInt64 elementSize = element.node->m_ByteSize;
    // One block copy of stored primitives.
    // Composite value types go element by element, field by field.
    if constexpr (kReadsElementsAsBlock<Container>)
    {
      if (elementSize == SInt64(sizeof(Element)) && element.node->m_Children.empty())
      {
        ReadElementBlock(data, count, dataPosition);
        return;
      }
    }
    SInt32 index = 0;
    for (auto& value : data)
    {
      // Fetched anew: the element's own transfer pushes and pops.
      TypePosition& top = m_TypePositions.back();
      top.bytePosition = top.cachedChildPosition = dataPosition + SInt64(index) * elementSize;
      top.cachedChild = top.node->m_Children.begin();
      top.cachedChildIndex = 0;
      top.nextStep = 0;
      top.runCursor = RunStartFor(top.plan, top.currentTypeName, top.bytePosition);
      ++index;
      m_ArrayPositions.back().elementIndex = index;
      SerializeTraits<Element>::Transfer(value, *this);
    }
  }

  // Maps and sets: the elements are read in order and replace the content.
  template<class Element, class Associative>
  void TransferAssociative(Associative& data, TransferMetaFlags metaFlags)
  {
    std::vector<Element, STLAllocator<Element, kMemSerialization> > elements;
    SInt32 count = SInt32(data.size());
    if (!EnterArray("Array", "Array", count))
      return;
    if (!StoredArrayCountFits(count))
    {
      LeaveArray();
      return;
    }
    elements.resize(size_t(count));
    m_ArrayPositions.back().elementIndex = 0;
    for (auto& element : elements)
      Transfer(element, "data", metaFlags);
    LeaveArray();
    data.clear();
    for (auto& element : elements)
      data.insert(std::move(element));
  }

  CachedBlockReader m_Cache;
  SInt64 m_BasePosition;
  SInt64 m_EndPosition;
  const TypeTree* m_StoredRoot;
  SafeReadStack<TypePosition, 16> m_TypePositions;
  SafeReadStack<ArrayPosition, 8> m_ArrayPositions;
  StoredLayoutMatches* m_LayoutMatches = nullptr;
  SafeReadFieldPlan* m_Plan = nullptr;
  // The object's bytes in the current block: from source position m_WindowStart,
  // m_WindowSize of them at m_WindowBytes (none when the data is damaged).
  SInt64 m_WindowStart = 0;
  UInt8* m_WindowBytes = nullptr;
  UInt64 m_WindowSize = 0;
  bool m_Corrupt;
};

// ---- Registries, filled once at start-up and read without locks afterwards ----

// A stored type name accepted as the current type name typeName.
void RegisterTypeAlias(const char* storedTypeName, const char* currentTypeName);
// The routine that reads a stored storedTypeName into a current currentTypeName.
void RegisterConversion(const char* storedTypeName, const char* currentTypeName, ConversionFunction conversion);
// Fields of className now named currentName may be stored as oldName.
void RegisterFieldRename(const char* className, const char* oldName, const char* currentName);

ConversionFunction FindConversion(const char* storedTypeName, const char* currentTypeName);
bool IsTypeAliasOf(const char* storedTypeName, const char* currentTypeName);
// Number of registered conversions (123 once the built-in set is in).
size_t GetRegisteredConversionCount();

// The built-in aliases and numeric conversions, and the known field renames of the
// engine's classes; the persistent manager's construction calls it. Later calls do nothing.
void RegisterSafeBinaryReadConversions();
