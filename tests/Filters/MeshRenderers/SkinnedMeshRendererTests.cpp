// The skinned renderer on a tracing device: when it is skinned, what it refuses,
// where its bounds and world matrix come from.
#include <cmath>
#include "MeshRendererTestSupport.h"
#include "Runtime/Filters/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
ChannelAssignments PositionNormal()
{
  ChannelAssignments c;
  c.channelMask = 0x1 | 0x2;
  return c;
}

// Each test builds a mesh with MakeSkinnedMesh, hangs it on bones with MakeSkinned, moves entries
// of m_Bones and reads the outcome back with Skinned. The buffer thus tells whether skinning took
// place: vertex 3 lies at y = 1 and follows bone 1, so raising that bone to 5 gives 6 once skinned
// and the old value until then. m_Bones holds the bones of the renderer made last.
class SkinnedMeshRendererTest : public MeshRendererFixture
{
protected:
  // Four vertices on x = 0..3; the first two follow bone 0, the last two bone 1.
  Mesh* MakeSkinnedMesh(int bindposes = 2, int lastBone = 1)
  {
    // The parameters serve to build meshes the renderer refuses: bindposes may differ from its
    // bone count, and lastBone may lie outside it. The defaults fit the two bones MakeSkinned
    // adds.
    Mesh* mesh = MakeRowMesh(4);
    BoneInfluence skin[4] = {};
    for (int v = 0; v < 4; ++v)
    {
      skin[v].weight[0] = 1.0f;
      skin[v].boneIndex[0] = v < 2 ? 0 : lastBone;
    }
    EXPECT_TRUE(mesh->SetBoneWeights(skin, 4));
    std::vector<Matrix4x4f> poses(size_t(bindposes), Matrix4x4f::Identity());
    mesh->SetBindposes(poses.data(), uint32_t(bindposes));
    return mesh;
  }

  // A renderer with boneCount bones at the origin, made visible unless asked.
  SkinnedMeshRenderer* MakeSkinned(Mesh* mesh, int boneCount = 2, bool visible = true)
  {
    GameObject* go = MakeObject("Skinned", Vector3f(0, 0, 0));
    SkinnedMeshRenderer* r = AddTestComponent<SkinnedMeshRenderer>(*go);
    std::vector<int> ids;
    m_Bones.clear();
    for (int b = 0; b < boneCount; ++b)
    {
      GameObject* bone = MakeObject("Bone", Vector3f(0, 0, 0));
      m_Bones.push_back(bone->QueryComponent<Transform>());
      ids.push_back(m_Bones.back()->GetInstanceID());
    }
    r->SetBones(ids);
    r->SetMesh(mesh);
    r->SetQuality(1);
    go->Activate();
    if (visible)
      r->BecameVisible();
    return r;
  }

  // x, y, z of vertex v in the renderer's buffer; NaN before any skinning.
  Vector3f Skinned(SkinnedMeshRenderer* r, int v)
  {
    VBO* vbo = r->GetDestinationVBO();
    // NaN equals nothing, itself included, so a check against an expected position fails when
    // there is no buffer instead of passing by chance.
    if (vbo == nullptr)
      return Vector3f(NAN, NAN, NAN);
    VertexUploadData mapped;
    if (!vbo->MapVertexStream(mapped) || mapped.channelData[0] == nullptr)
      return Vector3f(NAN, NAN, NAN);
    Vector3f p;
    // Vertices are commonStride bytes apart, so vertex v starts v strides into the first channel.
    // The copy has to be taken before the stream is unmapped.
    std::memcpy(&p, static_cast<const uint8_t*>(mapped.channelData[0]) + size_t(v) * size_t(mapped.commonStride), sizeof(p));
    vbo->UnmapVertexStream();
    return p;
  }

  std::vector<Transform*> m_Bones;
};
}

TEST_F(SkinnedMeshRendererTest, InvisibleRenderersAreSkinnedAtTheirFirstDrawOnly)
{
  SkinnedMeshRenderer* r = MakeSkinned(MakeSkinnedMesh(), 2, false);
  EXPECT_FALSE(r->IsInSkinList());
  m_Bones[1]->SetPosition(Vector3f(0, 5, 0));
  SkinnedMeshRenderer::SkinAll(true);
  EXPECT_EQ(r->GetDestinationVBO(), nullptr) << "an invisible renderer is not skinned";

  r->BecameVisible();
  EXPECT_TRUE(r->IsInSkinList());
  // Visible but not yet skinned, the renderer has to skin itself inside Render to have anything to
  // draw: 1 + 5 = 6.
  r->Render(0, PositionNormal());
  EXPECT_EQ(Skinned(r, 3).y, 6.0f) << "skinned at the first draw, before the frame's pass";
  EXPECT_EQ(Device().counts.vboDraws, 1);

  // Skinned again, vertex 3 would stand at 1 + 10 = 11, but Render draws the vertices it already
  // has; only the SkinAll below picks up the move.
  m_Bones[1]->SetPosition(Vector3f(0, 10, 0));
  r->Render(0, PositionNormal());
  EXPECT_EQ(Skinned(r, 3).y, 6.0f) << "later draws use what the frame's pass skinned";
  SkinnedMeshRenderer::SkinAll(true);
  EXPECT_EQ(Skinned(r, 3).y, 11.0f);
  EXPECT_EQ(Skinned(r, 0).y, 0.0f) << "bone 0 did not move";

  r->SetEnabled(false);
  m_Bones[1]->SetPosition(Vector3f(0, 15, 0));
  SkinnedMeshRenderer::SkinAll(true);
  EXPECT_EQ(Skinned(r, 3).y, 11.0f) << "a disabled renderer is not skinned";
  r->SetEnabled(true);

  r->BecameInvisible();
  EXPECT_FALSE(r->IsInSkinList());
  m_Bones[1]->SetPosition(Vector3f(0, 20, 0));
  SkinnedMeshRenderer::SkinAll(true);
  EXPECT_EQ(Skinned(r, 3).y, 11.0f);
}

TEST_F(SkinnedMeshRendererTest, RefusalsTable)
{
  struct Case
  {
    const char* what;
    int bindposes, bones, lastBone, quality;
    const char* message;      // logged at each preparation, or null
  };
  // The number of bind poses must equal the number of bones, and each bone index must lie from 0
  // to that number less one. With two bones, index 2 and index -1 are both refused, with the same
  // message as a wrong count.
  const std::vector<Case> cases = {
    {"20 bind poses, 19 bones", 20, 19, 1, 1, "Number of bind poses doesn't match number of bones in skinned mesh."},
    {"a bone index at the bone count", 2, 2, 2, 1, "Number of bind poses doesn't match number of bones in skinned mesh."},
    {"a negative bone index", 2, 2, -1, 1, "Number of bind poses doesn't match number of bones in skinned mesh."},
    {"quality 3 skins nothing", 2, 2, 1, 3, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SkinnedMeshRenderer* r = MakeSkinned(MakeSkinnedMesh(c.bindposes, c.lastBone), c.bones);
    r->SetQuality(c.quality);
    // Skinning would carry vertex 0 from y = 0 to 5, so the 0 checked in the quality 3 case shows
    // that none took place.
    m_Bones[0]->SetPosition(Vector3f(0, 5, 0));
    LogCapture log;
    SkinnedMeshRenderer::SkinAll(true);
    r->Render(0, PositionNormal());
    if (c.message != nullptr)
    {
      // SkinAll prepares the renderer and is refused, and Render tries again because there are
      // still no skinned vertices: two preparations, two messages.
      EXPECT_EQ(log.Count(c.message), 2u) << "once per preparation";
      EXPECT_TRUE(std::isnan(Skinned(r, 0).y)) << "nothing drawn, nothing skinned";
    }
    else
    {
      EXPECT_EQ(log.Text(), "");
      EXPECT_EQ(Skinned(r, 0).y, 0.0f) << "the buffer holds the unskinned upload";
    }
    // Takes this renderer off the skin list; otherwise the next case's SkinAll would prepare it
    // again and add to the messages counted there.
    r->BecameInvisible();
  }

  Mesh* plain = MakeRowMesh(4);
  SkinnedMeshRenderer* r = MakeSkinned(plain);
  LogCapture log;
  Device().counts = DrawCounts();
  r->Render(0, PositionNormal());
  EXPECT_EQ(log.Count("SkinnedMeshRenderer requires a mesh with skinning information."), 1u);
  EXPECT_EQ(Device().counts.vboDraws, 0);
}

TEST_F(SkinnedMeshRendererTest, TheLastSkinnedVerticesStayWhenTheBonesStopMatching)
{
  SkinnedMeshRenderer* r = MakeSkinned(MakeSkinnedMesh(2), 2);
  m_Bones[1]->SetPosition(Vector3f(0, 5, 0));
  SkinnedMeshRenderer::SkinAll(true);
  ASSERT_EQ(Skinned(r, 3).y, 6.0f);
  // One bone is left against two bind poses, so the next preparation is refused. The earlier
  // result stays in the buffer and Render draws it without preparing again, hence one message and
  // not two as in RefusalsTable.
  r->SetBones({m_Bones[0]->GetInstanceID()});
  m_Bones[1]->SetPosition(Vector3f(0, 9, 0));
  LogCapture log;
  SkinnedMeshRenderer::SkinAll(true);
  Device().counts = DrawCounts();
  r->Render(0, PositionNormal());
  EXPECT_EQ(log.Count("Number of bind poses"), 1u);
  EXPECT_EQ(Skinned(r, 3).y, 6.0f);
  EXPECT_EQ(Device().counts.vboDraws, 1) << "the renderer draws what it last skinned";
}

// Found by fuzzing: a renderer given a mesh it could not upload (no triangles) skinned that
// mesh's vertices into the buffer of the mesh before it, past its end.
TEST_F(SkinnedMeshRendererTest, AMeshThatCannotBeUploadedIsNotSkinnedIntoTheBufferBefore)
{
  SkinnedMeshRenderer* r = MakeSkinned(MakeSkinnedMesh(), 2);
  m_Bones[1]->SetPosition(Vector3f(0, 5, 0));
  SkinnedMeshRenderer::SkinAll(true);
  ASSERT_EQ(Skinned(r, 3).y, 6.0f);
  Mesh* larger = MakeRowMesh(64);
  std::vector<BoneInfluence> skin(64);
  for (BoneInfluence& influence : skin)
  {
    influence.weight[0] = 1.0f;
    // Bone 1 moves again after the mesh is swapped, so if these 64 vertices were skinned into the
    // buffer made for 4, vertex 3 would change too.
    influence.boneIndex[0] = 1;
  }
  ASSERT_TRUE(larger->SetBoneWeights(skin.data(), 64));
  const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), Matrix4x4f::Identity()};
  larger->SetBindposes(poses, 2);
  larger->SetSubMeshCount(1);
  larger->SetTrianglesOrStrip(nullptr, 0, 0, false);
  MeshIndexList indices;
  larger->GetTriangles(indices);
  ASSERT_TRUE(indices.empty());
  r->SetMesh(larger);
  m_Bones[1]->SetPosition(Vector3f(0, 9, 0));
  r->Render(0, PositionNormal());
  SkinnedMeshRenderer::SkinAll(true);
  EXPECT_EQ(Skinned(r, 3).y, 6.0f) << "the buffer keeps what was skinned into it";
}

TEST_F(SkinnedMeshRendererTest, WorldMatrixFollowsTheRootBonesPositionAndRotationNotItsScale)
{
  SkinnedMeshRenderer* r = MakeSkinned(MakeSkinnedMesh());
  GameObject* rootObject = MakeObject("Root", Vector3f(3, 4, 5));
  Transform* root = rootObject->QueryComponent<Transform>();
  Quaternionf q;
  QuaternionFromEulerRad(q, Vector3f(0, 1.0f, 0));
  root->SetRotation(q);
  // A different scale on each axis, so that scale leaking into the matrix would show against
  // expected, which is built from position and rotation alone.
  root->SetLocalScale(Vector3f(2, 3, 4));
  r->SetRootBone(PPtr<Transform>(root));
  r->RefreshTransformInfo();
  Matrix4x4f expected;
  expected.MakeTR(Vector3f(3, 4, 5), q);
  const TransformInfo& info = r->GetTransformInfo();
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(info.worldMatrix.m_Data[i], expected.m_Data[i], 1e-5f) << i;
  EXPECT_EQ(info.transformType, 0) << "only a negative scale reaches the transform type";

  // The bones are skinned into the root's unscaled space: a bone at the root's
  // position leaves vertex 0 where the mesh has it.
  m_Bones[0]->SetPosition(Vector3f(3, 4, 5));
  // With bone and root at the same place and turn, the two cancel and vertex 1 stays at (0, 1, 0).
  // Had the root's scale taken part, its y would come out as 1 / 3.
  m_Bones[0]->SetRotation(q);
  SkinnedMeshRenderer::SkinAll(true);
  const Vector3f p = Skinned(r, 1);
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, BoundsFromTheStoredBoxOrFromTheBones)
{
  SkinnedMeshRenderer* r = MakeSkinned(MakeSkinnedMesh());
  r->RefreshTransformInfo();
  EXPECT_FALSE(r->IsLocalAABBDirty()) << "the box is made once from the bones";
  const AABB first = r->GetTransformInfo().worldAABB;
  EXPECT_NEAR(first.center.x + first.extent.x, 1.0f, 1e-5f) << "vertices 0..3 span x 0..1 in the row";

  // Lifts vertices 2 and 3 by 50. Even with the bounds marked dirty, the height of the box must
  // not change while updating off screen is off.
  m_Bones[1]->SetPosition(Vector3f(0, 50, 0));
  r->MarkTransformAndBoundsDirty();
  r->RefreshTransformInfo();
  EXPECT_EQ(r->GetTransformInfo().worldAABB.extent.y, first.extent.y) << "off: moved bones leave the culling box";

  r->SetUpdateWhenOffscreen(true);
  r->RefreshTransformInfo();
  // Now the box follows the bones: the top vertex goes from y = 1 up to 51 with bone 1, and the
  // stored local box is replaced as well.
  EXPECT_NEAR(r->GetTransformInfo().worldAABB.center.y + r->GetTransformInfo().worldAABB.extent.y, 51.0f, 1e-4f);
  EXPECT_NEAR(r->GetLocalAABB().center.y + r->GetLocalAABB().extent.y, 51.0f, 1e-4f);

  r->SetUpdateWhenOffscreen(false);
  const AABB scripted(Vector3f(1, 2, 3), Vector3f(4, 4, 4));
  r->SetLocalAABB(scripted);
  EXPECT_FALSE(r->IsLocalAABBDirty());
  // A box made from the bones would now reach down to about -50; the centre has to stay exactly as
  // the script set it.
  m_Bones[1]->SetPosition(Vector3f(0, -50, 0));
  r->MarkTransformAndBoundsDirty();
  EXPECT_EQ(r->GetLocalAABB().center, scripted.center) << "a script's box is never recomputed";
}

TEST_F(SkinnedMeshRendererTest, RenderersWithClothWaitForThePhysicsPass)
{
  SkinnedMeshRenderer* r = MakeSkinned(MakeSkinnedMesh());
  SkinnedMeshRenderer* other = MakeSkinned(MakeSkinnedMesh());
  // Only the frame's pass is run here: the cloth pass feeds a real cloth (SkinnedClothTests).
  int clothToken = 0;
  // The pointer is the address of an int and must never be followed. That limits the test to
  // SkinAll(true), which leaves a renderer with a cloth alone, and the link is cleared before the
  // int goes out of scope.
  r->SetCloth(reinterpret_cast<SkinnedCloth*>(&clothToken));
  SkinnedMeshRenderer::SkinAll(true);
  EXPECT_EQ(r->GetDestinationVBO(), nullptr);
  EXPECT_NE(other->GetDestinationVBO(), nullptr);
  r->SetCloth(nullptr);
}
