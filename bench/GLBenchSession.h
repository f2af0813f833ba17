#pragma once
// The frame of the benchmarks that draw on the OpenGL device over EGL (llvmpipe): the
// classes and message tables, an EGL context system made current, the OpenGL device made
// the current and the real device (its start-up lines kept off the output), the shader
// system with its default shader and the temporary texture pool. The destructor takes it
// down in the opposite order and puts the caps back. Declare it before whatever uses the
// device, so that it is made first and goes last.

#include <memory>
#include <string>
#include "Platform/EGL/EGLContextSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/BenchClassSetup.h"
#include "bench/QuietStdout.h"

struct GLBenchSession
{
  GLBenchSession()
  {
    EnsureBenchMessageSystem();
    std::string reason;
    system = CreateEGLContextSystem(reason);
    if (system == nullptr)
      return;
    previousSystem = SetGLContextSystem(system.get());
    savedCaps = gGraphicsCaps;
    {
      QuietStdout quiet;
      device = static_cast<GfxDeviceGL*>(CreateGfxDeviceGL());
    }
    if (device == nullptr)
      return;
    previous = GetGfxDevicePointer();
    previousReal = GetRealGfxDevicePointer();
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    InitializeShaderSystem();
    CreateDefaultShader();
    InitializeRenderBufferManager();
  }
  ~GLBenchSession()
  {
    if (device != nullptr)
    {
      RenderTexture::SetActive(nullptr);
      CleanupRenderBufferManager();
      CleanupShaderSystem();
      SetGfxDevice(previous);
      SetRealGfxDevice(previousReal);
      delete device;
      gGraphicsCaps = savedCaps;
    }
    if (system != nullptr)
      SetGLContextSystem(previousSystem);
  }
  GLBenchSession(const GLBenchSession&) = delete;
  GLBenchSession& operator=(const GLBenchSession&) = delete;

  bool Ready() const { return device != nullptr; }

  std::unique_ptr<GLContextSystem> system;
  GLContextSystem* previousSystem = nullptr;
  GraphicsCaps savedCaps;
  GfxDeviceGL* device = nullptr;
  GfxDevice* previous = nullptr;
  GfxDevice* previousReal = nullptr;
};
