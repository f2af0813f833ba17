#pragma once
// A headless OpenGL ES 2.0 context for tests: the surfaceless EGL display, a
// context current without a surface, the ES functions through eglGetProcAddress.

#include <string>

class TestGLES20Context
{
public:
  TestGLES20Context();
  ~TestGLES20Context();
  bool IsValid() const { return m_Context != nullptr; }
  const std::string& GetError() const { return m_Error; }

  // Compiles one shader (0x8B31 vertex, 0x8B30 fragment); false with the info log.
  bool Compile(unsigned type, const std::string& source, std::string* log, unsigned* shader = nullptr);
  // Compiles both and links with the fixed attribute locations bound.
  bool CompileAndLink(const std::string& vertex, const std::string& fragment, std::string* log);

private:
  void* m_Display = nullptr;
  void* m_Context = nullptr;
  std::string m_Error;
};

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "Platform/Window/HeadlessWindowBackend.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/gles20/ContextGLES20.h"
#include "Runtime/GfxDevice/gles20/GfxDeviceGLES20.h"

// The ES 2.0 device made by its creator on a headless 64x64 main window (the
// surfaceless display and a pbuffer), current for the test; skips without ES 2.0.
class GLES20DeviceTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // Viewport of the window, cleared black, identity matrices, no depth test, culling
  // or blending.
  void PrepareFlatFrame();
  // A quad from (x0, y0) to (x1, y1) in clip space at depth z through location 0,
  // after the device's BeforeDrawCall.
  void DrawQuad(float x0, float y0, float x1, float y1, float z = 0.0f);
  std::vector<uint8_t> ReadPixels();

  static PlatformWindow* MainWindow();
  static bool GetClosing();
  static void SetClosing(bool closing);
  static PlatformWindow* s_Window;
  static bool s_Closing;

  HeadlessWindowBackend m_Windows;
  std::unique_ptr<PlatformWindow> m_Window;
  GraphicsCaps m_SavedCaps;
  GfxDeviceGLES20* m_Device = nullptr;
  std::string m_CreationOutput;
  const GLES20WindowSources* m_PreviousSources = nullptr;
};

// Compares RGBA pixels (bottom row first) with tests/GfxDevice/gles20/references/<name>.png
// within tolerance per channel; ZENTU_WRITE_GLES20_REFERENCES=1 writes it instead.
void ExpectMatchesGLES20Reference(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height,
                                  int tolerance = 2);
inline const uint8_t* PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
  return &rgba[(size_t(y) * width + x) * 4];
}
