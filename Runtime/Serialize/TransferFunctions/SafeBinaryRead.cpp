/*
 * Reads objects whose stored layout may differ from the current one: each requested field is
 * looked up by name in the stored type tree, then its type is compared. Entering a field pushes a
 * type position holding the stored node, its byte position and the child where the next search
 * resumes. Skipped fields are measured from the tree and, for arrays, from counts in the data.
 * Lookups are recorded in a field plan so that repeated requests avoid the compares. Aliases,
 * conversions and renames come from one registry, filled before reading starts. Once data proves
 * damaged, the corrupt flag stays set and further lookups below the root find nothing.
 */
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeReadFieldPlan.h"

#include <map>
#include <string_view>
#include "Runtime/BaseClasses/FieldRenameTable.h"
#include "Runtime/Serialize/SerializedPPtrConversion.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

namespace
{
  // Most names that differ differ in their first byte; the rest goes to the
  // library's word-wise compare.
  inline bool NameIs(const EngineString& name, const char* text)
  {
    const char* stored = name.c_str();
    if (stored[0] != text[0])
      return false;
    // Two empty names are equal, and the test for the terminator keeps the compare from starting
    // one byte past it.
    return stored[0] == '\0' || std::strcmp(stored + 1, text + 1) == 0;
  }

  typedef std::pair<std::string_view, std::string_view> NamePair;

  // Byte-wise order over pairs of names; lookups take views and allocate nothing.
  struct NamePairLess
  {
    typedef void is_transparent;
    // A template, because the map compares its EngineString keys with each other and with pairs of
    // views.
    template<class A, class B>
    bool operator()(const A& a, const B& b) const
    {
      int first = std::string_view(a.first).compare(std::string_view(b.first));
      if (first != 0)
        return first < 0;
      return std::string_view(a.second).compare(std::string_view(b.second)) < 0;
    }
  };

  typedef std::pair<EngineString, EngineString> NameKey;
  typedef std::vector<EngineString, STLAllocator<EngineString, kMemSerialization> > NameList;

  // Conversions and aliases are keyed with the stored name first, renames with the class name
  // first. A pair given in the wrong order simply finds nothing.
  struct SafeReadRegistry
  {
    std::map<NameKey, ConversionFunction, NamePairLess, STLAllocator<std::pair<const NameKey, ConversionFunction>, kMemSerialization> > conversions;
    // (stored, current) pairs; a set keyed like the conversions answers "is alias of" directly.
    std::map<NameKey, int, NamePairLess, STLAllocator<std::pair<const NameKey, int>, kMemSerialization> > aliases;
    // (class, current field) to its old names.
    std::map<NameKey, NameList, NamePairLess, STLAllocator<std::pair<const NameKey, NameList>, kMemSerialization> > renames;
    bool builtinsRegistered = false;
    // Counts registrations: field plans filled before one are emptied.
    UInt32 generation = 0;
  };

  SafeReadRegistry& GetRegistry()
  {
    // Filled at start-up, read without locks afterwards, its nodes freed at exit.
    static SafeReadRegistry registry;
    return registry;
  }

  // Made empty at start-up; its destructor then frees the nodes at exit in that place.
  bool InitializeSafeReadRegistry()
  {
    GetRegistry();
    return true;
  }
  REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(SafeReadRegistry, kRuntimeInitializeSafeRead, InitializeSafeReadRegistry, nullptr);

  const NameList* FindFieldRenames(const char* className, const char* currentName)
  {
    SafeReadRegistry& registry = GetRegistry();
    // The null test must come before the lookup, since a string view cannot be built from a null
    // pointer.
    if (registry.renames.empty() || className == nullptr)
      return nullptr;
    auto it = registry.renames.find(NamePair(className, currentName));
    return it != registry.renames.end() ? &it->second : nullptr;
  }

  inline bool IsOldNameOf(const EngineString& storedName, const char* name, const NameList* oldNames)
  {
    if (NameIs(storedName, name))
      return true;
    if (oldNames != nullptr)
      for (const EngineString& old : *oldNames)
        if (old == storedName)
          return true;
    return false;
  }
}


namespace
{
  // Decides how a stored child can serve a requested type. Equal names, a registered alias, or any
  // stored "PPtr<" for a requested "PPtr<$" count as the same type; a fixed stored size then
  // selects the fast path. Otherwise the result is kNeedConversion, and a null conversion beside
  // it means that none is registered.
  int MatchResult(const TypeTree& child, const char* typeName, ConversionFunction* conversion)
  {
    const EngineString& storedType = child.m_Type;
    bool sameType = NameIs(storedType, typeName) || IsTypeAliasOf(storedType.c_str(), typeName) ||
                    (std::strncmp(typeName, "PPtr<$", 6) == 0 && std::strncmp(storedType.c_str(), "PPtr<", 5) == 0);
    *conversion = nullptr;
    if (sameType)
      return HasFixedStoredSize(child) ? kFastPathMatchesType : kMatchesType;
    *conversion = FindConversion(storedType.c_str(), typeName);
    return kNeedConversion;
  }
}

// Records the outcome of one field request, so that EnterPlannedField can replay it without
// comparing names. A field with no matching child is recorded too, with fromStart left at -1. If
// the node has no room, nothing is recorded and the caller falls back to the search.
void SafeBinaryRead::RecordStep(SafeReadFieldPlan::Node& node, const TypeTree& storedParent, const char* name, const char* typeName, const char* parentTypeName)
{
  if (!SafeReadFieldPlan::HasRoomForStep(node))
    return;
  SafeReadFieldPlan::Step step;
  // The plan keeps these pointers and compares addresses, so the texts must stay in place, as
  // string literals do.
  step.name = name;
  step.typeName = typeName;
  step.parentTypeName = parentTypeName;
  step.fromStart = -1;
#if ENGINE_SAFE_READ_PLAN_CHECKS
  step.nameText = name;
  step.typeNameText = typeName;
#endif
  // Every child the forward search could stop at, and the one the search from the start finds.
  const NameList* oldNames = FindFieldRenames(parentTypeName, name);
  SInt32 index = 0;
  for (TypeTree::const_iterator child = storedParent.m_Children.begin(); child != storedParent.m_Children.end(); ++child, ++index)
  {
    const bool byName = NameIs(child->m_Name, name);
    const bool first = step.fromStart == -1 && (byName || IsOldNameOf(child->m_Name, name, oldNames));
    if (!byName && !first)
      continue;
    SafeReadFieldPlan::Match match;
    match.childIndex = index;
    // The match holds an iterator into the stored tree, which therefore has to outlive the plan's
    // use of it.
    match.child = child;
    match.result = MatchResult(*child, typeName, &match.conversion);
    match.byteSize = child->m_ByteSize;
    match.fixedSize = HasFixedStoredSize(*child);
    match.isLeaf = child->m_Children.empty();
    match.childNode = nullptr;
    // Taken before the push, the size is the index this match is about to get.
    if (first)
      step.fromStart = int(step.matches.size());
    step.matches.push_back(match);
  }
  // The layout has to be computed first: the step is moved into the plan afterwards.
  SafeReadFieldPlan::ComputeStepLayout(step, storedParent);
  // The run's entries point at the steps; the top is the one frame on this node
  // and reads it with its place written out.
  m_Plan->AddStep(node, std::move(step));
}

// Summarises an array field whose count, and possibly elements, lie at known offsets. The shape is
// stored on every path, usable or not, together with the plan's edit count at this moment.
void SafeBinaryRead::MakePlainArray(SafeReadFieldPlan::Node& node)
{
  typedef SafeReadFieldPlan::RunEntry RunEntry;
  SafeReadFieldPlan::PlainArray shape;
  shape.edits = m_Plan->GetEdits();
  // What TransferSTLStyleArray meets in turn: the array first in the node's run,
  // its count first in the array's run, then the elements.
  const RunEntry* array = node.runStart;
  // Texts are compared by address here, so the run must have been recorded with these same
  // constants.
  if (array == nullptr || array->name != kArrayText || array->typeName != kArrayText || array->elementSize != 0)
  {
    node.plainArray = shape;
    return;
  }
  const SafeReadFieldPlan::Match& arrayMatch = array->step->matches.front();
  const SafeReadFieldPlan::Node* inner = arrayMatch.childNode;
  // The array's run is checked for a 4-byte boundary from the field's start.
  if (inner == nullptr || !arrayMatch.child->m_IsArray || inner->runStart == nullptr || inner->runParentTypeName != kArrayText ||
      ((array->offset & 3) != 0 && inner->runAlignMask != 0))
  {
    node.plainArray = shape;
    return;
  }
  const RunEntry* size = inner->runStart;
  if (size->name != kSizeText || size->typeName != kSInt32Text || size->basicSize != 4 || size->elementSize != 0)
  {
    node.plainArray = shape;
    return;
  }
  shape.usable = true;
  shape.parentTypeName = node.runParentTypeName;
  // Merging the masks works because the array starts on a multiple of 4 or its own run has no
  // alignment demands, as checked above.
  shape.alignMask = node.runAlignMask | inner->runAlignMask;
  shape.arrayOffset = array->offset;
  // Offsets in the inner run count from the array's start. With the array at 8 and its size at 0,
  // the count lies at 8; elements at inner offset 4 lie at 12.
  shape.countOffset = array->offset + size->offset;
  const TypeTree& storedArray = *arrayMatch.child;
  // The last child describes the element, the first one the count. Without an element node, one
  // byte is assumed.
  shape.minimumElementBytes = storedArray.m_Children.size() >= 2 ? UInt32(MinimumElementBytes(storedArray.m_Children.back())) : 1;
#if ENGINE_SAFE_READ_PLAN_CHECKS
  shape.arrayStep = array->step;
  shape.sizeStep = size->step;
#endif
  const RunEntry& elements = *size->next;
  // Element details are filled in just for leaf elements that need no conversion. For others the
  // shape is still usable, but gives only the count's place.
  if (elements.name == kDataText && elements.elementSize > 0)
  {
    const SafeReadFieldPlan::Match& elementMatch = elements.step->matches.front();
    if (elementMatch.result == kFastPathMatchesType && elementMatch.isLeaf && elementMatch.byteSize == elements.elementSize)
    {
      shape.elementTypeName = elements.typeName;
      shape.elementSize = elements.elementSize;
      shape.elementsOffset = array->offset + elements.offset;
#if ENGINE_SAFE_READ_PLAN_CHECKS
      shape.elementsStep = elements.step;
#endif
    }
  }
  node.plainArray = shape;
}

int SafeBinaryRead::EnterFieldUnplaced(const char* name, const char* typeName, ConversionFunction* conversion)
{
  // An empty stack means that no field is open, so this request is for the object itself and not
  // for a child.
  if (m_TypePositions.empty())
  {
    if (conversion != nullptr)
      *conversion = nullptr;
    return EnterRoot(name, typeName);
  }
  int result;
  if (TryEnterPlannedField(name, typeName, conversion, result))
    return result;
  return EnterFieldSlow(name, typeName, conversion);
}

// Opens the object at its base position. A differing root name is logged but does not stop the
// read, and the result is kMatchesType either way.
int SafeBinaryRead::EnterRoot(const char* name, const char* typeName)
{
  // Begin ties the plan to this stored tree; without a plan the fields below are found by search.
  SafeReadFieldPlan::Node* plan = m_Plan != nullptr ? m_Plan->Begin(*m_StoredRoot) : nullptr;
  // Type names are not compared at the root; a name the plan saw match needs no compare.
  if (plan == nullptr || m_Plan->GetMatchedRootName() != name)
  {
    if (!NameIs(m_StoredRoot->m_Name, name))
      ENGINE_LOG_AT((LogSite{"Runtime/Serialize/TransferFunctions/SafeBinaryRead", __LINE__}), "name != m_OldBaseType->m_Name", kLogModeError, 0);
    else if (plan != nullptr)
      m_Plan->SetMatchedRootName(name);
  }
  PushTypePosition(*m_StoredRoot, typeName, m_BasePosition, plan);
  RefreshWindow();
  return kMatchesType;
}

// Finds a field by the plan if there is one, recording the request on first use, and otherwise by
// searching the stored children. The conversion is cleared up front, so it is non-null on return
// only when the result is kNeedConversion and a function was found.
int SafeBinaryRead::EnterFieldSlow(const char* name, const char* typeName, ConversionFunction* conversion)
{
  if (conversion != nullptr)
    *conversion = nullptr;

  if (m_TypePositions.empty())
    return EnterRoot(name, typeName);
  if (m_Corrupt)
    return kNotFound;

  // The reference points into the position stack and is good only until EnterChild pushes the new
  // entry.
  TypePosition& parent = m_TypePositions.back();
  const TypeTree& storedParent = *parent.node;
  const TypeTree::const_iterator end = storedParent.m_Children.end();

  if (parent.plan != nullptr)
  {
    SafeReadFieldPlan::Step* step = SafeReadFieldPlan::FindStep(*parent.plan, parent.nextStep, name, typeName, parent.currentTypeName);
#if ENGINE_SAFE_READ_PLAN_CHECKS
    if (step != nullptr)
      CheckPlannedTexts(*step, name, typeName);
#endif
    // The lookup is repeated after recording because the node may have been full; a step still
    // missing leads to the search below.
    if (step == nullptr)
    {
      RecordStep(*parent.plan, storedParent, name, typeName, parent.currentTypeName);
      step = SafeReadFieldPlan::FindStep(*parent.plan, parent.nextStep, name, typeName, parent.currentTypeName);
    }
    if (step != nullptr)
      return EnterPlannedField(parent, *step, conversion);
  }

  // Forward from the last child found: fields read in stored order cost one compare.
  TypeTree::const_iterator child = parent.cachedChild;
  SInt32 childIndex = parent.cachedChildIndex;
  SInt64 position = parent.cachedChildPosition;
  for (; child != end; ++child, ++childIndex)
  {
    if (NameIs(child->m_Name, name))
      break;
    position = WalkNodeSize(*child, position);
  }

  if (child == end)
  {
    // Out of order, renamed or missing: search again from the first child.
    const NameList* oldNames = FindFieldRenames(parent.currentTypeName, name);
    // The second search measures from the parent's start, since the cached position belongs to a
    // later child. Old names are accepted only here, so a current name further on wins over a
    // renamed field.
    position = parent.bytePosition;
    childIndex = 0;
    for (child = storedParent.m_Children.begin(); child != end; ++child, ++childIndex)
    {
      if (IsOldNameOf(child->m_Name, name, oldNames))
        break;
      position = WalkNodeSize(*child, position);
    }
    if (child == end || m_Corrupt)
      return kNotFound;
  }
  if (m_Corrupt)
    return kNotFound;

  ConversionFunction found = nullptr;
  // Matched before EnterChild, whose push may move the entries that parent refers to.
  const int result = MatchResult(*child, typeName, &found);
  if (!EnterChild(parent, child, childIndex, position, typeName, nullptr))
    return kNotFound;
  if (result == kNeedConversion && conversion != nullptr)
    *conversion = found;
  return result;
}

void SafeBinaryRead::CheckPlannedTexts(const SafeReadFieldPlan::Step& step, const char* name, const char* typeName)
{
  // The plan knows texts by their address only.
#if ENGINE_SAFE_READ_PLAN_CHECKS
  if (step.nameText != name || step.typeNameText != typeName)
    ErrorString(FormatToString("Field '%s' of type '%s' was given to the safe reader at the address of '%s' of type '%s'",
                               name, typeName, step.nameText.c_str(), step.typeNameText.c_str()));
#else
  (void)step;
  (void)name;
  (void)typeName;
#endif
}

inline int SafeBinaryRead::EnterPlannedField(TypePosition& parent, SafeReadFieldPlan::Step& step, ConversionFunction* conversion)
{
  // The same walk as the search, without its compares: forward from the last
  // child found to the first child of the name at or after it, else (having
  // walked to the end) from the first child to the one found from the start.
  SafeReadFieldPlan::Match* match = nullptr;
  // Matches were recorded in child order, so the first one at or after the cached child is the
  // nearest. With matches at 1 and 5 and the cache at 3, this takes 5; with a match at 1 alone,
  // the walk restarts from the first child.
  for (SafeReadFieldPlan::Match& candidate : step.matches)
    if (candidate.childIndex >= parent.cachedChildIndex)
    {
      match = &candidate;
      break;
    }
  const TypeTree& storedParent = *parent.node;
  TypeTree::const_iterator child = parent.cachedChild;
  SInt32 childIndex = parent.cachedChildIndex;
  SInt64 position = parent.cachedChildPosition;
  if (match != nullptr)
  {
    for (; childIndex < match->childIndex; ++child, ++childIndex)
      position = WalkNodeSize(*child, position);
  }
  else
  {
    // The position reached is discarded, but the walk reads array counts and can discover damage,
    // just as the search would.
    for (; child != storedParent.m_Children.end(); ++child)
      position = WalkNodeSize(*child, position);
    if (step.fromStart < 0)
      return kNotFound;
    match = &step.matches[size_t(step.fromStart)];
    position = parent.bytePosition;
    child = storedParent.m_Children.begin();
    for (childIndex = 0; childIndex < match->childIndex; ++child, ++childIndex)
      position = WalkNodeSize(*child, position);
  }
  if (m_Corrupt)
    return kNotFound;

  SafeReadFieldPlan::Match& entered = *match;
  // Plan nodes for nested fields are made on first entry. Leaves get none, having no children to
  // look up.
  if (entered.childNode == nullptr && !entered.child->m_Children.empty())
    entered.childNode = m_Plan->NewNode();
  if (!EnterChild(parent, entered.child, childIndex, position, step.typeName, entered.childNode))
    return kNotFound;
  if (entered.result == kNeedConversion && conversion != nullptr)
    *conversion = entered.conversion;
  return entered.result;
}

// Remembers where the parent's next search resumes, works out the child's byte position and pushes
// it. Returns false, with nothing pushed, if damage turns up while array elements are being
// walked.
inline bool SafeBinaryRead::EnterChild(TypePosition& parent, TypeTree::const_iterator child, SInt32 childIndex, SInt64 position, const char* typeName, SafeReadFieldPlan::Node* plan)
{
  const TypeTree& storedParent = *parent.node;
  // The walk pushed nothing: parent is still the top. Past a fixed-size field the
  // search resumes at its successor, so fields in stored order cost one compare
  // each; array elements are all "data" and resume at it.
  if (!storedParent.m_IsArray && HasFixedStoredSize(*child))
  {
    // A 4-byte field at position 100 leaves the next search at the following child and position
    // 104. The stored size needs no walk here because HasFixedStoredSize has just confirmed it.
    parent.cachedChild = std::next(child);
    parent.cachedChildIndex = childIndex + 1;
    parent.cachedChildPosition = position + child->m_ByteSize;
  }
  else
  {
    parent.cachedChild = child;
    parent.cachedChildIndex = childIndex;
    parent.cachedChildPosition = position;
  }

  // Child 0 of an array is its count and is entered like any other field; the remaining child
  // stands for every element, so its position depends on the element index.
  if (storedParent.m_IsArray && childIndex != 0 && !m_ArrayPositions.empty())
  {
    // An element "data": locate element i of the array.
    ArrayPosition& array = m_ArrayPositions.back();
    const SInt32 index = array.elementIndex;
    if (HasFixedStoredSize(*child))
      position += SInt64(index) * SInt64(child->m_ByteSize);
    else
    {
      SInt64 elementPosition = position;
      SInt32 at = 0;
      // Variable-size elements have to be walked. Resuming from the last one located keeps a
      // sequential read linear: with element 5 cached, element 7 takes two steps instead of seven.
      // An index before the cached one starts over at element 0.
      if (array.cachedElementIndex <= index)
      {
        at = array.cachedElementIndex;
        elementPosition = array.cachedElementPosition;
      }
      for (; at < index && !m_Corrupt; ++at)
        elementPosition = WalkNodeSize(*child, elementPosition);
      if (m_Corrupt)
        return false;
      array.cachedElementIndex = index;
      array.cachedElementPosition = elementPosition;
      position = elementPosition;
    }
    // Each entry into "data" moves on to the next element, so a caller enters an element exactly
    // once.
    array.elementIndex = index + 1;
  }

  PushTypePosition(*child, typeName, position, plan);
  return true;
}

// Only the first damage is reported; later calls return at once. Emptying the window makes sure
// that no further read is served from it.
void SafeBinaryRead::MarkCorrupt(SInt64 position, UInt64 bytes)
{
  if (m_Corrupt)
    return;
  m_Corrupt = true;
  m_WindowSize = 0;
  if (m_Cache.GetCacher() == nullptr)
    return;
  // Reported by the block reader at the offending place; a count that is impossible
  // for another reason is reported as a read past the object's end.
  size_t at = size_t(position < 0 ? 0 : position);
  if (m_Cache.CheckRange(at, bytes))
    m_Cache.CheckRange(size_t(m_EndPosition), UInt64(1) << 62);
}

// Recomputes the span of the current block that belongs to the object. For a block covering 4096
// to 8192 and an object from 5000 to 6000, the window starts at 5000, 904 bytes into the block,
// and holds 1000 bytes. It must run again whenever the cache may have changed blocks.
void SafeBinaryRead::RefreshWindow()
{
  // Cleared first, so that each early return leaves an empty window rather than a stale pointer.
  m_WindowStart = 0;
  m_WindowBytes = nullptr;
  m_WindowSize = 0;
  size_t blockStart = 0, blockSize = 0;
  UInt8* blockBytes = nullptr;
  if (m_Corrupt || !m_Cache.GetCurrentBlock(blockStart, blockBytes, blockSize))
    return;
  const SInt64 blockEnd = SInt64(blockStart + blockSize);
  const SInt64 start = SInt64(blockStart) > m_BasePosition ? SInt64(blockStart) : m_BasePosition;
  const SInt64 end = blockEnd < m_EndPosition ? blockEnd : m_EndPosition;
  if (end <= start)
    return;
  m_WindowStart = start;
  m_WindowBytes = blockBytes + (start - SInt64(blockStart));
  m_WindowSize = UInt64(end - start);
}

// Reads outside the window: from the cache's current block if the bytes are there, otherwise by
// moving the cache.
bool SafeBinaryRead::ReadAtSlow(SInt64 position, void* data, size_t size)
{
  // The size is compared with what remains instead of adding it to the position, so a huge value
  // cannot overflow. The position is tested first, which keeps the remainder from being negative.
  if (position < m_BasePosition || position > m_EndPosition || SInt64(size) > m_EndPosition - position || m_Cache.GetCacher() == nullptr)
  {
    // The output is zeroed even on failure, so the caller does not go on with uninitialised
    // memory.
    std::memset(data, 0, size);
    MarkCorrupt(position, size);
    return false;
  }
  if (!m_Cache.ReadInCurrentBlock(size_t(position), data, size))
  {
    m_Cache.SetPosition(size_t(position));
    m_Cache.Read(data, size);
    // A source shorter than the object claims: the block reader zero-filled and reported.
    if (m_Cache.IsPastEnd())
    {
      m_Corrupt = true;
      m_WindowSize = 0;
      return false;
    }
    // The cache may hold another block now.
    RefreshWindow();
  }
  return true;
}

// Reads the field on top of the stack as a number of at most 8 bytes. On failure the output is
// left untouched.
bool SafeBinaryRead::ReadStoredPrimitive(void* out, size_t size)
{
  const TypePosition& top = m_TypePositions.back();
  // A node with children is not a primitive, so a size mismatch there is just a failed read and
  // not damage.
  if (top.node->m_ByteSize != SInt32(size))
  {
    // A stored primitive leaf whose size is not its type's is damage.
    if (top.node->m_Children.empty())
      MarkCorrupt(top.bytePosition, size);
    return false;
  }
  UInt8 bytes[8];
  if (size > sizeof(bytes) || !ReadAt(top.bytePosition, bytes, size))
    return false;
  if (SwapsBytes())
  {
    // Reversing by size serves every width: a stored 01 2C becomes 2C 01, which is 300 on a
    // little-endian machine.
    for (size_t i = 0; i < size / 2; ++i)
      std::swap(bytes[i], bytes[size - 1 - i]);
  }
  std::memcpy(out, bytes, size);
  return true;
}

// Gives 0 when the read fails, which looks like an empty array; callers that move on from it have
// to test m_Corrupt.
SInt32 SafeBinaryRead::ReadCountAt(SInt64 position)
{
  SInt32 count = 0;
  if (ReadAt(position, &count, 4) && SwapsBytes())
    SwapEndianBytes(count);
  return count;
}

// Returns the position just after a stored node, recursing into what has no fixed size. On damage
// it returns the object's end, so callers must check m_Corrupt before using the result.
SInt64 SafeBinaryRead::WalkNodeSize(const TypeTree& node, SInt64 position)
{
  if (m_Corrupt)
    return m_EndPosition;
  // The stored size can be added directly only if no child is padded: padding depends on where the
  // node starts, so the same node may take different lengths at different positions.
  if (node.m_ByteSize >= 0 && (node.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
    position += node.m_ByteSize;
  else if (node.m_IsArray)
  {
    const SInt32 count = ReadCountAt(position);
    position += 4;
    if (m_Corrupt)
      return m_EndPosition;
    // An array node's children are the count and then the element, so the last one gives the
    // element's layout.
    const TypeTree* element = node.m_Children.empty() ? nullptr : &node.m_Children.back();
    const SInt64 remaining = m_EndPosition - position;
    if (count < 0)
    {
      MarkCorrupt(position, UInt64(1) << 62);
      return m_EndPosition;
    }
    if (element != nullptr && count != 0)
    {
      if (HasFixedStoredSize(*element))
      {
        // The product is formed in 64 bits and checked before the position moves. A count of
        // 1,000,000 with 12-byte elements needs 12,000,000 bytes and is damage if 500 remain.
        if (UInt64(count) * MinimumElementBytes(*element) > UInt64(remaining < 0 ? 0 : remaining))
        {
          MarkCorrupt(position, UInt64(count) * MinimumElementBytes(*element));
          return m_EndPosition;
        }
        position += SInt64(count) * SInt64(element->m_ByteSize);
      }
      else
      {
        // Every walked element takes at least one byte: a count beyond what remains
        // is damage, not billions of steps.
        if (SInt64(count) > remaining)
        {
          MarkCorrupt(position, UInt64(count));
          return m_EndPosition;
        }
        for (SInt32 i = 0; i < count; ++i)
        {
          position = WalkNodeSize(*element, position);
          if (m_Corrupt || position > m_EndPosition)
          {
            // Does nothing if the walk below already marked the damage; otherwise it reports how
            // far the element ran past the end.
            MarkCorrupt(m_EndPosition, UInt64(position - m_EndPosition));
            return m_EndPosition;
          }
        }
      }
    }
  }
  else
  {
    for (const TypeTree& child : node.m_Children)
    {
      position = WalkNodeSize(child, position);
      if (m_Corrupt)
        return m_EndPosition;
    }
  }
  // The node's own padding comes last, whichever branch measured it. Three 2-byte elements from
  // 100 end at 100 + 4 + 6 = 110, which becomes 112.
  if ((node.m_MetaFlag & kAlignBytesFlag) != 0)
    position = (position + 3) & ~SInt64(3);
  return position;
}

void SafeBinaryRead::TransferPPtrInstanceID(SInt32& instanceID)
{
  if (IsSerializingForFile())
  {
    // Both words start at 0, so the conversion gets defined input even if a field is not found.
    SInt32 fileID = 0, pathID = 0;
    TransferSInt32Value(fileID, "m_FileID");
    TransferSInt32Value(pathID, "m_PathID");
    instanceID = ReadSerializedPPtr(fileID, pathID);
  }
  else
  {
    // The second word has no use when the first one is already an instance ID.
    SInt32 pathID = 0;
    TransferSInt32Value(instanceID, "m_FileID");
    TransferSInt32Value(pathID, "m_PathID");
  }
}

// A blob that is absent, or whose count does not fit the stored data, reads as size 0. The array
// is left again before the bytes are read, and only if it was entered.
void SafeBinaryRead::TransferBlobHeader(SInt32& size, const char* name, TransferMetaFlags)
{
  SInt32 count = 0;
  if (!EnterArray(name, "TypelessData", count))
  {
    size = 0;
    return;
  }
  size = StoredArrayCountFits(count) ? count : 0;
  LeaveArray();
}

// Has to follow TransferBlobHeader directly, because the place comes from the cache's position and
// not from the type stack.
void SafeBinaryRead::TransferBlobBytes(SInt32 size, void* data)
{
  if (size <= 0 || data == nullptr || m_Corrupt)
    return;
  // Right after the "size" just read.
  ReadAt(SInt64(m_Cache.GetPosition()), data, size_t(size));
}

// ---- Registries ----

UInt32 GetSafeReadRegistryGeneration()
{
  // Grows with every registration call, even one that repeats a known entry.
  return GetRegistry().generation;
}

// The registry is a function-local static, so the address stays the same and can be kept for cheap
// polling.
const UInt32* GetSafeReadRegistryGenerationCounter()
{
  return &GetRegistry().generation;
}

void RegisterTypeAlias(const char* storedTypeName, const char* currentTypeName)
{
  ++GetRegistry().generation;
  // A repeated pair is ignored. Aliases work in one direction: the stored name may be read as the
  // current one, not the reverse.
  GetRegistry().aliases.emplace(NameKey(EngineString(storedTypeName), EngineString(currentTypeName)), 1);
}

void RegisterConversion(const char* storedTypeName, const char* currentTypeName, ConversionFunction conversion)
{
  ++GetRegistry().generation;
  // Unlike an alias, a repeated pair replaces the earlier function.
  GetRegistry().conversions[NameKey(EngineString(storedTypeName), EngineString(currentTypeName))] = conversion;
}

void RegisterFieldRename(const char* className, const char* oldName, const char* currentName)
{
  ++GetRegistry().generation;
  // A field may have several old names. They are kept once each, in order of registration.
  NameList& oldNames = GetRegistry().renames[NameKey(EngineString(className), EngineString(currentName))];
  for (const EngineString& old : oldNames)
    if (old == oldName)
      return;
  oldNames.push_back(EngineString(oldName));
}

// Null means that the pair has no conversion; the order is stored name, then current name.
ConversionFunction FindConversion(const char* storedTypeName, const char* currentTypeName)
{
  const SafeReadRegistry& registry = GetRegistry();
  auto it = registry.conversions.find(NamePair(storedTypeName, currentTypeName));
  return it != registry.conversions.end() ? it->second : nullptr;
}

bool IsTypeAliasOf(const char* storedTypeName, const char* currentTypeName)
{
  const SafeReadRegistry& registry = GetRegistry();
  return !registry.aliases.empty() && registry.aliases.find(NamePair(storedTypeName, currentTypeName)) != registry.aliases.end();
}

size_t GetRegisteredConversionCount()
{
  return GetRegistry().conversions.size();
}

// ---- Built-in conversions ----

namespace
{
  // A stored bool is one byte that may hold any value; it converts as that byte.
  struct StoredBool { typedef UInt8 Storage; };
  template<class T> struct StoredKind { typedef T Storage; };

  // Reads the field on top of the stack as Source and stores it as Destination. If the stored size
  // does not fit Source, it returns false and leaves the data unchanged.
  template<class Source, class Destination>
  bool ConvertNumber(void* data, SafeBinaryRead& transfer)
  {
    typedef typename std::conditional_t<std::is_same_v<Source, bool>, StoredBool, StoredKind<Source> >::Storage Storage;
    Storage stored;
    if (!transfer.ReadStoredPrimitive(&stored, sizeof(Storage)))
      return false;
    // Bool tests the whole stored number, so 256 becomes true although its low byte is 0. Other
    // targets are cast: SInt8 -1 gives 4294967295 as UInt32, and SInt32 300 gives 44 as UInt8.
    Destination value;
    if constexpr (std::is_same_v<Destination, bool>)
      value = stored != 0;
    else
      value = static_cast<Destination>(stored);   // widening extends by the source's sign, narrowing keeps the low bytes
    // Copied as bytes because the target arrives untyped; Destination has to match the type name
    // it is registered under.
    std::memcpy(data, &value, sizeof(Destination));
    return true;
  }

  // Registers one stored integer type against each integer name a field may ask for. Pairs such as
  // "SInt32" and "int" are two spellings of one type and share a function, since lookup goes by
  // text.
  template<class Source>
  void RegisterIntegerRow(const char* source)
  {
    RegisterConversion(source, "UInt64", &ConvertNumber<Source, UInt64>);
    RegisterConversion(source, "SInt32", &ConvertNumber<Source, SInt32>);
    RegisterConversion(source, "int", &ConvertNumber<Source, SInt32>);
    RegisterConversion(source, "UInt32", &ConvertNumber<Source, UInt32>);
    RegisterConversion(source, "unsigned int", &ConvertNumber<Source, UInt32>);
    RegisterConversion(source, "UInt16", &ConvertNumber<Source, UInt16>);
    RegisterConversion(source, "SInt16", &ConvertNumber<Source, SInt16>);
    RegisterConversion(source, "UInt8", &ConvertNumber<Source, UInt8>);
    RegisterConversion(source, "SInt8", &ConvertNumber<Source, SInt8>);
    RegisterConversion(source, "char", &ConvertNumber<Source, SInt8>);
    RegisterConversion(source, "bool", &ConvertNumber<Source, bool>);
  }
}

// Fills the registry with the built-in rules. It belongs before the first read, as lookups take no
// lock and each registration advances the generation.
void RegisterSafeBinaryReadConversions()
{
  SafeReadRegistry& registry = GetRegistry();
  if (registry.builtinsRegistered)
    return;
  // A second call returns above without touching the generation, so existing field plans stay
  // valid.
  registry.builtinsRegistered = true;

  // Each row is a stored name and the current name it may be read as. Container rows work because
  // the contents are still matched by their own names and types; one stored name may appear in
  // several rows.
  static const char* const kAliases[][2] = {
    {"PPtr<TransformComponent>", "PPtr<Transform>"},
    {"PPtr<FileTexture>", "PPtr<Texture2D>"},
    {"PPtr<FileTexture>", "PPtr<Texture>"},
    {"PPtr<Animation>", "PPtr<AnimationClip>"},
    {"PPtr<GOComponent>", "PPtr<Component>"},
    {"PPtr<Script>", "PPtr<TextAsset>"},
    {"UniqueIdentifier", "GUID"},
    {"Vector3f", "Vector2f"},
    {"Vector3f", "Vector4f"},
    {"vector_set", "set"},
    {"vector_map", "map"},
    {"map", "vector"},
    {"set", "vector"},
    {"list", "vector"},
    {"deque", "vector"},
    {"dynamic_array", "vector"},
    {"TypelessData", "dynamic_array"},
    {"tricky_vector", "vector"},
    {"PPtr<DataTemplate>", "PPtr<Prefab>"},
    {"PPtr<EditorExtension>", "PPtr<Object>"},
  };
  for (const auto& alias : kAliases)
    RegisterTypeAlias(alias[0], alias[1]);

  RegisterIntegerRow<UInt64>("UInt64");
  RegisterIntegerRow<SInt32>("SInt32");
  RegisterIntegerRow<SInt32>("int");
  RegisterIntegerRow<UInt32>("UInt32");
  RegisterIntegerRow<UInt32>("unsigned int");
  RegisterIntegerRow<UInt16>("UInt16");
  RegisterIntegerRow<SInt16>("SInt16");
  RegisterIntegerRow<UInt8>("UInt8");
  RegisterIntegerRow<SInt8>("SInt8");
  RegisterIntegerRow<SInt8>("char");
  RegisterIntegerRow<bool>("bool");
  // These are the only built-in conversions for floating point: a stored integer requested as a
  // float finds none here.
  RegisterConversion("float", "double", &ConvertNumber<float, double>);
  RegisterConversion("double", "float", &ConvertNumber<double, float>);

  // Renamed fields of the engine's classes; each class may register more of its own.
  int renameCount = 0;
  // The call sets renameCount to the number of rows, so it has to come before the loop.
  const FieldRenameRow* renames = GetFieldRenameRows(renameCount);
  for (int i = 0; i < renameCount; ++i)
    RegisterFieldRename(renames[i].className, renames[i].oldName, renames[i].currentName);
}
