// A user's own GLSL program on a MeshRenderer through the camera loop on the OpenGL
// ES 2.0 device, read back as pixels: a tangent attribute the program names itself, in
// any case.
#include <gtest/gtest.h>
#include "BaseClasses/MessageTestSupport.h"
#include "Camera/RenderLoops/OwnProgramQuad.h"
#include "GfxDevice/gles20/GLES20TestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/Shader.h"

using namespace OwnPrograms;

namespace
{
// The ES 2.0 device on its headless window, with the shader system and the
// temporary texture pool the camera loop needs.
class VertexAttributePictureGLES20 : public GLES20DeviceTest
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    GLES20DeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_PreviousReal = GetRealGfxDevicePointer();
    SetRealGfxDevice(m_Device);
    InitializeShaderSystem();
    CreateDefaultShader();
    InitializeRenderBufferManager();
    m_Started = true;
  }
  void TearDown() override
  {
    if (m_Started)
    {
      RenderTexture::SetActive(nullptr);
      CleanupRenderBufferManager();
      CleanupShaderSystem();
      SetRealGfxDevice(m_PreviousReal);
    }
    GLES20DeviceTest::TearDown();
  }
  GfxDevice* m_PreviousReal = nullptr;
  bool m_Started = false;
};
}

TEST_F(VertexAttributePictureGLES20, AProgramsOwnTangentAttributeInAnyCaseCarriesTheTangents)
{
  ExpectEveryTangentNameCarriesTheTangents([this] { return ReadPixels(); });
}
