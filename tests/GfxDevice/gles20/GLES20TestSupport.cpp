/*
 * Builds two test harnesses for OpenGL ES 2.0 and an image comparison. The first makes a bare
 * context without a window, fills one global table of shader functions through eglGetProcAddress
 * and uses it to compile and link sources, so its constructor has to succeed before a compile is
 * asked for. The second is a test fixture that loads the libraries, creates the engine's device on
 * a 64x64 headless window and undoes the global changes in reverse after the test. Pixels read
 * from that device, bottom row first, can then be compared with a stored PNG or written as a new
 * one.
 */
#include "GfxDevice/gles20/GLES20TestSupport.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <cstring>
#include <vector>

namespace
{
// The pointers stay null until a TestGLES20Context constructor reaches its end, so callers check
// IsValid before compiling. The table is shared by all contexts in the process.
struct ESFunctions
{
  PFNGLCREATESHADERPROC createShader;
  PFNGLSHADERSOURCEPROC shaderSource;
  PFNGLCOMPILESHADERPROC compileShader;
  PFNGLGETSHADERIVPROC getShaderiv;
  PFNGLGETSHADERINFOLOGPROC getShaderInfoLog;
  PFNGLDELETESHADERPROC deleteShader;
  PFNGLCREATEPROGRAMPROC createProgram;
  PFNGLATTACHSHADERPROC attachShader;
  PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation;
  PFNGLLINKPROGRAMPROC linkProgram;
  PFNGLGETPROGRAMIVPROC getProgramiv;
  PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog;
  PFNGLDELETEPROGRAMPROC deleteProgram;
};
ESFunctions gES;

// T is deduced from the slot, so the untyped pointer from EGL is cast to exactly the type of the
// field it fills.
template <typename T>
void Look(T& slot, const char* name) { slot = reinterpret_cast<T>(eglGetProcAddress(name)); }
} // namespace

TestGLES20Context::TestGLES20Context()
{
  // The surfaceless platform needs no window system, which lets the tests run on a machine without
  // a display server.
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
  {
    m_Error = "no surfaceless EGL display";
    return;
  }
  m_Display = display;
  if (!eglBindAPI(EGL_OPENGL_ES_API))
  {
    m_Error = "no OpenGL ES API";
    return;
  }
  // Attribute names and values alternate, and EGL_NONE ends the list.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig succeeds even when nothing matches, so the count has to be checked as well as
  // the return value.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
  {
    m_Error = "no ES 2.0 config";
    return;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  // Compiling and linking need a current context but no framebuffer, so both surfaces can be
  // absent.
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
  {
    m_Error = "no ES 2.0 context";
    return;
  }
  // Stored only once the context is current; a null m_Context is what IsValid and the destructor
  // take as failure.
  m_Context = context;
  Look(gES.createShader, "glCreateShader");
  Look(gES.shaderSource, "glShaderSource");
  Look(gES.compileShader, "glCompileShader");
  Look(gES.getShaderiv, "glGetShaderiv");
  Look(gES.getShaderInfoLog, "glGetShaderInfoLog");
  Look(gES.deleteShader, "glDeleteShader");
  Look(gES.createProgram, "glCreateProgram");
  Look(gES.attachShader, "glAttachShader");
  Look(gES.bindAttribLocation, "glBindAttribLocation");
  Look(gES.linkProgram, "glLinkProgram");
  Look(gES.getProgramiv, "glGetProgramiv");
  Look(gES.getProgramInfoLog, "glGetProgramInfoLog");
  Look(gES.deleteProgram, "glDeleteProgram");
}

TestGLES20Context::~TestGLES20Context()
{
  if (m_Context != nullptr)
  {
    // A context that is still current is not destroyed at once, so it is released from the thread
    // first.
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_Display, m_Context);
  }
}

// On success the shader goes to the caller through shaderOut, who must delete it; with a null
// shaderOut it is deleted here. On failure it is deleted, shaderOut is left untouched and the log,
// if wanted, is filled.
bool TestGLES20Context::Compile(unsigned type, const std::string& source, std::string* log, unsigned* shaderOut)
{
  GLuint shader = gES.createShader(type);
  const char* text = source.c_str();
  // A null length array tells GL that the string ends at its terminating zero.
  gES.shaderSource(shader, 1, &text, nullptr);
  gES.compileShader(shader);
  GLint ok = 0;
  gES.getShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok)
  {
    // GL cuts the log to the buffer and ends it with a zero, so at most 4095 characters are kept
    // and the copy into the string stops in time.
    std::vector<char> buffer(4096);
    gES.getShaderInfoLog(shader, GLsizei(buffer.size()), nullptr, buffer.data());
    if (log != nullptr)
      *log = buffer.data();
    gES.deleteShader(shader);
    return false;
  }
  if (shaderOut != nullptr)
    *shaderOut = shader;
  else
    gES.deleteShader(shader);
  return true;
}

// The log is written only by the first step that fails: vertex compile, fragment compile or link.
// The program serves just to read the link status and is deleted either way.
bool TestGLES20Context::CompileAndLink(const std::string& vertex, const std::string& fragment, std::string* log)
{
  GLuint vs = 0, fs = 0;
  if (!Compile(GL_VERTEX_SHADER, vertex, log, &vs))
    return false;
  if (!Compile(GL_FRAGMENT_SHADER, fragment, log, &fs))
  {
    // Compile has already handed the vertex shader over, so this early return has to delete it.
    gES.deleteShader(vs);
    return false;
  }
  GLuint program = gES.createProgram();
  // The position in this list is the attribute location: _glesVertex 0, _glesColor 1, _glesNormal
  // 2, _glesMultiTexCoord0 3, up to _glesMultiTexCoord7 at 10. Reordering it moves the locations.
  static const char* const kAttributes[] = {"_glesVertex", "_glesColor", "_glesNormal", "_glesMultiTexCoord0",
                                            "_glesMultiTexCoord1", "_glesMultiTexCoord2", "_glesMultiTexCoord3",
                                            "_glesMultiTexCoord4", "_glesMultiTexCoord5", "_glesMultiTexCoord6",
                                            "_glesMultiTexCoord7"};
  // Bindings take effect at the next link, so they must come before linkProgram. Binding a name
  // that the shaders do not use is no error.
  for (GLuint i = 0; i < sizeof(kAttributes) / sizeof(kAttributes[0]); ++i)
    gES.bindAttribLocation(program, i, kAttributes[i]);
  gES.attachShader(program, vs);
  gES.attachShader(program, fs);
  gES.linkProgram(program);
  GLint ok = 0;
  gES.getProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok && log != nullptr)
  {
    std::vector<char> buffer(4096);
    gES.getProgramInfoLog(program, GLsizei(buffer.size()), nullptr, buffer.data());
    *log = buffer.data();
  }
  gES.deleteProgram(program);
  gES.deleteShader(vs);
  gES.deleteShader(fs);
  return ok != 0;
}

// ---------------------------------------------------------------- the device fixture

#include <png.h>
#include <cstdlib>
#include <filesystem>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/Math/Matrix4x4.h"

// The window hooks are plain function pointers without a context argument, so the window and the
// closing flag they report have to be static.
PlatformWindow* GLES20DeviceTest::s_Window = nullptr;
bool GLES20DeviceTest::s_Closing = false;
PlatformWindow* GLES20DeviceTest::MainWindow() { return s_Window; }
bool GLES20DeviceTest::GetClosing() { return s_Closing; }
void GLES20DeviceTest::SetClosing(bool closing) { s_Closing = closing; }

// A skip returns from here before the test body, but TearDown still runs and therefore has to cope
// with a null m_Device.
void GLES20DeviceTest::SetUp()
{
  // Loading prints a line per entry point; capturing it keeps the test output short.
  testing::internal::CaptureStdout();
  const bool loaded = LoadGLES20Libraries();
  testing::internal::GetCapturedStdout();
  if (!loaded)
    GTEST_SKIP() << "no ES 2.0 libraries";
  WindowCreateParams params;
  params.width = params.height = 64;
  m_Window = m_Windows.CreateWindow(params);
  s_Window = m_Window.get();
  s_Closing = false;
  // Static, because only its address is handed over and it must outlive this call.
  static const GLES20WindowSources kSources = {MainWindow, GetClosing, SetClosing};
  m_PreviousSources = SetGLES20WindowSources(&kSources);
  // Creating the device fills the global capability record and tests overwrite fields of it, so
  // the copy is taken before.
  m_SavedCaps = gGraphicsCaps;
  testing::internal::CaptureStdout();
  GfxDevice* device = CreateGfxDeviceGLES20Backend(false);
  m_CreationOutput = testing::internal::GetCapturedStdout();
  if (device == nullptr)
    GTEST_SKIP() << "no ES 2.0 context: " << m_CreationOutput;
  m_Device = static_cast<GfxDeviceGLES20*>(device);
  SetGfxDevice(m_Device);
}

// The device goes first, while its window still exists; the fixed-function caches are cleared and
// the global device pointer reset before the delete. The hooks and capabilities follow, so the
// next test starts from the earlier values.
void GLES20DeviceTest::TearDown()
{
  if (m_Device != nullptr)
  {
    ClearFixedFunctionCachesGLES20();
    SetGfxDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
  }
  SetGLES20WindowSources(m_PreviousSources);
  s_Window = nullptr;
  m_Window.reset();
  gGraphicsCaps = m_SavedCaps;
}

// Sets every state it covers, so a test that wants its own depth, raster or blend state must set
// it after this call.
void GLES20DeviceTest::PrepareFlatFrame()
{
  m_Device->SetViewport(0, 0, 64, 64);
  const float black[4] = {0, 0, 0, 1};
  m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  m_Device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
  GfxDepthState noDepth;
  noDepth.depthFunc = kFuncDisabled;
  noDepth.depthWrite = false;
  // Set after the clear, because clearing depth turns depth writes on in the device's state.
  m_Device->SetDepthState(m_Device->CreateDepthState(noDepth));
  GfxRasterState noCull;
  noCull.cullMode = kCullOff;
  m_Device->SetRasterState(m_Device->CreateRasterState(noCull));
  m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState()), 0.0f);
}

// The corners are in triangle strip order: lower left, lower right, upper left, upper right. With
// the identity matrices of PrepareFlatFrame, x from -0.5 to 0.5 covers pixel columns 16 to 47.
void GLES20DeviceTest::DrawQuad(float x0, float y0, float x1, float y1, float z)
{
  const float vertices[] = {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z};
  m_Device->BeforeDrawCall(false);
  // With a buffer bound, the pointer below would be taken as an offset into it. The array is read
  // at the draw, so it must live until then.
  gGLES20.glBindBuffer(GL_ARRAY_BUFFER, 0);
  gGLES20.glEnableVertexAttribArray(0);
  gGLES20.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, vertices);
  gGLES20.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  gGLES20.glDisableVertexAttribArray(0);
}

// Returns 64 * 64 * 4 = 16384 bytes, which PixelAt indexes with y counted from the bottom.
std::vector<uint8_t> GLES20DeviceTest::ReadPixels()
{
  std::vector<uint8_t> rgba(64 * 64 * 4);
  gGLES20.glFinish();
  m_Device->CaptureScreenshot(0, 0, 64, 64, rgba.data());
  return rgba;
}

void ExpectMatchesGLES20Reference(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height, int tolerance)
{
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(ENGINE_TEST_SOURCE_DIR) / "GfxDevice/gles20/references";
  const fs::path file = folder / (name + ".png");
  // PNG rows run from the top, so the rows are reversed: at height 64, row 0 becomes row 63.
  std::vector<uint8_t> topDown(rgba.size());
  const size_t rowBytes = size_t(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&topDown[size_t(height - 1 - y) * rowBytes], &rgba[size_t(y) * rowBytes], rowBytes);
  const char* write = std::getenv("ZENTU_WRITE_GLES20_REFERENCES");
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (write != nullptr && std::strcmp(write, "1") == 0)
  {
    fs::create_directories(folder);
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // The stride is positive because the rows are already top-down; for a width of 64 it is 256.
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, topDown.data(), png_int_32(rowBytes), nullptr)) << file;
    return;
  }
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file;
  // Set between the two read calls: it makes libpng deliver 8-bit RGBA whatever the file holds,
  // and PNG_IMAGE_SIZE below depends on it.
  image.format = PNG_FORMAT_RGBA;
  // The comparison walks both buffers by one index, so differing sizes have to stop here.
  ASSERT_EQ(int(image.width), width);
  ASSERT_EQ(int(image.height), height);
  std::vector<uint8_t> expected(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, expected.data(), 0, nullptr)) << file;
  // Just the largest difference is reported. At width 64, index 1030 is channel 2 of pixel 257,
  // which is (1, 4) from the top.
  int worst = 0, worstIndex = 0;
  for (size_t i = 0; i < expected.size(); ++i)
  {
    const int difference = std::abs(int(expected[i]) - int(topDown[i]));
    if (difference > worst)
    {
      worst = difference;
      worstIndex = int(i);
    }
  }
  EXPECT_LE(worst, tolerance) << name << ": channel " << worstIndex % 4 << " of pixel (" << (worstIndex / 4) % width << ", "
                              << (worstIndex / 4) / width << " from the top) differs by " << worst;
}
