/*
 * Checks GUI textures, GUI texts and the layer that draws and hit-tests them. A device with a
 * recording vertex buffer copies each chunk as it is released and stores it when it is drawn, so
 * tests can compare positions, indices and draw order with numbers worked out by hand. Elements
 * are components of game objects that the fixture destroys; enabling or disabling one reaches hit
 * tests only at the layer's next rendering.
 */
#include "TextTestSupport.h"

#include <cstring>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMeshBuilder.h"
#include "Support/LogCapture.h"

namespace
{
// Keeps the geometry of every drawn chunk.
class RecordingDynamicVBO : public NullDynamicVBO
{
public:
  struct Draw { uint32_t channels; std::vector<uint8_t> vertices; std::vector<UInt16> indices; int drawer; };
  std::vector<Draw> draws;
  int currentDrawer = 0;

  bool GetChunk(uint32_t mask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** v, void** i) override
  {
    m_Mask = mask;
    // The base call fills in *v and *i, so the pointers can only be taken after it. The caller
    // writes its geometry through them before ReleaseChunk.
    bool ok = NullDynamicVBO::GetChunk(mask, maxVertices, maxIndices, mode, v, i);
    m_Vertices = static_cast<uint8_t*>(*v);
    m_Indices = static_cast<UInt16*>(*i);
    return ok;
  }
  void ReleaseChunk(uint32_t vertices, uint32_t indices) override
  {
    // Copies the geometry before the base call gives the chunk up. The counts are those really
    // used, which may be below the maxima asked for in GetChunk.
    m_Stride = GetChunkStride();
    m_Kept.vertices.assign(m_Vertices, m_Vertices + size_t(vertices) * m_Stride);
    m_Kept.indices.assign(m_Indices, m_Indices + indices);
    m_Kept.channels = m_Mask;
    NullDynamicVBO::ReleaseChunk(vertices, indices);
  }
  void DrawChunk(const ChannelAssignments&, uint32_t) override
  {
    m_Kept.drawer = currentDrawer;
    // Kept per draw, not per chunk: a chunk released but not drawn leaves no entry, and one drawn
    // twice leaves two.
    draws.push_back(m_Kept);
  }

private:
  uint32_t m_Mask = 0, m_Stride = 0;
  uint8_t* m_Vertices = nullptr;
  UInt16* m_Indices = nullptr;
  Draw m_Kept;
};

class GUIRecordingDevice : public NullGfxDevice
{
public:
  RecordingDynamicVBO vbo;
  DynamicVBO& GetDynamicVBO() override { return vbo; }
};

// Fits only draws with the layout of GUITextureVertex, such as those of DrawGUITexture. The memcpy
// avoids reading the byte buffer through a pointer of another type.
std::vector<GUITextureVertex> VerticesOf(const RecordingDynamicVBO::Draw& draw)
{
  std::vector<GUITextureVertex> out(draw.vertices.size() / sizeof(GUITextureVertex));
  std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(GUITextureVertex));
  return out;
}

class ScopedGUIElementSet
{
public:
  // m_Made is set before the body runs, so it tells whether a set was there already. The
  // destructor takes down only a set made here and leaves an existing one in place.
  ScopedGUIElementSet() : m_Made(GetGUIElementSet() == nullptr) { CreateGUIElementSet(); }
  ~ScopedGUIElementSet()
  {
    if (m_Made)
      DestroyGUIElementSet();
  }

private:
  bool m_Made;
};
}

class GUIElementTest : public FontTest
{
protected:
  void TearDown() override
  {
    // Elements go before FontTest::TearDown, and while m_Set and m_Device, which are members,
    // still exist.
    for (GameObject* go : m_Objects)
      DestroyGameObjectHierarchy(*go);
    m_Objects.clear();
    FontTest::TearDown();
  }
  // Makes a game object with a transform and a T, found by its class string; the null ends the
  // list. TearDown destroys it. In x and y, positions and scales are fractions of the camera's
  // view, so 0.5 is the middle and a texture with a scale of 1 fills it.
  template<class T>
  T* MakeElement(const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1), int layer = 0)
  {
    GameObject* go = CreateGameObjectWithComponents(EngineString("GUI"), "Transform", T::GetClassStringStatic(), nullptr);
    m_Objects.push_back(go);
    go->SetLayer(layer);
    Transform* transform = go->QueryComponent<Transform>();
    transform->SetLocalPosition(position);
    transform->SetLocalScale(scale);
    return go->QueryComponent<T>();
  }
  Texture2D* MakeTexture(int size)
  {
    Texture2D* texture = Make<Texture2D>();
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1));
    return texture;
  }
  GUIRecordingDevice& device() { return m_Device.device(); }

  ScopedCurrentDevice<GUIRecordingDevice> m_Device;
  ScopedGUIElementSet m_Set;
  std::vector<GameObject*> m_Objects;
  const Rectf m_Camera = Rectf(0, 0, 640, 480);
};

TEST_F(GUIElementTest, CentredTextureWithInsetsIsAnExactSquare)
{
  // A scale of 0 leaves the size to the inset alone: x is 0.5 * 640 - 50 = 270 and y is 0.5 * 480
  // - 50 = 190.
  GUITexture* element = MakeElement<GUITexture>(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0, 0, 0));
  element->SetTexture(MakeTexture(64));
  element->SetPixelInset(Rectf(-50, -50, 100, 100));
  Rectf r = element->GetScreenRect(m_Camera);
  EXPECT_FLOAT_EQ(r.x, 270.0f);
  EXPECT_FLOAT_EQ(r.y, 190.0f);
  EXPECT_FLOAT_EQ(r.width, 100.0f);
  EXPECT_FLOAT_EQ(r.height, 100.0f);

  element->SetBorders(10, 10, 10, 10);
  element->RenderInCamera(m_Camera);
  ASSERT_EQ(device().vbo.draws.size(), 1u);
  std::vector<GUITextureVertex> v = VerticesOf(device().vbo.draws[0]);
  ASSERT_EQ(v.size(), 16u);
  // Nine cells of two triangles make 9 * 6 = 54 indices over a 4 x 4 grid of shared vertices.
  EXPECT_EQ(device().vbo.draws[0].indices.size(), 54u);
  // Columns and rows (y up): the centre cell spans 80 x 80 pixels.
  const float xs[4] = {270, 280, 360, 370}, ys[4] = {190, 200, 280, 290};
  for (int k = 0; k < 16; ++k)
  {
    EXPECT_FLOAT_EQ(v[size_t(k)].x, xs[k % 4]) << k;
    EXPECT_FLOAT_EQ(v[size_t(k)].y, ys[k / 4]) << k;
  }
  // Vertex 5 is column 1 of row 1, where the 10-pixel border ends on a 64-pixel texture.
  EXPECT_FLOAT_EQ(v[5].u, 10.0f / 64.0f);
  EXPECT_FLOAT_EQ(v[15].v, 1.0f);
  EXPECT_EQ(v[0].color.r, 128);
}

TEST_F(GUIElementTest, DrawGUITextureIsOneQuadOrANineCellGrid)
{
  Texture2D* texture = MakeTexture(32);
  struct Case { int left, right, top, bottom; size_t indices; };
  // A border on one side alone is enough for the full grid; cells without any area are still sent.
  const Case cases[] = {{0, 0, 0, 0, 6}, {1, 0, 0, 0, 54}, {0, 0, 0, 3, 54}};
  for (const Case& c : cases)
  {
    device().vbo.draws.clear();
    DrawGUITexture(Rectf(10.4f, 20.6f, 50, 30), texture, Rectf(0, 0, 1, 1), c.left, c.right, c.top, c.bottom,
                   ColorRGBA32(1, 2, 3, 4), nullptr);
    ASSERT_EQ(device().vbo.draws.size(), 1u);
    EXPECT_EQ(device().vbo.draws[0].indices.size(), c.indices);
    EXPECT_EQ(device().vbo.draws[0].channels, kGUITextureChannels);
  }
  // The single quad: GUI space has y down, so the texture's top is at the rectangle's top.
  device().vbo.draws.clear();
  DrawGUITexture(Rectf(10.4f, 20.6f, 50, 30), texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(1, 2, 3, 4), nullptr);
  std::vector<GUITextureVertex> v = VerticesOf(device().vbo.draws[0]);
  // Edges are rounded to whole pixels: left 10.4 gives 10, right 60.4 gives 60, top 20.6 gives 21
  // and bottom 50.6 gives 51.
  EXPECT_FLOAT_EQ(v[0].x, 10.0f);
  EXPECT_FLOAT_EQ(v[0].y, 51.0f);
  EXPECT_FLOAT_EQ(v[0].v, 0.0f);
  EXPECT_FLOAT_EQ(v[3].x, 60.0f);
  EXPECT_FLOAT_EQ(v[3].y, 21.0f);
  EXPECT_FLOAT_EQ(v[3].v, 1.0f);
  EXPECT_EQ(device().vbo.draws[0].indices, (std::vector<UInt16>{0, 2, 1, 1, 2, 3}));

  LogCapture log;
  DrawGUITexture(Rectf(0, 0, 1, 1), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(1, 2, 3, 4), nullptr);
  EXPECT_EQ(log.Count("DrawGUITexture: texture is null"), 1u);
}

TEST_F(GUIElementTest, LayerDrawsByZAndHitsTheTopmost)
{
  Texture2D* texture = MakeTexture(16);
  GUILayer* layer = Make<GUILayer>();
  // The larger z lies on top, so back covers front here; both fill the whole view.
  GUITexture* back = MakeElement<GUITexture>(Vector3f(0.5f, 0.5f, 1.0f));
  GUITexture* front = MakeElement<GUITexture>(Vector3f(0.5f, 0.5f, 0.0f));
  for (GUITexture* element : {back, front})
    element->SetTexture(texture);
  front->SetPixelInset(Rectf(0, 0, 0, 0));

  // Enabled elements join at the next rendering: hit tests skip them until then.
  Vector2f centre(0.5f, 0.5f), window(640, 480);
  EXPECT_EQ(layer->HitTest(centre, m_Camera, window, ~0u), nullptr);
  layer->Render(m_Camera, ~0u);
  ASSERT_EQ(device().vbo.draws.size(), 2u);
  // z 0 first, z 1 on top.
  EXPECT_FLOAT_EQ(VerticesOf(device().vbo.draws[0])[0].z, 0.0f);
  EXPECT_EQ(layer->HitTest(centre, m_Camera, window, ~0u), back);

  // Layer 2 is drawn but never hit; a culled layer is neither.
  back->GetGameObjectPtr()->SetLayer(2);
  // back is now passed over, so the hit falls through to front beneath it.
  EXPECT_EQ(layer->HitTest(centre, m_Camera, window, ~0u), front);
  front->GetGameObjectPtr()->SetLayer(5);
  EXPECT_EQ(layer->HitTest(centre, m_Camera, window, ~(1u << 5)), nullptr);
  device().vbo.draws.clear();
  layer->Render(m_Camera, ~(1u << 5));
  // The one draw is back, whose layer 2 the mask lets through.
  EXPECT_EQ(device().vbo.draws.size(), 1u);

  // Viewport coordinate 1 is outside.
  front->GetGameObjectPtr()->SetLayer(0);
  EXPECT_EQ(layer->HitTest(Vector2f(1.0f, 0.5f), m_Camera, window, ~0u), nullptr);

  // Disabled: gone after the next rendering.
  front->SetEnabled(false);
  EXPECT_EQ(layer->HitTest(centre, m_Camera, window, ~0u), front);
  layer->Render(m_Camera, ~0u);
  EXPECT_EQ(layer->HitTest(centre, m_Camera, window, ~0u), nullptr);
}

TEST_F(GUIElementTest, TextCharacterSizeFollowsPixelCorrectAndGridFonts)
{
  // Without a call to SetGrid the font counts as a grid font, and its character size is 1 even
  // when not pixel correct.
  Font* grid = Make<Font>();
  grid->Awake(kAwakeDidLoad);
  Font* table = MakeTableFont({{Code('a'), 5.0f}});
  GUIText* text = MakeElement<GUIText>(Vector3f(0, 0, 0));
  struct Case { Font* font; bool pixelCorrect; float size; };
  const Case cases[] = {{grid, false, 1.0f}, {table, false, 0.1f}, {table, true, 1.0f}};
  for (const Case& c : cases)
  {
    text->SetPixelCorrect(c.pixelCorrect);
    TextMeshBuilder builder;
    text->SetupTextMeshBuilder(builder, *c.font);
    EXPECT_FLOAT_EQ(builder.GetCharacterSize(), c.size);
  }
}

TEST_F(GUIElementTest, SizeOverrideOnAFixedFontIsReportedOnceAndCleared)
{
  Font* table = MakeTableFont({{Code('a'), 5.0f}});
  GUIText* text = MakeElement<GUIText>(Vector3f(0, 0, 0));
  text->SetFontSize(20);
  LogCapture log;
  // The first pass logs and resets the size to 0, which is why the next two have nothing to
  // report.
  for (int i = 0; i < 3; ++i)
  {
    TextMeshBuilder builder;
    text->SetupTextMeshBuilder(builder, *table);
  }
  EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1u);
  EXPECT_EQ(text->GetFontSize(), 0);
}

TEST_F(GUIElementTest, TextWithoutAnyFontLogsAndDrawsNothing)
{
  GUIText* text = MakeElement<GUIText>(Vector3f(0.1f, 0.9f, 0));
  text->SetText(MakeEngineString("Title"));
  LogCapture log;
  text->RenderInCamera(m_Camera);
  // No font was set, and the default one does not load here, so rendering stops before a draw.
  EXPECT_EQ(log.Count("Couldn't load default font!"), 1u);
  EXPECT_TRUE(device().vbo.draws.empty());
}

TEST_F(GUIElementTest, WithoutMaterialsTextIsDrawnInItsFontAlone)
{
  // No material system installed: the font's texture is all a draw needs.
  ASSERT_EQ(GetGUIMaterialFunctions(), nullptr);
  Font* table = MakeTableFont({{Code('a'), 5.0f}});
  GUIText* text = MakeElement<GUIText>(Vector3f(0.25f, 0.5f, 0));
  text->SetFont(table);
  text->SetText(MakeEngineString("aa"));
  LogCapture log;
  text->RenderInCamera(m_Camera);
  EXPECT_EQ(log.Count("Couldn't load default font!"), 0u);
  ASSERT_EQ(device().vbo.draws.size(), 1u);
  // Two glyphs of six indices each.
  EXPECT_EQ(device().vbo.draws[0].indices.size(), 12u);
}

TEST_F(GUIElementTest, PixelCorrectTextIsDrawnAsQuadsOfItsGlyphs)
{
  Font* table = MakeTableFont({{Code('a'), 5.0f}, {Code('b'), 4.0f}});
  table->SetMaterial(PPtr<Object>(table));   // any object stands for the material here
  GUIText* text = MakeElement<GUIText>(Vector3f(0.25f, 0.5f, 0));
  text->SetFont(table);
  text->SetText(MakeEngineString("ab"));
  text->RenderInCamera(m_Camera);
  ASSERT_EQ(device().vbo.draws.size(), 1u);
  EXPECT_EQ(device().vbo.draws[0].channels, 9u);
  // Two glyphs of four vertices, 20 bytes per vertex.
  EXPECT_EQ(device().vbo.draws[0].vertices.size(), 8u * 20u);
  EXPECT_EQ(device().vbo.draws[0].indices.size(), 12u);
  // The left edge is 0.25 * 640 = 160, and at a character size of 1 the widths add up to 5 + 4 =
  // 9.
  Rectf r = text->GetScreenRect(m_Camera);
  EXPECT_FLOAT_EQ(r.x, 160.0f);
  EXPECT_FLOAT_EQ(r.width, 9.0f);
}

TEST_F(GUIElementTest, CameraWithAGUILayerDrawsItsElementsAtTheEndOfItsRender)
{
  GameObject* eye = CreateGameObjectWithComponents(EngineString("Eye"), "Transform", "Camera", "GUILayer", nullptr);
  m_Objects.push_back(eye);
  Camera* camera = eye->QueryComponent<Camera>();
  GUITexture* element = MakeElement<GUITexture>(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 1.0f));
  element->SetTexture(MakeTexture(8));
  // Also lets the enabled element join, without which the hit test further down would find
  // nothing.
  RenderCameraGUILayer(*camera);
  EXPECT_EQ(device().vbo.draws.size(), 1u);
  // The screen point at the middle of the camera hits the element.
  Rectf pixels = camera->GetPixelRect();
  // Without a render manager the window is the one the GUI was told of.
  Vector2f savedWindow = GetGUIWindowSize();
  // The window size outlives this test, so it must be put back. The check in between is an EXPECT,
  // as a failing ASSERT would return before that.
  SetGUIWindowSize(pixels.width, pixels.height);
  GUILayer* layer = eye->QueryComponent<GUILayer>();
  EXPECT_EQ(layer->HitTest(Vector2f(pixels.x + pixels.width / 2, pixels.y + pixels.height / 2)), element);
  SetGUIWindowSize(savedWindow.x, savedWindow.y);
  layer->SetEnabled(false);
  device().vbo.draws.clear();
  RenderCameraGUILayer(*camera);
  EXPECT_TRUE(device().vbo.draws.empty());
}
