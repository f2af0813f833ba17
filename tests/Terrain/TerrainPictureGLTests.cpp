// A terrain drawn on the OpenGL device through the camera loop, the patch renderer's
// three steps run for the camera before each frame: near patches with the splat pass,
// far ones with the base map blended from both layers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainDriver.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Support/GlobalStateGuard.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
constexpr int kSize = 128;

// Near patches show layer 0 alone, so the picture tells the two materials apart.
const char* const kNearSplatShaderText =
  "Shader \"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass\" {\n"
  "Properties { _Control (\"Control\", 2D) = \"red\" {} _Splat0 (\"L0\", 2D) = \"white\" {} _Splat1 (\"L1\", 2D) = \"white\" {}\n"
  "  _Splat2 (\"L2\", 2D) = \"white\" {} _Splat3 (\"L3\", 2D) = \"white\" {} }\n"
  "SubShader { Tags { \"SplatCount\" = \"4\" } Pass { Lighting Off SetTexture [_Splat0] { combine texture } } } }\n";

class TerrainPictureGL : public LitSceneGLFixture
{
protected:
  void SetUp() override
  {
    if (!StartLitScene(kSize, true))
      return;
    m_Scene->renderer->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    m_ShaderMap = std::make_unique<TerrainShaderMapper>(std::initializer_list<const char*>{kNearSplatShaderText, kSplatAddPassShaderText, kDiffuseShaderText});
    BuildTerrain();
  }
  void TearDown() override
  {
    if (GLSceneStarted())
    {
      m_Renderer.reset();
      DestroyTerrainData(m_Data);
      for (Texture2D* t : m_Textures)
        DeleteObject(t);
      m_ShaderMap.reset();
    }
    StopLitScene();
  }
  Texture2D* Texture(int size, ColorRGBA32 a, ColorRGBA32 b)
  {
    Texture2D* t = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    t->Reset();
    t->InitTexture(size, size, kTexFormatRGBA32, kTexInitMipMap, 1);
    std::vector<ColorRGBA32> pixels(size_t(size * size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        pixels[size_t(y * size + x)] = ((x / 4 + y / 4) & 1) ? a : b;
    t->SetPixels32(0, pixels.data(), int(pixels.size()));
    t->RebuildMipsAndUpload();
    m_Textures.push_back(t);
    return t;
  }
  // 257 x 257 samples over 200 x 200 units, gentle hills; grass on the left half,
  // earth on the right.
  void BuildTerrain()
  {
    m_Data = MakeTerrainData(257, Vector3f(200, 12, 200));
    FillHeights(*m_Data, [](int x, int y) { return 0.3f + 0.2f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.04f); });
    SplatDatabase& splats = m_Data->GetSplatDatabase();
    splats.SetAlphamapResolution(64);
    splats.SetBaseMapResolution(128);
    std::vector<SplatPrototype> layers(2);
    layers[0].texture = PPtr<Texture2D>(Texture(16, ColorRGBA32(40, 160, 40, 255), ColorRGBA32(20, 110, 30, 255)));
    layers[1].texture = PPtr<Texture2D>(Texture(16, ColorRGBA32(150, 100, 60, 255), ColorRGBA32(120, 80, 50, 255)));
    layers[0].tileSize = layers[1].tileSize = Vector2f(10, 10);
    splats.SetSplatPrototypes(layers);
    std::vector<float> weights(64 * 64 * 2);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        weights[size_t(y * 64 + x) * 2 + (x < 32 ? 0 : 1)] = 1;
    splats.SetAlphamaps(0, 0, 64, 64, weights.data());
    splats.RecalculateBasemapIfDirty();
    m_Renderer = std::make_unique<TerrainRenderer>(0, m_Data, Vector3f(-100, -6, -20), -1);
  }
  std::vector<uint8_t> Draw(const Vector3f& eye, const Vector3f& look, float baseMapDistance)
  {
    Transform* t = TransformOf(m_Scene->camera->GetGameObjectPtr());
    t->SetPosition(eye);
    t->SetRotation(LookRotation(look));
    m_Scene->camera->SetFar(1000);
    m_Renderer->RenderStep1(*m_Scene->camera, 0, 0.5f, baseMapDistance);
    m_Renderer->RenderStep2();
    m_Renderer->RenderStep3(m_Scene->camera, 0, false);
    return LitSceneGLFixture::Draw();
  }
  static const uint8_t* At(const std::vector<uint8_t>& p, int x, int y) { return PixelAt(p, kSize, x, y); }
  // The camera above the near edge looking across the terrain, far enough for all of it.
  void LookAcross(const Vector3f& eye, const Vector3f& look)
  {
    Transform* t = TransformOf(m_Scene->camera->GetGameObjectPtr());
    t->SetPosition(eye);
    t->SetRotation(LookRotation(look));
    m_Scene->camera->SetFar(1000);
  }

  std::unique_ptr<TerrainShaderMapper> m_ShaderMap;
  std::vector<Texture2D*> m_Textures;
  TerrainData* m_Data = nullptr;
  std::unique_ptr<TerrainRenderer> m_Renderer;
};

TEST_F(TerrainPictureGL, NearPatchesShowTheSplatLayerAndFarOnesTheBaseMap)
{
  if (!GLSceneStarted())
    return;
  const Vector3f eye(0, 20, -40), look(0, -0.35f, 1);
  // Everything near: layer 0's grass over the whole ground.
  const std::vector<uint8_t> near = Draw(eye, look, 10000);
  // Everything far: the base map, grass left and earth right.
  const std::vector<uint8_t> far = Draw(eye, look, 1);
  const uint8_t* nearRight = At(near, 100, 30);
  const uint8_t* farRight = At(far, 100, 30);
  const uint8_t* farLeft = At(far, 25, 30);
  EXPECT_GT(nearRight[1], nearRight[0] + 40) << "grass on the right too, near";
  EXPECT_GT(farRight[0], farRight[1]) << "earth on the right, far";
  EXPECT_GT(farLeft[1], farLeft[0] + 40) << "grass on the left, far";
  // The sky above the horizon stays the camera's colour.
  EXPECT_NEAR(At(near, 64, 125)[2], 77, 3);
  ExpectMatchesReference("terrain_near", near, kSize, kSize);
  ExpectMatchesReference("terrain_far", far, kSize, kSize);
}

TEST_F(TerrainPictureGL, ADistantCameraMixesBothAcrossTheBaseMapDistance)
{
  if (!GLSceneStarted())
    return;
  const std::vector<uint8_t> mixed = Draw(Vector3f(0, 25, -40), Vector3f(0, -0.3f, 1), 90);
  int nearLeaves = 0, farLeaves = 0;
  for (const TerrainPatch& p : m_Renderer->GetPatches())
    if (p.state == kPatchLeaf)
      (p.nearCamera ? nearLeaves : farLeaves) += 1;
  EXPECT_GT(nearLeaves, 0);
  EXPECT_GT(farLeaves, 0) << nearLeaves;
  ExpectMatchesReference("terrain_mixed", mixed, kSize, kSize);
}

TEST_F(TerrainPictureGL, ATerrainColliderIsDrawnByTheCamerasCullWithoutATerrainScript)
{
  if (!GLSceneStarted())
    return;
  LookAcross(Vector3f(0, 20, -40), Vector3f(0, -0.35f, 1));
  m_Scene->RenderFrame();
  const std::vector<uint8_t> empty = ReadPixels(kSize, kSize);
  GameObject* go = MakeTransformObject("Terrain");
  TransformOf(go)->SetPosition(Vector3f(-100, -6, -20));
  TerrainCollider* collider = AddTestComponent<TerrainCollider>(*go);
  go->Activate();
  collider->SetTerrainData(m_Data);
  ASSERT_NE(collider->GetShape(), nullptr);
  const int before = GetDrivenTerrainCount();
  EXPECT_GE(before, 1);
  m_Scene->RenderFrame();
  const std::vector<uint8_t> drawn = ReadPixels(kSize, kSize);
  // The ground where the sky was; the far patches with the base map's grass and earth.
  EXPECT_NEAR(At(empty, 25, 30)[2], 77, 3);
  EXPECT_GT(At(drawn, 25, 30)[1], At(drawn, 25, 30)[2] + 40);
  DestroyHierarchy(go);
  m_Scene->RenderFrame();
  EXPECT_EQ(GetDrivenTerrainCount(), before - 1) << "a destroyed collider leaves the driver at the next cull";
}
}

namespace
{
// The driven terrain's patch renderer for this collider's terrain: the last registered.
TerrainRenderer* LastDrivenRenderer() { return GetDrivenTerrainRenderer(GetDrivenTerrainCount() - 1); }

// Every patch mesh of the renderer lies within the terrain's own box (terrain-relative).
void ExpectPatchesInside(TerrainRenderer& renderer, const Vector3f& size)
{
  int meshes = 0;
  for (const TerrainPatch& p : renderer.GetPatches())
  {
    if (p.mesh == nullptr)
      continue;
    ++meshes;
    const StrideIterator<Vector3f> v = p.mesh->GetVertexBegin();
    for (uint32_t i = 0; i < p.mesh->GetVertexCount(); ++i)
    {
      const Vector3f q = v[i];
      ASSERT_TRUE(q.x >= -1e-3f && q.x <= size.x + 1e-3f && q.z >= -1e-3f && q.z <= size.z + 1e-3f && q.y >= -1e-3f && q.y <= size.y + 1e-3f)
        << "patch " << p.x << "," << p.y << " level " << p.level << " vertex " << q.x << "," << q.y << "," << q.z;
    }
  }
  EXPECT_GT(meshes, 0);
}
}

// Edits of the heights reach the drawn terrain where the collider has them, a smaller
// resolution gives patches of the new map only, and the drawing does not hang on the
// collider's physics shape.
TEST_F(TerrainPictureGL, TheDrivenTerrainFollowsHeightAndResolutionEditsAndOutlivesItsShape)
{
  if (!GLSceneStarted())
    return;
  LookAcross(Vector3f(0, 20, -40), Vector3f(0, -0.35f, 1));
  // The scene's physics, for the collider's ray.
  PhysicsManager* physics = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
  physics->Reset();
  auto physicsSlot = std::make_unique<ScopedManagerSlot>(kPhysicsManager, physics);
  physics->Awake(kAwakeNoReason);
  GameObject* go = MakeTransformObject("Terrain");
  TransformOf(go)->SetPosition(Vector3f(-100, -6, -20));
  TerrainCollider* collider = AddTestComponent<TerrainCollider>(*go);
  go->Activate();
  collider->SetTerrainData(m_Data);
  m_Scene->RenderFrame();
  const std::vector<uint8_t> before = ReadPixels(kSize, kSize);

  // A block 12 units high over x -12.5..12.5, z 30..55.
  const std::vector<float> block(33 * 33, 1.0f);
  m_Data->GetHeightmap().SetHeights(112, 64, 33, 33, block.data(), false);
  RaycastHit hit;
  ASSERT_TRUE(physics->Raycast(Ray(Vector3f(0, 50, 42), Vector3f(0, -1, 0)), 100, hit, -1));
  EXPECT_NEAR(hit.point.y, 6.0f, 0.05f) << "the collider has the block";
  m_Scene->RenderFrame();
  const std::vector<uint8_t> after = ReadPixels(kSize, kSize);
  // The block's screen rectangle, from its corners: that is where the picture changes
  // (the finer patches around the block ripple out a little farther).
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (int c = 0; c < 8; ++c)
  {
    const Vector3f s = m_Scene->camera->WorldToScreenPoint(Vector3f(c & 1 ? 12.5f : -12.5f, c & 2 ? 6.0f : -6.0f, c & 4 ? 55.0f : 30.0f));
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
  }
  auto changed = [&](int x, int y) {
    const uint8_t *a = At(before, x, y), *b = At(after, x, y);
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 12;
  };
  int inside = 0;
  for (int y = std::max(0, int(y0)); y <= std::min(kSize - 1, int(y1)); ++y)
    for (int x = std::max(0, int(x0)); x <= std::min(kSize - 1, int(x1)); ++x)
      inside += changed(x, y);
  EXPECT_GT(inside, 150) << "the block is drawn";
  // Its front face reaches the collider's height and no higher: a little below the top
  // edge the face covers the ground behind, a little above it the ground still shows.
  for (float dy : {-1.5f, 1.5f})
  {
    const Vector3f s = m_Scene->camera->WorldToScreenPoint(Vector3f(0, hit.point.y + dy, 30));
    EXPECT_EQ(changed(int(s.x), int(s.y)), dy < 0) << "at " << dy << " from the collider's top";
  }
  ExpectMatchesReference("terrain_driven_height_edit", after, kSize, kSize);

  // Half the resolution: the old patch tree would fill new meshes from outside the map.
  ASSERT_TRUE(m_Data->GetHeightmap().SetResolution(129));
  m_Scene->RenderFrame();
  TerrainRenderer* drawn = LastDrivenRenderer();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->GetLevels(), m_Data->GetHeightmap().GetLevels());
  EXPECT_EQ(int(drawn->GetPatches().size()), m_Data->GetHeightmap().GetTotalPatchCount());
  ExpectPatchesInside(*drawn, m_Data->GetHeightmap().GetSize());

  // No shape (a disabled collider): still drawn.
  const std::vector<uint8_t> flat = ReadPixels(kSize, kSize);
  collider->SetEnabled(false);
  ASSERT_EQ(collider->GetShape(), nullptr);
  m_Scene->RenderFrame();
  const std::vector<uint8_t> shapeless = ReadPixels(kSize, kSize);
  EXPECT_EQ(std::vector<uint8_t>(shapeless.begin(), shapeless.end()), flat);
  EXPECT_GT(At(shapeless, 25, 30)[1], At(shapeless, 25, 30)[2] + 40) << "the ground is still there";
  DestroyHierarchy(go);
  m_Scene->RenderFrame();
  physicsSlot.reset();
  DeleteObject(physics);
}

// Terrains of one size side by side are linked as neighbours, so their patches stitch
// across the shared border; one farther off stays alone.
TEST_F(TerrainPictureGL, TouchingDrivenTerrainsAreNeighboursAndTheirBorderLeavesStayWithinOneLevel)
{
  if (!GLSceneStarted())
    return;
  LookAcross(Vector3f(0, 3, 5), Vector3f(0, -0.2f, 1));
  const Vector3f size(64, 10, 64);
  const Vector3f places[] = {Vector3f(-64, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 64), Vector3f(300, 0, 0)};
  std::vector<TerrainData*> datas;
  std::vector<GameObject*> objects;
  // A frame first: terrains an earlier test destroyed leave the driver only at a cull.
  m_Scene->RenderFrame();
  const int first = GetDrivenTerrainCount();
  for (const Vector3f& place : places)
  {
    TerrainData* data = MakeTerrainData(65, size);
    FillHeights(*data, [](int x, int y) { return 0.2f + 0.1f * std::sin(float(x + y) * 0.3f); });
    datas.push_back(data);
    GameObject* go = MakeTransformObject("Piece");
    TransformOf(go)->SetPosition(place);
    AddTestComponent<TerrainCollider>(*go)->SetTerrainData(data);
    go->Activate();
    objects.push_back(go);
  }
  m_Scene->RenderFrame();
  ASSERT_EQ(GetDrivenTerrainCount(), first + 4);
  TerrainRenderer* left = GetDrivenTerrainRenderer(first);
  TerrainRenderer* middle = GetDrivenTerrainRenderer(first + 1);
  TerrainRenderer* top = GetDrivenTerrainRenderer(first + 2);
  TerrainRenderer* far = GetDrivenTerrainRenderer(first + 3);
  ASSERT_TRUE(left != nullptr && middle != nullptr && top != nullptr && far != nullptr);
  EXPECT_EQ(left->GetNeighbour(kTerrainNeighbourRight), middle);
  EXPECT_EQ(middle->GetNeighbour(kTerrainNeighbourLeft), left);
  EXPECT_EQ(middle->GetNeighbour(kTerrainNeighbourTop), top);
  EXPECT_EQ(top->GetNeighbour(kTerrainNeighbourBottom), middle);
  EXPECT_EQ(middle->GetNeighbour(kTerrainNeighbourRight), nullptr);
  EXPECT_EQ(left->GetNeighbour(kTerrainNeighbourTop), nullptr) << "a diagonal piece is no side neighbour";
  for (int side = 0; side < 4; ++side)
    EXPECT_EQ(far->GetNeighbour(side), nullptr) << side;
  // Along the left/middle border, each leaf of one side meets leaves of the other at most
  // one level apart (the camera stands right at the border, so levels differ there).
  auto leafLevelAt = [](TerrainRenderer* r, float z, bool rightEdge) {
    for (const TerrainPatch& p : r->GetPatches())
    {
      const int n = 1 << (r->GetLevels() - p.level);
      const float z0 = 64.0f * float(p.y) / float(n), z1 = 64.0f * float(p.y + 1) / float(n);
      if (p.state == kPatchLeaf && (rightEdge ? p.x == n - 1 : p.x == 0) && z >= z0 && z < z1)
        return p.level;
    }
    return -1;
  };
  int lower = 99, higher = -1;
  for (float z = 0.5f; z < 64; z += 1.0f)
  {
    const int a = leafLevelAt(left, z, true), b = leafLevelAt(middle, z, false);
    ASSERT_GE(a, 0) << z;
    ASSERT_GE(b, 0) << z;
    EXPECT_LE(std::abs(a - b), 1) << "at z " << z;
    lower = std::min({lower, a, b});
    higher = std::max({higher, a, b});
  }
  EXPECT_LT(lower, higher) << "the border crosses more than one level";
  for (GameObject* go : objects)
    DestroyHierarchy(go);
  m_Scene->RenderFrame();
  for (TerrainData* data : datas)
    DestroyTerrainData(data);
}
