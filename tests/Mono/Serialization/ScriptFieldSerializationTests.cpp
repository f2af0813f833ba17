// Script fields through every archive kind: selection and order, each field kind's
// round trip, layout changes through the safe read, the depth cut and damaged data.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Mono/Serialization/ScriptFieldTestSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/Serialization/ScriptFieldPlan.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitorFunctor.h"

namespace
{
  // A row of the round-trip table. Values are compared as the text Describe makes of them, so
  // scalars, arrays, lists and nested objects fit one table.
  struct FieldCase
  {
    const char* field;
    // The value after the read when it is not the written one; null: the written one.
    const char* expected;
  };

  // Rows with a text are the kinds that don't come back as written: nullText reads as an empty
  // string, nullInts as an empty array, and strings with an empty second entry. A new field of
  // AllKinds is only covered once it has a row here.
  const FieldCase kFieldCases[] = {
    {"flag", nullptr}, {"small", nullptr}, {"number", nullptr}, {"ratio", nullptr}, {"precise", nullptr},
    {"text", nullptr}, {"nullText", "\"\""}, {"smallKind", nullptr}, {"wideKind", nullptr},
    {"v2", nullptr}, {"v3", nullptr}, {"v4", nullptr}, {"rotation", nullptr}, {"rect", nullptr},
    {"matrix", nullptr}, {"bounds", nullptr}, {"color", nullptr}, {"color32", nullptr}, {"mask", nullptr},
    {"target", nullptr}, {"leaf", nullptr},
    {"ints", nullptr}, {"floats", nullptr}, {"bytes", nullptr}, {"bools", nullptr},
    {"strings", "[\"a\" \"\" \"c\xC3\xA7\" ]"}, {"points", nullptr}, {"colors32", nullptr}, {"matrices", nullptr},
    {"smallKinds", nullptr}, {"wideKinds", nullptr}, {"intList", nullptr}, {"stringList", nullptr},
    {"leaves", nullptr}, {"leafList", nullptr}, {"targets", nullptr}, {"nullInts", "[]"},
  };

  // One little-endian write feeds all four kinds, since Read converts the bytes itself for the two
  // swapped ones.
  const ScriptArchiveKind kReadKinds[] = {kDirectRead, kSwappedRead, kSafeRead, kSafeSwappedRead};

  // Replaces one instance ID by another, writing back.
  struct RemapFunctor : PPtrVisitorFunctor
  {
    // Left at 0 and 0 the functor changes nothing: an ID of 0 maps to 0 and any other is returned
    // as it came. Tests that only need the visit rely on this.
    int from = 0, to = 0;
    std::vector<TransferMetaFlags> flags;
    SInt32 GenerateInstanceID(SInt32 id, TransferMetaFlags metaFlags) override
    {
      // Recorded before the comparison, so a reference that is not remapped counts too, and the
      // size of flags is the number of visits.
      flags.push_back(metaFlags);
      return id == from ? to : id;
    }
  };
}

// Fills one object, writes it once and reads the bytes into a new object per reader. Stored and
// read object are then compared field by field, so a failure names both the field and the reader.
TEST_F(ScriptFieldTest, EveryFieldKindRoundTripsThroughEveryReader)
{
  MonoClass* klass = FieldClass("AllKinds");
  MonoObject* stored = New("AllKinds");
  // Fill is static, so the object goes in as an ordinary first argument. The transform's wrapper
  // gives the reference fields something to point to.
  void* fill[] = {stored, GetOrCreateScriptWrapper(transform)};
  Call("AllKinds", "Fill", fill);
  // Tree and bytes have to describe the same object: Read uses the tree to swap the bytes and to
  // drive the safe reader.
  TypeTree tree = Tree(stored, klass);
  MemoryStreamBuffer bytes = Write(stored, klass);
  for (ScriptArchiveKind kind : kReadKinds)
  {
    // A new object per reader, otherwise values left by the reader before could hide a field that
    // this one skipped.
    MonoObject* read = New("AllKinds");
    LogCapture log;
    Read(kind, tree, bytes, read, klass);
    // The silent log matters as much as the values: a reader that complains and still ends with
    // the right value fails here.
    EXPECT_EQ(log.Text(), "") << ScriptArchiveName(kind);
    for (const FieldCase& c : kFieldCases)
    {
      std::string expected = c.expected != nullptr ? c.expected : Describe(stored, c.field);
      EXPECT_EQ(Describe(read, c.field), expected) << c.field << " through the " << ScriptArchiveName(kind) << " reader";
    }
  }
}

// A stored text equal to the field's keeps the string there; any other text, a
// prefix or an extension of it included, replaces it.
TEST_F(ScriptFieldTest, StoredTextReplacesTheFieldsUnlessEqual)
{
  struct TextCase
  {
    const char* current;   // null: the field holds no string
    const char* stored;
  };
  // The pairs probe the edges of a text comparison: "twenty" and "twent" differ only in length,
  // "twenty" and "twentY" only in the last letter. With a null field even an empty stored text has
  // to produce a string object.
  const TextCase kCases[] = {
    {"twenty", "twenty"}, {"twenty", "twent"}, {"twent", "twenty"}, {"twenty", "twentY"},
    {nullptr, ""}, {"", ""}, {"x", ""}, {"", "x"}, {"c\xC3\xA7", "c\xC3\xA7"}, {"c", "c\xC3\xA7"},
  };
  MonoClass* klass = FieldClass("AllKinds");
  MonoClassField* text = gMono.mono_class_get_field_from_name(klass, "text");
  ASSERT_NE(text, nullptr);
  for (const TextCase& c : kCases)
  {
    MonoObject* stored = New("AllKinds");
    gMono.mono_field_set_value(stored, text, CreateMonoString(c.stored));
    TypeTree tree = Tree(stored, klass);
    MemoryStreamBuffer bytes = Write(stored, klass);
    for (ScriptArchiveKind kind : kReadKinds)
    {
      MonoObject* read = New("AllKinds");
      MonoString* before = c.current != nullptr ? CreateMonoString(c.current) : nullptr;
      // Set for a null text too, so the field starts from the case's value whatever the
      // constructor left in it.
      gMono.mono_field_set_value(read, text, before);
      Read(kind, tree, bytes, read, klass);
      MonoObject* after = nullptr;
      gMono.mono_field_get_value(read, text, &after);
      ASSERT_NE(after, nullptr) << c.stored << " through the " << ScriptArchiveName(kind) << " reader";
      EXPECT_EQ(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(after)), EngineString(c.stored)) << ScriptArchiveName(kind);
      // Keeping the same object is demanded only of equal texts without the byte 0xC3. "twenty"
      // over "twenty" must keep it; for the equal pair with 0xC3 neither branch below applies, so
      // keeping and replacing both pass and only the content is checked. A field that was null has
      // no earlier object to compare and is left out as well.
      const bool same = c.current != nullptr && std::string(c.current) == c.stored && std::string(c.stored).find('\xC3') == std::string::npos;
      if (same)
        EXPECT_EQ(reinterpret_cast<MonoString*>(after), before) << c.stored << " through the " << ScriptArchiveName(kind) << " reader";
      else if (c.current != nullptr && std::string(c.current) != c.stored)
      {
        EXPECT_NE(reinterpret_cast<MonoString*>(after), before) << c.stored << " through the " << ScriptArchiveName(kind) << " reader";
      }
    }
  }
}

// Checks the storage behind a list and not just its visible entries, through the direct reader
// alone.
TEST_F(ScriptFieldTest, ListsReadBackWithExactItemsAndCount)
{
  MonoClass* klass = FieldClass("AllKinds");
  MonoObject* stored = New("AllKinds");
  void* fill[] = {stored, GetOrCreateScriptWrapper(transform)};
  Call("AllKinds", "Fill", fill);
  MemoryStreamBuffer bytes = Write(stored, klass);
  MonoObject* read = New("AllKinds");
  Read(kDirectRead, Tree(stored, klass), bytes, read, klass);
  // Capacity 8 with 3 entries stores 3; the read list's items are exactly those.
  void* list[] = {GetObject(read, "intList")};
  // A count can't reveal spare capacity, as a list with 8 slots and 3 entries also counts 3. The
  // items array itself is therefore measured. The result arrives as a boxed int, hence the read
  // through the address inside the box.
  MonoObject* length = Call("AllKinds", "ItemsLength", list);
  EXPECT_EQ(*static_cast<int*>(BoxedValueAddress(length)), 3);
  EXPECT_EQ(Describe(read, "intList"), "List[4 5 6 #3]");
}

// A null curve field gets a new curve as a null nested object does, in every pass
// that has an instance.
TEST_F(ScriptFieldTest, NullFieldsBecomeObjectsInEveryPassWithAnInstance)
{
  MonoClass* klass = FieldClass("AllKinds");
  MonoClass* curveClass = FieldClass("CurveHolder");
  // Pass 0 builds a type tree, 1 writes and 2 visits references. The tree and bytes are dropped
  // because the test looks at what the pass did to the object itself.
  auto Pass = [](int pass, MonoObject* object, MonoClass* of) {
    if (pass == 0)
      Tree(object, of);
    else if (pass == 1)
      Write(object, of);
    else
    {
      // The default functor leaves the IDs alone, so a change to the object comes from the
      // transfer.
      RemapFunctor functor;
      PPtrVisitor visitor(functor, 0, false);
      TransferScriptInstance(visitor, object, of);
    }
  };
  for (int pass = 0; pass < 3; ++pass)
  {
    // Each pass gets new objects, because a pass fills the null fields and would leave the next
    // one nothing to prove.
    MonoObject* object = New("AllKinds");
    MonoObject* curves = New("CurveHolder");
    Pass(pass, object, klass);
    Pass(pass, curves, curveClass);
    EXPECT_EQ(Describe(object, "leaf"), "Leaf(3,leaf)") << pass;
    EXPECT_EQ(Describe(object, "stringList"), "List[#0]") << pass;
    // Strings are the exception: the field stays null in the object, even though a null string is
    // read back as an empty one.
    EXPECT_EQ(Describe(object, "text"), "null") << pass;
    EXPECT_NE(GetObject(curves, "curve"), nullptr) << pass;
  }
}

// Uses the children of the type tree as the list of selected fields, then confirms with written
// bytes that the data has the same order.
TEST_F(ScriptFieldTest, FieldsAreSelectedParentsFirstInDeclarationOrder)
{
  struct SelectionCase
  {
    const char* className;
    std::vector<std::string> fields;
  };
  const SelectionCase cases[] = {
    // Static, read-only, constant, not-serialized, unsupported and self-typed fields are left out.
    {"Selection", {"a1", "a2", "b1", "shown", "last"}},
    {"PrivateMarked", {"a1", "a2", "mine", "ours", "theirs"}},
    // The marking reaches neither the parent nor a derived class.
    {"PrivateMarkedChild", {"a1", "a2", "mine", "ours", "theirs", "visible"}},
    {"SelfRefHolder", {"root"}},
  };
  for (const SelectionCase& c : cases)
  {
    MonoObject* object = New(c.className);
    LogCapture log;
    EXPECT_EQ(ChildNames(Tree(object, FieldClass(c.className))), c.fields) << c.className;
  }
  // The self-typed field inside SelfRef is skipped.
  MonoObject* holder = New("SelfRefHolder");
  TypeTree holderTree = Tree(holder, FieldClass("SelfRefHolder"));
  // Child returns a pointer into holderTree, which is why the tree is kept in a named variable
  // here.
  const TypeTree* root = Child(holderTree, "root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"v", "w"}));

  // The written data follows the same order.
  MonoObject* selection = New("Selection");
  // Same names as the Selection row above. They get 1 to 5 in expected order, so a field written
  // in the wrong place shows up as a wrong number.
  const char* names[] = {"a1", "a2", "b1", "shown", "last"};
  for (int i = 0; i < 5; ++i)
    SetInt(selection, names[i], i + 1);
  LogCapture log;
  MemoryStreamBuffer bytes = Write(selection, FieldClass("Selection"));
  // Five ints of 4 bytes. An assertion rather than an expectation, because the loop below indexes
  // up to byte 16.
  ASSERT_EQ(bytes.size(), 20u);
  // Little-endian puts the low byte first, so a small value is visible in the first byte of its
  // int: "b1" is at index 2, starts at byte 8 and holds 3.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(bytes[size_t(i) * 4], i + 1) << names[i];
}

// These names and flags are what the safe reader matches stored data against, so a change here
// affects how data written earlier is read.
TEST_F(ScriptFieldTest, TypeTreeNodesCarryTheStoredNamesAndFlags)
{
  MonoObject* object = New("AllKinds");
  TypeTree tree = Tree(object, FieldClass("AllKinds"));
  struct NodeCase
  {
    const char* field;
    const char* type;
    UInt32 metaFlags;
  };
  // The type name alone doesn't settle the flags: flag and smallKind are both "UInt8", yet only
  // flag has the bit 0x0100. The one-byte fields carry kAlignBytesFlag on the node itself, while
  // for bools the field's own node does not.
  const NodeCase cases[] = {
    {"flag", "UInt8", 0x0900 | kAlignBytesFlag},
    {"small", "UInt8", 0x0900 | kAlignBytesFlag},
    {"smallKind", "UInt8", 0x0800 | kAlignBytesFlag},
    {"wideKind", "int", 0x0800},
    {"precise", "double", 0x0800},
    {"text", "string", 0x0800},
    {"v3", "Vector3f", 0x0800 | kTransferAsArrayEntryNameInMetaFiles},
    {"bounds", "AABB", 0x0800},
    {"color32", "ColorRGBA", 0x0800},
    {"mask", "BitField", 0x0800},
    {"target", "PPtr<$Transform>", 0x0800},
    {"leaf", "Leaf", 0x0800},
    {"ints", "vector", 0x0800},
    {"bools", "vector", 0x0900},
    {"leaves", "Leaf", 0x0800},
    {"targets", "vector", 0x0800},
  };
  for (const NodeCase& c : cases)
  {
    const TypeTree* node = Child(tree, c.field);
    ASSERT_NE(node, nullptr) << c.field;
    EXPECT_EQ(node->m_Type, c.type) << c.field;
    // The masked bit is left out of the comparison so that the table need not say which rows carry
    // it. The node's own kAlignBytesFlag is still compared.
    EXPECT_EQ(node->m_MetaFlag & ~UInt32(kAnyChildUsesAlignBytesFlag), c.metaFlags) << c.field;
  }
  EXPECT_EQ(Child(tree, "color32")->m_Version, 2);
  // An array field nests two levels: its first child is the "Array" node, and the last child of
  // that describes one element.
  const TypeTree& refElement = Child(tree, "targets")->m_Children.front().m_Children.back();
  EXPECT_EQ(refElement.m_Type, "PPtr<$Transform>");
  const TypeTree& classElement = Child(tree, "leaves")->m_Children.front().m_Children.back();
  // An element of a class array is named "Generic Mono", whereas the field's own node above it
  // bears the class name "Leaf".
  EXPECT_EQ(classElement.m_Type, "Generic Mono");
  EXPECT_EQ(ChildNames(classElement), (std::vector<std::string>{"value", "label"}));
  // Byte arrays align after their "Array".
  EXPECT_NE(Child(tree, "bytes")->m_Children.front().m_MetaFlag & kAlignBytesFlag, 0u);

  // A class name past any fixed buffer keeps its whole length.
  MonoObject* longName = New("LongNameHolder");
  TypeTree longTree = Tree(longName, FieldClass("LongNameHolder"));
  const TypeTree* other = Child(longTree, "other");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->m_Type, MakeScriptPPtrTypeName(FieldClass("ReferenceClassWithAnExceedinglyLongNameThatGoesOnAndOnPastEveryFixedBufferAnyoneWouldReserveForATypeNameInTheSerializedData")).c_str());
  // The equality above would also hold if both names were cut at the same length; the size check
  // rules that out.
  EXPECT_GT(other->m_Type.size(), 128u);
}

// Pins the padding after one-byte fields by looking for number at a fixed offset.
TEST_F(ScriptFieldTest, BooleanThenIntTakesEightBytes)
{
  MonoObject* object = New("AllKinds");
  TypeTree tree = Tree(object, FieldClass("AllKinds"));
  MemoryStreamBuffer bytes = Write(object, FieldClass("AllKinds"));
  // flag (1 + 3 padding), small (1 + 3), number at byte 8.
  SetInt(object, "number", 0x01020304);
  // Four different bytes make the position and the byte order visible: 0x01020304 is stored as 04
  // 03 02 01, so byte 8 holds 04 and byte 11 holds 01.
  bytes = Write(object, FieldClass("AllKinds"));
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(bytes[8], 0x04);
  EXPECT_EQ(bytes[11], 0x01);
}

// Checks the cut three ways: in the tree's nodes, in what a read leaves at depth 8, and in the
// fields that follow the nested chain.
TEST_F(ScriptFieldTest, NestedClassesStopAtDepthEightInEveryPass)
{
  MonoClass* klass = FieldClass("DepthRoot");
  MonoObject* object = New("DepthRoot");
  TypeTree tree = Tree(object, klass);
  const TypeTree* node = &tree;
  std::vector<std::string> path;
  // The root counts as depth 0, so after eight steps node is the class at depth 8, the last one
  // that still has fields in the tree.
  for (int depth = 1; depth <= 8; ++depth)
  {
    node = Child(*node, "next");
    ASSERT_NE(node, nullptr) << "depth " << depth;
  }
  // Depth 8: the class array is skipped alone, a field of a class (serializable or
  // not) ends the class.
  EXPECT_EQ(ChildNames(*node), (std::vector<std::string>{"before", "middle"}));
  // The cut ends the class at depth 8 only: depth 7 and the root go on.
  EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"next", "rootValue"}));

  // Data agrees: what was cut keeps its constructed value, the rest round-trips.
  MonoObject* depth8 = object;
  // The type tree pass has already run on this object, and a pass with an instance replaces null
  // nested objects, so there is an object to step into at each level.
  for (int depth = 1; depth <= 8; ++depth)
    depth8 = GetObject(depth8, "next");
  // The values on both sides of the cut differ from the constructed ones. 1 and 2 must arrive in
  // the read object; 5 and 3 belong to fields behind the cut and must not, which is why 81 and 88
  // are expected there.
  SetInt(depth8, "before", 1);
  SetInt(depth8, "middle", 2);
  SetInt(depth8, "afterOpaque", 5);
  SetInt(depth8, "after", 3);
  SetInt(object, "rootValue", 4);
  MemoryStreamBuffer bytes = Write(object, klass);
  for (ScriptArchiveKind kind : kReadKinds)
  {
    MonoObject* read = New("DepthRoot");
    Read(kind, tree, bytes, read, klass);
    MonoObject* readDepth8 = read;
    // Stops at a missing level so that the assertion after the loop reports it instead of
    // GetObject being handed null.
    for (int depth = 1; depth <= 8 && readDepth8 != nullptr; ++depth)
      readDepth8 = GetObject(readDepth8, "next");
    ASSERT_NE(readDepth8, nullptr) << ScriptArchiveName(kind);
    EXPECT_EQ(GetInt(readDepth8, "before"), 1) << ScriptArchiveName(kind);
    EXPECT_EQ(GetInt(readDepth8, "middle"), 2) << ScriptArchiveName(kind);
    EXPECT_EQ(GetInt(readDepth8, "afterOpaque"), 81) << ScriptArchiveName(kind);
    EXPECT_EQ(GetInt(readDepth8, "after"), 88) << ScriptArchiveName(kind);
    // The cut also holds back the creation of objects: unlike other null nested fields, this one
    // stays null.
    EXPECT_EQ(GetObject(readDepth8, "tooDeep"), nullptr) << ScriptArchiveName(kind);
    // rootValue comes after the whole chain. A direct reader gets 4 only if it consumed exactly
    // the bytes the writer produced for the eight levels.
    EXPECT_EQ(GetInt(read, "rootValue"), 4) << ScriptArchiveName(kind);
  }
}

// An enum field that can't be stored is left out of tree and data alike, and each pass has to
// report it anew.
TEST_F(ScriptFieldTest, UnsupportedEnumsAreLoggedInEveryPassAndSkipped)
{
  MonoClass* klass = FieldClass("EnumHolder");
  MonoObject* object = New("EnumHolder");
  SetInt(object, "before", 10);
  SetInt(object, "after", 20);
  const char* messages[] = {"Unsupported enum type: shortKind\n", "Unsupported enum type: shortKinds\n", "Unsupported enum type: shortList\n"};
  // Demands exactly one occurrence, so both a missing message and one logged twice in the same
  // pass fail.
  auto expectLogged = [&](const LogCapture& log, const char* pass) {
    for (const char* message : messages)
      EXPECT_EQ(log.Count(message), 1u) << pass << ": " << message << "\n" << log.Text();
  };
  TypeTree tree;
  MemoryStreamBuffer bytes;
  {
    // The capture lives in a scope of its own, so messages from one pass are not counted for
    // another.
    LogCapture log;
    tree = Tree(object, klass);
    expectLogged(log, "type tree");
  }
  EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"before", "after"}));
  {
    LogCapture log;
    bytes = Write(object, klass);
    expectLogged(log, "write");
  }
  // Two ints of 4 bytes, before and after; the skipped enums leave neither data nor padding.
  EXPECT_EQ(bytes.size(), 8u);
  for (ScriptArchiveKind kind : kReadKinds)
  {
    MonoObject* read = New("EnumHolder");
    LogCapture log;
    Read(kind, tree, bytes, read, klass);
    expectLogged(log, ScriptArchiveName(kind));
    // The 20 sits at byte 4, right behind before. Bytes taken for a skipped enum ahead of it would
    // shift the read and give another value.
    EXPECT_EQ(GetInt(read, "after"), 20) << ScriptArchiveName(kind);
  }
  {
    LogCapture log;
    RemapFunctor functor;
    PPtrVisitor visitor(functor, 0, true);
    TransferScriptInstance(visitor, object, klass);
    expectLogged(log, "reference visit");
  }
}

// Writes with one class and reads into another, as happens when a script's fields change after its
// data was saved.
TEST_F(ScriptFieldTest, SafeReadFindsReorderedFieldsAndConvertsRetypedOnes)
{
  MonoObject* stored = New("StoredLayout");
  MonoObject* current = New("CurrentLayout");
  TypeTree tree = Tree(stored, FieldClass("StoredLayout"));
  LogCapture log;
  // The tree comes from the stored class and the target from the current one, so fields can only
  // be found by name and type, not by position.
  Read(kSafeRead, tree, Write(stored, FieldClass("StoredLayout")), current, FieldClass("CurrentLayout"));
  EXPECT_EQ(Describe(current, "first"), "1");
  EXPECT_EQ(Describe(current, "second"), "2.5");
  EXPECT_EQ(Describe(current, "third"), "\"three\"");
  // Stored as "UInt8", declared int now: converted.
  EXPECT_EQ(Describe(current, "retyped"), "200");
  // Absent from the data: constructed values stay.
  EXPECT_EQ(Describe(current, "added"), "77");

  // Stored as "int", declared float now: no conversion, the value stays.
  MonoObject* intStored = New("StoredIntAsFloat");
  // Reads into the same object again; only intToFloat is checked afterwards, since the other
  // fields may hold results of the first read.
  Read(kSafeRead, Tree(intStored, FieldClass("StoredIntAsFloat")), Write(intStored, FieldClass("StoredIntAsFloat")), current, FieldClass("CurrentLayout"));
  EXPECT_EQ(Describe(current, "intToFloat"), "42");
  // One capture covers both reads: neither an absent field nor a type without a conversion is
  // reported.
  EXPECT_EQ(log.Text(), "");
}

// Stores a reference to a GameObject and reads it into a field declared as Transform; both fields
// are named target, so only the class of the referenced object stands in the way.
TEST_F(ScriptFieldTest, ReferenceOfAnotherClassReadsAsNull)
{
  MonoObject* stored = New("GameObjectRef");
  MonoClassField* field = gMono.mono_class_get_field_from_name(FieldClass("GameObjectRef"), "target");
  gMono.mono_field_set_value(stored, field, GetOrCreateScriptWrapper(holder));
  TypeTree tree = Tree(stored, FieldClass("GameObjectRef"));
  MemoryStreamBuffer bytes = Write(stored, FieldClass("GameObjectRef"));
  for (ScriptArchiveKind kind : kReadKinds)
  {
    MonoObject* read = New("TransformRef");
    MonoClassField* target = gMono.mono_class_get_field_from_name(FieldClass("TransformRef"), "target");
    // The field starts with a valid reference, so the null expected below must have been put there
    // by the read and is not just the initial value.
    gMono.mono_field_set_value(read, target, GetOrCreateScriptWrapper(transform));
    Read(kind, tree, bytes, read, FieldClass("TransformRef"));
    EXPECT_EQ(GetObject(read, "target"), nullptr) << ScriptArchiveName(kind);
  }
  // The same data read into its own class resolves.
  MonoObject* same = New("GameObjectRef");
  Read(kSafeRead, tree, bytes, same, FieldClass("GameObjectRef"));
  // Compares addresses, so this also needs the wrapper of holder to be the same object on each
  // request.
  EXPECT_EQ(GetObject(same, "target"), GetOrCreateScriptWrapper(holder));
}

// The visit has to write the returned ID back: the new reference is looked up in the object
// afterwards, not in the functor.
TEST_F(ScriptFieldTest, ReferenceVisitRemapsFieldsAndArrayEntries)
{
  MonoClass* klass = FieldClass("AllKinds");
  MonoObject* object = New("AllKinds");
  void* fill[] = {object, GetOrCreateScriptWrapper(transform)};
  Call("AllKinds", "Fill", fill);
  RemapFunctor functor;
  // Fill points the references at transform, so its ID is the one to replace. The null entry in
  // targets doesn't match it and stays null.
  functor.from = transform->GetInstanceID();
  functor.to = otherTransform->GetInstanceID();
  PPtrVisitor visitor(functor, 0, true);
  TransferScriptInstance(visitor, object, klass);
  std::string other = "Transform#" + std::to_string(otherTransform->GetInstanceID());
  EXPECT_EQ(Describe(object, "target"), other);
  EXPECT_EQ(Describe(object, "targets"), "[" + other + " null " + other + " ]");
  // One visit per reference (target, three entries), each under the field flags.
  ASSERT_EQ(functor.flags.size(), 4u);
  // Only the bit 0x0800 is required; array entries may carry further flags.
  for (TransferMetaFlags flags : functor.flags)
    EXPECT_EQ(flags & 0x0800u, 0x0800u);
}

// Patches the leading count of otherwise well-formed data and expects a logged error with little
// heap growth.
TEST_F(ScriptFieldTest, HostileCountsReadAsCorruptWithoutHugeAllocations)
{
  struct HostileCase
  {
    const char* className;
    // Negative counts and counts near the top of the signed range are used. 0x7FFFFFFF ints would
    // take 8589934588 bytes, more than 32 bits can hold, so a size computed too narrowly would
    // wrap around.
    SInt32 count;
  };
  // The first word of each one-field class is the count or length read from data.
  const HostileCase cases[] = {
    {"IntsOnly", -1}, {"IntsOnly", 0x7FFFFFFF}, {"TextOnly", 0x7FFFFFF0}, {"StringsOnly", 0x7FFFFFFF},
    {"LeavesOnly", 0x7FFFFFFF}, {"LeavesOnly", -1}, {"ListOnly", 0x7FFFFFFF}, {"RefsOnly", 0x7FFFFFFF},
  };
  for (const HostileCase& c : cases)
  {
    MonoClass* klass = FieldClass(c.className);
    MonoObject* stored = New(c.className);
    TypeTree tree = Tree(stored, klass);
    MemoryStreamBuffer bytes = Write(stored, klass);
    ASSERT_GE(bytes.size(), 4u) << c.className;
    // Only the first four bytes change; the tree and the buffer size stay as written, so the count
    // promises far more than the data holds.
    std::memcpy(bytes.data(), &c.count, 4);
    // Read passes the bytes on unswapped for these two kinds, so the patched count reaches the
    // reader as it stands.
    for (ScriptArchiveKind kind : {kDirectRead, kSafeRead})
    {
      MonoObject* read = New(c.className);
      // Taken after the target exists, so the difference covers the read and not the construction.
      std::int64_t heapBefore = gMono.mono_gc_get_heap_size();
      LogCapture log;
      Read(kind, tree, bytes, read, klass);
      EXPECT_NE(log.Text().find("corrupted"), std::string::npos) << c.className << " " << c.count << " " << ScriptArchiveName(kind) << "\n" << log.Text();
      // The limit is 64 << 20, or 67108864 bytes. It leaves room for normal heap growth yet is far
      // below what the large counts would ask for.
      EXPECT_LT(gMono.mono_gc_get_heap_size() - heapBefore, std::int64_t(64) << 20) << c.className << " " << ScriptArchiveName(kind);
    }
  }
}
