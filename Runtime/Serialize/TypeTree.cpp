/*
 * Copies, compares, searches, prints and stores trees of field nodes. In the stored form a node is
 * two NUL-ended names, a run of 32-bit words that depends on the version, and then its children,
 * so TypeTreeReader and TypeTreeWriter must keep to the same order. Father pointers are set by
 * AddChild and by assignment and rely on list nodes not moving.
 */
#include "Runtime/Serialize/TypeTree.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bounds on the trees that are read, which limit recursion and list length; the writer does not
// check them.
const int kMaxTypeTreeDepth = 50;
const UInt32 kMaxTypeTreeChildren = 5000;
const char kHeaderInvalid[] = "Fatal error while reading file. Header is invalid!";
}

TypeTree::TypeTree()
  : m_Children(STLAllocator<TypeTree, kMemTypeTree>(kMemTypeTree))
  , m_Father(nullptr)
  , m_Type(STLAllocator<char>(kMemTypeTree))
  , m_Name(STLAllocator<char>(kMemTypeTree))
  , m_ByteSize(-1)
  , m_Index(-1)
  , m_IsArray(0)
  , m_Version(1)
  , m_MetaFlag(0)
  , m_ByteOffset(-1)
  , m_DirectPtr(nullptr)
{
}

TypeTree::TypeTree(const TypeTree& other) : TypeTree()
{
  *this = other;
}

void TypeTree::CopyStoredProperties(const TypeTree& other)
{
  m_Type = other.m_Type;
  m_Name = other.m_Name;
  m_ByteSize = other.m_ByteSize;
  m_Index = other.m_Index;
  m_IsArray = other.m_IsArray;
  m_Version = other.m_Version;
  m_MetaFlag = other.m_MetaFlag;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
  if (this == &other)
    return *this;
  // Build the copy first: other may lie inside this subtree.
  TypeTreeList children{STLAllocator<TypeTree, kMemTypeTree>(kMemTypeTree)};
  for (const TypeTree& child : other.m_Children)
  {
    children.emplace_back();
    TypeTree& copy = children.back();
    // Recurses through this operator, so the grandchildren already point at this list node; the
    // swap below moves no nodes, and only the direct children need a new father.
    copy = child;
  }
  // Read while other is still alive: the swap puts the old children, perhaps with other among
  // them, in the local list, which is freed on return.
  CopyStoredProperties(other);
  m_Children.swap(children);
  for (TypeTree& child : m_Children)
    child.m_Father = this;
  return *this;
}

TypeTree& TypeTree::AddChild()
{
  // A std::list keeps its nodes in place as it grows, so references to earlier children stay
  // valid.
  m_Children.emplace_back();
  TypeTree& child = m_Children.back();
  child.m_Father = this;
  return child;
}

// Index, array flag, byte offset and the other meta flags are not compared, so trees differing
// only in these are equal.
bool IsTypeTreeEqual(const TypeTree& lhs, const TypeTree& rhs)
{
  if (lhs.m_ByteSize != rhs.m_ByteSize)
    return false;
  if (lhs.m_Name != rhs.m_Name)
    return false;
  if (lhs.m_Type != rhs.m_Type)
    return false;
  if (lhs.m_Version != rhs.m_Version)
    return false;
  if ((lhs.m_MetaFlag & 0x4000u) != (rhs.m_MetaFlag & 0x4000u))
    return false;
  if (lhs.m_Children.size() != rhs.m_Children.size())
    return false;
  // r needs no end check, as the child counts were found equal above.
  TypeTree::const_iterator r = rhs.m_Children.begin();
  for (TypeTree::const_iterator l = lhs.m_Children.begin(); l != lhs.m_Children.end(); ++l, ++r)
  {
    if (!IsTypeTreeEqual(*l, *r))
      return false;
  }
  return true;
}

// Goes down one name per part and takes the first child that fits, without trying a later
// namesake. An empty path looks for a child with an empty name, not for the root.
const TypeTree* FindTypeTreeByPath(const TypeTree& root, const char* path)
{
  const TypeTree* node = &root;
  const char* part = path;
  while (true)
  {
    const char* dot = std::strchr(part, '.');
    size_t length = dot != nullptr ? size_t(dot - part) : std::strlen(part);
    const TypeTree* found = nullptr;
    for (const TypeTree& child : node->m_Children)
    {
      if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), part, length) == 0)
      {
        found = &child;
        break;
      }
    }
    if (found == nullptr)
      return nullptr;
    node = found;
    if (dot == nullptr)
      return node;
    part = dot + 1;
  }
}

namespace
{
// Items present per version, and the fewest bytes a node can take.
bool HasSkippedWord(int version) { return version == 2; }
bool HasIndexAndMeta(int version) { return version != 3; }

// Version 2 gives 7 words and 30 bytes, version 3 gives 4 and 18, the others 6 and 26; a count of
// 100 children at version 3 thus needs 1800 bytes left.
size_t MinimumNodeSize(int version)
{
  size_t words = 4;   // byte size, is-array, version, child count
  if (HasSkippedWord(version))
    words += 1;
  if (HasIndexAndMeta(version))
    words += 2;
  return 2 + words * 4;   // two names of at least their NUL (or the buffer end)
}

struct TypeTreeReader
{
  // The caller's own iterator, so it may have moved on even when reading fails.
  const UInt8*& it;
  const UInt8* end;
  int version;
  bool swap;
  int depth;

  // A string cut off by the end still succeeds; the next ReadWord then finds no bytes and fails.
  bool ReadString(EngineString& out)
  {
    const UInt8* start = it;
    while (it != end && *it != 0)
      ++it;
    out.assign(reinterpret_cast<const char*>(start), size_t(it - start));
    if (it != end)
      ++it;   // the NUL
    return true;
  }

  bool ReadWord(UInt32& out)
  {
    if (size_t(end - it) < 4)
      return false;
    // Copied with memcpy, as the strings before leave words at any alignment.
    std::memcpy(&out, it, 4);
    if (swap)
      out = SwapEndianBytes32(out);
    it += 4;
    return true;
  }

  bool ReadInt(SInt32& out)
  {
    UInt32 v;
    if (!ReadWord(v))
      return false;
    out = SInt32(v);
    return true;
  }

  bool Fail()
  {
    ENGINE_LOG_AT((LogSite{"Runtime/Serialize/TypeTree", __LINE__}), kHeaderInvalid, kLogModeError, 0);
    return false;
  }

  bool ReadNode(TypeTree& node)
  {
    ReadString(node.m_Type);
    ReadString(node.m_Name);
    UInt32 skipped;
    if (!ReadInt(node.m_ByteSize))
      return Fail();
    if (HasSkippedWord(version) && !ReadWord(skipped))
      return Fail();
    if (HasIndexAndMeta(version) && !ReadInt(node.m_Index))
      return Fail();
    if (!ReadInt(node.m_IsArray) || !ReadInt(node.m_Version))
      return Fail();
    if (HasIndexAndMeta(version) && !ReadWord(node.m_MetaFlag))
      return Fail();
    SInt32 childCount;
    if (!ReadInt(childCount))
      return Fail();

    ++depth;
    bool ok = ReadChildren(node, childCount);
    --depth;
    return ok;
  }

  bool ReadChildren(TypeTree& node, SInt32 childCount)
  {
    // The cast turns a negative count into a huge one: -1 becomes 4294967295 and is refused. The
    // root gets here at depth 1, so a node at level 51 fails even without children.
    if (depth > kMaxTypeTreeDepth || UInt32(childCount) > kMaxTypeTreeChildren)
      return Fail();
    if (childCount <= 0)
      return true;
    // Every child needs its fixed words: refuse counts the buffer cannot hold.
    if (UInt64(childCount) * MinimumNodeSize(version) > UInt64(end - it))
      return Fail();
    for (SInt32 i = 0; i < childCount; ++i)
    {
      TypeTree& child = node.AddChild();
      // Already logged where it failed, so there is no second Fail here.
      if (!ReadNode(child))
        return false;
    }
    return true;
  }
};

struct TypeTreeWriter
{
  TypeTreeByteBuffer& out;
  int version;
  bool swap;

  void WriteString(const EngineString& s)
  {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  void WriteWord(UInt32 v)
  {
    if (swap)
      v = SwapEndianBytes32(v);
    UInt8 bytes[4];
    std::memcpy(bytes, &v, 4);
    out.insert(out.end(), bytes, bytes + 4);
  }
  void WriteNode(const TypeTree& node)
  {
    WriteString(node.m_Type);
    WriteString(node.m_Name);
    WriteWord(UInt32(node.m_ByteSize));
    // Fills the word that ReadNode drops.
    if (HasSkippedWord(version))
      WriteWord(0);
    if (HasIndexAndMeta(version))
      WriteWord(UInt32(node.m_Index));
    WriteWord(UInt32(node.m_IsArray));
    WriteWord(UInt32(node.m_Version));
    if (HasIndexAndMeta(version))
      WriteWord(node.m_MetaFlag);
    WriteWord(UInt32(node.m_Children.size()));
    for (const TypeTree& child : node.m_Children)
      WriteNode(child);
  }
};

void AppendNodeText(const TypeTree& node, int level, EngineString& out)
{
  char line[64];
  out.append(size_t(level) * 2, ' ');
  out += node.m_Type;
  out += ' ';
  out += node.m_Name;
  std::snprintf(line, sizeof(line), " // size %d, index %d, array %d, version %d, flags 0x%x\n", node.m_ByteSize, node.m_Index,
                node.m_IsArray, node.m_Version, node.m_MetaFlag);
  out += line;
  for (const TypeTree& child : node.m_Children)
    AppendNodeText(child, level + 1, out);
}
}

bool ReadTypeTree(TypeTree& node, const UInt8*& iterator, const UInt8* end, int version, bool swapEndian)
{
  TypeTreeReader reader{iterator, end, version, swapEndian, 1};
  // Version 3 stores neither value, and the caller's node may hold old ones; children come from
  // AddChild with these defaults.
  if (!HasIndexAndMeta(version))
  {
    node.m_Index = -1;
    node.m_MetaFlag = 0;
  }
  // The root's own depth is 1; its children are counted from there.
  reader.depth = 0;
  return reader.ReadNode(node);
}

void WriteTypeTree(const TypeTree& node, TypeTreeByteBuffer& out, int version, bool swapEndian)
{
  TypeTreeWriter writer{out, version, swapEndian};
  writer.WriteNode(node);
}

EngineString TypeTreeToString(const TypeTree& node)
{
  EngineString out;
  AppendNodeText(node, 0, out);
  return out;
}
