// Particles whose GameObject is scaled, drawn through the camera's culling: the culling
// box is the particles' own, so particles on screen are drawn however small the scale
// of their object or of its parents, and whenever that scale changed.
#include <gtest/gtest.h>
#include <memory>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Particles/ParticleTestSupport.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"

namespace
{
constexpr int kSize = 64;

class ScaledParticlesGL : public LitSceneGLFixture
{
protected:
  void SetUp() override
  {
    if (!StartLitScene(kSize, true))
      return;
    m_Material = Material::CreateWithShaderText(
      EngineString("Shader \"P\" { SubShader { Pass { Lighting Off Cull Off ZWrite Off Blend SrcAlpha One "
                   "BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color } } } }"),
      0);
  }
  void TearDown() override
  {
    for (GameObject* go : m_Objects)
      DestroyHierarchy(go);
    if (m_Material != nullptr)
    {
      Shader* shader = m_Material->GetShader();
      DeleteObject(m_Material);
      DeleteObject(shader);
    }
    StopLitScene();
  }
  GameObject* Make(const char* name, const Vector3f& position, GameObject* parent = nullptr)
  {
    GameObject* go = MakeTransformObject(name);
    if (parent != nullptr)
      TransformOf(go)->SetParent(TransformOf(parent), 0);
    else
      m_Objects.push_back(go);
    TransformOf(go)->SetPosition(position);
    return go;
  }
  // Green pixels in the right half of the picture, where the particles are.
  int GreenPixels(const std::vector<uint8_t>& pixels) const
  {
    int green = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = kSize / 2; x < kSize; ++x)
      {
        const uint8_t* p = PixelAt(pixels, kSize, x, y);
        green += p[1] > 200 && p[0] < 120;
      }
    return green;
  }
  Material* m_Material = nullptr;
  std::vector<GameObject*> m_Objects;
};

struct ScaleCase
{
  const char* what;
  bool legacy;
  int order;   // 0: parent scaled, then the child parented; 1: parent scaled after; 2: the child's own scale after
};
}

// The emitting object stands 20 units aside, out of view; its particles are in front of
// the camera. A box scaled with the object would shrink toward it and leave the view.
TEST_F(ScaledParticlesGL, ParticlesOnScreenUnderASmallScaleAreDrawn)
{
  if (!GLSceneStarted())
    return;
  const ScaleCase cases[] = {
    {"legacy, scaled parent", true, 0},  {"legacy, parent scaled later", true, 1},  {"legacy, own scale later", true, 2},
    {"system, scaled parent", false, 0}, {"system, parent scaled later", false, 1}, {"system, own scale later", false, 2},
  };
  for (const ScaleCase& c : cases)
  {
    GameObject* holder = Make("Holder", Vector3f(20, 0, 0));
    if (c.order == 0)
      TransformOf(holder)->SetLocalScale(Vector3f(0.1f, 0.1f, 0.1f));
    GameObject* fx = Make("Fx", Vector3f(20, 0, 0), holder);
    if (c.order == 1)
      TransformOf(holder)->SetLocalScale(Vector3f(0.1f, 0.1f, 0.1f));
    if (c.order == 2)
      TransformOf(fx)->SetLocalScale(Vector3f(0.1f, 0.1f, 0.1f));
    Renderer* renderer = nullptr;
    if (c.legacy)
    {
      EllipsoidParticleEmitter* emitter = AddTestComponent<EllipsoidParticleEmitter>(*fx);
      ParticleRenderer* legacy = AddTestComponent<ParticleRenderer>(*fx);
      renderer = legacy;
      holder->Activate();
      fx->Activate();
      emitter->Awake(kAwakeNoReason);
      legacy->Awake(kAwakeNoReason);
      emitter->SetEmit(false);
      emitter->EmitParticle(Vector3f(0.7f, 0.2f, 0), Vector3f(0, 0, 0), 0.5f, 10, ColorRGBA32(0, 255, 0, 255), 0, 0);
      emitter->UpdateEmitter(0.0f);
    }
    else
    {
      ParticleSystem* system = AddTestComponent<ParticleSystem>(*fx);
      ParticleSystemRenderer* modern = AddTestComponent<ParticleSystemRenderer>(*fx);
      renderer = modern;
      system->SetPlayOnAwake(false);
      system->GetSettings().moveWithTransform = false;
      holder->Activate();
      fx->Activate();
      ParticleSystemParticle p = {};
      p.position = Vector3f(0.7f, 0.2f, 0);
      p.size = 0.5f;
      p.color = ColorRGBA32(0, 255, 0, 255);
      p.lifetime = p.startLifetime = 10.0f;
      system->SetParticles(&p, 1);
      system->Simulate(0.0f);
      UpdateParticleSystemList({system}, 0.01f, false);
    }
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(m_Material), 0);
    m_Scene->renderer->SetEnabled(false);
    m_Scene->RenderFrame();
    const std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
    EXPECT_GT(GreenPixels(pixels), 20) << c.what;
    EXPECT_TRUE(renderer->IsVisible()) << c.what;
    if (c.order == 0)
      ExpectMatchesReference(c.legacy ? "scaled_legacy_particles" : "scaled_particle_system", pixels, kSize, kSize);
    DestroyHierarchy(holder);
    m_Objects.pop_back();
  }
}
