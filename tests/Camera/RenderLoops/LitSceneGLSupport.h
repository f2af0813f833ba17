#pragma once
// The GL picture tests' common frame: an EGL window context of the picture's size made
// the real device, the shader system with its default shader and, when asked, the
// temporary texture pool; taken down again in the opposite order. LitSceneGLFixture
// builds the lit scene on it.

#include <cstdint>
#include <memory>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"

class LitSceneGLTest : public GLDeviceTest
{
protected:
  // False when the test is skipped (no EGL) or failed to start: the caller returns.
  bool StartGLScene(int size, bool withPool)
  {
    // The classes start before the device, so that no built-in textures are made for it.
    EnsureMessageSystemReady();
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return false;
    if (MakeWindowContext(size, size) == nullptr)
    {
      // Fatal, so that the test body does not run without a device.
      [size] { FAIL() << "no window context of " << size << " x " << size; }();
      return false;
    }
    m_PreviousReal = GetRealGfxDevicePointer();
    SetRealGfxDevice(m_Device);
    InitializeShaderSystem();
    CreateDefaultShader();
    if (withPool)
      InitializeRenderBufferManager();
    m_WithPool = withPool;
    m_Started = true;
    return true;
  }
  // After the fixture's own clean-up.
  void StopGLScene()
  {
    if (m_Started)
    {
      RenderTexture::SetActive(nullptr);
      if (m_WithPool)
        CleanupRenderBufferManager();
      CleanupShaderSystem();
      SetRealGfxDevice(m_PreviousReal);
      m_Started = false;
    }
    GLDeviceTest::TearDown();
  }
  bool GLSceneStarted() const { return m_Started; }

private:
  GfxDevice* m_PreviousReal = nullptr;
  bool m_WithPool = false;
  bool m_Started = false;
};

// The lit scene (LitSceneSupport.h) built at the picture's size on that frame: the
// fixture the picture tests of the camera loop start from.
class LitSceneGLFixture : public LitSceneGLTest
{
protected:
  // False when the test is skipped or failed to start: the caller returns.
  bool StartLitScene(int size, bool withPool)
  {
    if (!StartGLScene(size, withPool))
      return false;
    m_Size = size;
    m_Scene = std::make_unique<LitScene>();
    m_Scene->Build(size);
    return true;
  }
  // After the fixture's own clean-up: the scene goes before the frame.
  void StopLitScene()
  {
    m_Scene.reset();
    StopGLScene();
  }
  // One frame through the camera loop, read back.
  std::vector<uint8_t> Draw()
  {
    m_Scene->RenderFrame();
    return ReadPixels(m_Size, m_Size);
  }

  std::unique_ptr<LitScene> m_Scene;

private:
  int m_Size = 0;
};
