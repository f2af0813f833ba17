// Saved material properties: their stored form, the version rule, duplicates,
// and copying between sets.
#include <gtest/gtest.h>
#include <cstring>
#include "Serialize/SerializeTestUtilities.h"
#include "Support/SafeRead.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"

namespace
{
FastPropertyName Id(const char* name) { return FastPropertyName(name); }

// Builds one environment, two floats and one colour for ExpectSample to check. The texture
// reference stays unset, which is why ExpectSample can demand instance ID 0.
ZentuPropertySheet Sample()
{
  ZentuPropertySheet set;
  ZentuTexEnv& main = set.GetOrAddTexEnv(Id("_MainTex"));
  main.m_Scale = Vector2f(2, 3);
  main.m_Offset = Vector2f(0.25f, -0.5f);
  set.m_Floats[Id("_Shininess")] = 0.7f;
  set.m_Floats[Id("_NotDeclaredAnywhere")] = 42.0f;
  set.m_Colors[Id("_Color")] = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f);
  return set;
}

// Compares floats exactly, because a stored float has to come back bit for bit. The size checks
// come before the lookups, since at() throws for an absent name. A failed ASSERT leaves only this
// helper; the calling test carries on.
void ExpectSample(const ZentuPropertySheet& set, const char* what)
{
  ASSERT_EQ(set.m_TexEnvs.size(), 1u) << what;
  const ZentuTexEnv& main = set.m_TexEnvs.at(Id("_MainTex"));
  EXPECT_EQ(main.m_Scale.x, 2.0f) << what;
  EXPECT_EQ(main.m_Scale.y, 3.0f) << what;
  EXPECT_EQ(main.m_Offset.x, 0.25f) << what;
  EXPECT_EQ(main.m_Offset.y, -0.5f) << what;
  EXPECT_EQ(main.m_Texture.GetInstanceID(), 0) << what;
  ASSERT_EQ(set.m_Floats.size(), 2u) << what;
  EXPECT_EQ(set.m_Floats.at(Id("_Shininess")), 0.7f) << what;
  EXPECT_EQ(set.m_Floats.at(Id("_NotDeclaredAnywhere")), 42.0f) << what;
  ASSERT_EQ(set.m_Colors.size(), 1u) << what;
  EXPECT_EQ(set.m_Colors.at(Id("_Color")).g, 0.25f) << what;
}

// The binary form written by hand: name texts and values.
struct Writer
{
  MemoryStreamBuffer bytes;
  // Appends the four bytes in the machine's own order.
  void Word(SInt32 v) { const UInt8* p = reinterpret_cast<const UInt8*>(&v); bytes.insert(bytes.end(), p, p + 4); }
  // Copies the bit pattern. A plain conversion to SInt32 would turn 0.5 into 0.
  void Float(float v) { SInt32 w; std::memcpy(&w, &v, 4); Word(w); }
  // Writes the length, the characters without a terminator, then zeros up to a multiple of four
  // bytes. "_Glow" takes 4 + 5 = 9 bytes and gets three zeros; an empty text is just a length of
  // 0. The padding counts from the start of the buffer, which works because every earlier item
  // also ended on a multiple of four.
  void Text(const char* s)
  {
    Word(SInt32(std::strlen(s)));
    bytes.insert(bytes.end(), reinterpret_cast<const UInt8*>(s), reinterpret_cast<const UInt8*>(s) + std::strlen(s));
    while (bytes.size() % 4)
      bytes.push_back(0);
  }
};
}

TEST(ZentuPropertySheet, StoredFormNamesItsFieldsAndVersion)
{
  ZentuPropertySheet set = Sample();
  TypeTree tree = GenerateTree(set);
  EXPECT_EQ(tree.m_Type, "ZentuPropertySheet");
  EXPECT_EQ(tree.m_Version, 2);
  ASSERT_EQ(tree.m_Children.size(), 3u);
  auto it = tree.m_Children.begin();
  const char* names[] = {"m_TexEnvs", "m_Floats", "m_Colors"};
  for (const char* name : names)
  {
    EXPECT_EQ(it->m_Name, name);
    EXPECT_EQ(it->m_Type, "map");
    ++it;
  }
  // m_TexEnvs: Array of pair {first: FastPropertyName {name}, second: ZentuTexEnv}.
  const TypeTree& pair = tree.m_Children.front().m_Children.front().m_Children.back();
  EXPECT_EQ(pair.m_Type, "pair");
  const TypeTree& first = pair.m_Children.front();
  EXPECT_EQ(first.m_Type, "FastPropertyName");
  EXPECT_EQ(first.m_Children.front().m_Name, "name");
  EXPECT_EQ(first.m_Children.front().m_Type, "string");
  const TypeTree& second = pair.m_Children.back();
  EXPECT_EQ(second.m_Type, "ZentuTexEnv");
  std::vector<std::string> texEnvFields;
  for (const TypeTree& child : second.m_Children)
    texEnvFields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
  // The list is complete: the rotation and pivot that an environment also has in memory are not
  // part of its stored form.
  EXPECT_EQ(texEnvFields, (std::vector<std::string>{"m_Texture:PPtr<Texture>", "m_Scale:Vector2f", "m_Offset:Vector2f"}));
  // Goes from m_Colors, the last map, to its Array, then to the pair, then to the pair's second
  // member, the value.
  const TypeTree& color = tree.m_Children.back().m_Children.front().m_Children.back().m_Children.back();
  EXPECT_EQ(color.m_Type, "ColorRGBA");
}

// One set of bytes goes through both readers. The direct one takes the fields in their fixed
// order; the safe one is led by a type tree describing what was stored.
TEST(ZentuPropertySheet, RoundTripsThroughEveryReader)
{
  ZentuPropertySheet set = Sample();
  MemoryStreamBuffer bytes = WriteDirect(set);
  {
    ZentuPropertySheet read;
    ReadDirect<DirectBinaryRead>(read, bytes);
    ExpectSample(read, "direct");
  }
  {
    TypeTree tree = GenerateTree(set);
    ZentuPropertySheet read;
    SafeReadValue(read, "Base", tree, bytes);
    ExpectSample(read, "safe");
  }
}

// The bytes are identical in both rounds and only the version in the tree differs from the current
// 2. An older 1 and a newer 3 are treated alike: nothing of the stored sample arrives, and the
// float set beforehand stays.
TEST(ZentuPropertySheet, AnotherStoredVersionKeepsWhatTheSetHeld)
{
  ZentuPropertySheet stored = Sample();
  MemoryStreamBuffer bytes = WriteDirect(stored);
  for (int version : {1, 3})
  {
    TypeTree tree = GenerateTree(stored);
    tree.m_Version = version;
    ZentuPropertySheet read;
    read.m_Floats[Id("_Before")] = 1.0f;
    SafeReadValue(read, "Base", tree, bytes);
    EXPECT_TRUE(read.m_TexEnvs.empty()) << version;
    EXPECT_TRUE(read.m_Colors.empty()) << version;
    ASSERT_EQ(read.m_Floats.size(), 1u) << version;
    EXPECT_EQ(read.m_Floats.count(Id("_Before")), 1u) << version;
  }
}

// "_Cutoff" is stored as 0.5 and later as 0.9. Three entries are read but two remain, and the
// earlier 0.5 wins, so a repeated name must not overwrite the entry already in the map.
TEST(ZentuPropertySheet, ARepeatedNameKeepsItsFirstValue)
{
  Writer w;
  w.Word(0);                       // no texture environments
  w.Word(3);                       // three floats, one name twice
  w.Text("_Cutoff"); w.Float(0.5f);
  w.Text("_Glow"); w.Float(2.0f);
  w.Text("_Cutoff"); w.Float(0.9f);
  w.Word(0);                       // no colours
  ZentuPropertySheet read;
  ReadDirect<DirectBinaryRead>(read, w.bytes);
  ASSERT_EQ(read.m_Floats.size(), 2u);
  EXPECT_EQ(read.m_Floats.at(Id("_Cutoff")), 0.5f);
  EXPECT_EQ(read.m_Floats.at(Id("_Glow")), 2.0f);
}

// An unset name is stored as an empty text. If it were written as its display text "<noninit>", it
// would fall together with a real property of that name, and the second read would find one float
// instead of two.
TEST(ZentuPropertySheet, AnEmptyNameAndTheUnsetIdsDisplayNameStayApart)
{
  Writer w;
  w.Word(0);
  w.Word(2);
  w.Text(""); w.Float(1.0f);
  w.Text("<noninit>"); w.Float(2.0f);
  w.Word(0);
  ZentuPropertySheet first;
  ReadDirect<DirectBinaryRead>(first, w.bytes);
  ASSERT_EQ(first.m_Floats.size(), 2u);
  MemoryStreamBuffer written = WriteDirect(first);
  ZentuPropertySheet second;
  ReadDirect<DirectBinaryRead>(second, written);
  ASSERT_EQ(second.m_Floats.size(), 2u);
  EXPECT_EQ(second.m_Floats.at(FastPropertyName()), 1.0f);
  EXPECT_EQ(second.m_Floats.at(Id("<noninit>")), 2.0f);
  // Writing the reread set again gives the same bytes, so repeated saving does not change the
  // data.
  EXPECT_TRUE(WriteDirect(second) == written);
}

TEST(ZentuPropertySheet, HostileCountLeavesTheSetEmpty)
{
  Writer w;
  // Claims 2147483647 environments with no bytes behind them. The reader has to notice this from
  // the data and report it, leaving the map empty.
  w.Word(0x7FFFFFFF);
  ZentuPropertySheet read;
  LogCapture log;
  ReadDirect<DirectBinaryRead>(read, w.bytes);
  EXPECT_TRUE(read.m_TexEnvs.empty());
  EXPECT_NE(log.Text().find("corrupted"), std::string::npos);
}

// CopyFrom merges by name. The target's "_Shininess" goes from 0.1 to the source's 0.7,
// "_OnlyHere" keeps its 5, and the environment is replaced as a unit, so its rotation of 45 gives
// way to the source's 0.
TEST(ZentuPropertySheet, CopyOverwritesSharedNamesAndKeepsTheRest)
{
  ZentuPropertySheet target;
  target.m_Floats[Id("_Shininess")] = 0.1f;
  target.m_Floats[Id("_OnlyHere")] = 5.0f;
  ZentuTexEnv& env = target.GetOrAddTexEnv(Id("_MainTex"));
  env.rotation = 45.0f;
  ZentuPropertySheet source = Sample();
  // The pivot is not a stored field, so it shows that copying works on the whole object in memory
  // and not through the stored form.
  source.GetOrAddTexEnv(Id("_MainTex")).pivot = Vector2f(0.5f, 0.5f);
  target.CopyFrom(source);
  EXPECT_EQ(target.m_Floats.at(Id("_Shininess")), 0.7f);
  EXPECT_EQ(target.m_Floats.at(Id("_OnlyHere")), 5.0f);
  const ZentuTexEnv& copied = target.m_TexEnvs.at(Id("_MainTex"));
  EXPECT_EQ(copied.m_Scale.x, 2.0f);
  EXPECT_EQ(copied.pivot.x, 0.5f);
  EXPECT_EQ(copied.rotation, 0.0f) << "the whole entry is copied";
  // A new entry has the defaults.
  const ZentuTexEnv& fresh = target.GetOrAddTexEnv(Id("_BumpMap"));
  EXPECT_EQ(fresh.m_Scale.x, 1.0f);
  EXPECT_EQ(fresh.m_Offset.y, 0.0f);
}
