/*
 * Exercises the part of a mesh that needs no graphics device: its index buffer and submesh table,
 * strips, bounds, copies made for an owner, and messages to its users. Tests usually set vertices
 * first, because indices are checked against the vertex count, and then set indices and compare
 * what was stored. Raw 16-bit indices show the buffer across all submeshes, while the triangle
 * list shows strips already expanded. For messages, a small component registered under ID 211
 * writes down each name it receives, so the order of sending can be compared as a list.
 */
#include <gtest/gtest.h>
#include "Filters/Mesh/MeshTestSupport.h"
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

namespace
{
  std::vector<uint32_t> Triangles(const Mesh& mesh)
  {
    MeshIndexList t;
    mesh.GetTriangles(t);
    return std::vector<uint32_t>(t.begin(), t.end());
  }
  // Reads the byte buffer as 16-bit values, so a submesh's firstByte is twice the position of its
  // first index in this result.
  std::vector<uint16_t> RawIndices(const Mesh& mesh)
  {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(mesh.GetIndexBuffer().data());
    return std::vector<uint16_t>(p, p + mesh.GetIndexCount());
  }
}

TEST(MeshModel, RegisteredAsClass43ReplacingThePlaceholder)
{
  MeshPtr mesh = MakeMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetClassID(), 43);
  EXPECT_FALSE(mesh->IsStandIn());
  // The size recorded under the ID must be that of Mesh itself; another class left there would
  // normally differ.
  EXPECT_EQ(GetClassInfo(43)->objectSize, int(sizeof(Mesh)));
}

TEST(MeshModel, NewMeshAndClear)
{
  MeshPtr mesh = MakeMesh();
  // A new mesh starts with one empty submesh, so triangles can be set for submesh 0 without a call
  // to SetSubMeshCount.
  EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
  EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
  EXPECT_EQ(mesh->GetVertexCount(), 0u);
  EXPECT_TRUE(mesh->AreVerticesDirty());
  EXPECT_TRUE(mesh->AreIndicesDirty());
  EXPECT_EQ(mesh->GetBounds().extent.x, 0.0f);

  MakeCube(*mesh);
  Matrix4x4f pose = Matrix4x4f::Identity();
  mesh->SetBindposes(&pose, 1);
  // Held by value, since the mesh's own box is read again after Clear for the comparison.
  const AABB bounds = mesh->GetBounds();
  mesh->Clear();
  // Clear goes back to one empty submesh, the state of a new mesh, not to none.
  EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
  EXPECT_EQ(mesh->GetIndexCount(), 0u);
  EXPECT_EQ(mesh->GetVertexCount(), 0u);
  EXPECT_EQ(mesh->GetChannelMask(), 0u);
  EXPECT_EQ(mesh->GetBindposes().size(), 1u) << "bind poses stay";
  EXPECT_EQ(mesh->GetBounds().extent.x, bounds.extent.x) << "bounds stay";
}

TEST(MeshModel, SetSubMeshIndicesRefusalsInOrder)
{
  MeshPtr mesh = MakeMesh();
  std::vector<Vector3f> v = LineVertices(4);
  mesh->SetVertices(v.data(), 4);
  const uint32_t good[] = {0, 1, 2};
  const uint32_t four[] = {0, 1, 2, 3};
  // With 4 vertices the last valid index is 3, so 4 is the first one out of range.
  const uint32_t atCount[] = {0, 1, 4};
  // Cut to 16 bits, 65536 would become 0 and look valid, so the range has to be checked on the
  // full 32-bit value.
  const uint32_t wide[] = {0, 1, 65536};
  // Some inputs break two rules at once, such as a null array for submesh 5 or four indices for
  // submesh 1; the single message expected shows which check comes first.
  struct Case { const char* name; const uint32_t* indices; uint32_t count; uint32_t submesh; uint32_t flags; const char* message; };
  const Case cases[] = {
    {"null with a count", nullptr, 3, 0, 0, "failed setting triangles. triangles is NULL"},
    {"null before the submesh check", nullptr, 3, 5, 0, "failed setting triangles. triangles is NULL"},
    {"submesh out of bounds", good, 3, 1, 0, "Failed setting triangles. Submesh index is out of bounds."},
    {"submesh before the count check", four, 4, 1, 0, "Failed setting triangles. Submesh index is out of bounds."},
    {"not a multiple of 3", four, 4, 0, 0, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
    {"multiple of 3 before the range", atCount, 2, 0, 0, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
    {"index equal to the vertex count", atCount, 3, 0, 0, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
    {"UInt32 at 65536", wide, 3, 0, 0, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
  };
  // Gives submesh 0 known indices, so that each refusal can be shown to leave them alone.
  ASSERT_TRUE(mesh->SetSubMeshIndices(good, 3, 0, 0));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so the count of 1 belongs to this call alone.
    LogCapture log;
    EXPECT_FALSE(mesh->SetSubMeshIndices(c.indices, c.count, c.submesh, c.flags));
    EXPECT_EQ(log.Count(c.message), 1u) << log.Text();
    EXPECT_EQ(RawIndices(*mesh), (std::vector<uint16_t>{0, 1, 2})) << "left as it was";
  }
  // The same four indices as a strip are accepted.
  EXPECT_TRUE(mesh->SetSubMeshIndices(four, 4, 0, kSubMeshIndicesStrip));
}

TEST(MeshModel, GrowAndShrinkTheFirstOfTwoSubmeshes)
{
  MeshPtr mesh = MakeMesh();
  std::vector<Vector3f> v = LineVertices(10);
  mesh->SetVertices(v.data(), 10);
  mesh->SetSubMeshCount(2);
  const uint32_t a[] = {0, 1, 2};
  const uint32_t b[] = {7, 8, 9};
  ASSERT_TRUE(mesh->SetTrianglesOrStrip(a, 3, 0, false));
  ASSERT_TRUE(mesh->SetTrianglesOrStrip(b, 3, 1, false));
  EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);

  const uint32_t bigger[] = {3, 4, 5, 4, 5, 6};
  ASSERT_TRUE(mesh->SetTrianglesOrStrip(bigger, 6, 0, false));
  // Submesh 0 grew from 3 to 6 indices of 2 bytes, which pushes submesh 1 from byte 6 to byte 12.
  // Only its offset changes; its indices 7, 8, 9 move along unaltered.
  EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
  EXPECT_EQ(RawIndices(*mesh), (std::vector<uint16_t>{3, 4, 5, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 3u);
  // The indices run from 3 to 6, so the range starts at 3 and holds 6 - 3 + 1 = 4 vertices. Their
  // x positions give a box centre of (3 + 6) / 2 = 4.5.
  EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 4u);
  EXPECT_EQ(mesh->GetSubMesh(0).localAABB.center.x, 4.5f);

  // Null is accepted when the count is 0. It empties the submesh but keeps its slot, and submesh 1
  // moves back to byte 0.
  ASSERT_TRUE(mesh->SetTrianglesOrStrip(nullptr, 0, 0, false));
  EXPECT_EQ(mesh->GetIndexCount(), 3u);
  EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 0u);
  EXPECT_EQ(RawIndices(*mesh), (std::vector<uint16_t>{7, 8, 9}));
  EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 0u);
}

TEST(MeshModel, StripsBecomeTrianglesWithTheirWinding)
{
  MeshPtr mesh = MakeMesh();
  std::vector<Vector3f> v = LineVertices(4);
  mesh->SetVertices(v.data(), 4);
  const uint16_t strip[] = {0, 1, 2, 3};
  ASSERT_TRUE(mesh->SetTrianglesOrStrip16(strip, 4, 0, true));
  EXPECT_EQ(mesh->GetSubMesh(0).triangleCount, 2u);
  EXPECT_NE(mesh->GetSubMesh(0).isTriStrip, 0u);
  // The second triangle of the strip is 1, 2, 3; being at an odd position it comes out as 2, 1, 3,
  // so both triangles face the same way.
  EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
  MeshIndexList raw;
  mesh->GetTriangleStrip(raw, 0);
  EXPECT_EQ(raw.size(), 4u);

  const uint16_t degenerate[] = {0, 1, 2, 2, 3};
  ASSERT_TRUE(mesh->SetTrianglesOrStrip16(degenerate, 5, 0, true));
  // The five indices form 0 1 2, then 1 2 2 and 2 2 3. The last two repeat an index, so they are
  // neither counted nor listed.
  EXPECT_EQ(mesh->GetSubMesh(0).triangleCount, 1u);
  EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{0, 1, 2}));

  // A list submesh has no strip.
  const uint16_t list[] = {0, 1, 2};
  ASSERT_TRUE(mesh->SetTrianglesOrStrip16(list, 3, 0, false));
  // raw still holds the 4 indices read earlier, so an empty result shows that the call clears its
  // output.
  mesh->GetTriangleStrip(raw, 0);
  EXPECT_TRUE(raw.empty());
}

TEST(MeshModel, GetTriangleAndOutOfBoundsSubmeshReads)
{
  MeshPtr mesh = MakeMesh();
  MakeCube(*mesh);
  uint32_t t[3];
  ASSERT_TRUE(mesh->GetTriangle(11, t));
  EXPECT_EQ(t[0], 3u);
  EXPECT_FALSE(mesh->GetTriangle(12, t)) << "t equal to the triangle count";
  // 3 * 0x55555555 is 0xFFFFFFFF, and adding 3 wraps to 2. That is below the 36 indices, so a
  // plain 32-bit comparison would let the triangle through.
  EXPECT_FALSE(mesh->GetTriangle(0x55555555u, t)) << "3t + 3 wraps in 32 bits";
  LogCapture log;
  // Filled beforehand to show that a failed read empties the list instead of leaving old entries
  // in it.
  MeshIndexList out = {1, 2};
  mesh->GetSubMeshTriangles(out, 3);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(log.Count("Failed getting triangles. Submesh index is out of bounds."), 1u);
}

TEST(MeshModel, SubMeshCountChanges)
{
  MeshPtr mesh = MakeMesh();
  MakeCube(*mesh);
  mesh->SetSubMeshCount(3);
  EXPECT_EQ(mesh->GetSubMeshCount(), 3u);
  // The cube's 36 indices take 72 bytes, and an empty submesh added later starts right behind
  // them.
  EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 72u) << "appended at the end of the index buffer";
  EXPECT_EQ(mesh->GetSubMesh(2).indexCount, 0u);
  mesh->SetSubMeshCount(1);
  EXPECT_EQ(mesh->GetIndexCount(), 36u);
  // Zero submeshes is a valid state: the indices go with the last submesh, and reading triangles
  // gives an empty list.
  mesh->SetSubMeshCount(0);
  EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
  EXPECT_EQ(mesh->GetIndexCount(), 0u);
  MeshIndexList t;
  mesh->GetTriangles(t);
  EXPECT_TRUE(t.empty());
}

TEST(MeshModel, BoundsAndChannelFormatting)
{
  MeshPtr mesh = MakeMesh();
  std::vector<Vector3f> v = {Vector3f(-1, 0, 2), Vector3f(3, 4, -2)};
  mesh->SetVertices(v.data(), 2);
  // x runs from -1 to 3, so the centre is 1. Extents are half sizes: y from 0 to 4 and z from -2
  // to 2 both give 2.
  EXPECT_EQ(mesh->GetBounds().center.x, 1.0f);
  EXPECT_EQ(mesh->GetBounds().extent.y, 2.0f);
  EXPECT_EQ(mesh->GetBounds().extent.z, 2.0f);

  // The result names only the channels that were added; positions were there already.
  EXPECT_EQ(mesh->FormatVertices(kVertexChannelMaskNormal | kVertexChannelMaskVertex), kVertexChannelMaskNormal);
  EXPECT_EQ(mesh->FormatVertices(kVertexChannelMaskVertex), 0u) << "a set that only drops channels";
  EXPECT_TRUE(mesh->HasChannel(kShaderChannelNormal));
  EXPECT_EQ(mesh->GetVertexBegin()[1].x, 3.0f) << "vertices survive the new channel";

  // Without vertices the box becomes zero at the origin and does not keep the old one.
  mesh->SetVertices(nullptr, 0);
  EXPECT_EQ(mesh->GetBounds().extent.x, 0.0f);
  EXPECT_EQ(mesh->GetBounds().center.x, 0.0f);
}

TEST(MeshModel, FenceIsWaitedOnBeforeWrites)
{
  MeshPtr mesh = MakeMesh();
  mesh->SetCPUFence(7);
  std::vector<Vector3f> v = LineVertices(3);
  mesh->SetVertices(v.data(), 3);   // no device: the wait only clears the flag
  mesh->SetCPUFence(8);
  mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));   // bounds do not wait
  const uint32_t t[] = {0, 1, 2};
  EXPECT_TRUE(mesh->SetTrianglesOrStrip(t, 3, 0, false));
}

TEST(MeshModel, InstantiatedCopyForAnOwner)
{
  MeshPtr mesh = MakeMesh();
  mesh->SetName("Rock");
  MakeCube(*mesh);
  MeshPtr owner = MakeMesh();
  owner->SetName("Owner");
  MeshPtr copy(GetInstantiatedMesh(mesh.get(), owner.get()));
  ASSERT_NE(copy.get(), mesh.get());
  EXPECT_STREQ(copy->GetName(), "Rock Instance");
  EXPECT_EQ(copy->GetOwner(), owner->GetInstanceID());
  EXPECT_EQ(copy->GetVertexCount(), 8u);
  EXPECT_EQ(copy->GetTotalTriangleCount(), 12u);
  // A copy that already belongs to this owner is returned as it is. The result is therefore not
  // put in another MeshPtr, which would destroy the same mesh twice.
  EXPECT_EQ(GetInstantiatedMesh(copy.get(), owner.get()), copy.get());
  MeshPtr fresh(GetInstantiatedMesh(nullptr, owner.get()));
  EXPECT_STREQ(fresh->GetName(), "Owner");
}

// A user of meshes: records the mesh messages it hears, in order (an ID below the
// registry's maximum, so that the handler tables hold it).
class MeshUserTestComponent : public Component
{
  DECLARE_ENGINE_CLASS(MeshUserTestComponent, Component, 211)
public:
  MeshUserTestComponent(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  std::vector<std::string> received;
};

namespace
{
  // The cast relies on this handler being registered only for ID 211. Names are stored instead of
  // IDs, so a failed comparison is readable.
  void Record(Object* receiver, int messageID, MessageArgument&)
  {
    static_cast<MeshUserTestComponent*>(receiver)->received.push_back(GetMessageHandler().GetMessageForID(messageID).messageName);
  }
  void InitMeshUserTestComponent()
  {
    RegisterMessageHandler(211, kDidModifyMesh, &Record, 0);
    RegisterMessageHandler(211, kDidModifyBounds, &Record, 0);
    RegisterMessageHandler(211, kDidDeleteMesh, &Record, 0);
  }
}
IMPLEMENT_ENGINE_CLASS(MeshUserTestComponent, InitMeshUserTestComponent, nullptr)

TEST(MeshModel, UsersHearChangesBoundsAndDeletion)
{
  EnsureMessageSystemReady();
  MeshUserTestComponent* user = static_cast<MeshUserTestComponent*>(CreateObjectOfClass(211, 0, kMemBaseObject, kCreateObjectDefault));
  ASSERT_NE(user, nullptr);
  // Declared outside the block so that it outlives the mesh and can still be asked whether it is
  // linked.
  IntrusiveListNode node(user);
  {
    MeshPtr mesh = MakeMesh();
    mesh->AddObjectUser(node);
    std::vector<Vector3f> v = LineVertices(3);
    mesh->SetVertices(v.data(), 3);   // changed, then new bounds
    const uint32_t t[] = {0, 1, 2};
    mesh->SetTrianglesOrStrip(t, 3, 0, false);   // submesh bounds, then changed
    LogCapture log;
    // 4 is no multiple of 3, so the call fails before anything changes; the capture above takes
    // its error message.
    mesh->SetTrianglesOrStrip(t, 4, 0, false);   // refused: nothing sent
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(user->received, (std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds", "OnDidModifyMeshBounds", "OnDidModifyMesh",
                                                        "OnDidModifyMeshBounds"}));
    // Leaves only what the mesh sends while it is destroyed at the end of the block.
    user->received.clear();
  }
  EXPECT_EQ(user->received, (std::vector<std::string>{"OnDidModifyMeshDelete"}));
  EXPECT_FALSE(node.IsInList()) << "the dying mesh unlinks its users";
  // The component came from CreateObjectOfClass and has no MeshPtr to release it, so it is deleted
  // by hand.
  DeleteObjectInternal(user);
}
