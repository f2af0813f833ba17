// The value types' fixed serialized forms in every archive kind.
#include <gtest/gtest.h>
#include "SerializeTestUtilities.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"

namespace
{
// The index must be below the number of children, and the returned reference is valid only as long
// as the tree it came from.
const TypeTree& ChildAt(const TypeTree& node, size_t index)
{
  auto it = node.m_Children.begin();
  std::advance(it, index);
  return *it;
}

std::vector<std::string> ChildNames(const TypeTree& node)
{
  std::vector<std::string> names;
  for (const TypeTree& c : node.m_Children)
    names.push_back(std::string(c.m_Name.c_str()));
  return names;
}

// ownFlags is what the value's own node must hold, and childFlags is what its leaf children add to
// that. The initializers below follow this member order.
struct TreeCase
{
  const char* type;
  int version;
  int byteSize;
  UInt32 ownFlags;
  UInt32 childFlags;
  std::vector<std::string> children;
};

template<class T>
void ExpectTree(T value, const TreeCase& c)
{
  TypeTree tree = GenerateTree(value);
  SCOPED_TRACE(c.type);
  EXPECT_EQ(tree.m_Type, c.type);
  EXPECT_EQ(tree.m_Version, c.version);
  EXPECT_EQ(tree.m_ByteSize, c.byteSize);
  EXPECT_EQ(tree.m_MetaFlag, c.ownFlags);
  EXPECT_EQ(ChildNames(tree), c.children);
  for (const TypeTree& child : tree.m_Children)
  {
    if (child.m_Children.empty())
    {
      // Leaves are expected to be one four-byte word each, so a type with smaller fields, such as
      // Gradient, needs its own checks. For ColorRGBAf the expected child flags are 1 | 0x200000 =
      // 0x200001.
      EXPECT_EQ(child.m_ByteSize, 4);
      // Children inherit the value's own flags.
      EXPECT_EQ(child.m_MetaFlag, c.childFlags | c.ownFlags) << child.m_Name;
    }
  }
}

// Write, read back with the native reader; big-endian write, read back with the swapped one.
template<class T, class Equal>
void ExpectRoundTrips(T value, Equal equal, size_t streamSize)
{
  // streamSize covers the whole stream, including an array's count word and any padding at the
  // end.
  MemoryStreamBuffer native = WriteDirect(value);
  EXPECT_EQ(native.size(), streamSize);
  T back{};
  // The returned position must equal the stream size. This also gives the empty vector a real
  // check, since a fresh one would compare equal even if nothing had been read.
  EXPECT_EQ(ReadDirect<DirectBinaryRead>(back, native), native.size());
  EXPECT_TRUE(equal(back, value));
  MemoryStreamBuffer bigEndian = WriteBigEndian(value);
  ASSERT_EQ(bigEndian.size(), streamSize);
  T swapped{};
  EXPECT_EQ(ReadDirect<DirectBinaryReadSwapped>(swapped, bigEndian), bigEndian.size());
  EXPECT_TRUE(equal(swapped, value));
}

// Serves the types that have operator==. The box, matrix and gradient tests pass their own
// comparison instead.
auto kEqual = [](const auto& a, const auto& b) { return a == b; };
}

TEST(ValueTypeTransfer, TypeTreesOfTheFloatTuples)
{
  ExpectTree(Vector2f(1, 2), {"Vector2f", 1, 8, 0x200000, 0, {"x", "y"}});
  ExpectTree(Vector3f(1, 2, 3), {"Vector3f", 1, 12, 0x200000, 0, {"x", "y", "z"}});
  ExpectTree(Vector4f(1, 2, 3, 4), {"Vector4f", 1, 16, 0x200000, 0, {"x", "y", "z", "w"}});
  ExpectTree(Quaternionf(0, 0, 0, 1), {"Quaternionf", 1, 16, 0x200000, 0, {"x", "y", "z", "w"}});
  ExpectTree(ColorRGBAf(1, 0, 0, 1), {"ColorRGBA", 1, 16, 0x200000, 1, {"r", "g", "b", "a"}});
  ExpectTree(Rectf(1, 2, 3, 4), {"Rectf", 2, 16, 0, 0, {"x", "y", "width", "height"}});
  // The packed colour has the same type name as the float colour above. Version 2, the size of 4
  // and the single child tell them apart.
  ExpectTree(ColorRGBA32(1, 2, 3, 4), {"ColorRGBA", 2, 4, 0, 1, {"rgba"}});
  ExpectTree(BitField(5), {"BitField", 2, 4, 0, 0x400001, {"m_Bits"}});
  BitField mask(5);
  ColorRGBA32 colour(1, 2, 3, 4);
  EXPECT_EQ(ChildAt(GenerateTree(mask), 0).m_Type, "UInt32");
  EXPECT_EQ(ChildAt(GenerateTree(colour), 0).m_Type, "UInt32");
}

TEST(ValueTypeTransfer, TypeTreesOfBoxMatrixAndVectorArray)
{
  AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
  TypeTree tree = GenerateTree(box);
  EXPECT_EQ(tree.m_Type, "AABB");
  // Two vectors of 12 bytes each. Their 0x200000 flag stays on them and does not pass up to the
  // box.
  EXPECT_EQ(tree.m_ByteSize, 24);
  EXPECT_EQ(tree.m_MetaFlag, 0u);
  EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"m_Center", "m_Extent"}));
  EXPECT_EQ(ChildAt(tree, 1).m_Type, "Vector3f");
  EXPECT_EQ(ChildAt(tree, 1).m_MetaFlag, 0x200000u);

  Matrix4x4f m;
  m.ResetToIdentity();
  TypeTree matrix = GenerateTree(m);
  EXPECT_EQ(matrix.m_Type, "Matrix4x4f");
  EXPECT_EQ(matrix.m_ByteSize, 64);
  ASSERT_EQ(matrix.m_Children.size(), 16u);
  // The tree lists elements by row while memory holds them by column, so row r, column c is at
  // m_Data[r + c * 4].
  EXPECT_EQ(ChildAt(matrix, 1).m_Name, "e01");
  // e01 is row 0, column 1: memory element 4.
  EXPECT_EQ(ChildAt(matrix, 1).m_DirectPtr, &m.m_Data[4]);
  EXPECT_EQ(ChildAt(matrix, 15).m_Name, "e33");

  std::vector<Vector3f, STLAllocator<Vector3f> > points(2, Vector3f(1, 2, 3));
  TypeTree array = GenerateTree(points);
  EXPECT_EQ(array.m_Type, "vector");
  const TypeTree* data = FindTypeTreeByPath(array, "Array.data");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->m_Type, "Vector3f");
  // The tree describes one element, 12 bytes, however many points the vector holds.
  EXPECT_EQ(data->m_ByteSize, 12);
  EXPECT_EQ(FindTypeTreeByPath(array, "Array.size")->m_Type, "SInt32");
}

TEST(ValueTypeTransfer, EveryValueRoundTripsThroughWriteAndBothReads)
{
  ExpectRoundTrips(Vector2f(1.5f, -2), kEqual, 8);
  ExpectRoundTrips(Vector3f(1, -2, 3e10f), kEqual, 12);
  ExpectRoundTrips(Vector4f(1, 2, 3, -4), kEqual, 16);
  ExpectRoundTrips(Quaternionf(0.5f, 0.5f, -0.5f, 0.5f), kEqual, 16);
  ExpectRoundTrips(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), kEqual, 16);
  ExpectRoundTrips(Rectf(-1, 2, 30, 40), kEqual, 16);
  ExpectRoundTrips(ColorRGBA32(0x10, 0x20, 0x30, 0x40), kEqual, 4);
  // The bits are set unevenly, so reversed bytes would give 0x21000080 and fail the comparison.
  ExpectRoundTrips(BitField(0x80000021u), kEqual, 4);
  ExpectRoundTrips(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)),
                   [](const AABB& a, const AABB& b) { return a.center == b.center && a.extent == b.extent; }, 24);
  Matrix4x4f m;
  // Gives sixteen different values, from -7 to 38, so any two swapped elements show up.
  for (int i = 0; i < 16; ++i)
    m.m_Data[i] = float(i * 3 - 7);
  ExpectRoundTrips(m, [](const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.m_Data, b.m_Data, 64) == 0; }, 64);
  std::vector<Vector3f, STLAllocator<Vector3f> > points = {Vector3f(1, 2, 3), Vector3f(-4, 5, -6)};
  // A four-byte count, then two points of 12 bytes. The empty vector that follows leaves just the
  // count.
  ExpectRoundTrips(points, kEqual, 4 + 24);
  ExpectRoundTrips(std::vector<Vector3f, STLAllocator<Vector3f> >(), kEqual, 4);
}

TEST(ValueTypeTransfer, MatrixStreamsRowByRow)
{
  Matrix4x4f m;
  m.ResetToIdentity();
  m.SetPosition(Vector3f(1, 2, 3));
  MemoryStreamBuffer bytes = WriteDirect(m);
  ASSERT_EQ(bytes.size(), 64u);
  // The position fills the last column, so in row order 1, 2 and 3 appear at indices 3, 7 and 11.
  const float expected[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i)
  {
    float f;
    std::memcpy(&f, bytes.data() + i * 4, 4);
    EXPECT_EQ(f, expected[i]) << i;
  }
}

TEST(ValueTypeTransfer, ColourBytesKeepTheirStreamOrderOnBothByteOrders)
{
  MemoryStreamBuffer stream = Bytes({0x10, 0x20, 0x30, 0x40});
  // Both readers get the same bytes and must give the same colour. The tree shows a single UInt32,
  // yet these four bytes must not be reversed as that word would be.
  ColorRGBA32 little(0, 0, 0, 0), big(0, 0, 0, 0);
  ReadDirect<DirectBinaryRead>(little, stream);
  ReadDirect<DirectBinaryReadSwapped>(big, stream);
  EXPECT_EQ(little, ColorRGBA32(0x10, 0x20, 0x30, 0x40));
  EXPECT_EQ(big, little);
  ColorRGBA32 c(0x10, 0x20, 0x30, 0x40);
  EXPECT_EQ(WriteDirect(c), stream);
  EXPECT_EQ(WriteBigEndian(c), stream);
  // A float colour is four words and is reversed word by word.
  ColorRGBAf f(1, 0, 0, 0);
  MemoryStreamBuffer be = WriteBigEndian(f);
  // 1.0f is 0x3F800000, so its big-endian form starts with 3F 80.
  EXPECT_EQ(be[0], 0x3F);
  EXPECT_EQ(be[1], 0x80);
}

TEST(ValueTypeTransfer, GradientIs66BytesThenPadding)
{
  Gradient g;
  // Sets slots in the middle and at the end, with 65535 as the largest UInt16, so a lost or
  // shifted entry changes the comparison.
  g.m_Keys[2] = ColorRGBA32(1, 2, 3, 4);
  g.m_ColorTimes[2] = 1234;
  g.m_AlphaTimes[7] = 65535;
  g.SetNumColorKeys(3);
  TypeTree tree = GenerateTree(g);
  EXPECT_EQ(tree.m_Type, "GradientNEW");
  // Eight keys, eight colour times, eight alpha times and two counts make 26 children, starting at
  // 0, 8, 16 and 24.
  ASSERT_EQ(tree.m_Children.size(), 26u);
  EXPECT_EQ(ChildAt(tree, 0).m_Name, "key0");
  EXPECT_EQ(ChildAt(tree, 0).m_Type, "ColorRGBA");
  EXPECT_EQ(ChildAt(tree, 0).m_Version, 2);
  EXPECT_EQ(ChildAt(tree, 8).m_Name, "ctime0");
  EXPECT_EQ(ChildAt(tree, 8).m_Type, "UInt16");
  EXPECT_EQ(ChildAt(tree, 23).m_Name, "atime7");
  EXPECT_EQ(ChildAt(tree, 25).m_Name, "m_NumAlphaKeys");
  EXPECT_EQ(ChildAt(tree, 25).m_Type, "UInt8");
  EXPECT_EQ(ChildAt(tree, 25).m_MetaFlag, UInt32(kAlignBytesFlag));
  // 8 * 4 + 8 * 2 + 8 * 2 + 2 = 66. The align flag on the last count pads the stream to 68, but
  // the node size leaves that padding out.
  EXPECT_EQ(tree.m_ByteSize, 66);

  // Compares all eight slots, not just those within the key counts, because the stream carries
  // every slot.
  auto same = [](const Gradient& a, const Gradient& b) {
    for (int i = 0; i < 8; ++i)
      if (a.m_Keys[i] != b.m_Keys[i] || a.m_ColorTimes[i] != b.m_ColorTimes[i] || a.m_AlphaTimes[i] != b.m_AlphaTimes[i])
        return false;
    return a.m_NumColorKeys == b.m_NumColorKeys && a.m_NumAlphaKeys == b.m_NumAlphaKeys;
  };
  ExpectRoundTrips(g, same, 68);
  MemoryStreamBuffer bytes = WriteDirect(g);
  // The counts follow 32 bytes of keys and two blocks of 16 bytes of times, which puts the first
  // one at offset 64.
  EXPECT_EQ(bytes[64], 3);   // colour key count
  EXPECT_EQ(bytes[65], 2);
  EXPECT_EQ(bytes[66], 0);
  EXPECT_EQ(bytes[67], 0);
}

TEST(ValueTypeTransfer, ValuesHoldNoReferencesForTheVisitor)
{
  // Counts the references it is offered and hands each ID back unchanged.
  struct Counting : PPtrVisitorFunctor
  {
    int calls = 0;
    SInt32 GenerateInstanceID(SInt32 id, TransferMetaFlags) override { ++calls; return id; }
  } functor;
  PPtrVisitor visitor(functor, 0, true);
  Matrix4x4f m;
  m.ResetToIdentity();
  Gradient g;
  std::vector<Vector3f, STLAllocator<Vector3f> > points(3, Vector3f(1, 2, 3));
  visitor.Transfer(m, "m");
  visitor.Transfer(g, "g");
  visitor.Transfer(points, "p");
  EXPECT_EQ(functor.calls, 0);
  // Visiting must also leave the value as it was: the identity matrix still starts with 1.
  EXPECT_EQ(m.m_Data[0], 1.0f);
}
