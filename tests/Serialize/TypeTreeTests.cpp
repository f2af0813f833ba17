/*
 * Checks the type trees that GenerateTree builds from a value's Transfer method, then the
 * operations on those trees and their stored byte form. Small structs supply known shapes, and the
 * tests spell out the expected names, sizes, flags and pre-order indices by hand. The stored-form
 * tests send trees through WriteTypeTree and ReadTypeTree in several versions and both byte
 * orders, then feed in bad counts, deep nesting and short buffers that must make the read fail.
 * Nodes point to their parent and into the source value, so each test keeps the value alive beside
 * its tree.
 */
#include <gtest/gtest.h>
#include "SerializeTestUtilities.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
struct FixedFields
{
  int a = 1;
  float b = 2;
  UInt16 c = 3;
  UInt8 d = 4;
  static const char* GetTypeString() { return "FixedFields"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(a, "a");
    transfer.Transfer(b, "b");
    transfer.Transfer(c, "c");
    transfer.Transfer(d, "d");
  }
};

// The inherited fields are transferred first, so they take children 0 to 3 and the string becomes
// child 4, the position the tests look up.
struct WithString : FixedFields
{
  EngineString name;
  static const char* GetTypeString() { return "WithString"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    FixedFields::Transfer(transfer);
    transfer.Transfer(name, "m_Name", kHideInEditorMask);
  }
};

// The order of the Transfer calls fixes the child positions used below: bytes 0, names 1, table 2,
// blob 3. Insert a field in the middle and those lookups land on the wrong node.
struct Containers
{
  std::vector<UInt8, STLAllocator<UInt8> > bytes;
  std::vector<EngineString, STLAllocator<EngineString> > names;
  std::map<int, float> table;
  static const char* GetTypeString() { return "Containers"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(bytes, "m_Bytes");
    transfer.Transfer(names, "m_Names");
    transfer.Transfer(table, "m_Table");
    transfer.TransferBlobHeader(0, "m_Blob");
  }
};

// Walks from the first child, since m_Children is reached through its iterator. The index must be
// below the child count, as nothing here checks it. The result refers into the given tree, which
// must outlive it.
const TypeTree& Child(const TypeTree& node, size_t index)
{
  auto it = node.m_Children.begin();
  std::advance(it, index);
  return *it;
}

// Uses EXPECT rather than ASSERT, so one call reports every field that differs.
void ExpectNode(const TypeTree& node, const char* type, const char* name, int byteSize, UInt32 metaFlags)
{
  EXPECT_EQ(node.m_Type, type);
  EXPECT_EQ(node.m_Name, name);
  EXPECT_EQ(node.m_ByteSize, byteSize) << name;
  EXPECT_EQ(node.m_MetaFlag, metaFlags) << name;
}

// Only the first field carries the debug mask. If it is left out of the numbering, the second
// field's index changes, which makes the option visible.
struct DebugFields
{
  int a = 0, b = 0;
  static const char* GetTypeString() { return "DebugFields"; }
  template<class T> void Transfer(T& t) { t.Transfer(a, "a", kDebugPropertyMask); t.Transfer(b, "b"); }
};

void ClearMetaFlags(TypeTree& node)
{
  node.m_MetaFlag = 0;
  for (TypeTree& child : node.m_Children)
    ClearMetaFlags(child);
}

// Builds a chain of nested nodes, depth levels deep.
void MakeChain(TypeTree& root, int depth)
{
  TypeTree* node = &root;
  node->m_Type = "T";
  node->m_Name = "n";
  // Starts at 1 because the root is itself the first level: a depth of 50 adds 49 descendants.
  for (int i = 1; i < depth; ++i)
  {
    node = &node->AddChild();
    node->m_Type = "T";
    node->m_Name = "n";
  }
}
}

TEST(TypeTreeGenerator, FixedFieldsSumToTheRootSizeAndGetPreOrderIndices)
{
  FixedFields value;
  TypeTree tree = GenerateTree(value);
  // The size is the sum of the fields, 11 bytes, and leaves out any padding the compiler puts at
  // the end of the struct.
  ExpectNode(tree, "FixedFields", "Base", 4 + 4 + 2 + 1, 0);
  ASSERT_EQ(tree.m_Children.size(), 4u);
  ExpectNode(Child(tree, 0), "int", "a", 4, 0);
  ExpectNode(Child(tree, 3), "UInt8", "d", 1, 0);
  EXPECT_EQ(tree.m_Index, 0);
  // Pre-order numbering gives the root 0, then a, b, c and d take 1 to 4.
  EXPECT_EQ(Child(tree, 3).m_Index, 4);
  EXPECT_EQ(Child(tree, 1).m_ByteOffset, int(offsetof(FixedFields, b)));
  EXPECT_EQ(Child(tree, 1).m_DirectPtr, &value.b);
  EXPECT_EQ(Child(tree, 0).m_Father, &tree);
}

TEST(TypeTreeGenerator, StringMakesTheRootVariableAndCarriesTheAlignFlags)
{
  WithString value;
  TypeTree tree = GenerateTree(value);
  // A size of -1 marks a variable length. It passes from the string up to the root even though the
  // other four fields have fixed sizes.
  EXPECT_EQ(tree.m_ByteSize, -1);
  EXPECT_EQ(tree.m_MetaFlag, UInt32(kAnyChildUsesAlignBytesFlag));
  const TypeTree& name = Child(tree, 4);
  // The hide mask passed for the string reaches its descendants but not the root. The align bit
  // sits on the inner array alone, while the string and the root carry the flag saying that
  // something below them aligns.
  ExpectNode(name, "string", "m_Name", -1, kHideInEditorMask | kAnyChildUsesAlignBytesFlag);
  ASSERT_EQ(name.m_Children.size(), 1u);
  const TypeTree& array = Child(name, 0);
  ExpectNode(array, "Array", "Array", -1, kHideInEditorMask | kAlignBytesFlag);
  EXPECT_EQ(array.m_IsArray, 1);
  ASSERT_EQ(array.m_Children.size(), 2u);
  ExpectNode(Child(array, 0), "SInt32", "size", 4, kHideInEditorMask);
  ExpectNode(Child(array, 1), "char", "data", 1, kHideInEditorMask);
}

TEST(TypeTreeGenerator, ContainerShapes)
{
  Containers value;
  TypeTree tree = GenerateTree(value);
  const TypeTree& bytes = Child(tree, 0);
  EXPECT_EQ(bytes.m_Type, "vector");
  EXPECT_TRUE(Child(bytes, 0).m_MetaFlag & kAlignBytesFlag);
  EXPECT_EQ(Child(Child(bytes, 0), 1).m_Type, "UInt8");

  // A sequence of strings: the inner arrays align, the outer one does not.
  const TypeTree& names = Child(tree, 1);
  const TypeTree& outer = Child(names, 0);
  EXPECT_FALSE(outer.m_MetaFlag & kAlignBytesFlag);
  const TypeTree& element = Child(outer, 1);
  EXPECT_EQ(element.m_Type, "string");
  EXPECT_TRUE(Child(element, 0).m_MetaFlag & kAlignBytesFlag);

  const TypeTree& table = Child(tree, 2);
  EXPECT_EQ(table.m_Type, "map");
  const TypeTree& pair = Child(Child(table, 0), 1);
  // The pair is the map's array element, and its two four-byte members add up to 8.
  ExpectNode(pair, "pair", "data", 8, 0);
  ExpectNode(Child(pair, 0), "int", "first", 4, 0);
  ExpectNode(Child(pair, 1), "float", "second", 4, 0);

  const TypeTree& blob = Child(tree, 3);
  EXPECT_EQ(blob.m_Type, "TypelessData");
  EXPECT_EQ(blob.m_IsArray, 1);
  EXPECT_TRUE(blob.m_MetaFlag & kAlignBytesFlag);
  ExpectNode(Child(blob, 1), "UInt8", "data", 1, 0);
}

TEST(TypeTreeGenerator, AlignRightAfterEnteringAChildlessNodeRecordsNothing)
{
  TypeTree tree;
  TypeTreeGenerator generator(tree, 0);
  generator.EnterField("Base", "Thing", nullptr, 0);
  generator.AlignTo4();
  EXPECT_EQ(tree.m_MetaFlag, 0u);
  generator.LeaveField();
}

TEST(TypeTreeGenerator, DebugPropertiesGetNoIndexOnlyWithTheOption)
{
  DebugFields value;
  TypeTree plain = GenerateTree(value);
  EXPECT_EQ(Child(plain, 0).m_Index, 1);
  TypeTree skipped = GenerateTree(value, kIgnoreDebugPropertiesForIndex);
  // The skipped field gets -1 and uses up no number, so b takes index 1, which a holds without the
  // option.
  EXPECT_EQ(Child(skipped, 0).m_Index, -1);
  EXPECT_EQ(Child(skipped, 1).m_Index, 1);
}

TEST(TypeTree, EqualityIgnoresIndexArrayFlagAndMetaBitsOtherThanAlign)
{
  WithString value;
  TypeTree a = GenerateTree(value);
  TypeTree b = a;
  EXPECT_TRUE(a == b);
  TypeTree& bName = const_cast<TypeTree&>(Child(b, 4));
  bName.m_Index = 99;
  bName.m_IsArray = 1;
  // XOR flips the bits whatever their state was, so the flags of the two trees are certain to
  // differ while the align bit stays as it was.
  bName.m_MetaFlag ^= 0x800 | kHideInEditorMask;
  EXPECT_TRUE(a == b);
  TypeTree& bArray = const_cast<TypeTree&>(Child(bName, 0));
  // The trees still compared equal just before this, so clearing the align bit is the one change
  // that can make them differ.
  bArray.m_MetaFlag &= ~UInt32(kAlignBytesFlag);
  EXPECT_FALSE(a == b);

  // Each further copy starts from the untouched tree and changes one thing: a version, a type
  // name, then the number of children.
  TypeTree c = a;
  const_cast<TypeTree&>(Child(c, 0)).m_Version = 2;
  EXPECT_FALSE(a == c);
  TypeTree d = a;
  const_cast<TypeTree&>(Child(d, 0)).m_Type = "SInt32";
  EXPECT_FALSE(a == d);
  TypeTree e = a;
  e.m_Children.pop_back();
  EXPECT_FALSE(a == e);
}

TEST(TypeTree, AssignmentCopiesTheSubtreeAndKeepsTheTargetsPlace)
{
  WithString value;
  TypeTree source = GenerateTree(value);
  TypeTree holder;
  TypeTree& target = holder.AddChild();
  // An arbitrary marker that the source does not have. It shows that assignment leaves the
  // target's own offset alone.
  target.m_ByteOffset = 7;
  target = source;
  EXPECT_EQ(target.m_Father, &holder);
  EXPECT_EQ(target.m_ByteOffset, 7);
  EXPECT_TRUE(target == source);
  // The copied children must point to their new parent. Pointers to the source node would dangle
  // once that tree is gone.
  for (const TypeTree& child : target.m_Children)
    EXPECT_EQ(child.m_Father, &target);
}

TEST(TypeTree, LookupByDottedPath)
{
  TypeTree root;
  TypeTree& position = root.AddChild();
  position.m_Name = "m_LocalPosition";
  // This sibling comes first and begins with the wanted name, so a lookup that matched prefixes
  // would stop here. The later "x" directly under the root catches one that ignores the first path
  // segment.
  position.AddChild().m_Name = "xx";
  TypeTree& x = position.AddChild();
  x.m_Name = "x";
  root.AddChild().m_Name = "x";
  EXPECT_EQ(FindTypeTreeByPath(root, "m_LocalPosition.x"), &x);
  EXPECT_EQ(FindTypeTreeByPath(root, "m_LocalPosition"), &position);
  EXPECT_EQ(FindTypeTreeByPath(root, "m_LocalPosition.q"), nullptr);
  EXPECT_EQ(FindTypeTreeByPath(root, "m_Local"), nullptr);
}

class TypeTreeStoredVersions : public testing::TestWithParam<std::tuple<int, bool> > {};

TEST_P(TypeTreeStoredVersions, WrittenTreeReadsBackEqual)
{
  auto [version, swap] = GetParam();
  Containers containers;
  TypeTree tree = GenerateTree(containers);
  TypeTreeByteBuffer bytes;
  WriteTypeTree(tree, bytes, version, swap);
  TypeTree read;
  const UInt8* it = bytes.data();
  ASSERT_TRUE(ReadTypeTree(read, it, bytes.data() + bytes.size(), version, swap));
  // The reader advances the pointer, which must stop exactly at the end. Stopping short would mean
  // the writer and reader disagree about the layout.
  EXPECT_EQ(it, bytes.data() + bytes.size());
  if (version == 3)
  {
    // The form keeps no meta flags, so the align bits are gone too.
    TypeTree withoutFlags = tree;
    ClearMetaFlags(withoutFlags);
    EXPECT_TRUE(read == withoutFlags) << TypeTreeToString(read);
    EXPECT_FALSE(read == tree);
    EXPECT_EQ(read.m_Index, -1);
    EXPECT_EQ(Child(read, 0).m_Index, -1);
    EXPECT_EQ(Child(Child(read, 0), 0).m_MetaFlag, 0u);
  }
  else
  {
    EXPECT_TRUE(read == tree) << TypeTreeToString(read);
    // Indices and the remaining meta bits are compared separately because operator== ignores them.
    EXPECT_EQ(Child(read, 2).m_Index, Child(tree, 2).m_Index);
    EXPECT_EQ(Child(Child(read, 1), 0).m_MetaFlag, Child(Child(tree, 1), 0).m_MetaFlag);
  }
  for (const TypeTree& child : read.m_Children)
    EXPECT_EQ(child.m_Father, &read);
}

// Nine versions times two byte orders give 18 runs.
INSTANTIATE_TEST_SUITE_P(AllVersions, TypeTreeStoredVersions,
                         testing::Combine(testing::Values(0, 2, 3, 4, 5, 6, 7, 8, 9), testing::Bool()));

TEST(TypeTreeStoredForm, VersionLayoutsByteForByte)
{
  TypeTree node;
  node.m_Type = "int";
  node.m_Name = "a";
  node.m_ByteSize = 4;
  node.m_Index = 5;
  node.m_MetaFlag = 0x4000;
  // Little-endian version 7: names, size, index, is-array, version, flags, count.
  TypeTreeByteBuffer v7;
  WriteTypeTree(node, v7, 7, false);
  // The two names with their terminators take 6 bytes and the six words take 24, so the node is 30
  // bytes long.
  TypeTreeByteBuffer expected7 = {'i', 'n', 't', 0, 'a', 0, 4, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(v7, expected7);
  // Version 2 carries one more word between size and index; version 3 lacks index and flags.
  TypeTreeByteBuffer v2, v3, v9be;
  WriteTypeTree(node, v2, 2, false);
  WriteTypeTree(node, v3, 3, false);
  WriteTypeTree(node, v9be, 9, true);
  EXPECT_EQ(v2.size(), v7.size() + 4);
  EXPECT_EQ(v3.size(), v7.size() - 8);
  TypeTreeByteBuffer expected3 = {'i', 'n', 't', 0, 'a', 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(v3, expected3);
  // The size word starts at byte 6, after the names. In big-endian order its value 4 lands in the
  // last byte, 9.
  EXPECT_EQ(v9be[6], 0);
  EXPECT_EQ(v9be[9], 4);

  // Stored bytes between size and index are ignored.
  v2[10] = 0xAB;
  // Byte 10 is the first one of version 2's extra word: 6 bytes of names plus 4 of size come
  // before it.
  TypeTree read;
  const UInt8* it = v2.data();
  ASSERT_TRUE(ReadTypeTree(read, it, v2.data() + v2.size(), 2, false));
  EXPECT_EQ(read.m_Index, 5);
  EXPECT_EQ(read.m_MetaFlag, 0x4000u);
}

namespace
{
// A root with childCount leaf children, version 7, little-endian.
TypeTreeByteBuffer RootWithChildren(SInt32 childCount, int storedChildren)
{
  // The number of children written and the count stored in the header are separate arguments, so a
  // caller can make the two disagree.
  TypeTree root;
  root.m_Type = "R";
  root.m_Name = "Base";
  for (int i = 0; i < storedChildren; ++i)
  {
    TypeTree& c = root.AddChild();
    c.m_Type = "int";
    c.m_Name = "c";
  }
  TypeTreeByteBuffer bytes;
  WriteTypeTree(root, bytes, 7, false);
  // The root's count word sits right before the first child.
  size_t countAt = 2 + 5 + 5 * 4;
  // Offset 27 is made up of "R" with its terminator, "Base" with its terminator and five words. It
  // is not a multiple of four, hence memcpy instead of a store through an SInt32 pointer.
  std::memcpy(&bytes[countAt], &childCount, 4);
  return bytes;
}

bool ReadBytes(const TypeTreeByteBuffer& bytes, int version = 7)
{
  TypeTree tree;
  const UInt8* it = bytes.data();
  return ReadTypeTree(tree, it, bytes.data() + bytes.size(), version, false);
}
}

TEST(TypeTreeStoredForm, ChildCountLimits)
{
  {
    LogCapture log;
    // 5000 is the largest accepted count, and 5001 below is the first one refused.
    EXPECT_TRUE(ReadBytes(RootWithChildren(5000, 5000)));
    EXPECT_EQ(log.Count("Header is invalid"), 0u);
  }
  for (SInt32 bad : {5001, -1, -100000, 0x7FFFFFFF})
  {
    LogCapture log;
    EXPECT_FALSE(ReadBytes(RootWithChildren(bad, 3))) << bad;
    EXPECT_EQ(log.Count("Fatal error while reading file. Header is invalid!"), 1u) << bad;
  }
  // A count the remaining bytes cannot hold fails before making the children.
  LogCapture log;
  // 4000 is within the limit, but only two children follow the header, so the read has to fail on
  // the bytes that are left.
  EXPECT_FALSE(ReadBytes(RootWithChildren(4000, 2)));
  EXPECT_EQ(log.Count("Header is invalid"), 1u);
}

TEST(TypeTreeStoredForm, NestingDepthLimit)
{
  for (int depth : {50, 51})
  {
    TypeTree chain;
    MakeChain(chain, depth);
    TypeTreeByteBuffer bytes;
    WriteTypeTree(chain, bytes, 7, false);
    LogCapture log;
    // Fifty levels load and 51 do not. The error is expected once, not once for each level the
    // failure passes back through.
    EXPECT_EQ(ReadBytes(bytes), depth == 50) << depth;
    EXPECT_EQ(log.Count("Header is invalid"), depth == 50 ? 0u : 1u);
  }
}

TEST(TypeTreeStoredForm, CutOffBuffersFailWithoutReadingPastTheEnd)
{
  Containers containers;
  TypeTree tree = GenerateTree(containers);
  TypeTreeByteBuffer bytes;
  WriteTypeTree(tree, bytes, 9, false);
  // Steps of 7 move the cut across names and different bytes of the four-byte words. Length 0
  // covers the empty buffer, and the full length is never reached, so every read must fail.
  for (size_t length = 0; length < bytes.size(); length += 7)
  {
    // A copy of exactly that length, so ASan sees any read beyond it.
    TypeTreeByteBuffer cut(bytes.begin(), bytes.begin() + length);
    cut.shrink_to_fit();
    LogCapture log;
    TypeTree read;
    const UInt8* it = cut.data();
    EXPECT_FALSE(ReadTypeTree(read, it, cut.data() + cut.size(), 9, false)) << length;
    EXPECT_LE(it, cut.data() + cut.size());
  }
}

TEST(TypeTreeStoredForm, NameEndsAtTheBufferEnd)
{
  TypeTreeByteBuffer bytes = {'a', 'b', 'c'};
  TypeTree read;
  const UInt8* it = bytes.data();
  LogCapture log;
  EXPECT_FALSE(ReadTypeTree(read, it, bytes.data() + bytes.size(), 7, false));
  // The text has no terminator. The characters before the end are still kept as the type, though
  // the read as a whole fails.
  EXPECT_EQ(read.m_Type, "abc");
  EXPECT_EQ(it, bytes.data() + bytes.size());
}
