// Halos: the level's list and its handles, the fans drawn for a camera (fade towards
// the camera, layers, the cap), Halo components and lights with their halo on.
#include <gtest/gtest.h>
#include "Camera/CameraTestSupport.h"
#include "Camera/Flares/FlareSupport.h"
#include "Runtime/Camera/Flares/Halo.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// EXPECT rather than ASSERT, so a mismatch in x still lets y and z be reported.
void ExpectNear(const Vector3f& a, const Vector3f& b)
{
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Runs the halo code on a recording device, so the tests read vertices and colours from memory
// rather than pixels. The script mapper and the halo manager are put into their manager slots by
// hand, and TearDown has to take them out again in the right order.
class HaloTest : public CameraFixture
{
protected:
  void SetUp() override
  {
    CameraFixture::SetUp();
    // Created before the shader system starts and released last in TearDown, so a device is
    // current for as long as shaders exist.
    m_Device = std::make_unique<ScopedCurrentDevice<RecordingDevice> >();
    InitializeShaderSystem();
    CreateDefaultShader();
    m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    m_Holder = Material::CreateWithShaderText(EngineString(GetHaloShaderText()), 0);
    // The shader is built from its text and registered under this name, so a lookup through the
    // mapper can find it. m_Holder keeps the shader reachable for TearDown.
    m_Mapper->AddShader(m_Holder->GetShader()->GetInstanceID(), EngineString("Hidden/Internal-Halo"));
    m_MapperSlot = std::make_unique<ScopedManagerSlot>(kScriptMapperManager, m_Mapper);
    manager = static_cast<HaloManager*>(CreateObjectOfClass(ClassID::HaloManager, 0, kMemBaseObject, kCreateObjectDefault));
    m_HaloSlot = std::make_unique<ScopedManagerSlot>(kHaloManager, manager);
    manager->Awake(kAwakeInstantiateOrCreate);
    // With the eye at the origin facing +z, a halo's world z is its distance. The recorded
    // view-space positions keep x and y and have z negated.
    camera = MakeCamera("Eye", Vector3f(0, 0, 0), Vector3f(0, 0, 10));
    // RenderHalos takes no camera argument, so the camera has to be made current beforehand.
    renderManager->SetCurrentCamera(camera);
  }
  void TearDown() override
  {
    // Runs while the halo manager is still in its slot, so a component destroyed here can still
    // give back its entry.
    CameraFixture::TearDown();
    m_HaloSlot.reset();
    DeleteObject(manager);
    if (Material* made = GetHaloMaterial())
      DeleteObject(made);
    m_MapperSlot.reset();
    // Fetched before the holder is deleted, because the material is the way to its shader.
    Shader* shader = m_Holder->GetShader();
    DeleteObject(m_Holder);
    DeleteObject(shader);
    DeleteObject(m_Mapper);
    CleanupShaderSystem();
    m_Device.reset();
  }
  RecordingDynamicVBO& Vbo() { return m_Device->device().vbo; }
  // Clears the recording first, so the chunk returned belongs to this call. The pointer leads into
  // the recorder and must not be used after the next Render(). Null means that no chunk was
  // requested at all, which differs from a chunk without vertices.
  const RecordedChunk* Render()
  {
    Vbo().chunks.clear();
    manager->RenderHalos();
    return Vbo().chunks.empty() ? nullptr : &Vbo().chunks.back();
  }

  HaloManager* manager = nullptr;
  Camera* camera = nullptr;
  std::unique_ptr<ScopedCurrentDevice<RecordingDevice> > m_Device;
  ScriptMapper* m_Mapper = nullptr;
  Material* m_Holder = nullptr;
  // Both slots are reset by hand in TearDown, before the managers they refer to are deleted.
  std::unique_ptr<ScopedManagerSlot> m_MapperSlot;
  std::unique_ptr<ScopedManagerSlot> m_HaloSlot;
};

// A new handle is the last entry's handle plus one. Deleting 2 from 1, 2, 3 leaves 3 at the end,
// so 4 follows; deleting 4 makes 3 the last again, and 4 is given out a second time.
TEST_F(HaloTest, HandlesFollowTheLastEntryAndDeletingKeepsTheOrder)
{
  EXPECT_EQ(manager->AddHalo(), 1);
  EXPECT_EQ(manager->AddHalo(), 2);
  EXPECT_EQ(manager->AddHalo(), 3);
  // Read before the list changes: adding or deleting can move the vector's entries and leave this
  // reference dangling.
  const HaloEntry& fresh = manager->GetHalos()[2];
  EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
  EXPECT_EQ(fresh.size, 1.0f);
  EXPECT_EQ(fresh.layerBit, 1);
  manager->DeleteHalo(2);
  ASSERT_EQ(manager->GetHalos().size(), 2u);
  EXPECT_EQ(manager->GetHalos()[0].handle, 1);
  EXPECT_EQ(manager->GetHalos()[1].handle, 3);
  EXPECT_EQ(manager->AddHalo(), 4);
  manager->DeleteHalo(4);
  EXPECT_EQ(manager->AddHalo(), 4) << "the last handle can be given again";
  // Unknown handles are ignored: the update adds nothing, and the entries 1, 3 and 4 remain.
  manager->DeleteHalo(99);
  manager->UpdateHalo(99, Vector3f(1, 1, 1), ColorRGBA32(1, 2, 3, 4), 2, 1);
  EXPECT_EQ(manager->GetHalos().size(), 3u);
  // The render manager draws the list at queue 3000.
  bool registered = false;
  for (const auto& [queue, object] : renderManager->GetCustomRenderObjects())
    registered |= queue == 3000 && object == manager;
  EXPECT_TRUE(registered);
}

TEST_F(HaloTest, AHaloFadesInBetweenOneAndTwoSizesInFrontOfTheCamera)
{
  const int h = manager->AddHalo();
  struct Case
  {
    float distance;
    bool drawn;
    int red;
  };
  // Size 5, colour (200, 100, 50, 255).
  const Case cases[] = {{4, false, 0}, {5, true, 0}, {7.5f, true, 100}, {10, true, 200}, {30, true, 200}};
  for (const Case& c : cases)
  {
    manager->UpdateHalo(h, Vector3f(1, 2, c.distance), ColorRGBA32(200, 100, 50, 255), 5, 1);
    const RecordedChunk* chunk = Render();
    // The chunk is requested even when no halo qualifies, so it exists here with no vertices and
    // is not drawn.
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->mode, kDrawTriangleStrip);
    EXPECT_EQ(chunk->channelMask, 13u);
    if (!c.drawn)
    {
      EXPECT_TRUE(chunk->vertices.empty()) << c.distance;
      EXPECT_FALSE(chunk->drawn) << c.distance;
      continue;
    }
    ASSERT_EQ(chunk->vertices.size(), 21u) << c.distance;
    // A strip of 21 vertices makes 21 - 2 = 19 triangles.
    EXPECT_EQ(chunk->drawArgument, 19u);
    EXPECT_EQ(chunk->vertices[0].color.r, c.red) << c.distance;
    // Centre pulled a third of the size towards the camera; the rim at the halo's depth.
    EXPECT_NEAR(chunk->vertices[0].position.z, -c.distance + 0.333f * 5, 1e-4f);
    // The rim is a square whose half side is the size: vertex 2 is the middle of its left edge at
    // (-4, 2), vertex 12 its corner at (6, 7).
    ExpectNear(chunk->vertices[2].position, Vector3f(1 - 5, 2, -c.distance));
    EXPECT_EQ(chunk->vertices[2].u, 0.0f);
    EXPECT_EQ(chunk->vertices[2].v, 0.5f);
    ExpectNear(chunk->vertices[12].position, Vector3f(1 + 5, 2 + 5, -c.distance));
    EXPECT_EQ(chunk->vertices[18].position, chunk->vertices[2].position) << "the fan closes";
    EXPECT_EQ(chunk->vertices[20].position, chunk->vertices[0].position);
  }
  // At 6 units every byte is scaled by 51 / 256 (the fade's whole step), truncated.
  manager->UpdateHalo(h, Vector3f(0, 0, 6), ColorRGBA32(200, 100, 50, 255), 5, 1);
  // The fade is 6 / 5 - 1 = 0.2, or 51 of 255. Red gives 200 x 51 / 256 = 39.8, cut to 39, and
  // alpha 255 x 51 / 256 = 50.8, cut to 50.
  EXPECT_EQ(Render()->vertices[0].color, ColorRGBA32(39, 19, 9, 50));
}

TEST_F(HaloTest, LayersTheCameraSkipsAndHalosPastTheCapAreNotDrawn)
{
  const int a = manager->AddHalo();
  const int b = manager->AddHalo();
  manager->UpdateHalo(a, Vector3f(0, 0, 20), ColorRGBA32(255, 255, 255, 255), 1, 1 << 0);
  manager->UpdateHalo(b, Vector3f(0, 0, 20), ColorRGBA32(255, 255, 255, 255), 1, 1 << 9);
  EXPECT_EQ(Render()->vertices.size(), 42u);
  camera->SetCullingMask(~(1u << 9));
  EXPECT_EQ(Render()->vertices.size(), 21u);
  // Layer 9 is let in again, so the cap alone limits the count below.
  camera->SetCullingMask(~0u);
  // Starts at 2 because a and b are already listed, which brings the list to five entries over the
  // cap.
  for (int i = 2; i < kMaxHalosDrawn + 5; ++i)
    manager->UpdateHalo(manager->AddHalo(), Vector3f(0, 0, 20), ColorRGBA32(255, 255, 255, 255), 1, 1);
  const RecordedChunk* chunk = Render();
  EXPECT_EQ(chunk->maxVertices, uint32_t(21 * kMaxHalosDrawn));
  EXPECT_EQ(chunk->vertices.size(), size_t(21 * kMaxHalosDrawn));
}

TEST_F(HaloTest, AHaloComponentKeepsItsEntryWhileEnabledOnAnActiveObject)
{
  GameObject* go = MakeObject("Glow", Vector3f(1, 2, 3));
  go->SetLayer(5);
  Halo* halo = AddTestComponent<Halo>(*go);
  EXPECT_EQ(halo->GetColor(), ColorRGBA32(128, 128, 128, 255));
  EXPECT_EQ(halo->GetSize(), 5.0f);
  go->Activate();
  ASSERT_EQ(halo->GetHandle(), 1);
  ASSERT_EQ(manager->GetHalos().size(), 1u);
  ExpectNear(manager->GetHalos()[0].position, Vector3f(1, 2, 3));
  EXPECT_EQ(manager->GetHalos()[0].layerBit, 1 << 5);
  EXPECT_EQ(manager->GetHalos()[0].size, 5.0f);
  // Colour and size reach the entry at the next refresh: a Transform change.
  halo->SetSize(2);
  EXPECT_EQ(manager->GetHalos()[0].size, 5.0f);
  TransformOf(go)->SetPosition(Vector3f(0, 0, 9));
  // The refresh rewrites the entry, so the pending size arrives together with the new position.
  EXPECT_EQ(manager->GetHalos()[0].size, 2.0f);
  ExpectNear(manager->GetHalos()[0].position, Vector3f(0, 0, 9));
  halo->SetEnabled(false);
  // Handles start at 1, so 0 stands for having no entry.
  EXPECT_EQ(halo->GetHandle(), 0);
  EXPECT_TRUE(manager->GetHalos().empty());
  halo->SetEnabled(true);
  // The halo is enabled at this point, so destroying the object has to give the entry back by
  // itself.
  DestroyObject(go);
  EXPECT_TRUE(manager->GetHalos().empty());
}

TEST_F(HaloTest, ALightsHaloIsItsRangeAndColourScaledByTheHaloStrength)
{
  RenderSettings* settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
  settings->Reset();
  ScopedManagerSlot slot(kRenderSettingsManager, settings);
  GameObject* go = MakeObject("Lamp", Vector3f(0, 1, 8));
  Light* light = AddTestComponent<Light>(*go);
  light->SetRange(10);
  light->SetColor(ColorRGBAf(1, 0.8f, 0.2f, 1));
  light->SetIntensity(1.5f);
  go->Activate();
  EXPECT_EQ(light->GetHaloHandle(), 0);
  light->SetDrawHalo(true);
  ASSERT_NE(light->GetHaloHandle(), 0);
  ASSERT_EQ(manager->GetHalos().size(), 1u);
  // Red is 255 x 0.75 = 191.25, stored as 191; green is 0.8 of that, 153; blue is 0.2 of it,
  // 38.25, stored as 38.
  const HaloEntry& entry = manager->GetHalos()[0];
  EXPECT_EQ(entry.size, 5.0f) << "halo strength 0.5 x range 10";
  // 0.5 x 1.5 x alpha 1 = 0.75 of the colour.
  EXPECT_EQ(entry.color, ColorRGBA32(191, 153, 38, 191));
  ExpectNear(entry.position, Vector3f(0, 1, 8));
  // A new strength reaches the entry at once, with no Transform change in between: 1 x 10 = 10.
  settings->SetHaloStrength(1);
  EXPECT_EQ(manager->GetHalos()[0].size, 10.0f);
  light->SetEnabled(false);
  EXPECT_TRUE(manager->GetHalos().empty());
  light->SetEnabled(true);
  EXPECT_EQ(manager->GetHalos().size(), 1u);
  light->SetDrawHalo(false);
  EXPECT_TRUE(manager->GetHalos().empty());
  DeleteObject(settings);
}

TEST_F(HaloTest, TheStoredHaloKeepsItsColourBytesAndSize)
{
  GameObject* go = MakeObject("Glow", Vector3f(0, 0, 0));
  Halo* halo = AddTestComponent<Halo>(*go);
  halo->SetColor(ColorRGBA32(10, 20, 30, 40));
  halo->SetSize(2.5f);
  TypeTree tree;
  GenerateTypeTree(*halo, tree);
  EXPECT_EQ(tree.m_Type, "Halo");
  // The fields are checked backwards from the end, so whatever the base classes store in front
  // does not matter.
  auto it = tree.m_Children.end();
  --it;
  EXPECT_EQ(it->m_Name, "m_Size");
  --it;
  EXPECT_EQ(it->m_Name, "m_Color");
  EXPECT_EQ(it->m_Type, "ColorRGBA");
  EXPECT_EQ(it->m_Version, 2);
  MemoryStreamBuffer bytes;
  WriteObjectToBuffer(*halo, bytes);
  ASSERT_GE(bytes.size(), 8u);
  // The last eight bytes are four colour bytes, red first and alpha last, followed by the four
  // bytes of the float size.
  const size_t colour = bytes.size() - 8;
  EXPECT_EQ(bytes[colour], 10);
  EXPECT_EQ(bytes[colour + 3], 40);
  // A new Halo starts with colour 128, 128, 128, 255 and size 5, so matching values can only come
  // from the buffer.
  Halo* copy = AddTestComponent<Halo>(*MakeObject("Copy", Vector3f(0, 0, 0)));
  ReadObjectFromBuffer(*copy, bytes);
  EXPECT_EQ(copy->GetColor(), ColorRGBA32(10, 20, 30, 40));
  EXPECT_EQ(copy->GetSize(), 2.5f);
}
}

TEST_F(HaloTest, UpdatesAndDeletesFindTheirEntryAmongManyWithGaps)
{
  for (int i = 0; i < 4000; ++i)
    manager->AddHalo();
  // Removes 2, 5, 8 and so on up to 3998, which is 1333 handles. 3001 stays and 3002 = 2 + 3 x
  // 1000 goes.
  for (int h = 2; h <= 4000; h += 3)
    manager->DeleteHalo(h);
  manager->UpdateHalo(3001, Vector3f(3, 0, 1), ColorRGBA32(9, 8, 7, 6), 2.5f, 4);
  manager->UpdateHalo(3002, Vector3f(5, 5, 5), ColorRGBA32(1, 1, 1, 1), 9, 8);   // deleted: nothing
  const std::vector<HaloEntry>& halos = manager->GetHalos();
  // Handles must rise strictly along the list, with gaps allowed, or a search that relies on the
  // order would miss entries.
  for (size_t i = 1; i < halos.size(); ++i)
    ASSERT_LT(halos[i - 1].handle, halos[i].handle);
  int updated = 0;
  // A new entry has size 1, so another size marks an entry that an update reached.
  for (const HaloEntry& e : halos)
    if (e.size != 1.0f)
    {
      ++updated;
      EXPECT_EQ(e.handle, 3001);
      EXPECT_EQ(e.layerBit, 4);
    }
  EXPECT_EQ(updated, 1);
  EXPECT_EQ(halos.size(), 4000u - 1333u);
  manager->DeleteHalo(1);
  // Handle 2 went in the loop above, so 3 moves to the front.
  EXPECT_EQ(manager->GetHalos().front().handle, 3);
}
