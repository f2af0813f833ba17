// Lens flares: the asset's image rectangles, defaults and stored form, the quads it
// draws, the manager's slots and per-camera fades, lens flare components, flare
// layers on cameras and lights that carry a flare.
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>
#include "Camera/CameraTestSupport.h"
#include "Camera/Flares/FlareSupport.h"
#include "Input/InputTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Camera/Flares/FlareLayer.h"
#include "Runtime/Camera/Flares/LensFlare.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"


namespace
{
// With a zero half texel GetImageRect returns the bare image rectangle, so the layout itself can
// be checked apart from the inset.
const float kNoInset[2] = {0, 0};

// Every row is checked twice: first without an inset against the table's numbers, then with one,
// where the upper corner always moves in and the lower corner moves only if minInset says so.
TEST(FlareImageRect, EveryLayoutPlacesItsImagesAndInsetsThemByHalfATexel)
{
  struct Case
  {
    int layout, image;
    float uMin, vMin, uMax, vMax;   // without inset
    // False means the lower corner stays exact even with an inset. For layout 1, image 2 the inset
    // rectangle then runs from (0, 0.75) to (0.5 - 1/128, 1 - 1/64).
    bool minInset;
  };
  // In the plain grids images count along u first and then up in v. Image 5 of layout 4 (3 x 3) is
  // column 2, row 1, so u runs from 2/3 to 1 and v from 1/3 to 2/3. Image 14 of layout 5 is column
  // 2, row 3. In the mixed layouts the small images are counted after the larger ones: image 10 of
  // layout 1 is small image 7, at column 1, row 3 of cells 0.25 wide and 0.125 high.
  const Case cases[] = {
    {0, 0, 0, 0, 1, 0.5f, true},          // the large image
    {0, 1, 0, 0.5f, 0.5f, 0.75f, true},   // small ones two a row above it
    {0, 2, 0.5f, 0.5f, 1, 0.75f, true},
    {0, 4, 0.5f, 0.75f, 1, 1, true},
    {1, 0, 0, 0, 1, 0.5f, false},         // large and medium keep their lower corner exact
    {1, 1, 0, 0.5f, 0.5f, 0.75f, false},
    {1, 2, 0, 0.75f, 0.5f, 1, false},
    {1, 3, 0.5f, 0.5f, 0.75f, 0.625f, true},
    {1, 4, 0.75f, 0.5f, 1, 0.625f, true},
    {1, 10, 0.75f, 0.875f, 1, 1, true},
    {2, 0, 0, 0, 1, 1, true},             // one image
    {2, 1, 0, 1, 1, 2, true},             // beyond it: outside the texture
    {3, 3, 0.5f, 0.5f, 1, 1, true},       // 2 x 2
    {4, 5, 2.0f / 3, 1.0f / 3, 1, 2.0f / 3, true},
    {5, 14, 0.5f, 0.75f, 0.75f, 1, true},   // 4 x 4
    {-3, 0, 0, 0, 1, 1, true},           // damaged layouts draw the whole texture
  };
  // Half a texel of a 64 x 32 texture: 0.5 / 64 and 0.5 / 32. The two differ, so a swap of u and v
  // would show.
  const float half[2] = {1.0f / 128, 1.0f / 64};
  for (const Case& c : cases)
  {
    Vector2f min, max;
    Flare::GetImageRect(c.layout, c.image, kNoInset, min, max);
    EXPECT_NEAR(min.x, c.uMin, 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(min.y, c.vMin, 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(max.x, c.uMax, 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(max.y, c.vMax, 1e-6f) << c.layout << "/" << c.image;
    Vector2f insetMin, insetMax;
    Flare::GetImageRect(c.layout, c.image, half, insetMin, insetMax);
    const float mx = c.minInset ? half[0] : 0, my = c.minInset ? half[1] : 0;
    EXPECT_NEAR(insetMin.x, c.uMin + mx, 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(insetMin.y, c.vMin + my, 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(insetMax.x, c.uMax - half[0], 1e-6f) << c.layout << "/" << c.image;
    EXPECT_NEAR(insetMax.y, c.vMax - half[1], 1e-6f) << c.layout << "/" << c.image;
  }
}

// Prints one line per node as name, type, byte size and flags, a parent before its children and
// two spaces deeper per level. A test can then search nested fields by text without walking the
// levels in between.
std::string TreeText(const TypeTree& tree, int depth = 0)
{
  std::ostringstream out;
  out << std::string(size_t(depth) * 2, ' ') << tree.m_Name.c_str() << " " << tree.m_Type.c_str() << " " << tree.m_ByteSize << " 0x" << std::hex
      << tree.m_MetaFlag << std::dec << "\n";
  for (const TypeTree& child : tree.m_Children)
    out << TreeText(child, depth + 1);
  return out.str();
}

// Looks at direct children only and returns the first with that name, or null. The pointer leads
// into the given tree, so it is good only while that tree lives unchanged.
const TypeTree* Child(const TypeTree& tree, const char* name)
{
  for (const TypeTree& child : tree.m_Children)
    if (child.m_Name == name)
      return &child;
  return nullptr;
}

class FlareAssetTest : public testing::Test
{
protected:
  void SetUp() override { EnsureMessageSystemReady(); }
};

// The setters first move the asset away from its defaults, because NewFlare has already reset it
// once and a Reset that did nothing would otherwise pass.
TEST_F(FlareAssetTest, ResetGivesOneZoomingFadingElementThatUsesTheLightColour)
{
  Flare* flare = NewFlare();
  flare->SetTextureLayout(4);
  flare->SetUseFog(false);
  flare->GetElements().resize(3);
  flare->Reset();
  ASSERT_EQ(flare->GetElements().size(), 1u);
  const FlareElement& e = flare->GetElements()[0];
  EXPECT_EQ(e.m_ImageIndex, 0u);
  EXPECT_EQ(e.m_Position, 0.0f);
  EXPECT_EQ(e.m_Size, 0.5f);
  EXPECT_EQ(e.m_Color, ColorRGBAf(1, 1, 1, 0));
  EXPECT_TRUE(e.m_UseLightColor);
  EXPECT_FALSE(e.m_Rotate);
  EXPECT_TRUE(e.m_Zoom);
  EXPECT_TRUE(e.m_Fade);
  EXPECT_TRUE(flare->GetUseFog());
  EXPECT_EQ(flare->GetTextureLayout(), 0);
  // -1 marks the half texel as not measured yet; the next Draw replaces it.
  EXPECT_EQ(flare->GetHalfTexel()[0], -1.0f);
  DeleteObject(flare);
}

TEST_F(FlareAssetTest, StoredFormNamesTheFieldsAndRoundTripsEveryElement)
{
  Flare* flare = NewFlare();
  flare->SetName("Sun flare");
  flare->SetTextureLayout(3);
  flare->SetUseFog(false);
  // The flags alternate within each element and are reversed in the second, so a flag read from
  // its neighbour's byte would show up in the comparison below.
  flare->GetElements() = {MakeElement(2, 0.25f, 10, ColorRGBAf(0.5f, 0.25f, 1, 0.75f), false, true, false, true),
                          MakeElement(7, 2, 3.5f, ColorRGBAf(1, 0, 0, 1), true, false, true, false)};
  TypeTree tree;
  GenerateTypeTree(*flare, tree);
  EXPECT_EQ(tree.m_Type, "Flare");
  const char* order[] = {"m_Name", "m_FlareTexture", "m_TextureLayout", "m_Elements", "m_UseFog"};
  // The count is asserted, not just expected, because the loop below steps an iterator five times
  // and must not run past the end.
  ASSERT_EQ(tree.m_Children.size(), 5u);
  auto it = tree.m_Children.begin();
  for (const char* name : order)
    EXPECT_EQ((it++)->m_Name, name);
  EXPECT_EQ(Child(tree, "m_FlareTexture")->m_Type, "PPtr<Texture>");
  // The mask picks out the one bit under test, so other flags on the field do not matter.
  EXPECT_EQ(Child(tree, "m_TextureLayout")->m_MetaFlag & 0x800u, 0x800u);
  EXPECT_EQ(Child(tree, "m_UseFog")->m_Type, "bool");
  const TypeTree* elements = Child(tree, "m_Elements");
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(elements->m_Type, "vector");
  const std::string text = TreeText(*elements);
  // Fields inside the vector carry its 0x800 too.
  EXPECT_NE(text.find("data FlareElement 32 "), std::string::npos) << text;
  const char* fields[] = {"m_ImageIndex unsigned int 4 ", "m_Position float 4 ", "m_Size float 4 ", "m_Color ColorRGBA 16 ",
                          "m_UseLightColor bool 1 ", "m_Rotate bool 1 ", "m_Zoom bool 1 ", "m_Fade bool 1 "};
  // Each search starts where the previous field was found, which makes the order count as well as
  // the presence. The sizes add up to the element's 32 bytes: 4 + 4 + 4 + 16 + four flags of 1.
  // After a miss the position stays put, so the remaining fields are still searched from a
  // sensible place.
  size_t at = 0;
  for (const char* field : fields)
  {
    const size_t found = text.find(field, at);
    EXPECT_NE(found, std::string::npos) << field << " in order in\n" << text;
    at = found == std::string::npos ? at : found;
  }

  MemoryStreamBuffer bytes;
  WriteObjectToBuffer(*flare, bytes);
  // Name (4 + 9, aligned to 16), texture reference (8), layout, count, 2 x 32, one byte.
  EXPECT_EQ(bytes.size(), 16u + 8 + 4 + 4 + 64 + 1);
  // A new flare starts with one element, so the two found after reading must have come from the
  // buffer.
  Flare* copy = NewFlare();
  ReadObjectFromBuffer(*copy, bytes);
  EXPECT_STREQ(copy->GetName(), "Sun flare");
  EXPECT_EQ(copy->GetTextureLayout(), 3);
  EXPECT_FALSE(copy->GetUseFog());
  ASSERT_EQ(copy->GetElements().size(), 2u);
  for (size_t i = 0; i < 2; ++i)
  {
    const FlareElement& a = flare->GetElements()[i];
    const FlareElement& b = copy->GetElements()[i];
    EXPECT_EQ(a.m_ImageIndex, b.m_ImageIndex);
    EXPECT_EQ(a.m_Position, b.m_Position);
    EXPECT_EQ(a.m_Size, b.m_Size);
    EXPECT_EQ(a.m_Color, b.m_Color);
    EXPECT_EQ(a.m_UseLightColor, b.m_UseLightColor);
    EXPECT_EQ(a.m_Rotate, b.m_Rotate);
    EXPECT_EQ(a.m_Zoom, b.m_Zoom);
    EXPECT_EQ(a.m_Fade, b.m_Fade);
  }
  DeleteObject(copy);
  DeleteObject(flare);
}

// ---- Drawing an asset ----

class FlareDrawTest : public testing::Test
{
protected:
  // The recording device is made current before the assets are created. The texture is not square,
  // so the u and v insets differ, and fog is off so that a test's brightness reaches the vertices
  // unchanged unless it turns fog on.
  void SetUp() override
  {
    EnsureMessageSystemReady();
    m_Device = std::make_unique<ScopedCurrentDevice<RecordingDevice> >();
    flare = NewFlare();
    texture = NewFlareTexture(64, 32);
    flare->SetTexture(texture);
    flare->SetUseFog(false);
  }
  // The assets are deleted while the device is still current; the device goes last.
  void TearDown() override
  {
    DeleteObject(flare);
    DeleteObject(texture);
    m_Device.reset();
  }
  RecordingDynamicVBO& Vbo() { return m_Device->device().vbo; }
  // Clears the record first, so that the last chunk belongs to this call. The result refers into
  // the recorder's list and dies with the next Draw, so read it before drawing again. A refused
  // chunk is recorded too, which is why the count of one also holds when the buffer fails.
  const RecordedChunk& Draw(const Vector3f& viewPoint, float brightness, const ColorRGBAf& source)
  {
    Vbo().chunks.clear();
    flare->Draw(viewPoint, brightness, source, ChannelAssignments());
    EXPECT_EQ(Vbo().chunks.size(), 1u);
    return Vbo().chunks.back();
  }

  std::unique_ptr<ScopedCurrentDevice<RecordingDevice> > m_Device;
  Flare* flare = nullptr;
  Texture2D* texture = nullptr;
};

// The view point (2, 4, -10) with position 0.5 puts the centre at (1, 2). Depth is negative in
// front of the camera, so the half size s comes out negative as well.
TEST_F(FlareDrawTest, AnElementIsAQuadOnTheLineThroughTheCentreScaledByDepth)
{
  flare->SetTextureLayout(3);
  flare->GetElements() = {MakeElement(3, 0.5f, 10, ColorRGBAf(1, 0.5f, 0.25f, 1), false, false, false, true)};
  const RecordedChunk& chunk = Draw(Vector3f(2, 4, -10), 0.5f, ColorRGBAf(1, 1, 1, 1));
  EXPECT_EQ(chunk.channelMask, 13u);
  EXPECT_EQ(chunk.mode, kDrawQuads);
  EXPECT_TRUE(chunk.drawn);
  EXPECT_EQ(chunk.drawArgument, 2u);
  ASSERT_EQ(chunk.vertices.size(), 4u);
  // Half-way to the centre; s = 10 x -10 x 0.01 = -1 (no zoom: brightness leaves the size).
  const float s = -1;
  // With s = -1 the corners are (2, 3), (0, 3), (0, 1) and (2, 1): vertex 0 is the upper right
  // one, although it is written as centre minus s.
  const float corners[4][2] = {{1 - s, 2 - s}, {1 + s, 2 - s}, {1 + s, 2 + s}, {1 - s, 2 + s}};
  // Image 3 of the 2 x 2 layout, inset by half of a 64 x 32 texel, v flipped.
  const float hx = 0.5f / 64, hy = 0.5f / 32;
  // The image covers 0.5 to 1 both ways. Vertex 0 takes the inset upper u, 1 - 1/128, and the
  // inset lower v turned over, 1 - (0.5 + 1/64) = 0.484375.
  const float uv[4][2] = {{1 - hx, 1 - (0.5f + hy)}, {0.5f + hx, 1 - (0.5f + hy)}, {0.5f + hx, 1 - (1 - hy)}, {1 - hx, 1 - (1 - hy)}};
  for (int i = 0; i < 4; ++i)
  {
    const StripVertex& v = chunk.vertices[size_t(i)];
    EXPECT_NEAR(v.position.x, corners[i][0], 1e-5f) << i;
    EXPECT_NEAR(v.position.y, corners[i][1], 1e-5f) << i;
    EXPECT_EQ(v.position.z, -10.0f);
    EXPECT_NEAR(v.u, uv[i][0], 1e-6f) << i;
    EXPECT_NEAR(v.v, uv[i][1], 1e-6f) << i;
    // The element's colour times the brightness.
    EXPECT_EQ(v.color, ColorRGBA32(128, 64, 32, 128)) << i;
  }
}

// Each row changes one rule against a plain element of size 10 at depth -10, whose half size is -1
// and whose vertex 0 therefore lies at (1, 1) from the centre.
TEST_F(FlareDrawTest, PositionsRotationZoomAndColourRulesPerElement)
{
  struct Case
  {
    const char* what;
    FlareElement element;
    Vector3f viewPoint;
    float brightness;
    Vector2f centre;
    Vector2f firstCorner;   // vertex 0 relative to the centre
    ColorRGBA32 color;
  };
  const ColorRGBAf white(1, 1, 1, 1);
  // The centre is the view point times (1 - position): position 2 turns (3, -2) into (-3, 2).
  // Brightness scales the colour, except for an element that uses the light colour without fading:
  // there brightness 0.25 still gives 255, 128, 0 from the source (1, 0.5, 0). With fade and
  // brightness 0.5 the same element gives 128, 64, 0 and its alpha of 0.5 drops to 64.
  const Case cases[] = {
    {"on the view axis whatever the source", MakeElement(0, 1, 10, white, false, false, false, false), Vector3f(3, -2, -10), 1,
     Vector2f(0, 0), Vector2f(1, 1), ColorRGBA32(255, 255, 255, 255)},
    {"mirrored through the centre", MakeElement(0, 2, 10, white, false, false, false, false), Vector3f(3, -2, -10), 1, Vector2f(-3, 2),
     Vector2f(1, 1), ColorRGBA32(255, 255, 255, 255)},
    {"zoomed by the brightness", MakeElement(0, 0, 10, white, false, false, true, false), Vector3f(0, 2, -10), 0.5f, Vector2f(0, 2),
     Vector2f(0.5f, 0.5f), ColorRGBA32(128, 128, 128, 128)},
    {"rotated towards the source, 1.4 times longer", MakeElement(0, 0, 10, white, false, true, false, false), Vector3f(0, 2, -10), 1,
     Vector2f(0, 2), Vector2f(0, 1.4f), ColorRGBA32(255, 255, 255, 255)},
    {"at the exact centre a rotated element lies along x", MakeElement(0, 0, 10, white, false, true, false, false), Vector3f(0, 0, -10), 1,
     Vector2f(0, 0), Vector2f(1.4f, 0), ColorRGBA32(255, 255, 255, 255)},
    {"light colour without fade keeps full colour", MakeElement(0, 0, 10, ColorRGBAf(1, 1, 1, 0.5f), true, false, false, false),
     Vector3f(0, 0, -10), 0.25f, Vector2f(0, 0), Vector2f(1, 1), ColorRGBA32(255, 128, 0, 128)},
    {"light colour with fade dims too", MakeElement(0, 0, 10, ColorRGBAf(1, 1, 1, 0.5f), true, false, false, true), Vector3f(0, 0, -10), 0.5f,
     Vector2f(0, 0), Vector2f(1, 1), ColorRGBA32(128, 64, 0, 64)},
  };
  for (const Case& c : cases)
  {
    flare->GetElements() = {c.element};
    // The source colour differs in every channel, so rows that expect equal channels also prove
    // that an element without the light colour ignores it.
    const RecordedChunk& chunk = Draw(c.viewPoint, c.brightness, ColorRGBAf(1, 0.5f, 0, 1));
    ASSERT_EQ(chunk.vertices.size(), 4u) << c.what;
    const StripVertex& v = chunk.vertices[0];
    // The corners are centre -/+ the half axes: the mean of vertices 0 and 2 is the centre.
    const Vector3f mid = (chunk.vertices[0].position + chunk.vertices[2].position) * 0.5f;
    EXPECT_NEAR(mid.x, c.centre.x, 1e-5f) << c.what;
    EXPECT_NEAR(mid.y, c.centre.y, 1e-5f) << c.what;
    EXPECT_NEAR(v.position.x - mid.x, c.firstCorner.x, 1e-5f) << c.what;
    EXPECT_NEAR(v.position.y - mid.y, c.firstCorner.y, 1e-5f) << c.what;
    EXPECT_EQ(v.color, c.color) << c.what;
  }
}

// Fog has two switches, one in the render settings and one on the flare; here the scene's stays on
// while the flare's changes.
TEST_F(FlareDrawTest, FogDimsTheBrightnessOfFlaresThatUseIt)
{
  RenderSettings* settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
  settings->Reset();
  settings->SetUseFog(true);
  settings->SetFogDensity(0.1f);
  ScopedManagerSlot slot(kRenderSettingsManager, settings);
  flare->GetElements() = {MakeElement(0, 0, 10, ColorRGBAf(1, 1, 1, 1), false, false, false, false)};
  // 10 units away at density 0.1: 1 - exp(-1) of fog, so exp(-1) of the brightness.
  flare->SetUseFog(true);
  // exp(-1) is about 0.368, and 0.368 x 255 = 93.8 rounds to 94. The element has no fade flag, but
  // as it does not use the light colour its brightness still scales the colour.
  EXPECT_EQ(Draw(Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1)).vertices[0].color.r, 94);
  flare->SetUseFog(false);
  EXPECT_EQ(Draw(Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1)).vertices[0].color.r, 255);
  settings->SetUseFog(false);
  DeleteObject(settings);
}

// Follows the half texel through its states: measured by a draw, set back to -1 by Awake, then
// measured again as 0 because there is no texture.
TEST_F(FlareDrawTest, TheHalfTexelIsMeasuredAtTheFirstDrawAfterAwake)
{
  flare->GetElements() = {MakeElement(0, 0, 10, ColorRGBAf(1, 1, 1, 1), false, false, false, false)};
  Draw(Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1));
  EXPECT_FLOAT_EQ(flare->GetHalfTexel()[0], 0.5f / 64);
  EXPECT_FLOAT_EQ(flare->GetHalfTexel()[1], 0.5f / 32);
  // A texture that no longer resolves gives no inset once awake asks again.
  flare->SetTexture(nullptr);
  flare->Awake(kAwakeInstantiateOrCreate);
  EXPECT_EQ(flare->GetHalfTexel()[0], -1.0f);
  Draw(Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1));
  EXPECT_EQ(flare->GetHalfTexel()[0], 0.0f);
  // No elements, or no chunk to be had: nothing is drawn.
  flare->GetElements().clear();
  Vbo().chunks.clear();
  // Called directly because the Draw helper expects exactly one chunk, and an empty element list
  // must not even ask for one.
  flare->Draw(Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1), ChannelAssignments());
  EXPECT_TRUE(Vbo().chunks.empty());
  flare->GetElements() = {MakeElement(0, 0, 10, ColorRGBAf(1, 1, 1, 1), false, false, false, false)};
  // The recorder stores the request before refusing it, so the helper still finds a chunk. Its
  // drawn flag stays false only if the flare skips DrawChunk after the refusal.
  Vbo().failChunks = true;
  EXPECT_FALSE(Draw(Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1)).drawn);
}

// ---- The manager ----

TEST(FlareManagerSlots, FreedSlotsAreReusedWithTheirValuesStartingAtZero)
{
  EnsureMessageSystemReady();
  // A manager of the test's own, so slot numbers start at 0 whatever the shared manager holds.
  FlareManager manager;
  Camera* camera = static_cast<Camera*>(CreateObjectOfClass(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
  EXPECT_EQ(manager.AddFlare(), 0);
  EXPECT_EQ(manager.AddFlare(), 1);
  // A fresh slot names no flare (instance id 0) and has all bits set in both layer masks until
  // UpdateFlare fills it.
  const FlareEntry& fresh = manager.GetSlot(1);
  EXPECT_EQ(fresh.flare, 0);
  EXPECT_EQ(fresh.layerBit, -1);
  EXPECT_EQ(fresh.ignoreLayers, -1);
  EXPECT_TRUE(fresh.used);
  manager.AddCamera(*camera);
  EXPECT_EQ(manager.GetVisibility(*camera, 1), 0.0f);
  EXPECT_EQ(manager.AddFlare(), 2);
  EXPECT_EQ(manager.GetVisibility(*camera, 2), 0.0f) << "new slots reach every camera's list";
  // Slots 0 to 2 are in use here. Freeing 0 makes the next AddFlare return 0 instead of growing
  // the list, and the one after that has to grow it to 3.
  manager.DeleteFlare(0);
  EXPECT_FALSE(manager.GetSlot(0).used);
  EXPECT_EQ(manager.AddFlare(), 0);
  EXPECT_EQ(manager.AddFlare(), 3);
  // Handles that name no slot change nothing.
  manager.DeleteFlare(-1);
  manager.DeleteFlare(40);
  manager.UpdateFlare(40, nullptr, Vector3f(1, 2, 3), false, 1, ColorRGBAf(1, 1, 1, 1), 1, 0);
  EXPECT_EQ(manager.GetSlotCount(), 4);
  manager.RemoveCamera(*camera);
  // -1 says that the manager does not know the camera, while 0 means a known camera for which the
  // flare is hidden.
  EXPECT_EQ(manager.GetVisibility(*camera, 0), -1.0f);
  // Removing a camera that is already gone must be accepted.
  manager.RemoveCamera(*camera);
  DeleteObject(camera);
}

// Runs the whole route: a component fills a slot in the shared manager, the manager keeps a fade
// value per camera, and rendering a camera leaves the drawn quads in the recording device.
class FlareSceneTest : public CameraFixture
{
protected:
  // The device and the shader system must stand before the flare shader is built from text and put
  // into the name map. The camera gets its flare layer here, so every test starts with a camera
  // that can draw flares.
  void SetUp() override
  {
    CameraFixture::SetUp();
    m_Device = std::make_unique<ScopedCurrentDevice<RecordingDevice> >();
    InitializeShaderSystem();
    CreateDefaultShader();
    m_Shader = std::make_unique<FlareShaderInNameMap>();
    flare = NewFlare();
    texture = NewFlareTexture(32, 32);
    flare->SetTexture(texture);
    flare->SetUseFog(false);
    // Position 0 places the element on the source itself, and fading ties its colour to the
    // visibility, so the simplest scene draws one quad per flare.
    flare->GetElements() = {MakeElement(0, 0, 10, ColorRGBAf(1, 1, 1, 1), true, false, false, true)};
    camera = MakeCamera("Eye", Vector3f(0, 0, 0), Vector3f(0, 0, 10));
    AddLayer(*camera);
  }
  // The shader holder goes before the shader system is cleaned up, since its destructor still
  // deletes the manager's material and the shader. The device outlives them all.
  void TearDown() override
  {
    CameraFixture::TearDown();
    DeleteObject(flare);
    DeleteObject(texture);
    m_Shader.reset();
    CleanupShaderSystem();
    m_Device.reset();
  }
  // The object is inactive while the component is added, so the layer starts through the
  // activation of its object, like one that had been there from the start.
  FlareLayer* AddLayer(Camera& eye)
  {
    GameObject* go = eye.GetGameObjectPtr();
    go->Deactivate(kNormalDeactivate);
    FlareLayer* layer = AddTestComponent<FlareLayer>(*go);
    go->Activate();
    return layer;
  }
  // Layer and flare are set before the object is activated, so the slot taken on activation
  // already carries both.
  LensFlare* MakeLensFlare(const Vector3f& position, int layer = 0)
  {
    GameObject* go = MakeObject("Flare", position);
    go->SetLayer(layer);
    LensFlare* lens = AddTestComponent<LensFlare>(*go);
    lens->SetFlare(flare);
    go->Activate();
    return lens;
  }
  RecordingDynamicVBO& Vbo() { return m_Device->device().vbo; }
  // Renders the camera; the flare chunks drawn.
  int RenderedFlares(Camera& eye)
  {
    Vbo().chunks.clear();
    // One render is enough for a new flare to count: without a time manager the fade step is large
    // enough to go from 0 to 1 at once.
    eye.Render(0, nullptr, nullptr);
    int n = 0;
    // Only chunks that were both filled as quads and drawn count; a chunk requested but never
    // drawn adds nothing.
    for (const RecordedChunk& chunk : Vbo().chunks)
      n += chunk.drawn && chunk.mode == kDrawQuads;
    return n;
  }

  std::unique_ptr<ScopedCurrentDevice<RecordingDevice> > m_Device;
  std::unique_ptr<FlareShaderInNameMap> m_Shader;
  Flare* flare = nullptr;
  Texture2D* texture = nullptr;
  Camera* camera = nullptr;
};

// Covers a slot's life from activation to disabling. The handle is kept in a local, because the
// component forgets it when disabled while the freed slot still has to be looked at.
TEST_F(FlareSceneTest, ALensFlareHoldsASlotWhileItIsEnabledOnAnActiveObject)
{
  LensFlare* lens = MakeLensFlare(Vector3f(1, 2, 10), 4);
  const int handle = lens->GetHandle();
  ASSERT_GE(handle, 0);
  const FlareEntry& entry = GetFlareManager().GetSlot(handle);
  EXPECT_TRUE(entry.used);
  EXPECT_EQ(entry.flare, flare->GetInstanceID());
  EXPECT_EQ(entry.position, Vector3f(1, 2, 10));
  EXPECT_EQ(entry.layerBit, 1 << 4);
  // 6 is the bits of layers 1 and 2, the default ignore layers.
  EXPECT_EQ(entry.ignoreLayers, 6);
  EXPECT_EQ(entry.brightness, 1.0f);
  EXPECT_EQ(entry.color, ColorRGBAf(1, 1, 1, 0));
  // Setters and Transform changes refresh the slot.
  lens->SetBrightness(0.25f);
  lens->SetColor(ColorRGBAf(1, 0, 0, 1));
  TransformOf(lens->GetGameObjectPtr())->SetPosition(Vector3f(-3, 0, 5));
  EXPECT_EQ(GetFlareManager().GetSlot(handle).brightness, 0.25f);
  EXPECT_EQ(GetFlareManager().GetSlot(handle).color, ColorRGBAf(1, 0, 0, 1));
  EXPECT_EQ(GetFlareManager().GetSlot(handle).position, Vector3f(-3, 0, 5));
  // Without a flare the component keeps its slot and only the id in it becomes 0. A light behaves
  // differently and gives the slot up.
  lens->SetFlare(nullptr);
  EXPECT_EQ(GetFlareManager().GetSlot(handle).flare, 0);
  // A directional flare stores where its object faces.
  lens->SetDirectional(true);
  TransformOf(lens->GetGameObjectPtr())->SetRotation(LookRotation(Vector3f(1, 0, 0)));
  EXPECT_TRUE(GetFlareManager().GetSlot(handle).directional);
  // For a directional flare the slot's position field holds a direction. The object now faces
  // along x, so x is 1 wherever the object stands.
  EXPECT_NEAR(GetFlareManager().GetSlot(handle).position.x, 1.0f, 1e-5f);
  lens->SetEnabled(false);
  EXPECT_EQ(lens->GetHandle(), -1);
  EXPECT_FALSE(GetFlareManager().GetSlot(handle).used);
  lens->SetEnabled(true);
  // Any valid handle will do; enabling again need not return the former one.
  EXPECT_GE(lens->GetHandle(), 0);
}

TEST_F(FlareSceneTest, ACameraDrawsFlaresOnlyWithAnEnabledFlareLayerAndNoReplacementShader)
{
  MakeLensFlare(Vector3f(1, 1, 10));
  EXPECT_EQ(RenderedFlares(*camera), 1);
  Camera* bare = MakeCamera("Bare", Vector3f(0, 0, 0), Vector3f(0, 0, 10));
  EXPECT_EQ(RenderedFlares(*bare), 0);
  FlareLayer* layer = camera->GetGameObjectPtr()->QueryComponent<FlareLayer>();
  layer->SetEnabled(false);
  EXPECT_EQ(RenderedFlares(*camera), 0);
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, 0), -1.0f) << "a disabled layer takes the camera out";
  // Enabling the layer registers the camera again, and the render that follows has to bring the
  // flare back in.
  layer->SetEnabled(true);
  EXPECT_EQ(RenderedFlares(*camera), 1) << "without a time manager a frame fades fully in";
  Material* other = Material::CreateWithShaderText(EngineString("Shader \"Test/Plain\" { SubShader { Pass { } } }"), 0);
  Shader* replacement = other->GetShader();
  Vbo().chunks.clear();
  camera->Render(0, replacement, "");
  // With a replacement shader the whole chunk list must be empty, not just the quads.
  EXPECT_TRUE(Vbo().chunks.empty());
  DeleteObject(other);
  DeleteObject(replacement);
}

// A frame of 0.05 s raises visibility by 3 x 0.05 = 0.15 in view and lowers it by half of that,
// 0.075, out of view. The value is held between 0 and 1.
TEST_F(FlareSceneTest, FlaresFadeInOverAThirdOfASecondAndOutOverTwoThirds)
{
  ManualClock clock;
  TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
  time->Reset();
  ScopedManagerSlot timeSlot(kTimeManager, time);
  // The first two frames are a fixed 0.02 s long.
  time->Update();
  time->Update();
  LensFlare* lens = MakeLensFlare(Vector3f(1, 1, 10));
  const int h = lens->GetHandle();
  // One frame without rendering: the clock must move before the time manager updates, and the fade
  // reads the new frame time after that.
  auto frame = [&]() {
    clock.Advance(0.05);
    time->Update();
    GetFlareManager().UpdateVisibility(*camera);
    return GetFlareManager().GetVisibility(*camera, h);
  };
  float v = 0;
  for (int i = 0; i < 6; ++i)
    v = frame();
  EXPECT_NEAR(v, 0.9f, 1e-4f) << "0.3 s in";
  // Six steps gave 0.9; the seventh would reach 1.05 and is cut to 1.
  EXPECT_EQ(frame(), 1.0f);
  // Out of view to the side: down by half the step.
  TransformOf(lens->GetGameObjectPtr())->SetPosition(Vector3f(50, 0, 10));
  // 13 x 0.075 = 0.975 leaves 0.025, and the next step stops at 0 instead of going below it.
  for (int i = 0; i < 13; ++i)
    v = frame();
  EXPECT_NEAR(v, 0.025f, 1e-4f) << "0.65 s out";
  EXPECT_EQ(frame(), 0.0f);
  // Beyond the far plane counts as out of view too.
  TransformOf(lens->GetGameObjectPtr())->SetPosition(Vector3f(0, 0, camera->GetFar() + 1));
  // The value starts at 0 here, so a flare wrongly taken as visible would show as 0.15.
  EXPECT_EQ(frame(), 0.0f);
  DeleteObject(time);
}

TEST_F(FlareSceneTest, AColliderInTheWayHidesTheFlareUnlessItsLayerIsIgnored)
{
  PhysicsManager* physics = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
  physics->Reset();
  ScopedManagerSlot slot(kPhysicsManager, physics);
  physics->Awake(kAwakeNoReason);
  // The camera is at the origin, so the distance is the root of 25 + 144 = 13, and the wall at (0,
  // 2.5, 6) sits on the midpoint of that line.
  LensFlare* lens = MakeLensFlare(Vector3f(0, 5, 12));
  const int h = lens->GetHandle();
  GetFlareManager().UpdateVisibility(*camera);
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, h), 1.0f);
  // A wall halfway along the 13 unit ray.
  GameObject* wall = MakeObject("Wall", Vector3f(0, 2.5f, 6));
  AddTestComponent<BoxCollider>(*wall);
  wall->Activate();
  GetFlareManager().UpdateVisibility(*camera);
  // 1 - 1.5 is held at 0, so a single update is enough to hide the flare.
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, h), 0.0f) << "without a time manager the step is 3 (1.5 out)";
  // The flare's ignore layers (1 and 2) let the ray through.
  wall->SetLayer(1);
  GetFlareManager().UpdateVisibility(*camera);
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, h), 1.0f);
  // Directional: the ray runs opposite the flare's direction, 10000 long.
  wall->SetLayer(0);
  TransformOf(wall)->SetPosition(Vector3f(0, 0, 900));
  // The flare shines along -z, so the ray runs along +z: the wall at z = 900 blocks it and at z =
  // -900 it lies behind the camera. The wall is back on layer 0 for this, as on layer 1 the ray
  // would ignore it.
  lens->SetDirectional(true);
  TransformOf(lens->GetGameObjectPtr())->SetRotation(LookRotation(Vector3f(0, 0, -1)));
  GetFlareManager().UpdateVisibility(*camera);
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, h), 0.0f);
  TransformOf(wall)->SetPosition(Vector3f(0, 0, -900));
  GetFlareManager().UpdateVisibility(*camera);
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, h), 1.0f);
  // On layer 1, which its ignore layers contain: left at 0.
  LensFlare* hidden = MakeLensFlare(Vector3f(0, 0, 5), 1);
  // The wall is out of the way by now, so only the layer rule can keep this flare at 0.
  GetFlareManager().UpdateVisibility(*camera);
  EXPECT_EQ(GetFlareManager().GetVisibility(*camera, hidden->GetHandle()), 0.0f);
  DestroyObject(wall);
  DeleteObject(physics);
}

// The clock stands still while the cameras update, and each UpdateVisibility call adds a full step
// of 0.15. Two calls for the first camera give 0.3 and one for the second gives 0.15, so neither
// touches the other's value.
TEST_F(FlareSceneTest, TwoCamerasFadeOneFlareIndependently)
{
  ManualClock clock;
  TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
  time->Reset();
  ScopedManagerSlot timeSlot(kTimeManager, time);
  time->Update();
  time->Update();
  clock.Advance(0.05);
  time->Update();
  Camera* second = MakeCamera("Second", Vector3f(0, 0, 0), Vector3f(0, 0, 10));
  AddLayer(*second);
  LensFlare* lens = MakeLensFlare(Vector3f(1, 1, 10));
  GetFlareManager().UpdateVisibility(*camera);
  GetFlareManager().UpdateVisibility(*camera);
  GetFlareManager().UpdateVisibility(*second);
  EXPECT_NEAR(GetFlareManager().GetVisibility(*camera, lens->GetHandle()), 0.3f, 1e-5f);
  EXPECT_NEAR(GetFlareManager().GetVisibility(*second, lens->GetHandle()), 0.15f, 1e-5f);
  DeleteObject(time);
}

// Six flares are made and four drawn: two with the shared asset, the directional one and one with
// an asset of its own. The other two lack an asset or a texture.
TEST_F(FlareSceneTest, EveryVisibleFlareWithATextureIsDrawnAndDirectionalOnesStandAtTwiceTheNearPlane)
{
  LensFlare* a = MakeLensFlare(Vector3f(1, 1, 10));
  LensFlare* b = MakeLensFlare(Vector3f(-1, 1, 10));
  LensFlare* c = MakeLensFlare(Vector3f(0, 0, 0));
  c->SetDirectional(true);
  // Shines towards the camera from straight ahead: drawn on the view axis.
  TransformOf(c->GetGameObjectPtr())->SetRotation(LookRotation(Vector3f(0, 0, -1)));
  Texture2D* otherTexture = NewFlareTexture(16, 16);
  Flare* other = NewFlare();
  other->SetTexture(otherTexture);
  other->SetUseFog(false);
  LensFlare* d = MakeLensFlare(Vector3f(0, -1, 10));
  d->SetFlare(other);
  // No flare asset, no texture: skipped.
  MakeLensFlare(Vector3f(0, 2, 10))->SetFlare(nullptr);
  Flare* bare = NewFlare();
  MakeLensFlare(Vector3f(0, 3, 10))->SetFlare(bare);
  EXPECT_EQ(RenderedFlares(*camera), 4);
  // The directional flare's element centre: 2 x the near plane ahead.
  bool found = false;
  // View space looks down -z, so twice the near plane ahead is z = -2 x near. The positional
  // flares lie at z = -10, which tells the directional one apart.
  for (const RecordedChunk& chunk : Vbo().chunks)
    if (chunk.mode == kDrawQuads && !chunk.vertices.empty() && std::fabs(chunk.vertices[0].position.z + 2 * camera->GetNear()) < 1e-5f)
      found = true;
  EXPECT_TRUE(found);
  EXPECT_NE(a->GetHandle(), b->GetHandle());
  DeleteObject(other);
  DeleteObject(otherTexture);
  DeleteObject(bare);
}

// ---- Lights ----

TEST_F(FlareSceneTest, ALightWithAFlareFeedsItsSlotAndGivesItBack)
{
  RenderSettings* settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
  settings->Reset();
  ScopedManagerSlot slot(kRenderSettingsManager, settings);
  GameObject* go = MakeObject("Lamp", Vector3f(2, 3, 4));
  go->SetLayer(3);
  Light* light = AddTestComponent<Light>(*go);
  light->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
  light->SetIntensity(2);
  go->Activate();
  // Without a flare asset even an enabled light takes no slot.
  EXPECT_EQ(light->GetFlareHandle(), -1);
  light->SetFlare(flare);
  const int h = light->GetFlareHandle();
  ASSERT_GE(h, 0);
  const FlareEntry& entry = GetFlareManager().GetSlot(h);
  EXPECT_EQ(entry.flare, flare->GetInstanceID());
  EXPECT_EQ(entry.position, Vector3f(2, 3, 4));
  EXPECT_FALSE(entry.directional);
  EXPECT_EQ(entry.brightness, 1.0f) << "the render settings' flare strength";
  EXPECT_EQ(entry.color, light->GetFinalColor());
  EXPECT_EQ(entry.layerBit, 1 << 3);
  EXPECT_EQ(entry.ignoreLayers, 6);
  settings->SetFlareStrength(0.5f);
  // Changing the strength in the render settings reaches the slot of a light that already exists,
  // with no call on the light.
  EXPECT_EQ(GetFlareManager().GetSlot(h).brightness, 0.5f);
  light->SetType(kLightDirectional);
  EXPECT_TRUE(GetFlareManager().GetSlot(h).directional);
  // As with lens flares the slot now holds a direction: the object is not rotated, so it faces
  // along z and its place (2, 3, 4) no longer counts.
  EXPECT_NEAR(GetFlareManager().GetSlot(h).position.z, 1.0f, 1e-6f);
  light->SetEnabled(false);
  EXPECT_EQ(light->GetFlareHandle(), -1);
  EXPECT_FALSE(GetFlareManager().GetSlot(h).used);
  light->SetEnabled(true);
  EXPECT_GE(light->GetFlareHandle(), 0);
  // Read again because enabling the light may have given it a different slot.
  const int again = light->GetFlareHandle();
  light->SetFlare(nullptr);
  EXPECT_EQ(light->GetFlareHandle(), -1);
  EXPECT_FALSE(GetFlareManager().GetSlot(again).used);
  light->SetFlare(flare);
  // Kept before the object is destroyed, since the light cannot be asked for its handle
  // afterwards.
  const int last = light->GetFlareHandle();
  DestroyObject(go);
  EXPECT_FALSE(GetFlareManager().GetSlot(last).used) << "a destroyed light gives its slot back";
  DeleteObject(settings);
}
}
