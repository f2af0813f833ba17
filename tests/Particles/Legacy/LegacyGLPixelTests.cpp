// A legacy emitter's particles, a line and a trail drawn on the OpenGL device through
// their renderers, against reference pictures.
#include "Particles/Legacy/LegacyParticleTestSupport.h"
#include "Particles/ParticleGLTestSupport.h"
#include "Runtime/Particles/Lines/LineRenderer.h"
#include "Runtime/Particles/Lines/TrailRenderer.h"

namespace
{
class LegacyGLPixels : public ParticleGLTest
{
protected:
  // Records the object before the component is added, so the fixture knows of it whatever follows.
  // The position is set before Awake, so a component that reads its transform there sees the final
  // place.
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
};
}

TEST_F(LegacyGLPixels, LegacyBillboardsSortedAndTurned)
{
  EllipsoidParticleEmitter* e = Make<EllipsoidParticleEmitter>("sparks");
  // Emission is off, so the picture holds just the three particles placed by hand.
  e->SetEmit(false);
  ParticleRenderer* r = AddTestComponent<ParticleRenderer>(*e->GetGameObjectPtr());
  r->Awake(kAwakeNoReason);
  r->m_StretchParticles = kLegacySortedBillboard;
  e->EmitParticle(Vector3f(-0.5f, 0.5f, -0.5f), Vector3f(0, 0, 0), 0.6f, 1, ColorRGBA32(255, 0, 0, 255), 0, 0);
  e->EmitParticle(Vector3f(0.5f, 0.5f, -0.6f), Vector3f(0, 0, 0), 0.6f, 1, ColorRGBA32(0, 255, 0, 255), 45, 0);
  e->EmitParticle(Vector3f(0.0f, -0.4f, -0.4f), Vector3f(0, 0, 0), 0.8f, 1, ColorRGBA32(0, 0, 255, 160), 20, 0);
  const ChannelAssignments channels = SetAdditivePass();
  r->Render(0, channels);
  // The green particle was emitted second but has the lowest z, -0.6. Finding it at index 0 shows
  // that Render reorders the emitter's own array.
  EXPECT_EQ(e->GetParticles()[0].color, ColorRGBA32(0, 255, 0, 255)) << "the farthest first after the sort";
  const std::vector<uint8_t> pixels = ReadPixels();
  // The 64 x 64 picture covers -1 to 1, so the red centre at (-0.5, 0.5) falls on pixel (0.5 * 32,
  // 1.5 * 32) = (16, 48).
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
  // This corner lies near (-0.92, 0.95), well away from the line, and must keep the background.
  ExpectPixel(pixels, 2, 62, 0, 0, 0);
  ExpectMatchesReference("line_renderer", pixels, 64, 64);
}

TEST_F(LegacyGLPixels, ATrailRunsFromTheObjectToItsFadedTail)
{
  TrailRenderer* trail = Make<TrailRenderer>("trail", Vector3f(-0.8f, 0.0f, -0.5f));
  Transform* t = TransformOf(trail->GetGameObjectPtr());
  trail->SetStartWidth(0.4f);
  trail->SetEndWidth(0.0f);
  // Smaller than the 0.1 the object moves along x in each step, so no step is too short to leave a
  // point.
  trail->m_MinVertexDistance = 0.05f;
  for (int i = 0; i <= 16; ++i)
  {
    // 17 steps run from x = -0.8 to 0.8 along a sine. The time is passed in, 0 to 0.8 s, so the
    // picture does not depend on a clock.
    const float x = -0.8f + float(i) * 0.1f;
    t->SetPosition(Vector3f(x, 0.5f * std::sin(x * 3.0f), -0.5f));
    trail->Step(double(i) * 0.05);
  }
  const ChannelAssignments channels = SetAdditivePass();
  trail->Render(0, channels);
  const std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 2, 2, 0, 0, 0);
  ExpectMatchesReference("trail_renderer", pixels, 64, 64);
}
