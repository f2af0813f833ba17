/*
 * Gives tests that draw particles a 64 by 64 GL frame and the means to check it. SetUp resets the
 * level's random generators and starts the scene; a test then lists its GameObjects in m_Objects,
 * takes the channels for its draw from SetAdditivePass and checks the pixels it reads back with
 * ExpectPixel. TearDown destroys the objects and the material while the scene still runs, and only
 * then stops it.
 */
#pragma once
// What the particle picture tests share: the GL picture frame (LitSceneGLSupport.h),
// an additive vertex-colour pass, pixel checks and the GameObjects to destroy.

#include "Particles/ParticleTestSupport.h"
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"

class ParticleGLTest : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    ResetLevelRandomGenerators();
    StartGLScene(64, false);
  }
  void TearDown() override
  {
    if (GLSceneStarted())
    {
      for (GameObject* go : m_Objects)
        DestroyHierarchy(go);
      if (m_Material != nullptr)
      {
        // The shader is reached through the material, so it must be fetched before the material is
        // deleted.
        Shader* shader = m_Material->GetShader();
        DeleteObject(m_Material);
        DeleteObject(shader);
      }
    }
    ResetLevelRandomGenerators();
    StopGLScene();
  }
  // Clip space (identity view and projection), additive vertex colours.
  ChannelAssignments SetAdditivePass()
  {
    PrepareFlatFrame(*m_Device);
    // The material is built on the first call and reused by later calls in the same test.
    if (m_Material == nullptr)
      m_Material = Material::CreateWithShaderText(
        EngineString("Shader \"P\" { SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off Blend SrcAlpha One "
                     "BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color } } } }"),
        0);
    const ShaderChannelAssigns* assigns = m_Material->SetPass(0);
    EXPECT_NE(assigns, nullptr);
    // A null result has already failed the expectation; empty channels let the test run on without
    // dereferencing it.
    return assigns != nullptr ? assigns->ToDeviceChannels() : ChannelAssignments();
  }
  void ExpectPixel(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b)
  {
    const uint8_t* p = PixelAt(rgba, 64, x, y);
    // A channel may be off by 3 levels of 255, which leaves room for rounding. Alpha is not
    // compared.
    EXPECT_NEAR(p[0], r, 3) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 3) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 3) << "at " << x << "," << y;
  }

  Material* m_Material = nullptr;
  std::vector<GameObject*> m_Objects;
};
