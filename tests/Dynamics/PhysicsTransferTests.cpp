// Stored physics data of older layouts through the safe reader: renamed fields,
// versions that changed a field's meaning, clamped counts.
#include <gtest/gtest.h>
#include "Dynamics/PhysicsTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Support/SafeRead.h"

namespace
{
// Each small struct stands for an older stored layout: it gives the type name of a current class
// but transfers the old fields. ReadOld turns such a struct into a type tree and matching bytes
// and reads both into a live object, and the tests then check what the object made of them. The
// conversions covered are a flag turned into constraint bits, extents doubled into a size, renamed
// fields and a clamped count. The settings test reads into the fixture's manager, while the others
// create an object and delete it themselves.
struct RigidbodyV1
{
  float m_Mass = 2;
  bool m_FreezeRotation = true;
  static const char* GetTypeString() { return "Rigidbody"; }
  template<class T> void Transfer(T& transfer)
  {
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_FreezeRotation, "m_FreezeRotation");
    // Pads the stream after the single bool, so the tree and the bytes agree on where the next
    // field would start.
    transfer.AlignTo4();
  }
};

struct BoxColliderV1
{
  Vector3f m_Extents = Vector3f(1, 2, 3);
  static const char* GetTypeString() { return "BoxCollider"; }
  template<class T> void Transfer(T& transfer) { transfer.Transfer(m_Extents, "m_Extents"); }
};

struct OldPhysicsSettings
{
  float m_BounceTreshold = 2;
  int m_SolverIterationCount = 500;
  static const char* GetTypeString() { return "PhysicsManager"; }
  template<class T> void Transfer(T& transfer)
  {
    transfer.Transfer(m_BounceTreshold, "m_BounceTreshold");
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
  }
};

struct OldPhysicMaterial
{
  float bouncyness = 0.7f;
  static const char* GetTypeString() { return "PhysicMaterial"; }
  template<class T> void Transfer(T& transfer) { transfer.Transfer(bouncyness, "bouncyness"); }
};

template<class Old> void ReadOld(Object& object, Old& old)
{
  // The tree and the bytes must come from the same value, since the tree is what tells the reader
  // how the bytes are laid out.
  TypeTree tree = GenerateTree(old);
  MemoryStreamBuffer bytes = WriteDirect(old);
  SafeReadObject(object, tree, bytes);
}

TEST_F(PhysicsFixture, VersionOneBodiesFreezeTheirRotationAsConstraints)
{
  Rigidbody* body = static_cast<Rigidbody*>(CreateObjectOfClass(ClassID::Rigidbody, 0, kMemBaseObject, kCreateObjectDefault));
  body->Reset();
  RigidbodyV1 frozen;
  ReadOld(*body, frozen);
  // 0x70 is the bits 16, 32 and 64 together, which the one old flag turns into.
  EXPECT_EQ(body->m_Constraints, 0x70);
  EXPECT_FLOAT_EQ(body->m_Mass, 2);
  RigidbodyV1 free;
  free.m_FreezeRotation = false;
  // The same body is read again while it still holds 0x70, so this shows that a false flag clears
  // the bits and does not just leave them alone.
  ReadOld(*body, free);
  EXPECT_EQ(body->m_Constraints, 0);
  DeleteObject(body);
}

TEST_F(PhysicsFixture, VersionOneBoxesDoubleTheirExtentsIntoTheSize)
{
  BoxCollider* box = static_cast<BoxCollider*>(CreateObjectOfClass(ClassID::BoxCollider, 0, kMemBaseObject, kCreateObjectDefault));
  box->Reset();
  BoxColliderV1 old;
  ReadOld(*box, old);
  EXPECT_EQ(box->m_Size, Vector3f(2, 4, 6));
  DeleteObject(box);
}

TEST_F(PhysicsFixture, OldSettingsAreRenamedAndClamped)
{
  OldPhysicsSettings old;
  ReadOld(*manager, old);
  EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 2);
  // The scene holds the threshold negated, and reading the settings is enough to pass it on.
  EXPECT_FLOAT_EQ(GetDynamicsScene()->GetParameters().bounceThreshold, -2);
  // The stored 500 is cut to the upper limit of 100; below, the stored 0 is raised to the lower
  // limit of 1.
  EXPECT_EQ(manager->GetSolverIterationCount(), 100);
  old.m_SolverIterationCount = 0;
  ReadOld(*manager, old);
  EXPECT_EQ(manager->GetSolverIterationCount(), 1);
  // This manager belongs to the fixture and is not deleted here, so the count is not left at 1.
  manager->SetSolverIterationCount(6);
}

TEST_F(PhysicsFixture, OldMaterialsReadTheirBouncynessAsBounciness)
{
  PhysicMaterial* material = static_cast<PhysicMaterial*>(CreateObjectOfClass(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
  material->Reset();
  OldPhysicMaterial old;
  ReadOld(*material, old);
  EXPECT_FLOAT_EQ(material->GetBounciness(), 0.7f);
  DeleteObject(material);
}
}
