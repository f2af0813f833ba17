// Particle systems drawn by their renderer on the OpenGL device: billboards turned by
// their rotation and stretched quads along their velocity, against reference pictures.
#include "Particles/ParticleGLTestSupport.h"

namespace
{
class ParticleGLPixels : public ParticleGLTest
{
protected:
  // Particles in clip space (identity view and projection), additive vertex colours.
  ParticleSystemRenderer* MakeSystem(const std::vector<ParticleSystemParticle>& particles, int mode)
  {
    // The GameObject goes into m_Objects as soon as it is made, because TearDown destroys only
    // what is listed there.
    GameObject* go = MakeTransformObject("fx");
    m_Objects.push_back(go);
    ParticleSystem* system = AddTestComponent<ParticleSystem>(*go);
    ParticleSystemRenderer* renderer = AddTestComponent<ParticleSystemRenderer>(*go);
    // Play on awake is turned off before Activate, so that activation does not start the system
    // and the picture shows only the particles set below.
    system->SetPlayOnAwake(false);
    go->Activate();
    system->SetParticles(particles.data(), particles.size());
    renderer->m_RenderMode = mode;
    // The limit is far above any size used here, so it never shrinks a quad.
    renderer->m_MaxParticleSize = 1e6f;
    // A streak is size * 2 + speed * 0.2 long with these two scales. The diagonal one below has
    // size 0.1 and speed 2.83, so it is about 0.77 long.
    renderer->m_LengthScale = 2.0f;
    renderer->m_VelocityScale = 0.2f;
    return renderer;
  }
  static ParticleSystemParticle Particle(Vector3f position, float size, float rotation, ColorRGBA32 color, Vector3f velocity = Vector3f(0, 0, 0))
  {
    ParticleSystemParticle p = {};
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.rotation = rotation;
    p.color = color;
    // With the remaining lifetime equal to the start lifetime, a particle has age 0.
    p.lifetime = p.startLifetime = 1.0f;
    return p;
  }
};
}

TEST_F(ParticleGLPixels, BillboardsAreSquaresTurnedByTheirRotation)
{
  ParticleSystemRenderer* renderer = MakeSystem({Particle(Vector3f(-0.5f, 0.5f, -0.5f), 0.6f, 0.0f, ColorRGBA32(255, 0, 0, 255)),
                                                 Particle(Vector3f(0.5f, 0.5f, -0.5f), 0.6f, 0.785398f, ColorRGBA32(0, 255, 0, 255)),
                                                 Particle(Vector3f(0.0f, -0.4f, -0.5f), 0.9f, 0.3f, ColorRGBA32(0, 0, 255, 128)),
                                                 Particle(Vector3f(0.2f, -0.3f, -0.5f), 0.5f, 0.0f, ColorRGBA32(255, 255, 0, 128))},
                                                kParticleRenderBillboard);
  const ChannelAssignments channels = SetAdditivePass();
  renderer->Render(0, channels);
  const std::vector<uint8_t> pixels = ReadPixels();
  // Clip coordinate c falls on pixel (c + 1) * 32, counted from the bottom left: the red centre
  // (-0.5, 0.5) is pixel (16, 48).
  ExpectPixel(pixels, 16, 48, 255, 0, 0);
  // The red square spans 0.6 about its centre, pixels 6.4 to 25.6 across and 38.4 to 57.6 up, so
  // (4, 60) lies just outside its corner.
  ExpectPixel(pixels, 4, 60, 0, 0, 0);
  ExpectPixel(pixels, 48, 48, 0, 255, 0);
  ExpectMatchesReference("particle_billboards", pixels, 64, 64);
}

TEST_F(ParticleGLPixels, StretchedQuadsRunBackAlongTheVelocity)
{
  ParticleSystemRenderer* renderer = MakeSystem({Particle(Vector3f(0.7f, 0.5f, -0.5f), 0.15f, 0, ColorRGBA32(255, 128, 0, 255), Vector3f(1, 0, 0)),
                                                 Particle(Vector3f(-0.5f, 0.7f, -0.5f), 0.15f, 0, ColorRGBA32(0, 200, 255, 255), Vector3f(0, 1, 0)),
                                                 Particle(Vector3f(0.4f, -0.4f, -0.5f), 0.1f, 0, ColorRGBA32(255, 255, 255, 255), Vector3f(2, -2, 0))},
                                                kParticleRenderStretched);
  const ChannelAssignments channels = SetAdditivePass();
  renderer->Render(0, channels);
  const std::vector<uint8_t> pixels = ReadPixels();
  // The first streak: from its head at x = 0.7 back to its tail at 0.7 - (0.15 * 2 + 0.2) = 0.2.
  ExpectPixel(pixels, 44, 48, 255, 128, 0);
  // The head at 0.7 is pixel 54.4, so pixel 56 is black only if the quad does not reach ahead of
  // its particle.
  ExpectPixel(pixels, 56, 48, 0, 0, 0);
  ExpectMatchesReference("particle_stretched", pixels, 64, 64);
}
