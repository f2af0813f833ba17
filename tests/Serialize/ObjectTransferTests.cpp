// Engine classes' one transfer routine through every archive kind, object copies
// through memory buffers and the dependency collection.
#include <gtest/gtest.h>
#include "SerializeTestUtilities.h"
#include "../BaseClasses/ObjectTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/TransferUtility.h"

typedef std::vector<PPtr<Object>, STLAllocator<PPtr<Object> > > ObjectRefs;

// A representative asset: the named part first, then numbers, text, owned and
// merely used references, and a cached one-word reference.
class TransferTestAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(TransferTestAsset, NamedObject, 1001)
  DECLARE_OBJECT_SERIALIZE()
public:
  TransferTestAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}

  // Only records the reason, so a test can check both why and how often the object was awakened.
  void Awake(AwakeReason reason) override { awakeReasons.push_back(reason); }

  SInt32 m_Value = 0;
  float m_Scale = 1;
  std::vector<EngineString, STLAllocator<EngineString> > m_Tags;
  PPtr<Object> m_Owned;      // owns its target
  PPtr<Object> m_Used;       // only refers to it
  ObjectRefs m_Children;     // owned
  TaggedObjectPtr m_Link;
  std::vector<int> awakeReasons;
};

// The order of these calls is the stored layout and also the order in which a visitor meets the
// references. The base part must stay first because the tests expect the name at the start of the
// buffer and as the first child of the type tree. Reordering fields changes both.
template<class TransferFunction>
void TransferTestAsset::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Value, "m_Value");
  transfer.Transfer(m_Scale, "m_Scale");
  transfer.Transfer(m_Tags, "m_Tags");
  // This flag is what makes the dependency collection follow the reference; m_Used is transferred
  // without it and is therefore not followed.
  transfer.Transfer(m_Owned, "m_Owned", kStrongPPtrMask);
  transfer.Transfer(m_Used, "m_Used");
  transfer.Transfer(m_Children, "m_Children", kStrongPPtrMask | kIgnoreWithInspectorUndoMask);
  // The member's own type does not say what it points to, so the type name for the tree is passed
  // in and comes out as PPtr<GameObject>.
  transfer.TransferWithTypeString(m_Link, "m_Link", GetPPtrGameObjectTypeName());
}

IMPLEMENT_OBJECT_SERIALIZE(TransferTestAsset)
IMPLEMENT_ENGINE_CLASS(TransferTestAsset, nullptr, nullptr)

namespace
{
class ObjectTransferTest : public testing::Test
{
protected:
  void SetUp() override { EnsureEngineClassesRegistered(); }
  void TearDown() override
  {
    // Objects from Make belong to the fixture and are deleted here, so a test must not delete one
    // itself.
    for (Object* o : made)
      DeleteObject(o);
  }
  // The cast is unchecked: it relies on class ID 1001 being registered for TransferTestAsset,
  // which SetUp sees to before a test body runs.
  TransferTestAsset* Make()
  {
    Object* o = CreateObjectOfClass(1001, 0, kMemBaseObject, kCreateObjectDefault);
    made.push_back(o);
    return static_cast<TransferTestAsset*>(o);
  }
  // The references are bare IDs with no objects created for them. Every non-zero ID differs, so
  // two swapped fields would show up in a comparison, and the second child is 0 to carry a null
  // element through each archive.
  TransferTestAsset* MakeSample()
  {
    TransferTestAsset* a = Make();
    a->SetName("Crate");
    a->m_Value = 77;
    a->m_Scale = 0.25f;
    a->m_Tags = {"wood", "heavy!"};
    a->m_Owned = PPtr<Object>::FromInstanceID(-20);
    a->m_Used = PPtr<Object>::FromInstanceID(-22);
    a->m_Children = {PPtr<Object>::FromInstanceID(-24), PPtr<Object>::FromInstanceID(0)};
    a->m_Link = TaggedObjectPtr::FromInstanceID(-26);
    return a;
  }
  // Compares the transferred members only; awakeReasons is not part of the stored state. The link
  // is compared by its instance ID, not by its raw word.
  void ExpectSameState(TransferTestAsset& a, TransferTestAsset& b)
  {
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.m_Value, b.m_Value);
    EXPECT_EQ(a.m_Scale, b.m_Scale);
    EXPECT_EQ(a.m_Tags, b.m_Tags);
    EXPECT_EQ(a.m_Owned, b.m_Owned);
    EXPECT_EQ(a.m_Used, b.m_Used);
    EXPECT_EQ(a.m_Children, b.m_Children);
    EXPECT_EQ(a.m_Link.GetInstanceID(), b.m_Link.GetInstanceID());
  }
  std::vector<Object*> made;
};

// Looks up a dotted path below the node. A missing path records a failure but does not end the
// test: the caller gets an empty tree, so the checks that follow fail instead of dereferencing
// null.
const TypeTree& Child(const TypeTree& node, const char* name)
{
  const TypeTree* found = FindTypeTreeByPath(node, name);
  EXPECT_NE(found, nullptr) << name;
  // Static because the function returns a reference, which must outlive the call.
  static TypeTree none;
  return found != nullptr ? *found : none;
}

// Remaps every reference by a fixed offset and records the field flags it saw.
class RecordingFunctor : public PPtrVisitorFunctor
{
public:
  // Keeps null references null, where a plain offset would turn 0 into -1000. Any other ID moves
  // down by 1000, so -20 becomes -1020. The returned ID reaches the field only if the visitor was
  // created to write back.
  SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags flags) override
  {
    seen.push_back({instanceID, flags});
    return instanceID == 0 ? 0 : instanceID - 1000;
  }
  std::vector<std::pair<SInt32, TransferMetaFlags> > seen;
};
}

TEST_F(ObjectTransferTest, TypeTreeHasTheBaseRootTheNameFirstAndReferenceNodes)
{
  TransferTestAsset* asset = MakeSample();
  TypeTree tree;
  GenerateTypeTree(*asset, tree);
  EXPECT_EQ(tree.m_Name, "Base");
  EXPECT_EQ(tree.m_Type, "TransferTestAsset");
  // The asset contains a string and arrays, so the root has no fixed byte size.
  EXPECT_EQ(tree.m_ByteSize, -1);
  ASSERT_FALSE(tree.m_Children.empty());
  const TypeTree& name = tree.m_Children.front();
  EXPECT_EQ(name.m_Name, "m_Name");
  EXPECT_EQ(name.m_Type, "string");
  EXPECT_EQ(name.m_MetaFlag & kHideInEditorMask, UInt32(kHideInEditorMask));
  EXPECT_GT(name.m_ByteOffset, 0);
  // The offset counts from the start of the object, while m_DirectPtr points into the live asset.
  // The pointer can therefore be used only as long as the asset exists.
  EXPECT_EQ(name.m_ByteOffset, int(static_cast<UInt8*>(name.m_DirectPtr) - reinterpret_cast<UInt8*>(asset)));

  const TypeTree& owned = Child(tree, "m_Owned");
  EXPECT_EQ(owned.m_Type, "PPtr<Object>");
  // Two 4-byte halves, m_FileID and m_PathID, make up the 8 bytes.
  EXPECT_EQ(owned.m_ByteSize, 8);
  EXPECT_EQ(owned.m_MetaFlag, UInt32(kStrongPPtrMask));
  const TypeTree& fileID = Child(owned, "m_FileID");
  EXPECT_EQ(fileID.m_Type, "SInt32");
  EXPECT_EQ(fileID.m_ByteSize, 4);
  // The flags given to the reference field pass down to its parts, which add the hide flag of
  // their own.
  EXPECT_EQ(fileID.m_MetaFlag, UInt32(kStrongPPtrMask | kHideInEditorMask));
  EXPECT_EQ(Child(owned, "m_PathID").m_Type, "SInt32");
  // A sequence puts an Array node between the field and its element, hence the three-part path.
  EXPECT_EQ(Child(tree, "m_Children.Array.data").m_Type, "PPtr<Object>");
  EXPECT_EQ(Child(tree, "m_Link").m_Type, "PPtr<GameObject>");
  EXPECT_EQ(Child(tree, "m_Value").m_ByteOffset, int(reinterpret_cast<UInt8*>(&asset->m_Value) - reinterpret_cast<UInt8*>(asset)));

  // Generated twice, the trees are equal; its stored form reads back equal.
  TypeTree again;
  GenerateTypeTree(*asset, again);
  EXPECT_TRUE(again == tree);
  TypeTreeByteBuffer stored;
  WriteTypeTree(tree, stored, 9, true);
  TypeTree read;
  const UInt8* it = stored.data();
  ASSERT_TRUE(ReadTypeTree(read, it, stored.data() + stored.size(), 9, true));
  EXPECT_TRUE(read == tree);
}

TEST_F(ObjectTransferTest, BufferRoundTripAndSwappedReadRestoreTheState)
{
  TransferTestAsset* source = MakeSample();
  MemoryStreamBuffer buffer;
  WriteObjectToBuffer(*source, buffer);
  // The name comes first: its count, then its characters.
  ASSERT_GE(buffer.size(), 9u);
  // The count takes 4 bytes and "Crate" 5, which is why at least 9 bytes were asserted before
  // these reads. Copying the count out avoids reading an integer through a byte pointer.
  SInt32 nameLength;
  std::memcpy(&nameLength, buffer.data(), 4);
  EXPECT_EQ(nameLength, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()) + 4, 5), "Crate");

  TransferTestAsset* copy = Make();
  ReadObjectFromBuffer(*copy, buffer);
  ExpectSameState(*source, *copy);
  // Reading stores just the ID in the link; the target is not looked up at this point.
  EXPECT_FALSE(copy->m_Link.IsResolved());

  BigEndianTestWriter bigEndian;
  source->Transfer(bigEndian);
  TransferTestAsset* swapped = Make();
  VectorCacheReader cacher(bigEndian.bytes);
  DirectBinaryReadSwapped reader;
  reader.GetCachedReader().InitRead(cacher, 0, bigEndian.bytes.size());
  swapped->TransferDirectBinaryReadSwapped(reader);
  // The end position must match the size written. A field read with the wrong width could leave
  // plausible values behind but would shift this position.
  EXPECT_EQ(reader.GetCachedReader().EndRead(), bigEndian.bytes.size());
  ExpectSameState(*source, *swapped);
}

TEST_F(ObjectTransferTest, CopyGivesAnEqualSerializedFormAndAwakesTheCopy)
{
  TransferTestAsset* source = MakeSample();
  TransferTestAsset* copy = Make();
  // Gives the copy flags the source does not have, so the 0 expected below proves that the copy's
  // earlier flags do not survive.
  copy->SetHideFlags(3);
  CopyObjectData(*source, *copy);
  MemoryStreamBuffer a, b;
  WriteObjectToBuffer(*source, a);
  WriteObjectToBuffer(*copy, b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(copy->m_Owned.GetInstanceID(), -20);
  // The braces build a list with one element, not a vector of that length, so exactly one awake
  // call is expected.
  EXPECT_EQ(copy->awakeReasons, std::vector<int>{kAwakeInstantiateOrCreate});
  EXPECT_EQ(copy->GetHideFlags(), 0);
  // The written buffer carries no spare capacity.
  EXPECT_EQ(a.capacity(), a.size());
}

TEST_F(ObjectTransferTest, FileModeStoresReferencesAsFilePairs)
{
  ScopedPersistentManager persistent;
  TransferTestAsset* source = MakeSample();
  // A positive ID is needed here: the persistent manager turns a negative one into the pair (0,
  // 0), which would read back as null.
  source->m_Owned = PPtr<Object>::FromInstanceID(10002);
  MemoryStreamBuffer buffer;
  WriteObjectToBuffer(*source, buffer, kReadWriteFromSerializedFile);
  MemoryStreamBuffer plain;
  WriteObjectToBuffer(*source, plain);
  // Without this check the test would pass even if the flag were ignored on both sides, because a
  // raw 10002 survives a plain round trip too.
  EXPECT_NE(buffer, plain);
  TransferTestAsset* copy = Make();
  ReadObjectFromBuffer(*copy, buffer, kReadWriteFromSerializedFile);
  EXPECT_EQ(copy->m_Owned.GetInstanceID(), 10002);
  // A stored (0, 0) reads as no object.
  EXPECT_EQ(copy->m_Children[1].GetInstanceID(), 0);
}

TEST_F(ObjectTransferTest, ShortBufferIsReportedAfterTheRangeMessage)
{
  TransferTestAsset* source = MakeSample();
  MemoryStreamBuffer buffer;
  WriteObjectToBuffer(*source, buffer);
  // Cutting the end leaves the earlier fields readable, so the read starts normally and runs out
  // of data only near the last ones.
  buffer.resize_uninitialized(buffer.size() - 6);
  TransferTestAsset* copy = Make();
  LogCapture log;
  ReadObjectFromBuffer(*copy, buffer);
  const std::string& text = log.Text();
  size_t range = text.find(kCorruptedMessage);
  size_t error = text.find("Error while reading serialized data.");
  // Both positions must be asserted before they are compared. npos is the largest size_t, so a
  // missing error message would otherwise satisfy the order check.
  ASSERT_NE(range, std::string::npos);
  ASSERT_NE(error, std::string::npos);
  EXPECT_LT(range, error);
}

TEST_F(ObjectTransferTest, VisitorSeesFieldFlagsAndWritesBack)
{
  TransferTestAsset* asset = MakeSample();
  RecordingFunctor functor;
  PPtrVisitor readOnly(functor, 0, false);
  asset->TransferPPtrVisit(readOnly);
  // Owned, used, two children and the link make five. The null child is visited as well and sits
  // at index 3, which puts the link at index 4.
  ASSERT_EQ(functor.seen.size(), 5u);
  EXPECT_EQ(functor.seen[0], std::make_pair(SInt32(-20), TransferMetaFlags(kStrongPPtrMask)));
  EXPECT_EQ(functor.seen[1], std::make_pair(SInt32(-22), TransferMetaFlags(0)));
  // Elements of a sequence carry the sequence field's flags.
  EXPECT_EQ(functor.seen[2], std::make_pair(SInt32(-24), TransferMetaFlags(kStrongPPtrMask | kIgnoreWithInspectorUndoMask)));
  EXPECT_EQ(functor.seen[4].first, -26);
  EXPECT_EQ(asset->m_Owned.GetInstanceID(), -20);

  // The read-only pass left the fields alone, so this pass starts again from the sample IDs and
  // moves each one by 1000 exactly once.
  PPtrVisitor writing(functor, 0, true);
  asset->TransferPPtrVisit(writing);
  EXPECT_EQ(asset->m_Owned.GetInstanceID(), -1020);
  EXPECT_EQ(asset->m_Children[0].GetInstanceID(), -1024);
  EXPECT_EQ(asset->m_Children[1].GetInstanceID(), 0);
  // Compares the whole word, so the link must hold the new ID in the same form as a freshly made,
  // unresolved one.
  EXPECT_EQ(asset->m_Link.GetWord(), TaggedObjectPtr::FromInstanceID(-1026).GetWord());
  // The flags of the last field must not linger, or they would be reported for whatever is visited
  // next.
  EXPECT_EQ(writing.GetCurrentFieldFlags(), 0u);
}

TEST_F(ObjectTransferTest, DependenciesFollowOnlyOwningReferencesAndEndOnCycles)
{
  TransferTestAsset* a = Make();
  TransferTestAsset* b = Make();
  TransferTestAsset* c = Make();
  TransferTestAsset* d = Make();
  // a owns b and b owns a, so the walk has to stop at objects already collected. The starting
  // object is itself part of the result.
  a->m_Owned = b;
  b->m_Children = {PPtr<Object>(a), PPtr<Object>(d)};
  a->m_Used = c;     // no 0x40: not collected
  d->m_Owned = PPtr<Object>::FromInstanceID(-999998);   // gone: skipped
  InstanceIDSet set;
  CollectDependencies(a, set);
  EXPECT_EQ(set, (InstanceIDSet{a->GetInstanceID(), b->GetInstanceID(), d->GetInstanceID()}));
  InstanceIDSet none;
  CollectDependencies(nullptr, none);
  EXPECT_TRUE(none.empty());
}

TEST_F(ObjectTransferTest, NamedObjectKeepsItsNameAndSkipsEqualAssignments)
{
  TransferTestAsset* asset = Make();
  EXPECT_STREQ(asset->GetName(), "");
  asset->SetName("A long enough name to live on the heap");
  // The test compares addresses, so the name has to be one that allocates. A short name kept
  // inside the string would stay at the same address even if it were assigned again.
  const char* before = asset->GetName();
  asset->SetName("A long enough name to live on the heap");
  EXPECT_EQ(asset->GetName(), before);
  asset->SetName("Other");
  EXPECT_STREQ(asset->GetName(), "Other");
  EXPECT_EQ(GetClassInfo(130)->name, "NamedObject");
  EXPECT_TRUE(GetClassInfo(130)->isAbstract);
  // An abstract class has no instances, so creation by its ID gives null.
  EXPECT_EQ(CreateObjectOfClass(130, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
}

// Managers without fields of their own still store a "Base" root; a stand-in for
// a class not built names it by its own class, so the tree equals the stored one.
TEST(ManagerTransferRoots, EveryManagerTreeHasABaseRootOfItsStoredType)
{
  EnsureEngineClassesRegistered();
  struct Row { int classID; const char* builtRootType; size_t builtFieldCount; };
  // The field count covers the direct children of the root only, and it is checked only for
  // classes that are really built.
  const Row rows[] = {
    {98, "GlobalGameManager", 0},    // DelayedCallManager: no fields
    {52, "GlobalGameManager", 0},    // NotificationManager: no fields
    {5, "TimeManager", 3},           // its own routine
    {11, "AudioManager", 6},         // its own routine
    {104, "RenderSettings", 12},     // a level manager without base fields
  };
  for (const Row& row : rows)
  {
    Object* object = CreateObjectOfClass(row.classID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr) << row.classID;
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    EXPECT_EQ(tree.m_Name, "Base") << row.classID;
    if (object->IsStandIn())
      EXPECT_EQ(tree.m_Type, GetClassNameByID(row.classID)) << row.classID;
    else
    {
      EXPECT_EQ(tree.m_Type, row.builtRootType) << row.classID;
      EXPECT_EQ(tree.m_Children.size(), row.builtFieldCount) << row.classID;
    }
    // This is a plain TEST without the fixture's teardown, so it registers the classes and deletes
    // each object itself.
    DeleteObject(object);
  }
}
