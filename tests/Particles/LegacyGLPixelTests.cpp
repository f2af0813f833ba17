// A legacy emitter's particles, a line and a trail drawn on the OpenGL device through
// their renderers, against reference pictures.
#include "Particles/LegacyParticleTestSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Particles/LineRenderer.h"
#include "Runtime/Particles/TrailRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"

namespace
{
// Renderers draw on a real OpenGL device, and the 64 by 64 picture is read back and compared.
// SetUp makes the test's device the current real one and starts the shader system; TearDown undoes
// this once the objects and the material are gone. A test makes its objects, calls SetAdditivePass
// for the channels, passes them to Render and only then reads the pixels.
class LegacyGLPixels : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    ResetLevelRandomGenerators();
    GLDeviceTest::SetUp();
    // Without a working device the rest is skipped. m_Active then stays false, and TearDown leaves
    // alone what was never set up.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
    m_PreviousReal = GetRealGfxDevicePointer();
    SetRealGfxDevice(m_Device);
    InitializeShaderSystem();
    CreateDefaultShader();
    // Set last, so an assertion that ends SetUp early also leaves it false.
    m_Active = true;
  }
  void TearDown() override
  {
    if (m_Active)
    {
      // Objects go before the material, and both go while the test's device and the shader system
      // are still in place.
      for (GameObject* go : m_Objects)
        DestroyHierarchy(go);
      if (m_Material != nullptr)
      {
        // The shader is reached through the material, so it is fetched before the material is
        // deleted.
        Shader* shader = m_Material->GetShader();
        DeleteObject(m_Material);
        DeleteObject(shader);
      }
      CleanupShaderSystem();
      SetRealGfxDevice(m_PreviousReal);
    }
    ResetLevelRandomGenerators();
    GLDeviceTest::TearDown();
  }
  // The object is listed for TearDown as soon as it exists. Its position is set before the
  // component wakes, so waking sees the final place.
  template<class T> T* Make(const char* name, Vector3f position = Vector3f(0, 0, 0))
  {
    GameObject* go = MakeTransformObject(name);
    m_Objects.push_back(go);
    TransformOf(go)->SetPosition(position);
    T* c = AddTestComponent<T>(*go);
    go->Activate();
    c->Awake(kAwakeNoReason);
    return c;
  }
  // Readies the frame and makes the material on first use. The blend adds colour times alpha to
  // what is there, with no depth test or culling. Without a pass the expectation fails and empty
  // channels come back.
  ChannelAssignments SetAdditivePass()
  {
    PrepareFlatFrame(*m_Device);
    if (m_Material == nullptr)
      m_Material = Material::CreateWithShaderText(
        EngineString("Shader \"P\" { SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off Blend SrcAlpha One "
                     "BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color } } } }"),
        0);
    const ShaderChannelAssigns* assigns = m_Material->SetPass(0);
    EXPECT_NE(assigns, nullptr);
    return assigns != nullptr ? assigns->ToDeviceChannels() : ChannelAssignments();
  }
  // Each colour channel may be off by 3 of 255; alpha is not compared.
  void ExpectPixel(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b)
  {
    const uint8_t* p = PixelAt(rgba, 64, x, y);
    EXPECT_NEAR(p[0], r, 3) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 3) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 3) << "at " << x << "," << y;
  }

  GfxDevice* m_PreviousReal = nullptr;
  Material* m_Material = nullptr;
  std::vector<GameObject*> m_Objects;
  bool m_Active = false;
};
}

TEST_F(LegacyGLPixels, LegacyBillboardsSortedAndTurned)
{
  EllipsoidParticleEmitter* e = Make<EllipsoidParticleEmitter>("sparks");
  // With emission off, the three particles below are the only ones drawn.
  e->SetEmit(false);
  ParticleRenderer* r = AddTestComponent<ParticleRenderer>(*e->GetGameObjectPtr());
  r->Awake(kAwakeNoReason);
  r->m_StretchParticles = kLegacySortedBillboard;
  e->EmitParticle(Vector3f(-0.5f, 0.5f, -0.5f), Vector3f(0, 0, 0), 0.6f, 1, ColorRGBA32(255, 0, 0, 255), 0, 0);
  e->EmitParticle(Vector3f(0.5f, 0.5f, -0.6f), Vector3f(0, 0, 0), 0.6f, 1, ColorRGBA32(0, 255, 0, 255), 45, 0);
  e->EmitParticle(Vector3f(0.0f, -0.4f, -0.4f), Vector3f(0, 0, 0), 0.8f, 1, ColorRGBA32(0, 0, 255, 160), 20, 0);
  const ChannelAssignments channels = SetAdditivePass();
  r->Render(0, channels);
  // Render sorts the emitter's own array. Depths -0.5, -0.6 and -0.4 bring the second particle to
  // the front. Additive blending would hardly show the order in the picture, so it is checked
  // here.
  EXPECT_EQ(e->GetParticles()[0].color, ColorRGBA32(0, 255, 0, 255)) << "the farthest first after the sort";
  const std::vector<uint8_t> pixels = ReadPixels();
  // The red centre (-0.5, 0.5) maps to (0.5 * 32, 1.5 * 32) = (16, 48), with y counted upward.
  ExpectPixel(pixels, 16, 48, 255, 0, 0);
  ExpectPixel(pixels, 48, 48, 0, 255, 0);
  ExpectPixel(pixels, 2, 2, 0, 0, 0);
  ExpectMatchesReference("legacy_particles", pixels, 64, 64);
}

TEST_F(LegacyGLPixels, ALineFadesAndNarrowsFromStartToEnd)
{
  LineRenderer* line = Make<LineRenderer>("line");
  line->SetVertexCount(4);
  line->SetPosition(0, Vector3f(-0.8f, -0.6f, -0.5f));
  line->SetPosition(1, Vector3f(-0.2f, 0.5f, -0.5f));
  line->SetPosition(2, Vector3f(0.3f, -0.4f, -0.5f));
  line->SetPosition(3, Vector3f(0.8f, 0.6f, -0.5f));
  line->SetWidth(0.3f, 0.05f);
  line->SetColors(ColorRGBAf(1, 0.5f, 0, 1), ColorRGBAf(0, 0.5f, 1, 1));
  const ChannelAssignments channels = SetAdditivePass();
  line->Render(0, channels);
  const std::vector<uint8_t> pixels = ReadPixels();
  // This pixel is near (-0.94, 0.94), away from every segment, so it keeps the black background.
  ExpectPixel(pixels, 2, 62, 0, 0, 0);
  ExpectMatchesReference("line_renderer", pixels, 64, 64);
}

TEST_F(LegacyGLPixels, ATrailRunsFromTheObjectToItsFadedTail)
{
  TrailRenderer* trail = Make<TrailRenderer>("trail", Vector3f(-0.8f, 0.0f, -0.5f));
  Transform* t = TransformOf(trail->GetGameObjectPtr());
  trail->SetStartWidth(0.4f);
  trail->SetEndWidth(0.0f);
  trail->m_MinVertexDistance = 0.05f;
  // Seventeen steps take x from -0.8 to 0.8. Each move is at least 0.1, beyond the minimum
  // distance of 0.05, so none is dropped as too short.
  for (int i = 0; i <= 16; ++i)
  {
    const float x = -0.8f + float(i) * 0.1f;
    // The move comes before Step, which samples the Transform's position.
    t->SetPosition(Vector3f(x, 0.5f * std::sin(x * 3.0f), -0.5f));
    trail->Step(double(i) * 0.05);
  }
  const ChannelAssignments channels = SetAdditivePass();
  trail->Render(0, channels);
  const std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 2, 2, 0, 0, 0);
  ExpectMatchesReference("trail_renderer", pixels, 64, 64);
}
