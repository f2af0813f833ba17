// GameObject, Component and Transform through every archive kind.
#include <gtest/gtest.h>
#include <cstring>
#include "BaseClasses/MessageTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Support/SafeRead.h"

namespace
{
  // Records each link it is shown, with the flags of its field, and answers with a different id so
  // that a test can tell whether the answer was stored.
  class RecordingVisitor : public PPtrVisitorFunctor
  {
  public:
    std::vector<std::pair<SInt32, TransferMetaFlags> > seen;
    SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags flags) override
    {
      seen.push_back({instanceID, flags});
      // A null link stays null. Other ids move down by 1000, far enough to be recognised when
      // written back.
      return instanceID == 0 ? 0 : instanceID - 1000;
    }
  };

  // A root with one child, given values that differ from those of a fresh object, so that a field
  // lost in transfer cannot pass by accident. The tests read the data into separate copies and
  // leave this pair intact for TearDown.
  class HierarchyTransferTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      EnsureMessageSystemReady();
      root = MakeTransformObject("Root");
      child = MakeTransformObject("Child", TransformOf(root));
      root->SetLayer(9);
      root->SetTag(3);
      // The rotation has unit length (0.36 + 0.64 = 1), and the three different scales make the
      // transform non-uniform.
      TransformOf(child)->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 3, 4));
    }
    void TearDown() override { DestroyRoots({root}); }

    GameObject* root = nullptr;
    GameObject* child = nullptr;
  };

  // Lists the direct children as name:type, in order. Deeper fields need a path lookup.
  std::vector<std::string> ChildNames(const TypeTree& node)
  {
    std::vector<std::string> names;
    for (const TypeTree& c : node.m_Children)
      names.push_back(std::string(c.m_Name.c_str()) + ":" + c.m_Type.c_str());
    return names;
  }
}

TEST_F(HierarchyTransferTest, TypeTreesNameEveryFieldInFileOrder)
{
  TypeTree gameObjectTree;
  GenerateTypeTree(*root, gameObjectTree);
  EXPECT_EQ(gameObjectTree.m_Type, "GameObject");
  EXPECT_EQ(gameObjectTree.m_Version, 3);
  // The order is part of the check, because a direct binary read has no names to go by and depends
  // on it.
  EXPECT_EQ(ChildNames(gameObjectTree), (std::vector<std::string>{"m_Component:vector", "m_Layer:UInt32", "m_Name:string", "m_Tag:UInt16", "m_IsActive:UInt8"}));
  const TypeTree* pair = FindTypeTreeByPath(gameObjectTree, "m_Component.Array.data");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->m_Type, "pair");
  EXPECT_EQ(ChildNames(*pair), (std::vector<std::string>{"first:SInt32", "second:PPtr<Component>"}));
  // The mask tests only these bits, so further flags on the field do not matter.
  EXPECT_EQ(gameObjectTree.m_Children.front().m_MetaFlag & 0x10041u, 0x10041u);

  TypeTree transformTree;
  GenerateTypeTree(*TransformOf(child), transformTree);
  EXPECT_EQ(transformTree.m_Type, "Transform");
  EXPECT_EQ(ChildNames(transformTree), (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_LocalRotation:Quaternionf",
                                                                "m_LocalPosition:Vector3f", "m_LocalScale:Vector3f",
                                                                "m_Children:vector", "m_Father:PPtr<Transform>"}));
  const TypeTree* childEntry = FindTypeTreeByPath(transformTree, "m_Children.Array.data");
  ASSERT_NE(childEntry, nullptr);
  EXPECT_EQ(childEntry->m_Type, "PPtr<Transform>");

  // Copy and paste leaves the links out.
  TypeTree pasted;
  // The same object gives a shorter tree under this flag: game object, children and father are
  // gone, while the local values remain.
  GenerateTypeTree(*TransformOf(child), pasted, kSerializeCopyPasteTransfer);
  EXPECT_EQ(ChildNames(pasted), (std::vector<std::string>{"m_LocalRotation:Quaternionf", "m_LocalPosition:Vector3f", "m_LocalScale:Vector3f"}));
}

TEST_F(HierarchyTransferTest, DirectWriteAndReadRoundTrip)
{
  MemoryStreamBuffer gameObjectBytes, transformBytes;
  WriteObjectToBuffer(*root, gameObjectBytes);
  Transform* source = TransformOf(child);
  WriteObjectToBuffer(*source, transformBytes);
  // Count, (class, id, 0) per component, then layer, name, tag, active.
  SInt32 count, classID;
  // Copied out byte by byte, since the buffer promises no alignment for an integer.
  std::memcpy(&count, gameObjectBytes.data(), 4);
  std::memcpy(&classID, gameObjectBytes.data() + 4, 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(classID, ClassID::Transform);
  // In order: count 4, one component entry 12, layer 4, name length 4, the name Root 4, tag 2,
  // active 1, which makes 31. Four letters need no padding before the tag.
  EXPECT_EQ(gameObjectBytes.size(), 4u + 12u + 4u + 4u + 4u + 2u + 1u);

  GameObject* readObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
  ReadObjectFromBuffer(*readObject, gameObjectBytes);
  EXPECT_STREQ(readObject->GetName(), "Root");
  EXPECT_EQ(readObject->GetLayer(), 9);
  EXPECT_EQ(readObject->GetTag(), 3);
  EXPECT_EQ(readObject->IsActive(), root->IsActive());
  ASSERT_EQ(readObject->GetComponentCount(), 1);
  // Must be checked before the component is fetched: reading stores only an instance id, and the
  // access on the next line looks the object up.
  EXPECT_FALSE(readObject->GetComponentContainer()[0].component.IsResolved());
  EXPECT_EQ(readObject->GetComponentAtIndex(0), TransformOf(root));
  // The copy's list names the root's own transform. Dropping the links first keeps the delete
  // below from reaching a component that belongs to the root.
  readObject->ClearCopiedLinks();
  DeleteObject(readObject);

  Transform* readTransform = static_cast<Transform*>(CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
  ReadObjectFromBuffer(*readTransform, transformBytes);
  EXPECT_EQ(readTransform->GetLocalPosition().y, 2.0f);
  EXPECT_EQ(readTransform->GetLocalRotation(), source->GetLocalRotation());
  EXPECT_EQ(readTransform->GetLocalScale().z, 4.0f);
  EXPECT_EQ(readTransform->GetOwnScaleFlags(), kNonUniformScaleTransform);   // classified while reading
  // The link to the parent goes one way. The root's list of children still holds only the original
  // child.
  EXPECT_EQ(readTransform->GetParent(), TransformOf(root));
  EXPECT_EQ(readTransform->GetGameObjectPtr(), child);
  MemoryStreamBuffer again;
  WriteObjectToBuffer(*readTransform, again);
  // Writing the copy again must give identical bytes, which also covers fields not compared one by
  // one above.
  EXPECT_EQ(again, transformBytes);
  DeleteObject(readTransform);
}

TEST_F(HierarchyTransferTest, SwappedReadOfBigEndianData)
{
  Transform* source = TransformOf(root);
  // Produces the same fields with their bytes in the opposite order, as input for the swapping
  // reader.
  BigEndianTestWriter bigEndian;
  source->Transfer(bigEndian);
  Transform* swapped = static_cast<Transform*>(CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
  VectorCacheReader cacher(bigEndian.bytes);
  DirectBinaryReadSwapped reader;
  // The reader must be given its range before the transfer starts, here the whole buffer from
  // offset 0.
  reader.GetCachedReader().InitRead(cacher, 0, bigEndian.bytes.size());
  swapped->TransferDirectBinaryReadSwapped(reader);
  // Ending exactly at the size shows that no field was skipped or read with the wrong width.
  EXPECT_EQ(reader.GetCachedReader().EndRead(), bigEndian.bytes.size());
  ASSERT_EQ(swapped->GetChildrenCount(), 1);
  EXPECT_EQ(swapped->GetChild(0), TransformOf(child));
  EXPECT_EQ(swapped->GetParent(), nullptr);
  // The copied list points at the real child, which still belongs to the root, so it is emptied
  // before the copy is deleted.
  swapped->GetChildrenInternal().clear();
  DeleteObject(swapped);

  BigEndianTestWriter objectWriter;
  root->Transfer(objectWriter);
  GameObject* readObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
  VectorCacheReader objectCacher(objectWriter.bytes);
  DirectBinaryReadSwapped objectReader;
  objectReader.GetCachedReader().InitRead(objectCacher, 0, objectWriter.bytes.size());
  readObject->TransferDirectBinaryReadSwapped(objectReader);
  EXPECT_EQ(readObject->GetLayer(), 9);
  EXPECT_EQ(readObject->GetTag(), 3);
  EXPECT_STREQ(readObject->GetName(), "Root");
  // The class id is stored beside the link, so it can be checked without looking the component up.
  EXPECT_EQ(readObject->GetComponentClassIDAtIndex(0), ClassID::Transform);
  readObject->ClearCopiedLinks();
  DeleteObject(readObject);
}

TEST_F(HierarchyTransferTest, ImpossibleComponentCountReadsAsEmpty)
{
  MemoryStreamBuffer bytes;
  WriteObjectToBuffer(*root, bytes);
  SInt32 huge = 0x7FFFFFF0;
  // The count is the first field, so overwriting four bytes turns a good buffer into one that
  // claims about two billion components.
  std::memcpy(bytes.data(), &huge, 4);
  GameObject* readObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
  {
    // Whatever the failed read logs is kept out of the test output.
    LogCapture log;
    ReadObjectFromBuffer(*readObject, bytes);
  }
  EXPECT_EQ(readObject->GetComponentCount(), 0);
  // With no components read there are no links to clear first.
  DeleteObject(readObject);
}

TEST_F(HierarchyTransferTest, VisitorSeesLinksWithTheirFieldFlags)
{
  Transform* t = TransformOf(root);
  RecordingVisitor functor;
  // With false the ids returned by the functor are not stored, which matters because this visits
  // the live root and not a copy.
  PPtrVisitor visit(functor, 0, false);
  t->TransferPPtrVisit(visit);
  // Links arrive in field order: game object, the one child, then father. A null father is
  // reported as well, with flags that lack the 0x40 bit.
  ASSERT_EQ(functor.seen.size(), 3u);
  EXPECT_EQ(functor.seen[0], std::make_pair(root->GetInstanceID(), TransferMetaFlags(0x10041)));
  EXPECT_EQ(functor.seen[1], std::make_pair(TransformOf(child)->GetInstanceID(), TransferMetaFlags(0x10041)));
  EXPECT_EQ(functor.seen[2], std::make_pair(SInt32(0), TransferMetaFlags(0x10001)));

  RecordingVisitor objectFunctor;
  // With true each returned id replaces the link, so this visit is made on a copy read from bytes.
  PPtrVisitor writeBack(objectFunctor, 0, true);
  GameObject* copy = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
  MemoryStreamBuffer bytes;
  WriteObjectToBuffer(*root, bytes);
  ReadObjectFromBuffer(*copy, bytes);
  copy->TransferPPtrVisit(writeBack);
  // Layer, name, tag and active state are not links, so the single component is all that is
  // reported.
  ASSERT_EQ(objectFunctor.seen.size(), 1u);
  EXPECT_EQ(objectFunctor.seen[0].second, TransferMetaFlags(0x10041));
  const TaggedObjectPtr& stored = copy->GetComponentContainer()[0].component;
  // Compares the stored word itself, because the shifted id is made up and should not be looked up
  // as an object.
  EXPECT_EQ(stored.GetWord(), TaggedObjectPtr::FromInstanceID(TransformOf(root)->GetInstanceID() - 1000).GetWord());
  copy->ClearCopiedLinks();
  DeleteObject(copy);
}

namespace
{
  // An older Transform layout: no scale, position before rotation, no links.
  struct OldTransformLayout
  {
    // These values differ from the ones Reset gives, so finding them in the result proves they
    // came from the old data.
    Vector3f m_LocalPosition = Vector3f(4, 5, 6);
    Quaternionf m_LocalRotation = Quaternionf(0, 0, 0.6f, 0.8f);
    // The old layout must carry the same type name, since it stands in for a stored Transform.
    static const char* GetTypeString() { return "Transform"; }
    template<class T> void Transfer(T& transfer)
    {
      transfer.Transfer(m_LocalPosition, "m_LocalPosition");
      transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    }
  };
}

TEST_F(HierarchyTransferTest, SafeReadFindsFieldsByNameAndKeepsMissingOnes)
{
  Transform* source = TransformOf(child);
  TypeTree tree;
  GenerateTypeTree(*source, tree);
  MemoryStreamBuffer bytes;
  WriteObjectToBuffer(*source, bytes);
  Transform* copy = static_cast<Transform*>(CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
  // Reset comes before the read, because a field absent from the stored tree keeps whatever value
  // the object already has.
  copy->Reset();
  // The tree describes the bytes. Here it matches the current layout, so this is the plain case
  // before the older one.
  SafeReadObject(*copy, tree, bytes);
  EXPECT_EQ(copy->GetLocalPosition().z, 3.0f);
  EXPECT_EQ(copy->GetLocalScale().y, 3.0f);
  // The flags are not stored, so this shows that the safe read classifies the scale as the direct
  // read does.
  EXPECT_EQ(copy->GetOwnScaleFlags(), kNonUniformScaleTransform);
  EXPECT_EQ(copy->GetParent(), TransformOf(root));

  OldTransformLayout old;
  // Tree and bytes come from the same old object and must stay together, since the tree tells
  // where each field lies.
  TypeTree oldTree = GenerateTree(old);
  MemoryStreamBuffer oldBytes = WriteDirect(old);
  Transform* fromOld = static_cast<Transform*>(CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
  fromOld->Reset();
  SafeReadObject(*fromOld, oldTree, oldBytes);
  // Position comes first in the old data and second in the current layout. Matching by position
  // instead of by name would put rotation values here.
  EXPECT_EQ(fromOld->GetLocalPosition().y, 5.0f);
  EXPECT_EQ(fromOld->GetLocalRotation(), Quaternionf(0, 0, 0.6f, 0.8f));
  EXPECT_EQ(fromOld->GetLocalScale().x, 1.0f);   // missing: the reset value stays
  // The old data has no father field, so the null link from Reset remains.
  EXPECT_EQ(fromOld->GetParent(), nullptr);
  DeleteObject(copy);
  DeleteObject(fromOld);

  TypeTree objectTree;
  GenerateTypeTree(*root, objectTree);
  MemoryStreamBuffer objectBytes;
  WriteObjectToBuffer(*root, objectBytes);
  GameObject* readObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
  readObject->Reset();
  // Repeats the safe read for a game object, whose vector of pairs and string have lengths that
  // vary with the data.
  SafeReadObject(*readObject, objectTree, objectBytes);
  EXPECT_STREQ(readObject->GetName(), "Root");
  EXPECT_EQ(readObject->GetLayer(), 9);
  EXPECT_EQ(readObject->GetTag(), 3);
  ASSERT_EQ(readObject->GetComponentCount(), 1);
  EXPECT_EQ(readObject->GetComponentAtIndex(0), TransformOf(root));
  // As with a direct read, the component found belongs to the root and must be unlinked before the
  // copy goes.
  readObject->ClearCopiedLinks();
  DeleteObject(readObject);
}
