// Mesh renderers drawn on the OpenGL device with a material's pass: the mesh lands
// where its world matrix puts it, and a batched row reads back as the row drawn
// one by one.
#include <gtest/gtest.h>
#include "BaseClasses/MessageTestSupport.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/Filters/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include <cstring>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Support/GlobalStateGuard.h"

namespace
{
// Renders small meshes into a 64 by 64 frame and checks single pixels, then whole images against
// stored references. A test makes its objects, sets a material pass, which yields the channels to
// draw with, then sets the world matrix and calls Render, or passes a list of items to
// RenderMultiple. The fixture collects the objects, meshes and material, and TearDown frees them
// while the GL scene is still up. Dynamic batching is switched on through the BuildSettings in the
// manager slot.
class MeshRendererGLPixels : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    // When the scene does not start, nothing below is created, and TearDown asks GLSceneStarted
    // for the same reason.
    if (!StartGLScene(64, false))
      return;
    m_Build = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_Build->SetEnableDynamicBatching(true);
    m_BuildSlot = new ScopedManagerSlot(kBuildSettingsManager, m_Build);
  }
  void TearDown() override
  {
    if (GLSceneStarted())
    {
      // The objects go first because their filters and renderers refer to the meshes deleted next.
      for (GameObject* go : m_Objects)
        DestroyHierarchy(go);
      for (Mesh* mesh : m_Meshes)
        DeleteObject(mesh);
      if (m_Material != nullptr)
      {
        // The shader is reached through the material, so its pointer is fetched before the
        // material is deleted.
        Shader* shader = m_Material->GetShader();
        DeleteObject(m_Material);
        DeleteObject(shader);
      }
      // The slot is released before the settings object it refers to.
      delete m_BuildSlot;
      DeleteObject(m_Build);
    }
    StopGLScene();
  }

  Mesh* MakeCubeMesh()
  {
    Mesh* mesh = NewTestMesh();
    mesh->Reset();
    MakeCube(*mesh);
    // Awake follows MakeCube, so the mesh wakes with its geometry in place.
    mesh->Awake(kAwakeInstantiateOrCreate);
    m_Meshes.push_back(mesh);
    return mesh;
  }
  MeshRenderer* MakeMeshObject(Mesh* mesh)
  {
    GameObject* go = MakeTransformObject("Cube");
    m_Objects.push_back(go);
    MeshFilter* filter = AddTestComponent<MeshFilter>(*go);
    MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*go);
    // Set once the renderer exists, so that the mesh reaches it. The object is not activated,
    // because the tests call the draw functions themselves.
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    return renderer;
  }
  // Sets the orange material's pass on a black frame; its channels.
  ChannelAssignments SetOrangePass()
  {
    PrepareFlatFrame(*m_Device);
    // The material is made on the first call and reused afterwards, so a test can call this again
    // to get a cleared frame with the same pass.
    if (m_Material == nullptr)
      m_Material = Material::CreateWithShaderText(EngineString("Shader \"T\" { SubShader { Pass { Lighting Off Cull Off ZTest Always Color (1, 0.5, 0, 1) } } }"),
                                                  0);
    const ShaderChannelAssigns* assigns = m_Material->SetPass(0);
    EXPECT_NE(assigns, nullptr);
    // EXPECT_NE does not stop the test, so a missing pass gives empty channels instead of a null
    // dereference.
    return assigns != nullptr ? assigns->ToDeviceChannels() : ChannelAssignments();
  }
  static Matrix4x4f Placement(float x, float y, float size)
  {
    Matrix4x4f m = Matrix4x4f::Identity();
    // Elements 0, 5 and 10 are the diagonal, so one size on all three gives a uniform scale,
    // matching the kUniformScaleTransform passed with these matrices.
    m.m_Data[0] = m.m_Data[5] = m.m_Data[10] = size;
    m.SetPosition(Vector3f(x, y, 0));
    return m;
  }
  void ExpectPixel(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b)
  {
    // A failed ASSERT leaves this helper but not the calling test. It keeps the pixel reads below
    // inside the buffer.
    ASSERT_EQ(rgba.size(), size_t(64 * 64 * 4));
    const uint8_t* p = PixelAt(rgba, 64, x, y);
    // The tolerance of 2 absorbs rounding: a colour of 0.5 is 127.5 of 255 and may be stored as
    // 127 or 128.
    EXPECT_NEAR(p[0], r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 2) << "at " << x << "," << y;
  }

  BuildSettings* m_Build = nullptr;
  ScopedManagerSlot* m_BuildSlot = nullptr;
  Material* m_Material = nullptr;
  std::vector<GameObject*> m_Objects;
  std::vector<Mesh*> m_Meshes;
};
}

TEST_F(MeshRendererGLPixels, ARendererDrawsItsFilterMeshWithTheMaterialPass)
{
  MeshRenderer* renderer = MakeMeshObject(MakeCubeMesh());
  const ChannelAssignments channels = SetOrangePass();
  // The channels come from the pass, so the pass is set first, and the matrix must be in place
  // before Render draws with it.
  m_Device->SetWorldMatrixAndType(Placement(0.25f, 0, 0.5f), kUniformScaleTransform);
  renderer->Render(0, channels);
  const std::vector<uint8_t> pixels = ReadPixels();
  // The cube's centre x = 0.25 falls on pixel (0.25 + 1) * 32 = 40, and y = 0 on row 32. The two
  // black pixels lie left of the cube and above it.
  ExpectPixel(pixels, 40, 32, 255, 128, 0);
  ExpectPixel(pixels, 10, 32, 0, 0, 0);
  ExpectPixel(pixels, 40, 60, 0, 0, 0);
  ExpectMatchesReference("mesh_renderer_cube", pixels, 64, 64);
}

TEST_F(MeshRendererGLPixels, ABatchedRowMatchesTheRowDrawnOneByOne)
{
  Mesh* cube = MakeCubeMesh();
  std::vector<DrawBatchItem> items;
  for (int i = 0; i < 4; ++i)
  {
    DrawBatchItem item;
    // The centres are x = -0.75, -0.25, 0.25 and 0.75, each 0.1 higher than the last. No two items
    // share a place, so a matrix applied to the wrong item would change the picture.
    item.matrix = Placement(-0.75f + 0.5f * float(i), 0.1f * float(i), 0.15f);
    item.renderer = MakeMeshObject(cube);
    item.subsetIndex = 0;
    item.transformType = kUniformScaleTransform;
    items.push_back(item);
  }

  size_t batchedDraws = 0, singleDraws = 0;
  ChannelAssignments channels = SetOrangePass();
  {
    // The recorder lives just for this block, so the calls made to read the pixels back are not
    // counted.
    GLCallRecorder batched;
    MeshRenderer::RenderMultiple(items.data(), int(items.size()), channels);
    // Both forms of indexed draw are added up, so the count does not depend on which one the
    // device picks.
    batchedDraws = batched.Count("glDrawElements") + batched.Count("glDrawRangeElements");
  }
  const std::vector<uint8_t> joined = ReadPixels();

  // Setting the pass again also clears the frame. Otherwise the second image would still hold the
  // batched row.
  channels = SetOrangePass();
  {
    GLCallRecorder single;
    for (const DrawBatchItem& item : items)
    {
      // RenderMultiple reads the matrix from each item, while a plain Render uses the device's
      // current one, so it has to be set for each draw here.
      m_Device->SetWorldMatrixAndType(item.matrix, item.transformType);
      item.renderer->Render(0, channels);
    }
    singleDraws = single.Count("glDrawElements") + single.Count("glDrawRangeElements");
  }
  const std::vector<uint8_t> apart = ReadPixels();

  EXPECT_EQ(singleDraws, 4u);
  EXPECT_EQ(batchedDraws, 1u);
  // The first cube is centred on pixel (8, 32), and three rows up is still inside it. This also
  // rules out two blank images passing the comparison below.
  ExpectPixel(joined, 8, 35, 255, 128, 0);
  // Compared byte for byte, without the tolerance used for single pixels.
  EXPECT_EQ(joined, apart);
  ExpectMatchesReference("mesh_renderer_row", joined, 64, 64);
}

TEST_F(MeshRendererGLPixels, ASkinnedFlagBendsWithItsSecondBone)
{
  // A flag of 9 columns from x = -0.8 to 0.8, 0.2 high: the columns right of the
  // middle follow bone 1, the middle one both bones half and half.
  Mesh* flag = NewTestMesh();
  flag->Reset();
  std::vector<Vector3f> v;
  std::vector<BoneInfluence> skin;
  for (int c = 0; c < 9; ++c)
    for (int r = 0; r < 2; ++r)
    {
      const float x = -0.8f + 0.2f * float(c);
      v.push_back(Vector3f(x, r == 0 ? -0.1f : 0.1f, 0));
      // Zeroed first, so any influence beyond the two set below has no weight.
      BoneInfluence b = {};
      b.boneIndex[0] = 0;
      b.boneIndex[1] = 1;
      // Columns 0 to 3 follow bone 0 alone. Column 4, at x = 0, takes 0.5 of each bone, and
      // columns 5 to 8 have weight 0 here and so 1 for bone 1.
      b.weight[0] = c < 4 ? 1.0f : (c == 4 ? 0.5f : 0.0f);
      b.weight[1] = 1.0f - b.weight[0];
      skin.push_back(b);
    }
  flag->SetVertices(v.data(), uint32_t(v.size()));
  std::vector<uint32_t> t;
  for (uint32_t c = 0; c + 1 < 9; ++c)
  {
    // Each column adds two vertices, bottom then top. For c = 0 the corners are 0, 1, 2, 3 and the
    // triangles 0 2 1 and 1 2 3. Eight gaps between nine columns give 48 indices.
    const uint32_t a = c * 2, b = a + 1, d = a + 2, e = a + 3;
    t.insert(t.end(), {a, d, b, b, d, e});
  }
  flag->SetTrianglesOrStrip(t.data(), uint32_t(t.size()), 0, false);
  ASSERT_TRUE(flag->SetBoneWeights(skin.data(), uint32_t(skin.size())));
  // Identity bind poses mean that both bones were at the origin, unturned, when the flag was
  // bound.
  const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), Matrix4x4f::Identity()};
  flag->SetBindposes(poses, 2);
  flag->Awake(kAwakeInstantiateOrCreate);
  m_Meshes.push_back(flag);

  GameObject* go = MakeTransformObject("Flag");
  GameObject* pole = MakeTransformObject("Pole");
  GameObject* tip = MakeTransformObject("Tip");
  for (GameObject* o : {go, pole, tip})
    m_Objects.push_back(o);
  SkinnedMeshRenderer* renderer = AddTestComponent<SkinnedMeshRenderer>(*go);
  // The order matters: boneIndex 0 means the pole and boneIndex 1 the tip.
  renderer->SetBones({pole->QueryComponent<Transform>()->GetInstanceID(), tip->QueryComponent<Transform>()->GetInstanceID()});
  renderer->SetMesh(flag);
  renderer->SetQuality(2);
  Quaternionf up;
  // The tip turns 0.6 rad about z at the origin, which is the flag's middle column, so the flag
  // bends there.
  QuaternionFromEulerRad(up, Vector3f(0, 0, 0.6f));
  tip->QueryComponent<Transform>()->SetRotation(up);

  const ChannelAssignments channels = SetOrangePass();
  m_Device->SetWorldMatrixAndType(Matrix4x4f::Identity(), kNoScaleTransform);
  renderer->BecameVisible();
  renderer->Render(0, channels);
  const std::vector<uint8_t> pixels = ReadPixels();
  // The left half stays level; the right half is lifted by the 0.6 rad turn.
  ExpectPixel(pixels, 12, 32, 255, 128, 0);
  // A flat flag would reach x = 0.8, past this pixel, so black here shows that the right half has
  // moved away.
  ExpectPixel(pixels, 52, 32, 0, 0, 0);
  // The point (0.7, 0) turns to (0.7 cos 0.6, 0.7 sin 0.6), about (0.58, 0.40), which is near
  // pixel (50, 44). The flag is 0.2 high, so row 43 is still inside it.
  ExpectPixel(pixels, 50, 43, 255, 128, 0);
  ExpectMatchesReference("skinned_mesh_renderer_flag", pixels, 64, 64);
}

namespace
{
// The tangent as a colour (x, y, z mapped from -1..1 to 0..1): a zero tangent draws grey.
const char kTangentShader[] =
  "Shader \"T/Tangent\" { SubShader { Pass { ZTest Always ZWrite Off Cull Off Lighting Off Fog { Mode Off }\n"
  "Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex\n"
  "\"!!GLSL\n#ifdef VERTEX\nattribute vec4 TANGENT;\nvarying vec4 t;\n"
  "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; t = TANGENT; }\n#endif\n"
  "#ifdef FRAGMENT\nvarying vec4 t;\nvoid main() { gl_FragColor = vec4(t.xyz * 0.5 + 0.5, 1.0); }\n#endif\n\" } } } } }";
}

// A program that reads the tangents by the attribute name gets the mesh's tangents
// through a renderer, alone and in a dynamic batch.
TEST_F(MeshRendererGLPixels, AProgramsTangentAttributeGetsTheMeshTangents)
{
  Mesh* cube = MakeCubeMesh();
  // Each vertex gets the same tangent along x, so the whole cube has one colour.
  const std::vector<Vector4f> tangents(cube->GetVertexCount(), Vector4f(1, 0, 0, 1));
  cube->SetTangents(tangents.data(), uint32_t(tangents.size()));
  // Stored in the fixture's member, so TearDown deletes this material and its shader as well.
  m_Material = Material::CreateWithShaderText(EngineString(kTangentShader), 0);
  ASSERT_NE(m_Material, nullptr);
  ASSERT_TRUE(m_Material->GetShader()->IsSupported());
  PrepareFlatFrame(*m_Device);
  const ShaderChannelAssigns* assigns = m_Material->SetPass(0);
  ASSERT_NE(assigns, nullptr);
  const ChannelAssignments channels = assigns->ToDeviceChannels();
  MeshRenderer* alone = MakeMeshObject(cube);
  m_Device->SetWorldMatrixAndType(Placement(-0.5f, 0, 0.25f), kUniformScaleTransform);
  alone->Render(0, channels);
  // Two items are enough for a batch. They stand at x = 0.3 and 0.7, clear of the cube drawn alone
  // at -0.5.
  std::vector<DrawBatchItem> items;
  for (int i = 0; i < 2; ++i)
  {
    DrawBatchItem item;
    item.matrix = Placement(0.3f + 0.4f * float(i), 0, 0.15f);
    item.renderer = MakeMeshObject(cube);
    item.subsetIndex = 0;
    item.transformType = kUniformScaleTransform;
    items.push_back(item);
  }
  MeshRenderer::RenderMultiple(items.data(), int(items.size()), channels);
  const std::vector<uint8_t> pixels = ReadPixels();
  // Drawn alone, the cube passes its tangent (1, 0, 0) on unchanged despite the 0.25 scale: 1 *
  // 0.5 + 0.5 = 1 gives 255, and 0 gives 0.5, so 128.
  ExpectPixel(pixels, 16, 32, 255, 128, 128);
  // A batch turns the tangents by each world matrix (scale 0.15) without renormalising.
  ExpectPixel(pixels, 42, 32, 147, 128, 128);
  // The tangent's x of 1 becomes 0.15, and 0.15 * 0.5 + 0.5 = 0.575 of 255 is about 147.
  ExpectPixel(pixels, 54, 32, 147, 128, 128);
}

// A pass that binds the tangents to a texture coordinate set samples where the tangents
// point: (0.75, 0.5) picks the right texel of a red | green texture.
TEST_F(MeshRendererGLPixels, TangentsBoundToATextureCoordinateSetFeedIt)
{
  Mesh* cube = MakeCubeMesh();
  // With one tangent for all vertices, each pixel of the cube samples the same point.
  const std::vector<Vector4f> tangents(cube->GetVertexCount(), Vector4f(0.75f, 0.5f, 0, 1));
  cube->SetTangents(tangents.data(), uint32_t(tangents.size()));
  Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  texture->Reset();
  ASSERT_TRUE(texture->InitTexture(2, 1, kTexFormatRGBA32, 0, 1));
  // Two RGBA texels, red then green. At u = 0.75 the sample falls at 0.75 * 2 = 1.5, inside the
  // second one.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
  std::memcpy(texture->GetRawImageData(), texels, sizeof(texels));
  // Nearest filtering keeps the sample pure green, where blending would mix in some of the red
  // texel.
  texture->SetFilterMode(kTexFilterNearest);
  texture->SetWrapMode(kTexWrapClamp);
  // The pixels are written to the texture's own memory above, so the upload has to come after the
  // copy.
  texture->UploadTexture(false);
  m_Material = Material::CreateWithShaderText(
    EngineString("Shader \"T/TangentAsUV\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass {\n"
                 "ZTest Always Cull Off Lighting Off BindChannels { Bind \"vertex\", vertex Bind \"tangent\", texcoord0 }\n"
                 "SetTexture [_MainTex] { combine texture } } } }"),
    0);
  ASSERT_NE(m_Material, nullptr);
  ASSERT_TRUE(m_Material->GetShader()->IsSupported());
  // The texture is assigned before SetPass, so that the pass is set up with it and not with the
  // white default.
  m_Material->SetTexture(FastPropertyName("_MainTex").index, texture);
  PrepareFlatFrame(*m_Device);
  const ShaderChannelAssigns* assigns = m_Material->SetPass(0);
  ASSERT_NE(assigns, nullptr);
  MeshRenderer* renderer = MakeMeshObject(cube);
  m_Device->SetWorldMatrixAndType(Placement(0, 0, 0.5f), kUniformScaleTransform);
  renderer->Render(0, assigns->ToDeviceChannels());
  const std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 32, 32, 0, 255, 0);
  // The texture is in none of the fixture's lists, so the test deletes it itself.
  DeleteObject(texture);
}
