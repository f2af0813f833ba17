#pragma once
// What the particle picture tests share: the OpenGL device made current with the shader
// system, an additive vertex-colour pass, pixel checks and the GameObjects to destroy.

#include "Particles/ParticleTestSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"

class ParticleGLTest : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    ResetLevelRandomGenerators();
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
    m_PreviousReal = GetRealGfxDevicePointer();
    SetRealGfxDevice(m_Device);
    InitializeShaderSystem();
    CreateDefaultShader();
    m_Active = true;
  }
  void TearDown() override
  {
    if (m_Active)
    {
      for (GameObject* go : m_Objects)
        DestroyHierarchy(go);
      if (m_Material != nullptr)
      {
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
  // Clip space (identity view and projection), additive vertex colours.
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
