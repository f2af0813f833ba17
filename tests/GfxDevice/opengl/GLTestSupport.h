#pragma once
// The OpenGL device on EGL for tests: a fixture that makes the context system, the
// device (master context) and optionally a 64x64 window context on a headless
// window; a recorder that wraps the entry-point table; reference-image comparison.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Platform/GLContext/GLContextSystem.h"
#include "Platform/Window/HeadlessWindowBackend.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

struct GLCall
{
  std::string name;
  std::vector<double> args;   // numbers as given; a const float pointer gives its first four
};

// Every non-null entry of gGL recorded while it lives, then passed on.
class GLCallRecorder
{
public:
  GLCallRecorder();
  ~GLCallRecorder();
  GLCallRecorder(const GLCallRecorder&) = delete;
  GLCallRecorder& operator=(const GLCallRecorder&) = delete;

  const std::vector<GLCall>& Calls() const;
  std::vector<std::string> Names() const;
  size_t Count(const std::string& name) const;
  void Clear();
};

// A context system and the device made over it; skips when EGL has no desktop GL.
class GLDeviceTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A window context of the given size on a headless window, made the main context.
  GraphicsContextGL* MakeWindowContext(int width = 64, int height = 64);
  std::vector<uint8_t> ReadPixels(int width = 64, int height = 64);

  std::unique_ptr<GLContextSystem> m_System;
  GLContextSystem* m_PreviousSystem = nullptr;
  GraphicsCaps m_SavedCaps;
  GfxDeviceGL* m_Device = nullptr;
  HeadlessWindowBackend m_Windows;
  std::unique_ptr<PlatformWindow> m_Window;
  GraphicsContextGL* m_WindowContext = nullptr;
};

// The EGL context system or null with the reason.
std::unique_ptr<GLContextSystem> MakeTestGLContextSystem(std::string& reason);

// "llvmpipe-22.3.6" from the current context's renderer and version.
std::string GLReferenceKey();
std::string GLReferenceKeyOf(const char* renderer, const char* version);
// The reference key of the driver EGL gives desktop GL on, from a hidden context of its
// own (for back ends that make their own context); empty without desktop GL.
std::string GLReferenceKeyOfEGLDriver();
// The OpenGL reference picture of that key and name as RGBA rows top down; false when the
// driver has no such reference (a file that cannot be read fails the test).
bool LoadGLReference(const std::string& key, const std::string& name, int width, int height, std::vector<uint8_t>& topDown);

// Compares RGBA pixels (bottom row first) with tests/GfxDevice/opengl/references/<key>/<name>.png
// within tolerance per channel. ZENTU_WRITE_GL_REFERENCES=1 writes the file instead
// (then look at it and commit it). A missing reference for another driver skips.
void ExpectMatchesReference(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height, int tolerance = 2);
// The same under tests/<references>/<key>/<name>.png.
void ExpectMatchesReferenceIn(const std::string& references, const std::string& key, const std::string& name, const std::vector<uint8_t>& rgba,
                              int width, int height, int tolerance = 2);

// Another back end's picture (RGBA, bottom row first) against the OpenGL reference of
// that driver key: at least the given share of pixels within tolerance in red, green
// and blue (alpha is the back buffer format's own). Never writes the reference.
void ExpectNearGLReference(const std::string& key, const std::string& name, const std::vector<uint8_t>& rgba, int width, int height,
                           int tolerance = 2, double share = 0.99);

// Directional light 0 shining along -z with diffuse (0, 1, 0) on a white material:
// a quad facing it and one turned 45 degrees away, drawn in immediate mode.
void DrawLitFrame(GfxDevice& device, int size = 64);

// Viewport of size x size, cleared black, identity matrices, no depth test, no culling,
// no blending, lighting or fog: what is drawn lands as given.
void PrepareFlatFrame(GfxDevice& device, int size = 64);

// The pixel at (x, y) counted from the bottom left.
inline const uint8_t* PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
  return &rgba[(size_t(y) * width + x) * 4];
}
